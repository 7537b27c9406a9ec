#pragma once

#include "correction_batch.h"
#include "correction_files.h"
#include "correction_model.h"
#include "correction_worker.h"
#include "figure_layout.h"
#include "model_checks.h"
#include "two_tracer_batch.h"

#include <QFutureWatcher>
#include <QWidget>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

class ClusterIsotopologuesModel;
class CorrectionResultsModel;
class FigureView;
class FileDialogs;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QSpinBox;
class QStandardItemModel;
class QTableView;
class UserPrompts;

// The window that corrects a batch of measured clusters for natural abundance,
// as isotope-pattern correct does: the isotope table and the three tables as
// files, the tracer, a table of the clusters' results with their fit
// warnings, and the selected cluster's isotopologues and figure, or all the
// batch's figures into a folder. The correction runs off the user-interface
// thread, its progress bar showing the share of clusters corrected (and of a
// large cluster's replicates); cancelling or closing stops it within a
// fraction of a second, wherever it is, and discards it; the next run starts
// only once it has ended. Writing a folder of figures runs so too, never
// beside a correction, and stops between two files.
class CorrectionWindow : public QWidget {
    Q_OBJECT

public:
    // prompts and dialogs must outlive the window. The isotope table starts as
    // tablePath; the last folder a file was chosen in is remembered (QSettings).
    CorrectionWindow(UserPrompts& prompts, FileDialogs& dialogs, const std::filesystem::path& tablePath,
                     QWidget* parent = nullptr);
    ~CorrectionWindow() override;

    // The files' fields, as a user fills them; an empty derivatives field means none.
    void setTableFile(const QString& path);
    void setMeasurementsFile(const QString& path);
    void setMetabolitesFile(const QString& path);
    void setDerivativesFile(const QString& path);

    // True from Correct until the run's outcome is shown, or a cancelled run has ended.
    bool correctionRunning() const { return running_; }
    // True from Save all figures... until its outcome is shown.
    bool figureFolderRunning() const { return savingFigures_; }
    // The batch shown, null before the first successful run.
    const std::shared_ptr<const CorrectionBatch>& batch() const;

public Q_SLOTS:
    void correct();
    void cancel();
    void saveResults();
    void saveFigure();
    // One figure per corrected cluster of the batch shown into a folder the
    // user picks, in the format chosen beside the button, off the
    // user-interface thread.
    void saveAllFigures();
    void copyAsTable();

Q_SIGNALS:
    // A run's outcome has been shown (results, or a message), or a cancelled run has ended.
    void correctionEnded();
    // The outcome of Save all figures... has been shown.
    void figureFolderEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QLineEdit* addFileRow(class QGridLayout* grid, int row, const char* caption, const char* name,
                          const QString& filter);
    void chooseFile(QLineEdit* field, const QString& filter);
    // The path the user gives to save to, the dialog starting at suggestedName
    // in the last folder; empty when cancelled.
    QString askSavePath(const QString& caption, const char* suggestedName, const char* filter);
    // Ends the run's display: true when it succeeded; otherwise the user is told error.
    bool endRun(bool succeeded, const QString& error);
    // Ends the display of a run that was cancelled, saying so; false when it was not.
    bool endCancelledRun();
    void runEnded();
    void twoTracerRunEnded();
    void figureFolderWritten();
    // The figures of the batch shown, one per cluster that has one, and how
    // many clusters have none, for one tracer or two. Throws CalculationError as
    // CorrectionFigure and TwoTracerFigure do.
    std::pair<std::vector<NamedFigure>, std::size_t> figuresOfBatch() const;
    // The tracers of a run of two (the second tracer chosen), nullopt for one
    // tracer, or, the user told why, for a second tracer that is the first.
    std::optional<std::optional<std::array<TracerLabel, 2>>> twoTracersToUse(const CorrectionModel& model);
    // The results as correct --format tsv writes them, one or two tracers.
    std::string resultsTsv() const;
    bool hasResults() const;
    void showSelected();
    void setRunning(bool running);
    void showMessage(const QString& message);
    QString lastFolder() const;
    void rememberFolder(const QString& file);
    void rememberFolderItself(const QString& folder);
    std::optional<CorrectionFiles> filesToCorrect();
    // Whether a save may write to path: it leads to no file that the results
    // shown were read from, nor to one that the fields name; otherwise the
    // user is told which. shown names path in the message.
    bool mayWriteOver(const std::filesystem::path& path, const QString& shown);
    // The model the fields give, as correct's options do; nullopt, the user
    // told what is wrong, for a purity or resolution that is no number or out of range.
    std::optional<CorrectionModel> modelToUse();
    // The value check gives; nullopt, the user told what subject ("The seed") needs, for none.
    template <typename Value>
    std::optional<Value> checked(const char* subject, const SettingCheck<Value>& check);
    void showResolutionFields();
    // The replicates of the confidence the fields ask for: none for "none" or
    // an empty noise field; nullopt, the user told what is wrong, for a noise
    // or seed that cannot be read.
    std::optional<std::optional<ReplicateSetup>> replicatesToDraw();
    // The results model's row of the selected cluster, -1 for none.
    int selectedRow() const;
    const BatchCluster* selectedCluster() const;
    const TwoTracerCluster* selectedTwoTracerCluster() const;
    // The selected two-tracer cluster's confidence; null for none.
    const TwoTracerUncertainty* selectedTwoTracerUncertainty() const;
    // Whether a cluster with a correction, of one tracer or two, is selected:
    // it has a figure.
    bool selectedCorrected() const;
    // The figure of the selected cluster, of one tracer or two; nullopt for
    // none selected or one without a correction.
    std::optional<FigureContent> selectedFigure() const;

    UserPrompts& prompts_;
    FileDialogs& dialogs_;
    QLineEdit* tableFile_ = nullptr;
    QLineEdit* measurementsFile_ = nullptr;
    QLineEdit* metabolitesFile_ = nullptr;
    QLineEdit* derivativesFile_ = nullptr;
    QComboBox* tracer_ = nullptr;
    QComboBox* secondTracer_ = nullptr;
    QLineEdit* purity_ = nullptr;
    QCheckBox* tracerNaturalAbundance_ = nullptr;
    QComboBox* resolution_ = nullptr;
    QLineEdit* resolvingPower_ = nullptr;
    QLineEdit* resolutionAt_ = nullptr;
    QComboBox* resolutionFormula_ = nullptr;
    QSpinBox* charge_ = nullptr;
    QLineEdit* noise_ = nullptr;
    QSpinBox* replicates_ = nullptr;
    QLineEdit* seed_ = nullptr;
    QPushButton* correctButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* saveResultsButton_ = nullptr;
    QPushButton* saveFigureButton_ = nullptr;
    QPushButton* saveAllFiguresButton_ = nullptr;
    QComboBox* figureFormat_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    CorrectionResultsModel* results_ = nullptr;
    QSortFilterProxyModel* sorted_ = nullptr;
    QTableView* resultsView_ = nullptr;
    ClusterIsotopologuesModel* isotopologues_ = nullptr;
    QTableView* isotopologuesView_ = nullptr;
    FigureView* figure_ = nullptr;
    // A run of two tracers: its batch shown in these models in place of the one-tracer ones.
    QStandardItemModel* twoTracerResults_ = nullptr;
    QStandardItemModel* twoTracerPeaks_ = nullptr;
    std::shared_ptr<const TwoTracerBatch> twoTracerBatch_;
    // Its clusters' confidence, one per cluster; empty without a noise level.
    std::shared_ptr<const std::vector<TwoTracerClusterUncertainty>> twoTracerUncertainties_;
    std::array<TracerLabel, 2> twoTracers_;     // of the batch shown
    std::array<TracerLabel, 2> runTracers_;     // of the run going
    CorrectionFiles runFiles_;                  // of the run going
    std::optional<CorrectionFiles> shownFiles_;  // those that the results shown were read from
    QFutureWatcher<CorrectionRunOutcome> watcher_;
    QFutureWatcher<TwoTracerRunOutcome> twoTracerWatcher_;
    std::stop_source stop_;
    bool running_ = false;
    QFutureWatcher<FigureFolderRunOutcome> figureFolderWatcher_;
    std::stop_source figureFolderStop_;  // of its own: a cancelled correction's end must not read it
    bool savingFigures_ = false;
    QString figureFolder_;                  // of the save going
    std::size_t figuresToWrite_ = 0;
    std::size_t clustersWithoutFigure_ = 0;
};
