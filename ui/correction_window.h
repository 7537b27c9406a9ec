#pragma once

#include "background_run.h"
#include "correction_batch.h"
#include "correction_run.h"

#include <QString>
#include <QWidget>

#include <filesystem>
#include <memory>

class CorrectionResultsPane;
class CorrectionSettingsForm;
class FigureFolderSave;
class FileDialogs;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class UserPrompts;
struct FigureFolderRunOutcome;

// The window that corrects a batch of measured clusters for natural abundance,
// as isotope-pattern correct does: its settings (CorrectionSettingsForm), the
// actions that run and save, and the results (CorrectionResultsPane) with their
// fit warnings, the selected cluster's isotopologues and figure, or all the
// batch's figures into a folder. The correction runs off the user-interface
// thread (BackgroundRun), its progress bar showing the share of clusters
// corrected (and of a large cluster's replicates); cancelling or closing stops
// it within a fraction of a second, wherever it is, and discards it; the next
// run starts only once it has ended. Writing a folder of figures runs so too,
// never beside a correction, and stops between two files.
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
    bool correctionRunning() const { return run_.running() && job_ == Job::Correction; }
    // True from Save all figures... until its outcome is shown.
    bool figureFolderRunning() const { return run_.running() && job_ == Job::FigureFolder; }
    // The batch shown, of any tracer count; null before the first successful run.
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
    // What the run going, or the last one, does.
    enum class Job { Correction, FigureFolder };

    QPushButton* addButton(const char* caption, const char* name, void (CorrectionWindow::*action)());
    void startCorrection(CorrectionRequest request);
    void showCorrection(const CorrectionOutcome& outcome);
    void startFigureFolder(std::shared_ptr<const FigureFolderSave> save);
    void showFigureFolder(const FigureFolderSave& save, const FigureFolderRunOutcome& outcome);
    // The buttons and the bar as the run and the results shown allow.
    void updateActions();
    void showMessage(const QString& message);
    // The path the user gives to save to, the dialog starting at suggestedName
    // in the last folder; empty when cancelled.
    QString askSavePath(const QString& caption, const char* suggestedName, const char* filter);
    // Whether a save may write to path: it leads to no file that the results
    // shown were read from, nor to one that the fields name; otherwise the
    // user is told which. shown names path in the message.
    bool mayWriteOver(const std::filesystem::path& path, const QString& shown);

    UserPrompts& prompts_;
    FileDialogs& dialogs_;
    CorrectionSettingsForm* form_ = nullptr;
    QPushButton* correctButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* saveResultsButton_ = nullptr;
    QPushButton* saveFigureButton_ = nullptr;
    QPushButton* saveAllFiguresButton_ = nullptr;
    QComboBox* figureFormat_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    CorrectionResultsPane* pane_ = nullptr;
    Job job_ = Job::Correction;
    bool earlierResults_ = false;  // the results shown are of a run before a failed one
    // Destroyed first: it stops the work going and waits for it.
    BackgroundRun run_;
};
