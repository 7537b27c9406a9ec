#pragma once

#include "correction_request.h"
#include "model_checks.h"

#include <QString>
#include <QWidget>

#include <array>

#include <filesystem>
#include <optional>
#include <variant>

class FileDialogs;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QSpinBox;

// The correction window's settings, as correct's options give them: the
// isotope table and the three tables as files (typed, or chosen with a dialog
// that opens in the last folder), the tracers, the tracer options, the
// resolution model and the noise of the confidence.
class CorrectionSettingsForm : public QWidget {
    Q_OBJECT

public:
    // dialogs must outlive the form. The isotope table starts as tablePath.
    CorrectionSettingsForm(FileDialogs& dialogs, const std::filesystem::path& tablePath, QWidget* parent = nullptr);

    // The files' fields, as a user fills them; an empty derivatives field means none.
    void setTableFile(const QString& path);
    void setMeasurementsFile(const QString& path);
    void setMetabolitesFile(const QString& path);
    void setDerivativesFile(const QString& path);

    // The run that the fields ask for, or the message that says what is wrong
    // with the first field that cannot be read: a file not given, a number out
    // of range (in the model checks' words), a further tracer that is an earlier one.
    std::variant<CorrectionRequest, QString> request() const;
    // The files that the fields name, whatever they hold; derivatives as typed, empty too.
    CorrectionFiles namedFiles() const;

private:
    QLineEdit* addFileRow(QGridLayout* grid, int row, const char* caption, const char* name, const QString& filter);
    void addTracerRows(QGridLayout* grid);
    void addResolutionRow(QGridLayout* grid);
    void addNoiseRow(QGridLayout* grid);
    void chooseFile(QLineEdit* field, const QString& filter);
    void showResolutionFields();
    // The parts of the request; each throws CalculationError with the message for the user.
    CorrectionFiles filesToCorrect() const;
    CorrectionModel modelToUse() const;
    std::optional<ReplicateSetup> replicatesToDraw() const;
    std::vector<Tracer> tracersToUse() const;

    FileDialogs& dialogs_;
    QLineEdit* tableFile_ = nullptr;
    QLineEdit* measurementsFile_ = nullptr;
    QLineEdit* metabolitesFile_ = nullptr;
    QLineEdit* derivativesFile_ = nullptr;
    QComboBox* tracer_ = nullptr;
    std::array<QComboBox*, kMaxTracers - 1> furtherTracers_{};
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
};
