/*
 * Puts the settings form, the action buttons and the results pane in one window and runs its long
 * work in the background. correct() turns the form's fields into a request, run_ works on it away
 * from the user interface, and the closure that the work returns shows the outcome; a folder of
 * figures takes the same path. run_ serves both jobs, so each start is refused while one is going,
 * and job_ tells which it is. updateActions() derives the buttons' state from run_, the pane and
 * earlierResults_, so it has to be called after a change to one of them. Saves pass mayWriteOver()
 * before a file is written.
 */
#include "correction_window.h"

#include "calculation_error.h"
#include "correction_results_pane.h"
#include "correction_settings_form.h"
#include "figure_file.h"
#include "figure_folder_save.h"
#include "file_dialogs.h"
#include "last_folder.h"
#include "path_text.h"
#include "user_prompts.h"
#include "whole_file.h"
#include "widget_rows.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

namespace {

constexpr const char* kWindowTitle = "Correct measurements - Isotope pattern calculator";
constexpr const char* kResultsFileName = "corrected.tsv";
// The suggested name has to end in a format that saveFigure() accepts, or taking the suggestion
// unchanged would be refused.
constexpr const char* kFigureFileName = "cluster.svg";
// The formats that Save all figures... offers, in the order of its list.
constexpr std::array<std::pair<const char*, FigureFormat>, 2> kFolderFormats = {{
    {"SVG", FigureFormat::Svg},
    {"PNG", FigureFormat::Png},
}};
constexpr int kDefaultWidth = 1000;
constexpr int kDefaultHeight = 720;

// Reads text as UTF-8, which keeps file names and messages outside ASCII intact.
QString qtText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CorrectionWindow::CorrectionWindow(UserPrompts& prompts, FileDialogs& dialogs, const std::filesystem::path& tablePath,
                                   QWidget* parent)
    : QWidget(parent), prompts_(prompts), dialogs_(dialogs)
{
    setWindowTitle(QString::fromUtf8(kWindowTitle));
    setObjectName(QStringLiteral("correctionWindow"));
    // Without this Qt delivers no drag or drop events, and dragEnterEvent() and dropEvent() would
    // not be called.
    setAcceptDrops(true);

    form_ = new CorrectionSettingsForm(dialogs_, tablePath);
    correctButton_ = addButton("&Correct", "correctButton", &CorrectionWindow::correct);
    cancelButton_ = addButton("Cancel", "cancelButton", &CorrectionWindow::cancel);
    // A disabled button's shortcut does not fire, so Escape cancels only while updateActions()
    // leaves this button enabled, and otherwise does nothing here.
    cancelButton_->setShortcut(QKeySequence(Qt::Key_Escape));
    saveResultsButton_ = addButton("&Save results...", "saveResultsButton", &CorrectionWindow::saveResults);
    saveFigureButton_ = addButton("Save &figure...", "saveFigureButton", &CorrectionWindow::saveFigure);
    saveAllFiguresButton_ = addButton("Save &all figures...", "saveAllFiguresButton", &CorrectionWindow::saveAllFigures);
    saveAllFiguresButton_->setToolTip(QStringLiteral("One figure per corrected cluster into a folder, named by "
                                                     "sample, metabolite and derivative as plot correct -o DIR/ "
                                                     "names them."));
    figureFormat_ = new QComboBox;
    figureFormat_->setObjectName(QStringLiteral("figureFormat"));
    figureFormat_->setAccessibleName(QStringLiteral("format of all figures"));
    // The entries follow kFolderFormats, because saveAllFigures() uses the list's current index as
    // an index into that array. Sorting or filtering the list alone would write the wrong format.
    for (const auto& [caption, format] : kFolderFormats)
        figureFormat_->addItem(QString::fromUtf8(caption));
    copyButton_ = addButton("Co&py as table", "copyButton", &CorrectionWindow::copyAsTable);
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("progress"));
    // The share of the batch's clusters corrected; the files are read before the first.
    progress_->setRange(0, kRunProgressSteps);
    progress_->setVisible(false);
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pane_ = new CorrectionResultsPane(kDefaultWidth);

    // The form, status line and pane are created without a parent; adding them to the window's
    // layout makes them its children, which are deleted with it.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(form_);
    layout->addLayout(RowOf({correctButton_, cancelButton_, progress_, saveResultsButton_, saveFigureButton_,
                             saveAllFiguresButton_, figureFormat_, copyButton_}));
    layout->addWidget(status_);
    layout->addWidget(pane_, 1);

    connect(&run_, &BackgroundRun::progressed, progress_, &QProgressBar::setValue);
    // Save figure depends on the selected cluster, so a new selection has to refresh the buttons
    // even though no run has started or ended.
    connect(pane_, &CorrectionResultsPane::selectionChanged, this, &CorrectionWindow::updateActions);
    auto* closeWindow = new QShortcut(QKeySequence::Close, this);
    connect(closeWindow, &QShortcut::activated, this, &QWidget::close);
    resize(kDefaultWidth, kDefaultHeight);
    // Comes last because it dereferences the buttons, the bar and the pane, which must exist by
    // then.
    updateActions();
}

// A run still going holds copies of its inputs only; run_, destroyed first,
// stops it and waits for its end, within a fraction of a second.
CorrectionWindow::~CorrectionWindow() = default;

// Returns a button without a parent; the caller has to put it in a layout. The object name is a
// stable handle that does not change with the caption.
QPushButton* CorrectionWindow::addButton(const char* caption, const char* name, void (CorrectionWindow::*action)())
{
    auto* button = new QPushButton(QString::fromUtf8(caption));
    button->setObjectName(QString::fromUtf8(name));
    connect(button, &QPushButton::clicked, this, action);
    return button;
}

void CorrectionWindow::setTableFile(const QString& path) { form_->setTableFile(path); }
void CorrectionWindow::setMeasurementsFile(const QString& path) { form_->setMeasurementsFile(path); }
void CorrectionWindow::setMetabolitesFile(const QString& path) { form_->setMetabolitesFile(path); }
void CorrectionWindow::setDerivativesFile(const QString& path) { form_->setDerivativesFile(path); }

const std::shared_ptr<const CorrectionBatch>& CorrectionWindow::batch() const { return pane_->batch(); }

void CorrectionWindow::showMessage(const QString& message) { prompts_.showMessage(this, message); }

QString CorrectionWindow::askSavePath(const QString& caption, const char* suggestedName, const char* filter)
{
    // Joining the name to the last folder opens the dialog there with the name filled in. A
    // cancelled dialog returns an empty path and leaves the remembered folder as it was.
    const QString path = dialogs_.saveFileName(this, caption, QDir(LastFolder()).filePath(QString::fromUtf8(suggestedName)),
                                               QString::fromUtf8(filter));
    if (!path.isEmpty())
        RememberFolderOf(path);
    return path;
}

bool CorrectionWindow::mayWriteOver(const std::filesystem::path& path, const QString& shown)
{
    // Two sets of inputs count: the files behind the results shown, and those in the fields now.
    // They differ once a field is edited after a run, and a save must hit neither. Before the
    // first results there may be no shown files, hence the test.
    InputFiles inputs;
    if (pane_->shownFiles())
        AddCorrectionInputs(*pane_->shownFiles(), inputs);
    AddCorrectionInputs(form_->namedFiles(), inputs);
    const std::string* input = inputs.find(path);
    if (input == nullptr)
        return true;
    showMessage(QStringLiteral("Nothing was saved: %1 would write over %2, which the correction reads. Choose another "
                               "name.")
                    .arg(shown, qtText(*input)));
    return false;
}

void CorrectionWindow::updateActions()
{
    // Correct and Save all figures need run_ idle, since both start work on it. Saving results or
    // one figure writes directly, so a run does not block them. Copying stays possible with
    // earlier results because it gives them no file name.
    const bool busy = run_.running();
    correctButton_->setEnabled(!busy);
    cancelButton_->setEnabled(busy && !run_.stopRequested());
    progress_->setVisible(busy);
    const bool results = pane_->hasResults();
    // The results of a run before a failed one are shown, not saved under the new files' names.
    saveResultsButton_->setEnabled(results && !earlierResults_);
    copyButton_->setEnabled(results);
    saveAllFiguresButton_->setEnabled(results && !busy && !earlierResults_);
    saveFigureButton_->setEnabled(pane_->selectedCorrected() && !earlierResults_);
}

void CorrectionWindow::correct()
{
    // This is a public slot, so it can be called while the button is disabled; the test keeps a
    // second run from starting.
    if (run_.running())
        return;
    std::variant<CorrectionRequest, QString> request = form_->request();
    if (const QString* message = std::get_if<QString>(&request)) {
        showMessage(*message);
        return;
    }
    startCorrection(std::get<CorrectionRequest>(std::move(request)));
}

void CorrectionWindow::startCorrection(CorrectionRequest request)
{
    // Set before the start, since correctionRunning() combines job_ with run_.running().
    job_ = Job::Correction;
    progress_->setValue(0);
    // The outer function does the calculation and touches no widget; only the closure it returns
    // calls showCorrection(), which does. The request is moved into the function, so editing the
    // fields during the run does not change what is being corrected.
    run_.start([this, request = std::move(request)](std::stop_token stop, const ProgressReport& progress) {
        return [this, outcome = RunCorrection(request, std::move(stop), progress)] { showCorrection(outcome); };
    });
    updateActions();
    status_->setText(QStringLiteral("Correcting..."));
}

void CorrectionWindow::showCorrection(const CorrectionOutcome& outcome)
{
    // A requested stop outranks the result: a run that finishes with a batch just after Cancel is
    // still treated as cancelled and its batch is not shown.
    const bool failed = !run_.stopRequested() && outcome.batch == nullptr;
    // A failure marks whatever results are still shown as earlier ones, a cancelled run keeps the
    // mark as it was, and a success clears it. For example, success, failure, cancel, success
    // gives false, true, true, false.
    earlierResults_ = failed ? pane_->hasResults() : earlierResults_ && run_.stopRequested();
    updateActions();
    if (run_.stopRequested()) {
        status_->setText(QStringLiteral("Cancelled; the results shown are those of the run before."));
    } else if (failed) {
        status_->setText(earlierResults_ ? QStringLiteral("The correction failed; the results shown are those of the "
                                                          "run before, not of these files, and are not saved until a "
                                                          "run succeeds.")
                                         : QStringLiteral("The correction failed."));
        showMessage(outcome.error);
    } else {
        progress_->setValue(progress_->maximum());
        pane_->showOutcome(outcome);
        // The call above saw the pane before the new batch was in it; this one enables the actions
        // that need results.
        updateActions();
        status_->setText(pane_->summary());
    }
    Q_EMIT correctionEnded();
}

void CorrectionWindow::cancel()
{
    if (!run_.running() || run_.stopRequested())
        return;
    // The run stops within a fraction of a second, wherever it is (a folder of
    // figures once the file being written is whole); Correct waits for its
    // end, so that no two runs ever go at once.
    run_.stop();
    cancelButton_->setEnabled(false);
    status_->setText(QStringLiteral("Cancelling..."));
}

void CorrectionWindow::saveResults()
{
    // Repeats the button's condition for callers that invoke the slot directly.
    if (!pane_->hasResults() || earlierResults_)
        return;
    const QString path = askSavePath(QStringLiteral("Save results"), kResultsFileName, kTsvFilter);
    if (path.isEmpty() || !mayWriteOver(PathOf(path), path))
        return;
    std::optional<QString> failure;
    // Building the table's text can itself run out of memory, so it is inside the try together
    // with the write. An empty failure afterwards means that the file was written.
    try {
        if (const std::optional<FileWriteFailure> written = WriteWholeFile(PathOf(path), pane_->resultsTsv()))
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
    const std::optional<FigureContent> content = pane_->selectedFigure();
    if (!content)
        return;
    const QString path = askSavePath(QStringLiteral("Save figure"), kFigureFileName, kFigureFilter);
    if (path.isEmpty())
        return;
    // The format comes from the name's ending alone, not from the filter picked in the dialog, so
    // a name without a known ending is refused before anything is written.
    const std::optional<FigureFormat> format = FigureFormatOf(PathOf(path));
    if (!format) {
        showMessage(QStringLiteral("The figure is written as SVG or PNG: give %1 a name ending in .svg or .png.")
                        .arg(path));
        return;
    }
    if (!mayWriteOver(PathOf(path), path))
        return;
    try {
        WriteFigure(*content, kDefaultFigureSize, *format, PathOf(path));
        status_->setText(QStringLiteral("Figure saved to %1.").arg(path));
    } catch (const CalculationError& e) {
        showMessage(qtText(e.what()));
    } catch (const std::exception& e) {
        showMessage(QStringLiteral("The figure could not be written to %1: %2.").arg(path, qtText(e.what())));
    }
}

void CorrectionWindow::saveAllFigures()
{
    if (run_.running() || !pane_->hasResults())
        return;
    // The figures, and the number of clusters that have none. With 12 clusters of which 10 have a
    // figure, this holds 10 figures and the count 2; when the first part is empty, the count
    // covers the whole batch.
    std::pair<std::vector<NamedFigure>, std::size_t> figures;
    try {
        figures = pane_->figuresOfBatch();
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
    const QString folder = dialogs_.folderName(this, QStringLiteral("Save all figures into"), LastFolder());
    if (folder.isEmpty())
        return;
    RememberFolder(folder);
    // currentIndex() is -1 when nothing is selected; max() turns that into 0, the first format, so
    // at() gets a valid index.
    const FigureFormat format =
        kFolderFormats.at(static_cast<std::size_t>(std::max(0, figureFormat_->currentIndex()))).second;
    // Shared, because both the work and the closure that shows its end need it after this function
    // has returned; const, because neither may change it.
    auto save = std::make_shared<const FigureFolderSave>(std::move(figures.first), figures.second, format, folder);
    // All target paths are checked before the first write. One clash with an input ends the whole
    // save, so no partly filled folder results from it.
    for (const std::filesystem::path& path : save->paths())
        if (!mayWriteOver(path, PathText(path)))
            return;
    // An empty question means that nothing would be replaced, and the user is not asked.
    if (const QString question = save->replaceQuestion(); !question.isEmpty() && !prompts_.askYesNo(this, question)) {
        status_->setText(save->keptText());
        return;
    }
    startFigureFolder(std::move(save));
}

void CorrectionWindow::startFigureFolder(std::shared_ptr<const FigureFolderSave> save)
{
    job_ = Job::FigureFolder;
    progress_->setValue(0);
    // Taken before the start, because save is moved into the function there and is null
    // afterwards.
    const QString started = save->startText();
    run_.start([this, save = std::move(save)](std::stop_token stop, const ProgressReport& progress) {
        return [this, save, outcome = save->write(std::move(stop), progress)] { showFigureFolder(*save, outcome); };
    });
    updateActions();
    status_->setText(started);
}

void CorrectionWindow::showFigureFolder(const FigureFolderSave& save, const FigureFolderRunOutcome& outcome)
{
    updateActions();
    status_->setText(save.endText(outcome));
    // Closed meanwhile: nobody to tell.
    if (isVisible() && !outcome.error.isEmpty())
        showMessage(outcome.error);
    // Separate from the error above: that one ended the writing as a whole, while these are single
    // files that failed. Both messages can appear, one after the other.
    if (const QString failures = save.failuresMessage(outcome); isVisible() && !failures.isEmpty())
        showMessage(failures);
    Q_EMIT figureFolderEnded();
}

void CorrectionWindow::copyAsTable()
{
    if (!pane_->hasResults())
        return;
    try {
        // Puts the same text on the clipboard that saveResults() writes to a file.
        QGuiApplication::clipboard()->setText(qtText(pane_->resultsTsv()));
    } catch (const std::bad_alloc&) {
        showMessage(QStringLiteral("The results are too large for the clipboard; save them instead."));
    }
}

void CorrectionWindow::closeEvent(QCloseEvent* event)
{
    // The run stops within a fraction of a second; its end is shown to
    // nobody, and the application, its last window closed, ends with it.
    run_.stop();
    event->accept();
}

void CorrectionWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only a single local file is accepted, because it fills one field; several files or a web
    // address are turned away while still being dragged.
    if (urls.size() == 1 && urls.front().isLocalFile())
        event->acceptProposedAction();
}

void CorrectionWindow::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return;
    const QString file = urls.front().toLocalFile();
    // A dropped file goes into the measurements field whatever its kind, and no run starts; its
    // contents are first looked at when the user corrects.
    setMeasurementsFile(file);
    RememberFolderOf(file);
    event->acceptProposedAction();
}
