#include "correction_window.h"

#include "calculation_error.h"
#include "cluster_figures.h"
#include "cluster_isotopologues_model.h"
#include "correction_report.h"
#include "correction_results_model.h"
#include "figure_content.h"
#include "figure_file.h"
#include "figure_folder.h"
#include "figure_view.h"
#include "file_dialogs.h"
#include "locale_number.h"
#include "model_checks.h"
#include "number_text.h"
#include "two_tracer_report.h"
#include "two_tracer_tables.h"
#include "user_prompts.h"
#include "whole_file.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <exception>

namespace {

constexpr const char* kWindowTitle = "Correct measurements - Isotope pattern calculator";
constexpr const char* kSettingsOrganization = "isotope-pattern-calculator";
constexpr const char* kSettingsApplication = "correction-window";
constexpr const char* kLastFolderKey = "lastFolder";
constexpr const char* kTableFilter = "Isotope tables (*.txt);;All files (*)";
constexpr const char* kTsvFilter = "Tab-separated tables (*.tsv *.txt);;All files (*)";
constexpr const char* kFigureFilter = "Figures (*.svg *.png)";
constexpr const char* kResultsFileName = "corrected.tsv";
constexpr const char* kFigureFileName = "cluster.svg";
// The formats that Save all figures... offers, in the order of its list.
constexpr std::array<std::pair<const char*, FigureFormat>, 2> kFolderFormats = {{
    {"SVG", FigureFormat::Svg},
    {"PNG", FigureFormat::Png},
}};
constexpr std::size_t kFailuresShown = 5;  // of a folder's figures, in one message box
constexpr int kDefaultWidth = 1000;
constexpr int kDefaultHeight = 720;
constexpr int kResultsStretch = 3;
constexpr int kDetailsStretch = 2;

// What the tracer list offers: the element whose atoms carry the label and the
// isotope table's symbol of a labeled atom. The symbol needs a line of its own
// in the table (the example table has X only).
struct TracerChoice {
    const char* caption;
    const char* element;
    const char* labelSymbol;
};
constexpr std::array<TracerChoice, 4> kTracerChoices = {{
    {"13C (C=X)", "C", "X"},
    {"15N (N=Z)", "N", "Z"},
    {"2H (H=D)", "H", "D"},
    {"18O (O=Q)", "O", "Q"},
}};

// The resolution list: its rows, and the formulas as correct's --resolution-formula names them.
enum ResolutionRow { kLowResolutionRow, kHighResolutionRow };
// What asks for high resolution in the window, as a refusal names it.
constexpr const char* kHighResolutionChoice = "the resolution choice high";
// What needs the resolving power, its m/z and the charge, as a message names it.
constexpr const char* kHighResolution = "High resolution";
constexpr std::array<const char*, 3> kResolutionFormulas = {"orbitrap", "ft-icr", "constant"};
constexpr const char* kNoNoise = "none";
constexpr const char* kNoSecondTracer = "none";
constexpr int kNoSecondTracerRow = 0;
constexpr int kMaxFieldCharacters = 24;  // wide enough for 0.995 or 70000 with room

// What a model field holds, without the blanks around it.
std::string fieldText(const QLineEdit& field) { return field.text().trimmed().toStdString(); }

// The decimal marks a number field is read with: the locale's, then a point.
std::string fieldMarks() { return {LocaleDecimalSeparator(), '.'}; }

// A caption beside the fields of a row.
QLabel* captionLabel(const char* caption) { return new QLabel(QString::fromUtf8(caption)); }

// widgets side by side from the left, the room left over at the right.
QHBoxLayout* rowOf(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QHBoxLayout;
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    row->addStretch();
    return row;
}

std::filesystem::path pathOf(const QString& text)
{
    return std::filesystem::path(QFile::encodeName(text).toStdString());
}

QString qtText(const std::string& text) { return QString::fromStdString(text); }

QString summaryOf(const CheckedBatch& checked)
{
    int done = 0;
    int notDetected = 0;
    int failed = 0;
    const CorrectionBatch& batch = checked.batch;
    for (const BatchCluster& cluster : batch.clusters) {
        done += cluster.outcome == ClusterOutcome::Corrected ? 1 : 0;
        notDetected += cluster.outcome == ClusterOutcome::NoResult ? 1 : 0;
        failed += cluster.outcome == ClusterOutcome::Failed ? 1 : 0;
    }
    QString text = QStringLiteral("%1 clusters: %2 corrected, %3 not detected, %4 failed.")
                       .arg(batch.clusters.size())
                       .arg(done)
                       .arg(notDetected)
                       .arg(failed);
    if (failed > 0)
        text += QStringLiteral(" A failed cluster's row is red; point at it to read why.");
    const auto warned = static_cast<int>(std::count_if(checked.warnings.begin(), checked.warnings.end(),
                                                       [](const auto& warnings) { return !warnings.empty(); }));
    if (warned > 0)
        text += QStringLiteral(" %1 with fit warnings, their rows amber; point at the warnings to read them.")
                    .arg(warned);
    for (const std::string& note : batch.notes)
        text += QStringLiteral(" ") + qtText(note);
    return text;
}

}  // namespace

CorrectionWindow::CorrectionWindow(UserPrompts& prompts, FileDialogs& dialogs, const std::filesystem::path& tablePath,
                                   QWidget* parent)
    : QWidget(parent), prompts_(prompts), dialogs_(dialogs)
{
    setWindowTitle(QString::fromUtf8(kWindowTitle));
    setObjectName(QStringLiteral("correctionWindow"));
    setAcceptDrops(true);

    auto* files = new QGridLayout;
    tableFile_ = addFileRow(files, 0, "isotope table:", "tableFile", QString::fromUtf8(kTableFilter));
    measurementsFile_ = addFileRow(files, 1, "measurements:", "measurementsFile", QString::fromUtf8(kTsvFilter));
    metabolitesFile_ = addFileRow(files, 2, "metabolites:", "metabolitesFile", QString::fromUtf8(kTsvFilter));
    derivativesFile_ = addFileRow(files, 3, "derivatives (optional):", "derivativesFile", QString::fromUtf8(kTsvFilter));
    tableFile_->setText(QFile::decodeName(QByteArray::fromStdString(tablePath.native())));
    measurementsFile_->setPlaceholderText(QStringLiteral("choose a file, or drop one on the window"));

    tracer_ = new QComboBox;
    tracer_->setObjectName(QStringLiteral("tracer"));
    for (const TracerChoice& choice : kTracerChoices)
        tracer_->addItem(QString::fromUtf8(choice.caption));
    tracer_->setToolTip(QStringLiteral("The element whose atoms carry the label, and the isotope table's symbol "
                                       "of a labeled atom: the table needs a line for that symbol."));
    files->addWidget(new QLabel(QStringLiteral("tracer:")), 4, 0);
    secondTracer_ = new QComboBox;
    secondTracer_->setObjectName(QStringLiteral("secondTracer"));
    secondTracer_->setAccessibleName(QStringLiteral("second tracer"));
    secondTracer_->addItem(QString::fromUtf8(kNoSecondTracer));
    for (const TracerChoice& choice : kTracerChoices)
        secondTracer_->addItem(QString::fromUtf8(choice.caption));
    secondTracer_->setToolTip(QStringLiteral("A second label in the same molecules, as correct with two --tracer "
                                             "options: the isotopologue column then names each peak by its label "
                                             "counts (C2N1)."));
    files->addLayout(rowOf({tracer_, captionLabel("second tracer"), secondTracer_}), 4, 1);

    purity_ = new QLineEdit;
    purity_->setObjectName(QStringLiteral("tracerPurity"));
    purity_->setAccessibleName(QStringLiteral("tracer purity"));
    purity_->setPlaceholderText(QStringLiteral("as in the isotope table"));
    purity_->setToolTip(QStringLiteral("The share of the heavy isotope in a labeled atom, above 0 and at most 1 "
                                       "(0.99 for 99 %); empty: the table's line for the labeled atom."));
    tracerNaturalAbundance_ = new QCheckBox(QStringLiteral("tracer natural abundance"));
    tracerNaturalAbundance_->setObjectName(QStringLiteral("tracerNaturalAbundance"));
    tracerNaturalAbundance_->setChecked(true);
    tracerNaturalAbundance_->setToolTip(QStringLiteral("Unchecked: the labelable atoms that carry no label are "
                                                       "taken as the lightest isotope alone."));
    files->addWidget(new QLabel(QStringLiteral("tracer purity:")), 5, 0);
    files->addLayout(rowOf({purity_, tracerNaturalAbundance_}), 5, 1);

    resolution_ = new QComboBox;
    resolution_->setObjectName(QStringLiteral("resolution"));
    resolution_->addItems({QStringLiteral("low"), QStringLiteral("high")});
    resolution_->setToolTip(QStringLiteral("Low: every mass at its nearest whole number. High: the peaks as an "
                                           "instrument of that resolving power separates them."));
    resolvingPower_ = new QLineEdit;
    resolvingPower_->setObjectName(QStringLiteral("resolvingPower"));
    resolvingPower_->setAccessibleName(QStringLiteral("resolving power"));
    resolvingPower_->setPlaceholderText(QStringLiteral("R, e.g. 70000"));
    resolutionAt_ = new QLineEdit(QStringLiteral("400"));
    resolutionAt_->setObjectName(QStringLiteral("resolutionAt"));
    resolutionAt_->setAccessibleName(QStringLiteral("at m/z"));
    for (QLineEdit* field : {purity_, resolvingPower_, resolutionAt_})
        field->setMaximumWidth(field->fontMetrics().averageCharWidth() * kMaxFieldCharacters);
    resolutionFormula_ = new QComboBox;
    resolutionFormula_->setObjectName(QStringLiteral("resolutionFormula"));
    for (const char* formula : kResolutionFormulas)
        resolutionFormula_->addItem(QString::fromUtf8(formula));
    charge_ = new QSpinBox;
    charge_->setObjectName(QStringLiteral("charge"));
    charge_->setRange(-kMaxCharge, kMaxCharge);
    charge_->setValue(1);
    files->addWidget(new QLabel(QStringLiteral("resolution:")), 6, 0);
    files->addLayout(rowOf({resolution_, resolvingPower_, captionLabel("at m/z"), resolutionAt_, resolutionFormula_,
                            captionLabel("charge"), charge_}),
                     6, 1);
    noise_ = new QLineEdit(QString::fromUtf8(kNoNoise));
    noise_->setObjectName(QStringLiteral("noise"));
    noise_->setAccessibleName(QStringLiteral("noise"));
    noise_->setToolTip(QStringLiteral("The measurements' standard deviation: relative to each value (0.01 for 1 %) "
                                      "or absolute with abs (0.002abs, of the cluster's sum of 1); none: no "
                                      "confidence. Each cluster is corrected again that many times with that noise."));
    replicates_ = new QSpinBox;
    replicates_->setObjectName(QStringLiteral("replicates"));
    replicates_->setRange(kMinReplicates, kMaxReplicates);
    replicates_->setGroupSeparatorShown(true);
    replicates_->setValue(kDefaultCorrectReplicates);
    seed_ = new QLineEdit(QString::number(kDefaultSeed));
    seed_->setObjectName(QStringLiteral("seed"));
    seed_->setAccessibleName(QStringLiteral("seed"));
    for (QLineEdit* field : {noise_, seed_})
        field->setMaximumWidth(field->fontMetrics().averageCharWidth() * kMaxFieldCharacters);
    files->addWidget(new QLabel(QStringLiteral("noise (confidence):")), 7, 0);
    files->addLayout(rowOf({noise_, captionLabel("replicates"), replicates_, captionLabel("seed"), seed_}), 7, 1);
    connect(resolution_, &QComboBox::currentIndexChanged, this, &CorrectionWindow::showResolutionFields);
    showResolutionFields();

    correctButton_ = new QPushButton(QStringLiteral("&Correct"));
    correctButton_->setObjectName(QStringLiteral("correctButton"));
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"));
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setShortcut(QKeySequence(Qt::Key_Escape));
    saveResultsButton_ = new QPushButton(QStringLiteral("&Save results..."));
    saveResultsButton_->setObjectName(QStringLiteral("saveResultsButton"));
    saveFigureButton_ = new QPushButton(QStringLiteral("Save &figure..."));
    saveFigureButton_->setObjectName(QStringLiteral("saveFigureButton"));
    saveAllFiguresButton_ = new QPushButton(QStringLiteral("Save &all figures..."));
    saveAllFiguresButton_->setObjectName(QStringLiteral("saveAllFiguresButton"));
    saveAllFiguresButton_->setToolTip(QStringLiteral("One figure per corrected cluster into a folder, named by "
                                                     "sample, metabolite and derivative as plot correct -o DIR/ "
                                                     "names them."));
    figureFormat_ = new QComboBox;
    figureFormat_->setObjectName(QStringLiteral("figureFormat"));
    figureFormat_->setAccessibleName(QStringLiteral("format of all figures"));
    for (const auto& [caption, format] : kFolderFormats)
        figureFormat_->addItem(QString::fromUtf8(caption));
    copyButton_ = new QPushButton(QStringLiteral("Co&py as table"));
    copyButton_->setObjectName(QStringLiteral("copyButton"));
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("progress"));
    // The share of the batch's clusters corrected; the files are read before the first.
    progress_->setRange(0, kCorrectionProgressSteps);
    progress_->setVisible(false);
    QHBoxLayout* actions = rowOf({correctButton_, cancelButton_, progress_, saveResultsButton_, saveFigureButton_,
                                  saveAllFiguresButton_, figureFormat_, copyButton_});

    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    results_ = new CorrectionResultsModel(this);
    sorted_ = new QSortFilterProxyModel(this);
    sorted_->setSourceModel(results_);
    sorted_->setSortRole(CorrectionResultsModel::kSortRole);
    resultsView_ = new QTableView;
    resultsView_->setObjectName(QStringLiteral("results"));
    resultsView_->setModel(sorted_);
    resultsView_->setSortingEnabled(true);
    resultsView_->sortByColumn(-1, Qt::AscendingOrder);  // the batch's own order until a header is clicked
    resultsView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    resultsView_->setSelectionMode(QAbstractItemView::SingleSelection);
    resultsView_->horizontalHeader()->setStretchLastSection(true);

    isotopologues_ = new ClusterIsotopologuesModel(this);
    isotopologuesView_ = new QTableView;
    isotopologuesView_->setObjectName(QStringLiteral("isotopologues"));
    isotopologuesView_->setModel(isotopologues_);
    figure_ = new FigureView;
    figure_->setObjectName(QStringLiteral("figure"));
    twoTracerResults_ = new QStandardItemModel(this);
    twoTracerPeaks_ = new QStandardItemModel(this);

    auto* details = new QSplitter(Qt::Horizontal);
    details->addWidget(isotopologuesView_);
    details->addWidget(figure_);
    details->setSizes({kDefaultWidth / 2, kDefaultWidth / 2});
    auto* tables = new QSplitter(Qt::Vertical);
    tables->addWidget(resultsView_);
    tables->addWidget(details);
    tables->setStretchFactor(0, kResultsStretch);
    tables->setStretchFactor(1, kDetailsStretch);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(files);
    layout->addLayout(actions);
    layout->addWidget(status_);
    layout->addWidget(tables, 1);

    connect(correctButton_, &QPushButton::clicked, this, &CorrectionWindow::correct);
    connect(cancelButton_, &QPushButton::clicked, this, &CorrectionWindow::cancel);
    connect(saveResultsButton_, &QPushButton::clicked, this, &CorrectionWindow::saveResults);
    connect(saveFigureButton_, &QPushButton::clicked, this, &CorrectionWindow::saveFigure);
    connect(saveAllFiguresButton_, &QPushButton::clicked, this, &CorrectionWindow::saveAllFigures);
    connect(copyButton_, &QPushButton::clicked, this, &CorrectionWindow::copyAsTable);
    connect(&figureFolderWatcher_, &QFutureWatcher<FigureFolderRunOutcome>::finished, this,
            &CorrectionWindow::figureFolderWritten);
    connect(&figureFolderWatcher_, &QFutureWatcher<FigureFolderRunOutcome>::progressValueChanged, progress_,
            &QProgressBar::setValue);
    connect(&watcher_, &QFutureWatcher<CorrectionRunOutcome>::finished, this, &CorrectionWindow::runEnded);
    connect(&twoTracerWatcher_, &QFutureWatcher<TwoTracerRunOutcome>::finished, this,
            &CorrectionWindow::twoTracerRunEnded);
    connect(&watcher_, &QFutureWatcher<CorrectionRunOutcome>::progressValueChanged, progress_,
            &QProgressBar::setValue);
    connect(&twoTracerWatcher_, &QFutureWatcher<TwoTracerRunOutcome>::progressValueChanged, progress_,
            &QProgressBar::setValue);
    connect(resultsView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CorrectionWindow::showSelected);
    connect(sorted_, &QAbstractItemModel::modelReset, this, &CorrectionWindow::showSelected);
    auto* closeWindow = new QShortcut(QKeySequence::Close, this);
    connect(closeWindow, &QShortcut::activated, this, &QWidget::close);
    resize(kDefaultWidth, kDefaultHeight);
    setRunning(false);
}

CorrectionWindow::~CorrectionWindow()
{
    // A run still going holds copies of its inputs only; stopped, it ends
    // within a fraction of a second, and no thread of it outlives the window.
    stop_.request_stop();
    figureFolderStop_.request_stop();
    watcher_.waitForFinished();
    twoTracerWatcher_.waitForFinished();
    figureFolderWatcher_.waitForFinished();
}

QLineEdit* CorrectionWindow::addFileRow(QGridLayout* grid, int row, const char* caption, const char* name,
                                        const QString& filter)
{
    auto* field = new QLineEdit;
    field->setObjectName(QString::fromUtf8(name));
    field->setAccessibleName(QString::fromUtf8(caption));
    auto* choose = new QPushButton(QStringLiteral("Choose..."));
    choose->setObjectName(QString::fromUtf8(name) + QStringLiteral("Choose"));
    connect(choose, &QPushButton::clicked, this, [this, field, filter] { chooseFile(field, filter); });
    grid->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0);
    grid->addWidget(field, row, 1);
    grid->addWidget(choose, row, 2);
    return field;
}

void CorrectionWindow::setTableFile(const QString& path) { tableFile_->setText(path); }
void CorrectionWindow::setMeasurementsFile(const QString& path) { measurementsFile_->setText(path); }
void CorrectionWindow::setMetabolitesFile(const QString& path) { metabolitesFile_->setText(path); }
void CorrectionWindow::setDerivativesFile(const QString& path) { derivativesFile_->setText(path); }

const std::shared_ptr<const CorrectionBatch>& CorrectionWindow::batch() const { return results_->batch(); }

QString CorrectionWindow::lastFolder() const
{
    const QSettings settings(QString::fromUtf8(kSettingsOrganization), QString::fromUtf8(kSettingsApplication));
    return settings.value(QString::fromUtf8(kLastFolderKey), QDir::homePath()).toString();
}

void CorrectionWindow::rememberFolder(const QString& file) { rememberFolderItself(QFileInfo(file).absolutePath()); }

void CorrectionWindow::rememberFolderItself(const QString& folder)
{
    QSettings settings(QString::fromUtf8(kSettingsOrganization), QString::fromUtf8(kSettingsApplication));
    settings.setValue(QString::fromUtf8(kLastFolderKey), folder);
}

void CorrectionWindow::chooseFile(QLineEdit* field, const QString& filter)
{
    const QString chosen = dialogs_.openFileName(this, field->accessibleName(), lastFolder(), filter);
    if (chosen.isEmpty())
        return;
    field->setText(chosen);
    rememberFolder(chosen);
}

QString CorrectionWindow::askSavePath(const QString& caption, const char* suggestedName, const char* filter)
{
    const QString path = dialogs_.saveFileName(this, caption, QDir(lastFolder()).filePath(QString::fromUtf8(suggestedName)),
                                               QString::fromUtf8(filter));
    if (!path.isEmpty())
        rememberFolder(path);
    return path;
}

void CorrectionWindow::showMessage(const QString& message) { prompts_.showMessage(this, message); }

template <typename Value>
std::optional<Value> CorrectionWindow::checked(const char* subject, const SettingCheck<Value>& check)
{
    if (!check.value)
        showMessage(QStringLiteral("%1 %2.").arg(QString::fromUtf8(subject), qtText(check.needs)));
    return check.value;
}

std::optional<CorrectionFiles> CorrectionWindow::filesToCorrect()
{
    struct Required {
        QLineEdit* field;
        const char* what;
    };
    for (const Required& required : {Required{tableFile_, "an isotope table"},
                                     Required{measurementsFile_, "a measurements file"},
                                     Required{metabolitesFile_, "a metabolites file"}})
        if (required.field->text().trimmed().isEmpty()) {
            showMessage(QStringLiteral("Choose %1 first.").arg(QString::fromUtf8(required.what)));
            return std::nullopt;
        }
    CorrectionFiles files{pathOf(tableFile_->text()), pathOf(measurementsFile_->text()),
                          pathOf(metabolitesFile_->text()), std::nullopt};
    if (!derivativesFile_->text().trimmed().isEmpty())
        files.derivatives = pathOf(derivativesFile_->text());
    return files;
}

bool CorrectionWindow::mayWriteOver(const std::filesystem::path& path, const QString& shown)
{
    InputFiles inputs;
    if (shownFiles_)
        AddCorrectionInputs(*shownFiles_, inputs);
    CorrectionFiles fields{pathOf(tableFile_->text()), pathOf(measurementsFile_->text()),
                           pathOf(metabolitesFile_->text()), pathOf(derivativesFile_->text())};
    AddCorrectionInputs(fields, inputs);
    const std::string* input = inputs.find(path);
    if (input == nullptr)
        return true;
    showMessage(QStringLiteral("Nothing was saved: %1 would write over %2, which the correction reads. Choose another "
                               "name.")
                    .arg(shown, qtText(*input)));
    return false;
}

void CorrectionWindow::showResolutionFields()
{
    const bool high = resolution_->currentIndex() == kHighResolutionRow;
    for (QWidget* field : std::initializer_list<QWidget*>{resolvingPower_, resolutionAt_, resolutionFormula_, charge_})
        field->setEnabled(high);
}

std::optional<CorrectionModel> CorrectionWindow::modelToUse()
{
    CorrectionModel model;
    if (!purity_->text().trimmed().isEmpty()) {
        model.tracerOptions.purity = checked("The tracer purity", CheckTracerPurity(fieldText(*purity_), fieldMarks()));
        if (!model.tracerOptions.purity)
            return std::nullopt;
    }
    model.tracerOptions.tracerNaturalAbundance = tracerNaturalAbundance_->isChecked();
    if (resolution_->currentIndex() != kHighResolutionRow)
        return model;
    Resolution& resolution = model.resolution.emplace();
    const std::optional<double> power = checked(kHighResolution, CheckResolvingPower(fieldText(*resolvingPower_), fieldMarks()));
    if (!power)
        return std::nullopt;
    const std::optional<double> at = checked(kHighResolution, CheckResolutionMz(fieldText(*resolutionAt_), fieldMarks()));
    if (!at)
        return std::nullopt;
    const std::optional<int> charge = checked(kHighResolution, CheckCharge(charge_->value()));
    if (!charge)
        return std::nullopt;
    resolution.askedBy = kHighResolutionChoice;
    resolution.resolvingPower = *power;
    resolution.referenceMz = *at;
    resolution.formula = ParseResolutionFormula(resolutionFormula_->currentText().toStdString());
    resolution.charge = *charge;
    return model;
}

std::optional<std::optional<ReplicateSetup>> CorrectionWindow::replicatesToDraw()
{
    const std::string noiseText = fieldText(*noise_);
    if (noiseText.empty() || noiseText == kNoNoise)
        return std::optional<ReplicateSetup>();
    const std::optional<MeasurementNoise> noise = checked("The noise", CheckNoise(noiseText, fieldMarks()));
    if (!noise)
        return std::nullopt;
    const std::optional<std::uint64_t> seed = checked("The seed", CheckSeed(fieldText(*seed_)));
    if (!seed)
        return std::nullopt;
    return std::optional<ReplicateSetup>(ReplicateSetup{*noise, replicates_->value(), *seed});
}

void CorrectionWindow::correct()
{
    if (running_ || savingFigures_)
        return;
    const std::optional<CorrectionFiles> files = filesToCorrect();
    if (!files)
        return;
    const std::optional<CorrectionModel> model = modelToUse();
    if (!model)
        return;
    const std::optional<std::optional<ReplicateSetup>> replicates = replicatesToDraw();
    if (!replicates)
        return;
    const std::optional<std::optional<std::array<TracerLabel, 2>>> twoTracers = twoTracersToUse(*model);
    if (!twoTracers)
        return;
    const TracerChoice& choice = kTracerChoices.at(static_cast<std::size_t>(std::max(0, tracer_->currentIndex())));
    runFiles_ = *files;
    stop_ = std::stop_source();
    progress_->setValue(0);
    setRunning(true);
    status_->setText(QStringLiteral("Correcting..."));
    if (*twoTracers) {
        runTracers_ = **twoTracers;
        twoTracerWatcher_.setFuture(
            StartTwoTracerCorrection(*files, runTracers_, *model, *replicates, stop_.get_token()));
        return;
    }
    watcher_.setFuture(StartCorrection(*files, Tracer{choice.element, choice.labelSymbol}, *model, *replicates,
                                       stop_.get_token()));
}

std::optional<std::optional<std::array<TracerLabel, 2>>> CorrectionWindow::twoTracersToUse(const CorrectionModel& model)
{
    if (secondTracer_->currentIndex() == kNoSecondTracerRow)
        return std::optional<std::array<TracerLabel, 2>>();
    const TracerChoice& first = kTracerChoices.at(static_cast<std::size_t>(std::max(0, tracer_->currentIndex())));
    const TracerChoice& second = kTracerChoices.at(static_cast<std::size_t>(secondTracer_->currentIndex() - 1));
    if (&first == &second) {
        showMessage(QStringLiteral("The second tracer is the first, %1: choose another element, or none.")
                        .arg(QString::fromUtf8(first.caption)));
        return std::nullopt;
    }
    const auto label = [&model](const TracerChoice& choice) {
        return TracerLabel{Tracer{choice.element, choice.labelSymbol}, std::nullopt, model.tracerOptions};
    };
    return std::optional<std::array<TracerLabel, 2>>(std::array<TracerLabel, 2>{label(first), label(second)});
}

void CorrectionWindow::cancel()
{
    if (savingFigures_) {
        // The file being written is finished; the outcome then tells what was written.
        figureFolderStop_.request_stop();
        cancelButton_->setEnabled(false);
        status_->setText(QStringLiteral("Cancelling..."));
        return;
    }
    if (!running_ || stop_.stop_requested())
        return;
    // The run stops within a fraction of a second, wherever it is; Correct
    // waits for its end, so that no two runs ever go at once.
    stop_.request_stop();
    cancelButton_->setEnabled(false);
    status_->setText(QStringLiteral("Cancelling..."));
}

bool CorrectionWindow::endCancelledRun()
{
    if (!stop_.stop_requested())
        return false;
    setRunning(false);
    status_->setText(QStringLiteral("Cancelled; the results shown are those of the run before."));
    Q_EMIT correctionEnded();
    return true;
}

bool CorrectionWindow::endRun(bool succeeded, const QString& error)
{
    setRunning(false);
    if (!succeeded) {
        status_->setText(QStringLiteral("The correction failed; the results shown are those of the run before."));
        showMessage(error);
        return false;
    }
    progress_->setValue(progress_->maximum());
    return true;
}

void CorrectionWindow::runEnded()
{
    if (endCancelledRun())
        return;
    const CorrectionRunOutcome outcome = watcher_.result();
    if (endRun(outcome.batch != nullptr, outcome.error)) {
        shownFiles_ = runFiles_;
        twoTracerBatch_.reset();
        twoTracerUncertainties_.reset();
        sorted_->setSourceModel(results_);
        isotopologuesView_->setModel(isotopologues_);
        results_->setBatch(outcome.batch);
        resultsView_->resizeColumnsToContents();
        status_->setText(summaryOf(*outcome.batch));
        if (sorted_->rowCount() > 0)
            resultsView_->selectRow(0);
    }
    Q_EMIT correctionEnded();
}

void CorrectionWindow::twoTracerRunEnded()
{
    if (endCancelledRun())
        return;
    const TwoTracerRunOutcome outcome = twoTracerWatcher_.result();
    if (endRun(outcome.batch != nullptr, outcome.error)) {
        shownFiles_ = runFiles_;
        results_->setBatch(nullptr);
        // Both point into the outcome, which they keep.
        twoTracerBatch_ = std::shared_ptr<const TwoTracerBatch>(outcome.batch, &outcome.batch->batch);
        twoTracerUncertainties_ = std::shared_ptr<const std::vector<TwoTracerClusterUncertainty>>(
            outcome.batch, &outcome.batch->uncertainties);
        twoTracers_ = runTracers_;
        FillTwoTracerResults(*twoTracerResults_, *twoTracerBatch_, twoTracers_, twoTracerUncertainties_.get());
        isotopologuesView_->setModel(twoTracerPeaks_);
        sorted_->setSourceModel(twoTracerResults_);
        resultsView_->resizeColumnsToContents();
        const auto corrected = std::count_if(twoTracerBatch_->clusters.begin(), twoTracerBatch_->clusters.end(),
                                             [](const TwoTracerCluster& cluster) { return cluster.correction.has_value(); });
        QString summary = QStringLiteral("%1 clusters of two tracers: %2 corrected.")
                              .arg(twoTracerBatch_->clusters.size())
                              .arg(corrected);
        for (const std::string& note : twoTracerBatch_->notes)
            summary += QStringLiteral(" ") + qtText(note);
        status_->setText(summary);
        if (sorted_->rowCount() > 0)
            resultsView_->selectRow(0);
        showSelected();
    }
    Q_EMIT correctionEnded();
}

bool CorrectionWindow::hasResults() const { return batch() != nullptr || twoTracerBatch_ != nullptr; }

std::string CorrectionWindow::resultsTsv() const
{
    if (twoTracerBatch_)
        return TwoTracerTsvHeader(twoTracers_) + TwoTracerTsvRows(*twoTracerBatch_, twoTracers_);
    return CorrectionTsv(*batch());
}

void CorrectionWindow::setRunning(bool running)
{
    running_ = running;
    const bool busy = running_ || savingFigures_;
    correctButton_->setEnabled(!busy);
    cancelButton_->setEnabled((running_ && !stop_.stop_requested())
                              || (savingFigures_ && !figureFolderStop_.stop_requested()));
    progress_->setVisible(busy);
    const bool results = hasResults();
    saveResultsButton_->setEnabled(results);
    copyButton_->setEnabled(results);
    saveAllFiguresButton_->setEnabled(results && !busy);
    saveFigureButton_->setEnabled(selectedCorrected());
}

int CorrectionWindow::selectedRow() const
{
    const QModelIndex current = resultsView_->selectionModel()->currentIndex();
    return current.isValid() ? sorted_->mapToSource(current).row() : -1;
}

const BatchCluster* CorrectionWindow::selectedCluster() const { return results_->cluster(selectedRow()); }

const TwoTracerCluster* CorrectionWindow::selectedTwoTracerCluster() const
{
    const int row = selectedRow();
    if (!twoTracerBatch_ || row < 0 || static_cast<std::size_t>(row) >= twoTracerBatch_->clusters.size())
        return nullptr;
    return &twoTracerBatch_->clusters[static_cast<std::size_t>(row)];
}

const TwoTracerUncertainty* CorrectionWindow::selectedTwoTracerUncertainty() const
{
    const int row = selectedRow();
    if (selectedTwoTracerCluster() == nullptr || !twoTracerUncertainties_
        || static_cast<std::size_t>(row) >= twoTracerUncertainties_->size())
        return nullptr;
    const std::optional<TwoTracerUncertainty>& found = (*twoTracerUncertainties_)[static_cast<std::size_t>(row)].uncertainty;
    return found ? &*found : nullptr;
}

bool CorrectionWindow::selectedCorrected() const
{
    if (twoTracerBatch_) {
        const TwoTracerCluster* cluster = selectedTwoTracerCluster();
        return cluster != nullptr && cluster->correction.has_value();
    }
    const BatchCluster* cluster = selectedCluster();
    return cluster != nullptr && cluster->correction.has_value();
}

std::optional<FigureContent> CorrectionWindow::selectedFigure() const
{
    if (!selectedCorrected())
        return std::nullopt;
    try {
        return twoTracerBatch_ ? TwoTracerFigure(*selectedTwoTracerCluster()) : CorrectionFigure(*selectedCluster());
    } catch (const CalculationError&) {
        // A corrected cluster always has a figure; without one the view stays white.
    }
    return std::nullopt;
}

void CorrectionWindow::showSelected()
{
    if (twoTracerBatch_) {
        FillTwoTracerPeaks(*twoTracerPeaks_, selectedTwoTracerCluster(), selectedTwoTracerUncertainty());
    } else {
        isotopologues_->setCluster(batch(), selectedCluster(), results_->warnings(selectedRow()),
                                   results_->uncertainty(selectedRow()));
    }
    isotopologuesView_->resizeColumnsToContents();
    figure_->setContent(selectedFigure());
    setRunning(running_);
}

void CorrectionWindow::saveResults()
{
    if (!hasResults())
        return;
    const QString path = askSavePath(QStringLiteral("Save results"), kResultsFileName, kTsvFilter);
    if (path.isEmpty())
        return;
    if (!mayWriteOver(pathOf(path), path))
        return;
    std::optional<QString> failure;
    try {
        if (const std::optional<FileWriteFailure> written = WriteWholeFile(pathOf(path), resultsTsv()))
            failure = qtText(FileWriteFailureText(*written));
    } catch (const std::bad_alloc&) {
        failure = QStringLiteral("there is not enough memory");
    }
    if (failure)
        showMessage(QStringLiteral("The results could not be saved to %1: %2.").arg(path, *failure));
    else
        status_->setText(QStringLiteral("Results saved to %1.").arg(path));
}

void CorrectionWindow::saveFigure()
{
    const std::optional<FigureContent> content = selectedFigure();
    if (!content)
        return;
    const QString path = askSavePath(QStringLiteral("Save figure"), kFigureFileName, kFigureFilter);
    if (path.isEmpty())
        return;
    const std::optional<FigureFormat> format = FigureFormatOf(pathOf(path));
    if (!format) {
        showMessage(QStringLiteral("The figure is written as SVG or PNG: give %1 a name ending in .svg or .png.")
                        .arg(path));
        return;
    }
    if (!mayWriteOver(pathOf(path), path))
        return;
    try {
        WriteFigure(*content, kDefaultFigureSize, *format, pathOf(path));
        status_->setText(QStringLiteral("Figure saved to %1.").arg(path));
    } catch (const CalculationError& e) {
        showMessage(qtText(e.what()));
    } catch (const std::exception& e) {
        showMessage(QStringLiteral("The figure could not be written to %1: %2.").arg(path, qtText(e.what())));
    }
}

std::pair<std::vector<NamedFigure>, std::size_t> CorrectionWindow::figuresOfBatch() const
{
    const auto named = [](const auto& clusters) {
        std::vector<NamedFigure> figures = CorrectedClusterFigures(clusters);
        const std::size_t without = clusters.size() - figures.size();
        return std::make_pair(std::move(figures), without);
    };
    if (twoTracerBatch_)
        return named(twoTracerBatch_->clusters);
    if (batch() == nullptr)
        return {};
    return named(batch()->clusters);
}

void CorrectionWindow::saveAllFigures()
{
    if (running_ || savingFigures_ || !hasResults())
        return;
    std::pair<std::vector<NamedFigure>, std::size_t> figures;
    try {
        figures = figuresOfBatch();
    } catch (const CalculationError& e) {
        showMessage(qtText(e.what()));
        return;
    } catch (const std::bad_alloc&) {
        showMessage(QStringLiteral("The figures need more memory than there is."));
        return;
    }
    if (figures.first.empty()) {
        status_->setText(QStringLiteral("No figure written: none of the %1 clusters has one.").arg(figures.second));
        return;
    }
    const QString folder = dialogs_.folderName(this, QStringLiteral("Save all figures into"), lastFolder());
    if (folder.isEmpty())
        return;
    rememberFolderItself(folder);
    const FigureFormat format =
        kFolderFormats.at(static_cast<std::size_t>(std::max(0, figureFormat_->currentIndex()))).second;

    // A folder of that name is not replaced either: writing over it fails and says so.
    const std::vector<std::filesystem::path> paths = FigureFolderPaths(figures.first, format, pathOf(folder));
    for (const std::filesystem::path& path : paths)
        if (!mayWriteOver(path, QFile::decodeName(QByteArray::fromStdString(path.native()))))
            return;
    std::vector<std::filesystem::path> taken;
    for (const std::filesystem::path& path : paths) {
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
        if (!error && std::filesystem::exists(status) && !std::filesystem::is_directory(path, error))
            taken.push_back(path);
    }
    if (!taken.empty()
        && !prompts_.askYesNo(this, QStringLiteral("%1 of the %2 figures' files are in %3 already, such as %4. "
                                                   "Replace them?")
                                        .arg(taken.size())
                                        .arg(figures.first.size())
                                        .arg(folder, QFile::decodeName(QByteArray::fromStdString(
                                                         taken.front().filename().native()))))) {
        status_->setText(QStringLiteral("No figure written; the files in %1 are as they were.").arg(folder));
        return;
    }

    figureFolder_ = folder;
    figuresToWrite_ = figures.first.size();
    clustersWithoutFigure_ = figures.second;
    figureFolderStop_ = std::stop_source();
    savingFigures_ = true;
    progress_->setValue(0);
    setRunning(running_);
    status_->setText(QStringLiteral("Writing %1 figures...").arg(figuresToWrite_));
    figureFolderWatcher_.setFuture(
        StartFigureFolder(std::move(figures.first), format, pathOf(folder), figureFolderStop_.get_token()));
}

void CorrectionWindow::figureFolderWritten()
{
    const FigureFolderRunOutcome outcome = figureFolderWatcher_.result();
    const bool cancelled = outcome.written.stopped;
    savingFigures_ = false;
    setRunning(running_);
    const std::size_t failed = outcome.written.failures.size();
    QString text = cancelled ? QStringLiteral("Cancelled: %1 of the %2 figures written to %3, each whole")
                                   .arg(outcome.written.written)
                                   .arg(figuresToWrite_)
                                   .arg(figureFolder_)
                             : QStringLiteral("%1 figures written to %2").arg(outcome.written.written).arg(figureFolder_);
    if (failed > 0)
        text += QStringLiteral(", %1 could not be").arg(failed);
    text += QStringLiteral("; %1 clusters had none (not corrected).").arg(clustersWithoutFigure_);
    status_->setText(text);
    // Closed meanwhile: nobody to tell.
    if (isVisible() && !outcome.error.isEmpty())
        showMessage(outcome.error);
    if (isVisible() && failed > 0) {
        QString message = QStringLiteral("%1 of the figures could not be written:").arg(failed);
        for (std::size_t f = 0; f < std::min(failed, kFailuresShown); ++f)
            message += QStringLiteral("\n") + qtText(outcome.written.failures[f]);
        if (failed > kFailuresShown)
            message += QStringLiteral("\n... and %1 more.").arg(failed - kFailuresShown);
        showMessage(message);
    }
    Q_EMIT figureFolderEnded();
}

void CorrectionWindow::copyAsTable()
{
    if (!hasResults())
        return;
    try {
        QGuiApplication::clipboard()->setText(qtText(resultsTsv()));
    } catch (const std::bad_alloc&) {
        showMessage(QStringLiteral("The results are too large for the clipboard; save them instead."));
    }
}

void CorrectionWindow::closeEvent(QCloseEvent* event)
{
    // The runs stop within a fraction of a second; their ends are shown to
    // nobody, and the application, its last window closed, ends with them.
    stop_.request_stop();
    figureFolderStop_.request_stop();
    event->accept();
}

void CorrectionWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.front().isLocalFile())
        event->acceptProposedAction();
}

void CorrectionWindow::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return;
    const QString file = urls.front().toLocalFile();
    setMeasurementsFile(file);
    rememberFolder(file);
    event->acceptProposedAction();
}
