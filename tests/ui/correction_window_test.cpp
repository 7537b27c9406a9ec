/*
 * Works the correction window as a user would and compares what it shows, copies and saves with
 * the command line's output for the same files. One CorrectionCase feeds both sides: load puts it
 * into the fields, correctWords turns it into a command. A typical test loads, changes model
 * fields, calls correctAndWait and then reads the models, the status or a saved file. The fields
 * that load does not set keep their values, so a test that runs several models resets them. The
 * cancelling tests click Correct themselves and stop the run once it is under way.
 */
#include "cli/program_run.h"
#include "cluster_isotopologues_model.h"
#include "correction_results_model.h"
#include "correction_window.h"
#include "figure_view.h"
#include "figure_content.h"
#include "figure_reading.h"
#include "file_dialogs.h"
#include "number_text.h"
#include "temp_files.h"
#include "two_tracer_species.h"
#include "window_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QBrush>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using ::testing::HasSubstr;

namespace {

// An upper bound for a slow machine: the waits end as soon as their signal or condition comes, so
// a large value costs time only when something fails.
constexpr int kRunTimeoutMilliseconds = 60000;

std::filesystem::path sourceFile(const char* relative) { return std::filesystem::path(ISOTOPE_SOURCE_DIR) / relative; }

QString qtPath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// Stands in for the user at the file dialogs: answers from a queue (empty, as
// on cancel, when it is empty) and records the folder each one opened in.
class AnsweringDialogs : public FileDialogs {
public:
    // The three choosers share one queue and one record, so a test queues its answers in the order
    // in which the dialogs will open, whatever their kind.
    QString openFileName(QWidget*, const QString&, const QString& folder, const QString&) override
    {
        starts.push_back(folder.toStdString());
        return next();
    }
    QString saveFileName(QWidget*, const QString&, const QString& start, const QString&) override
    {
        starts.push_back(start.toStdString());
        return next();
    }
    QString folderName(QWidget*, const QString&, const QString& folder) override
    {
        starts.push_back(folder.toStdString());
        return next();
    }

    std::deque<QString> answers;
    std::vector<std::string> starts;

private:
    QString next()
    {
        // Taking the front of an empty deque is undefined, so the cancel case has to be settled
        // first.
        if (answers.empty())
            return {};
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// The figures of correct's confidence lines ("M+0<TAB>50.01 % ± 0.36 (49.3 – 50.6)")
// in report, in their order, with the locale's decimal mark as the window writes them.
std::vector<std::string> confidenceFigures(const std::string& report)
{
    std::vector<std::string> figures;
    std::istringstream lines(report);
    // A line counts only when it holds the UTF-8 bytes of the plus-minus sign. From M+0, a tab and
    // 50.01 % ± 0.36 the text after the tab is kept; without a tab, npos + 1 wraps to 0 and the
    // whole line is taken.
    for (std::string line; std::getline(lines, line);)
        if (line.find("\xC2\xB1") != std::string::npos)
            figures.push_back(localized(line.substr(line.find('\t') + 1)));
    return figures;
}

// The CPU time that all threads of this process have taken so far, in seconds.
double processCpuSeconds()
{
    rusage usage{};
    // RUSAGE_SELF adds up the threads of the process, finished ones too, so a pool at work makes
    // the figure grow faster than the clock.
    getrusage(RUSAGE_SELF, &usage);
    // A timeval is whole seconds plus microseconds: 2 s and 500000 us give 2.5.
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// How long a stopped run is watched for any work left over, and the CPU time
// it may take meanwhile: the window's own thread, idle, takes far less; one
// thread still computing would take all of it, a pool of them many times it.
constexpr int kQuietMilliseconds = 300;
// Over the 0.3 s watched, a single busy thread would take about 0.3 s, three times this limit.
constexpr double kQuietCpuSeconds = 0.1;

// The CPU time the process takes within kQuietMilliseconds, the events processed meanwhile.
double cpuSecondsWhileIdle()
{
    const double before = processCpuSeconds();
    QTest::qWait(kQuietMilliseconds);
    return processCpuSeconds() - before;
}

// The files of one correction and the words that give the command line the same run.
struct CorrectionCase {
    // Serves as trace text and, in one test, as the stem of the saved file.
    const char* name;
    std::filesystem::path table;
    std::filesystem::path measurements;
    std::filesystem::path metabolites;
    std::filesystem::path derivatives;  // empty for none
    int tracerChoice;                   // row of the window's tracer list
    // Has to name the tracer of the row above: row 0 goes with C=X, row 1 with N=Z. Otherwise the
    // window and the command would correct different models.
    std::string tracerOption;           // the same as correct's --tracer
};

// The measurements file is the last word, and tsv directly follows --format. Callers rely on both:
// they insert options before end() - 1, and plotWords cuts out the pair.
std::vector<std::string> correctWords(const CorrectionCase& c)
{
    std::vector<std::string> words{"correct", "--table", c.table.string(), "--tracer", c.tracerOption,
                                   "--format", "tsv", "--metabolites", c.metabolites.string()};
    if (!c.derivatives.empty()) {
        words.emplace_back("--derivatives");
        words.push_back(c.derivatives.string());
    }
    words.push_back(c.measurements.string());
    return words;
}

// A correction window with its settings, files and dialogs in a folder of the test's own.
class CorrectionWindowTest : public testing::Test {
protected:
    // The window is handed the recording prompts and the scripted dialogs in place of real ones,
    // so no test stops at a modal dialog.
    CorrectionWindowTest() : window_(prompts_, dialogs_, NaturalTablePath())
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qtPath(directory_.path() / "settings"));
        // Shown because the tests click its buttons and check isVisible, which is false for
        // children of a hidden window.
        window_.show();
    }
    // The body runs before the members are destroyed, so the window and the input files still
    // exist while the pool finishes.
    ~CorrectionWindowTest() override
    {
        // A discarded run may still be going; it must end before the next test.
        QThreadPool::globalInstance()->waitForDone();
    }

    // Finds a child by object name and type at whatever depth. It throws on a wrong name or type,
    // so the test fails with the name in its message instead of going on with a null pointer.
    template <typename Widget>
    Widget& widget(const char* name)
    {
        auto* found = window_.findChild<Widget*>(QString::fromLatin1(name));
        if (found == nullptr)
            throw std::runtime_error(std::string("no widget ") + name);
        return *found;
    }
    QPushButton& button(const char* name) { return widget<QPushButton>(name); }
    QTableView& results() { return widget<QTableView>("results"); }
    std::string status() { return widget<QLabel>("status").text().toStdString(); }

    // Sets the files and the first tracer only. Second tracer, resolution, purity, noise and
    // replicates stay as the step before left them.
    void load(const CorrectionCase& c)
    {
        window_.setTableFile(qtPath(c.table));
        window_.setMeasurementsFile(qtPath(c.measurements));
        window_.setMetabolitesFile(qtPath(c.metabolites));
        // An empty path becomes an empty field, which also clears a derivatives file left by an
        // earlier case.
        window_.setDerivativesFile(c.derivatives.empty() ? QString() : qtPath(c.derivatives));
        widget<QComboBox>("tracer").setCurrentIndex(c.tracerChoice);
    }

    // Presses Correct and waits for the outcome to be shown.
    void correctAndWait()
    {
        // The spy has to exist before the click, or a run that ends at once would go unnoticed;
        // for the same reason count() is looked at before waiting.
        QSignalSpy ended(&window_, &CorrectionWindow::correctionEnded);
        QTest::mouseClick(&button("correctButton"), Qt::LeftButton);
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller's
        // next checks still run.
        ASSERT_TRUE(ended.count() > 0 || ended.wait(kRunTimeoutMilliseconds)) << "the correction did not end";
    }

    // The text of a cell of the results table as it is shown (sorted).
    std::string resultCell(int row, int column)
    {
        return results().model()->index(row, column).data().toString().toStdString();
    }

    CorrectionCase exampleCase() const
    {
        // Two clusters, with alanine in the second row; several tests count on that number and
        // order.
        return {"example batch", NaturalTablePath(), sourceFile("examples/measurements.tsv"),
                sourceFile("examples/metabolites.tsv"), sourceFile("examples/derivatives.tsv"), 0, "C=X"};
    }

    // The example files, the measurements a batch of that many glucose clusters, one per sample.
    CorrectionCase glucoseBatch(int clusters) const
    {
        // Three peaks per sample, M+0 to M+2, so 400000 clusters make a file of 1.2 million rows
        // below the header.
        std::string measurements = "sample\tmetabolite\tisotopologue\tarea\n";
        for (int s = 0; s < clusters; ++s)
            for (const char* row : {"\t0\t465120\n", "\t1\t31790\n", "\t2\t6710\n"})
                measurements += "S" + std::to_string(s) + "\tglucose" + row;
        CorrectionCase large = exampleCase();
        large.measurements = directory_.write("large.tsv", measurements);
        large.derivatives.clear();
        return large;
    }

    // The README's two-tracer alanine (13C and 15N at Orbitrap 140,000 at m/z
    // 200), its eight peaks measured in that many samples, the window set for it.
    void loadTwoTracerAlanine(int samples)
    {
        // Splits the example into its header, newline included, and its data rows, which are
        // repeated for the samples.
        const std::string rows = FileContents(sourceFile("examples/alanine-13C-15N.tsv"));
        const std::string header = rows.substr(0, rows.find('\n') + 1);
        std::string measurements = header;
        for (int s = 0; s < samples; ++s) {
            std::istringstream lines(rows.substr(header.size()));
            // The text up to the first tab is the sample name; it is replaced by S0, S1 and so on,
            // while the tab and the rest of the row stay.
            for (std::string line; std::getline(lines, line);)
                measurements += "S" + std::to_string(s) + line.substr(line.find('\t')) + "\n";
        }
        // A single sample uses the example file itself and so keeps its sample name A, which the
        // figure test expects in the title and in A_alanine.svg. Larger batches go to a file named
        // by their size, such as alanine-2.tsv.
        load({"alanine", sourceFile("examples/isotopes-15N-exact.txt"),
              samples == 1 ? sourceFile("examples/alanine-13C-15N.tsv")
                           : directory_.write("alanine-" + std::to_string(samples) + ".tsv", measurements),
              sourceFile("examples/metabolites.tsv"), {}, 0, "C=X"});
        // The model fields come after load; a later one-tracer case has to undo the second tracer
        // and the resolution, since load does not.
        widget<QComboBox>("secondTracer").setCurrentIndex(2);  // 15N
        widget<QComboBox>("resolution").setCurrentIndex(1);
        widget<QLineEdit>("resolvingPower").setText(QStringLiteral("140000"));
        widget<QLineEdit>("resolutionAt").setText(QStringLiteral("200"));
    }

    // The one-carbon batch: A, B and C corrected, D failed (no formula), E not detected.
    CorrectionCase mixedBatch() const
    {
        // Gives five clusters of which three have a result to draw. D has areas but no line in the
        // metabolites file, and E's areas are both 0.
        return {"mixed", NaturalTablePath(),
                directory_.write("mixed.tsv", "sample\tmetabolite\tisotopologue\tarea\n"
                                              "A\tmethane\t0\t90\nA\tmethane\t1\t10\n"
                                              "B\tmethane\t0\t0\nB\tmethane\t1\t100\n"
                                              "C\tmethane\t0\t50\nC\tmethane\t1\t50\n"
                                              "D\tethane\t0\t50\nD\tethane\t1\t50\n"
                                              "E\tmethane\t0\t0\nE\tmethane\t1\t0\n"),
                directory_.write("methane.tsv", "name\tformula\nmethane\tCH4\n"), {}, 0, "C=X"};
    }

    // Save all figures... into folder in the list's format (0 SVG, 1 PNG),
    // waiting for the outcome when the save starts.
    void saveAllFigures(const std::filesystem::path& folder, int format = 0)
    {
        widget<QComboBox>("figureFormat").setCurrentIndex(format);
        dialogs_.answers.push_back(qtPath(folder));
        QSignalSpy ended(&window_, &CorrectionWindow::figureFolderEnded);
        QTest::mouseClick(&button("saveAllFiguresButton"), Qt::LeftButton);
        // A save that is refused or declined is over when the click returns and would leave
        // nothing to wait for; only one under way is awaited.
        if (window_.figureFolderRunning()) {
            ASSERT_TRUE(ended.wait(kRunTimeoutMilliseconds)) << "the figures were not written";
        }
    }

    // The order of the members matters: the window uses the prompts and dialogs, so it is declared
    // last, built last and destroyed first, and the folder outlives them all.
    TempDir directory_;
    RecordingPrompts prompts_;
    AnsweringDialogs dialogs_;
    CorrectionWindow window_;
};

// Every file in folder by name, with its bytes.
std::map<std::string, std::string> filesIn(const std::filesystem::path& folder)
{
    // The map sorts by name, so two folders compare equal whatever order the file system lists
    // them in.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = FileContents(entry.path());
    return files;
}

// plot correct's words for the files of c, into folder.
std::vector<std::string> plotWords(const CorrectionCase& c, const std::filesystem::path& folder, const char* image)
{
    // Turns the words of correct into those of plot correct: --format tsv goes out, plot comes in
    // front and the target at the end, as in plot correct --table T --tracer C=X --metabolites M
    // data.tsv -o DIR/ --image svg.
    std::vector<std::string> words = correctWords(c);
    const auto format = std::find(words.begin(), words.end(), "--format");
    words.erase(format, format + 2);
    words.insert(words.begin(), "plot");
    words.insert(words.end(), {"-o", folder.string() + "/", "--image", image});
    return words;
}

// Takes the saved file and the clipboard against the same command output, byte for byte, so
// rounding, line ends and column order are covered as well.
TEST_F(CorrectionWindowTest, SavedResultsAreTheBytesThatCorrectWrites)
{
    // Two of glutamine's atoms are nitrogen, so the tracer accounts for up to M+2, and M+3 and M+4
    // come on top from other heavy isotopes.
    const std::filesystem::path glutamine = directory_.write(
        "glutamine.tsv", "sample\tmetabolite\tisotopologue\tarea\n"
                         "G\tglutamine\t0\t281820\nG\tglutamine\t1\t212652\nG\tglutamine\t2\t474439\n"
                         "G\tglutamine\t3\t27571\nG\tglutamine\t4\t3518\n");
    const std::filesystem::path glutamineName = directory_.write("names.tsv", "name\tformula\nglutamine\tC5H10N2O3\n");
    const std::vector<CorrectionCase> cases = {
        exampleCase(),
        // 15N needs a table with a line for the labeled nitrogen; 30/20/50 % simulated without noise.
        {"15N glutamine", sourceFile("examples/isotopes-15N.txt"), glutamine, glutamineName, {}, 1, "N=Z"},
    };
    for (const CorrectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        load(c);
        correctAndWait();
        ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
        const ProgramRun cli = RunProgram(correctWords(c));
        ASSERT_EQ(cli.exitCode, 0) << cli.err;

        const std::filesystem::path saved = directory_.path() / (std::string(c.name) + ".tsv");
        dialogs_.answers.push_back(qtPath(saved));
        QTest::mouseClick(&button("saveResultsButton"), Qt::LeftButton);
        EXPECT_EQ(FileContents(saved), cli.out) << "the saved results differ from correct --format tsv";

        // Copy takes no dialog, so no answer is queued; one left over would be handed to the next
        // save.
        QTest::mouseClick(&button("copyButton"), Qt::LeftButton);
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), cli.out);
    }
}

// The README's two-tracer example: alanine of 40 % unlabeled, 20 % 13C2 and
// 40 % 13C3 15N1 molecules, simulated at Orbitrap 140,000 at m/z 200.
TEST_F(CorrectionWindowTest, ASecondTracerCorrectsAsCorrectWithTwoTracersDoes)
{
    // tracerOption names carbon only; the second tracer goes into both sides by hand below.
    const CorrectionCase alanine{"alanine", sourceFile("examples/isotopes-15N-exact.txt"),
                                 sourceFile("examples/alanine-13C-15N.tsv"), sourceFile("examples/metabolites.tsv"),
                                 {}, 0, "C=X"};
    load(alanine);
    auto& second = widget<QComboBox>("secondTracer");
    EXPECT_EQ(second.currentText().toStdString(), "none");
    // The second list has none in row 0, so its rows are one further down than in the first list:
    // 13C is row 1 here.
    second.setCurrentIndex(1);  // 13C, the first tracer again
    QTest::mouseClick(&button("correctButton"), Qt::LeftButton);
    // The refusal is given within the click, so it can be checked without waiting for a run.
    ASSERT_EQ(prompts_.messages.size(), 1U);
    EXPECT_THAT(prompts_.messages.front(), HasSubstr("second tracer is the first"));
    EXPECT_FALSE(window_.correctionRunning());
    prompts_.messages.clear();

    second.setCurrentIndex(2);  // 15N
    widget<QComboBox>("resolution").setCurrentIndex(1);
    widget<QLineEdit>("resolvingPower").setText(QStringLiteral("140000"));
    widget<QLineEdit>("resolutionAt").setText(QStringLiteral("200"));
    correctAndWait();
    ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();

    std::vector<std::string> words = correctWords(alanine);
    const std::vector<std::string> twoTracers = {"--tracer", "N=Z", "--resolution", "140000", "--resolution-at", "200"};
    // Goes in before the measurements file; the repeated --tracer makes the command correct for
    // carbon and nitrogen at once.
    words.insert(words.end() - 1, twoTracers.begin(), twoTracers.end());
    const ProgramRun cli = RunProgram(words);
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    const std::filesystem::path saved = directory_.path() / "alanine.tsv";
    dialogs_.answers.push_back(qtPath(saved));
    QTest::mouseClick(&button("saveResultsButton"), Qt::LeftButton);
    EXPECT_EQ(FileContents(saved), cli.out) << "the saved results differ from correct --format tsv";
    QTest::mouseClick(&button("copyButton"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), cli.out);

    // The simulated labels come back: 13C (2 * 20 % + 3 * 40 %) / 3 atoms, 15N 40 %.
    const QAbstractItemModel& shown = *results().model();
    ASSERT_EQ(shown.rowCount(), 1);
    const std::vector<std::pair<std::string, double>> enrichments = {{"mean enrichment C", 1.6 / 3},
                                                                     {"mean enrichment N", 0.4}};
    // The columns depend on the tracers, so they are found by header instead of a fixed number; a
    // loop that reaches columnCount() means the header is missing.
    for (const auto& [header, expected] : enrichments) {
        int column = 0;
        while (column < shown.columnCount() && shown.headerData(column, Qt::Horizontal).toString().toStdString() != header)
            ++column;
        ASSERT_LT(column, shown.columnCount()) << "no column " << header;
        // Qt::UserRole gives the number behind the cell's rounded text, here near 1.6 / 3 = 0.5333
        // for carbon.
        EXPECT_NEAR(shown.index(0, column).data(Qt::UserRole).toDouble(), expected, 1e-3) << header;
    }
    EXPECT_EQ(resultCell(0, 3), "done");
    const QAbstractItemModel& peaks = *widget<QTableView>("isotopologues").model();
    std::map<std::string, double> fractions;
    // Column 0 holds the peak's name and column 3 its corrected fraction; keyed by name, the
    // checks do not depend on the order of the peaks.
    for (int row = 0; row < peaks.rowCount(); ++row)
        fractions[peaks.index(row, 0).data().toString().toStdString()] = peaks.index(row, 3).data(Qt::UserRole).toDouble();
    EXPECT_NEAR(fractions["C0N0"], 0.4, 1e-3);
    EXPECT_NEAR(fractions["C2N0"], 0.2, 1e-3);
    EXPECT_NEAR(fractions["C3N1"], 0.4, 1e-3);
    // The simulated mixture has no molecule with one 13C and one 15N, so this peak has to be
    // corrected down to about 0.
    EXPECT_NEAR(fractions["C1N1"], 0, 1e-3);

    // Back to one tracer, the window shows and saves the one-tracer results again.
    second.setCurrentIndex(0);
    // Both choices are undone by hand because load leaves them, and the example table has no exact
    // masses for high resolution.
    widget<QComboBox>("resolution").setCurrentIndex(0);
    load(exampleCase());
    correctAndWait();
    ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
    ASSERT_NE(window_.batch(), nullptr);
    const ProgramRun oneTracer = RunProgram(correctWords(exampleCase()));
    // Saves over the two-tracer file, so what is compared was written by this save.
    dialogs_.answers.push_back(qtPath(saved));
    QTest::mouseClick(&button("saveResultsButton"), Qt::LeftButton);
    EXPECT_EQ(FileContents(saved), oneTracer.out);
}

TEST_F(CorrectionWindowTest, ANoiseLevelGivesTwoTracersCorrectsConfidence)
{
    // Two samples: each cluster's replicates are drawn by its place in the batch.
    loadTwoTracerAlanine(2);
    widget<QLineEdit>("noise").setText(QStringLiteral("0.01"));
    widget<QSpinBox>("replicates").setValue(200);
    correctAndWait();
    ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();

    // The last five words are the noise, the replicates and the measurements file, in that order,
    // which plain further down relies on. alanine-2.tsv is the file that loadTwoTracerAlanine(2)
    // wrote.
    const std::vector<std::string> words = {
        "correct", "--table", sourceFile("examples/isotopes-15N-exact.txt").string(), "--tracer", "C=X", "--tracer",
        "N=Z", "--resolution", "140000", "--resolution-at", "200", "--metabolites",
        sourceFile("examples/metabolites.tsv").string(), "--noise", "0.01", "--replicates", "200",
        (directory_.path() / "alanine-2.tsv").string()};
    // A seed is given on neither side, so the intervals agree only if both use the same default.
    const ProgramRun cli = RunProgram(words);
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    // correct's lines "C0N0<tab>40.00 % ± 0.31 (39.4 – 40.5)" ... "mean enrichment N<tab>...", cluster after cluster.
    const std::vector<std::string> expected = confidenceFigures(cli.out);
    // Two clusters with eight peaks and two mean enrichments make 20 lines; a smaller count would
    // mean the report's form had changed.
    ASSERT_EQ(expected.size(), 2U * (8 + 2)) << cli.out;

    std::vector<std::string> shown;
    const QAbstractItemModel& peaks = *widget<QTableView>("isotopologues").model();
    ASSERT_EQ(results().model()->rowCount(), 2);
    // Collects the cells in the order of the report: the eight fractions of a cluster, then its
    // two enrichments. Selecting a row refills the peaks table, so it comes before reading.
    for (int row = 0; row < 2; ++row) {
        results().selectRow(row);
        for (int peak = 0; peak < peaks.rowCount(); ++peak)
            shown.push_back(peaks.index(peak, 3).data().toString().toStdString());
        for (int column : {4, 5})  // mean enrichment C, N
            shown.push_back(resultCell(row, column));
    }
    EXPECT_EQ(shown, expected);

    // The saved table holds the corrected values, as correct --format tsv without --noise writes them.
    std::vector<std::string> plain(words.begin(), words.end() - 5);
    // With the last five words gone, --format tsv and then words.back(), the measurements path,
    // complete the command.
    plain.insert(plain.end(), {"--format", "tsv", words.back()});
    const ProgramRun tsv = RunProgram(plain);
    ASSERT_EQ(tsv.exitCode, 0) << tsv.err;
    const std::filesystem::path saved = directory_.path() / "alanine-confidence.tsv";
    dialogs_.answers.push_back(qtPath(saved));
    QTest::mouseClick(&button("saveResultsButton"), Qt::LeftButton);
    EXPECT_EQ(FileContents(saved), tsv.out);
}

// The window's model fields as a user fills them, and correct's options for the same model.
struct ModelFields {
    // The stem of the saved file as well as the trace text, hence different for each case.
    const char* name;
    const char* purity;  // "" for the table's line
    bool tracerNaturalAbundance;
    const char* resolvingPower;  // "" for low resolution
    const char* resolutionAt;
    int formulaChoice;  // row of the formula list: orbitrap, ft-icr, constant
    int charge;
    // Holds only the options that differ from correct's defaults: 400, orbitrap and charge 1 are
    // set in the window but not spelled out.
    std::vector<std::string> options;
};

TEST_F(CorrectionWindowTest, TheModelFieldsCorrectAsCorrectsOptionsDo)
{
    const CorrectionCase example = exampleCase();
    CorrectionCase highResolution = exampleCase();
    highResolution.table = sourceFile("data/QOB_Isotopetable_exact.txt");
    highResolution.measurements = sourceFile("examples/high-resolution.tsv");
    highResolution.derivatives.clear();
    const std::vector<std::pair<CorrectionCase, ModelFields>> cases = {
        {example, {"purity", "0.98", true, "", "400", 0, 1, {"--tracer-purity", "0.98"}}},
        {example, {"no tracer natural abundance", "", false, "", "400", 0, 1, {"--no-tracer-natural-abundance"}}},
        {highResolution,
         {"orbitrap", "", true, "60000", "200", 0, 1, {"--resolution", "60000", "--resolution-at", "200"}}},
        {highResolution,
         {"ft-icr, purity", "0.99", true, "120000", "400", 1, 1,
          {"--resolution", "120000", "--resolution-formula", "ft-icr", "--tracer-purity", "0.99"}}},
    };
    for (const auto& [files, fields] : cases) {
        SCOPED_TRACE(fields.name);
        load(files);
        widget<QLineEdit>("tracerPurity").setText(QString::fromUtf8(fields.purity));
        widget<QCheckBox>("tracerNaturalAbundance").setChecked(fields.tracerNaturalAbundance);
        const bool high = *fields.resolvingPower != '\0';
        widget<QComboBox>("resolution").setCurrentIndex(high ? 1 : 0);
        widget<QLineEdit>("resolvingPower").setText(QString::fromUtf8(fields.resolvingPower));
        widget<QLineEdit>("resolutionAt").setText(QString::fromUtf8(fields.resolutionAt));
        widget<QComboBox>("resolutionFormula").setCurrentIndex(fields.formulaChoice);
        widget<QSpinBox>("charge").setValue(fields.charge);
        correctAndWait();
        ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();

        std::vector<std::string> words = correctWords(files);
        words.insert(words.end() - 1, fields.options.begin(), fields.options.end());
        const ProgramRun cli = RunProgram(words);
        ASSERT_EQ(cli.exitCode, 0) << cli.err;
        // Runs the same files without the options to make sure that the options matter for them;
        // otherwise the window could ignore a field and still pass.
        const ProgramRun defaults = RunProgram(correctWords(files));
        ASSERT_NE(cli.out, defaults.out) << "the options do not change correct's figures";

        const std::filesystem::path saved = directory_.path() / (std::string(fields.name) + ".tsv");
        dialogs_.answers.push_back(qtPath(saved));
        QTest::mouseClick(&button("saveResultsButton"), Qt::LeftButton);
        EXPECT_EQ(FileContents(saved), cli.out) << "the saved results differ from correct --format tsv";
    }
}

// At low resolution a resolution column is read and left out, as correct
// leaves it out without an option that asks for high resolution; the high
// choice is what asks, and a refusal names it.
TEST_F(CorrectionWindowTest, OnlyTheHighChoiceGivesAClusterTheResolutionOfItsRows)
{
    // These measurements carry a resolution column, and correctWords adds no option that would
    // make the command use it.
    CorrectionCase columns = exampleCase();
    columns.measurements = sourceFile("examples/high-resolution.tsv");
    columns.derivatives.clear();
    load(columns);
    correctAndWait();
    ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
    EXPECT_THAT(status(), HasSubstr("2 corrected, 0 not detected, 0 failed. Low resolution: the resolution column of "
                                    + columns.measurements.string() + " is read and checked but left out"));
    const ProgramRun cli = RunProgram(correctWords(columns));
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    const std::filesystem::path saved = directory_.path() / "low.tsv";
    dialogs_.answers.push_back(qtPath(saved));
    QTest::mouseClick(&button("saveResultsButton"), Qt::LeftButton);
    EXPECT_EQ(FileContents(saved), cli.out);

    // Only the choice and R change; the files stay, so the failure of both clusters comes from the
    // table's missing exact masses.
    widget<QComboBox>("resolution").setCurrentIndex(1);
    widget<QLineEdit>("resolvingPower").setText(QStringLiteral("60000"));
    correctAndWait();
    EXPECT_THAT(status(), HasSubstr("0 corrected, 0 not detected, 2 failed."));
    // The tooltip holds the reason alone, without the word failed that the cell puts before it.
    EXPECT_THAT(results().model()->index(0, CorrectionResultsModel::Status).data(Qt::ToolTipRole).toString().toStdString(),
                HasSubstr("but high resolution (asked for by the resolution choice high) needs their exact masses"));
}

TEST_F(CorrectionWindowTest, AModelFieldOutOfRangeSaysSoAndStartsNothing)
{
    // The members with defaults come last, so a row can stop after said and still have a valid
    // noise and seed.
    struct Bad {
        const char* purity;
        const char* resolvingPower;  // "" for low resolution
        const char* resolutionAt;
        int charge;
        const char* said;
        const char* noise = "none";
        const char* seed = "1";
    };
    // One bad field a row. The rows with purity 0.99 run at low resolution and test the noise or
    // the seed; the rows with an empty purity run at high resolution.
    const std::vector<Bad> bad = {
        {"0", "", "400", 1, "tracer purity"},
        {"1.5", "", "400", 1, "tracer purity"},
        {"high", "", "400", 1, "tracer purity"},
        {"", "0", "400", 1, "resolving power above 0"},
        {"", "", "400", 1, "resolving power above 0"},  // high resolution without R
        {"", "70000", "-5", 1, "m/z above 0"},
        {"", "70000", "400", 0, "charge"},
        {"0.99", "", "400", 1, "noise", "-0.01"},
        {"0.99", "", "400", 1, "noise", "1 %"},
        {"0.99", "", "400", 1, "standard deviation from 0 to 1e+300", "1e308"},  // "inf %" in a report
        {"0.99", "", "400", 1, "seed", "0.01", "-1"},
    };
    load(exampleCase());
    for (const Bad& b : bad) {
        SCOPED_TRACE(std::string(b.purity) + " " + b.resolvingPower + " " + b.resolutionAt);
        prompts_.messages.clear();
        widget<QLineEdit>("tracerPurity").setText(QString::fromUtf8(b.purity));
        widget<QComboBox>("resolution").setCurrentIndex(*b.purity == '\0' ? 1 : 0);
        widget<QLineEdit>("resolvingPower").setText(QString::fromUtf8(b.resolvingPower));
        widget<QLineEdit>("resolutionAt").setText(QString::fromUtf8(b.resolutionAt));
        // All seven fields are rewritten in each pass, so the bad value of one row cannot cause
        // the refusal of the next.
        widget<QSpinBox>("charge").setValue(b.charge);
        widget<QLineEdit>("noise").setText(QString::fromUtf8(b.noise));
        widget<QLineEdit>("seed").setText(QString::fromUtf8(b.seed));
        QTest::mouseClick(&button("correctButton"), Qt::LeftButton);
        ASSERT_EQ(prompts_.messages.size(), 1U);
        EXPECT_THAT(prompts_.messages.front(), HasSubstr(b.said));
        EXPECT_FALSE(window_.correctionRunning()) << "a run started with a bad field";
        // Null here means that none of the rows so far has produced results, as the test itself
        // completes no run.
        EXPECT_EQ(window_.batch(), nullptr);
    }
}

TEST_F(CorrectionWindowTest, ANoiseLevelGivesCorrectsConfidenceOfEachFractionAndEnrichment)
{
    const CorrectionCase c = exampleCase();
    load(c);
    widget<QLineEdit>("noise").setText(QStringLiteral("0.01"));
    widget<QSpinBox>("replicates").setValue(200);
    correctAndWait();
    ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();

    std::vector<std::string> words = correctWords(c);
    // The confidence lines are read from the text report, so the word after --format is swapped in
    // place.
    words.at(std::find(words.begin(), words.end(), "tsv") - words.begin()) = "text";
    words.insert(words.end() - 1, {"--noise", "0.01", "--replicates", "200"});
    const ProgramRun cli = RunProgram(words);
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    // correct's lines "M+0<tab>50.01 % ± 0.36 (49.3 – 50.6)" ... "mean enrichment<tab>...", cluster after cluster.
    const std::vector<std::string> expected = confidenceFigures(cli.out);
    ASSERT_FALSE(expected.empty()) << cli.out;

    std::vector<std::string> shown;
    const QAbstractItemModel* isotopologues = widget<QTableView>("isotopologues").model();
    for (int row = 0; row < results().model()->rowCount(); ++row) {
        results().selectRow(row);
        // A row of the view serves as an index into the batch, which holds only while nothing has
        // been sorted. A peak measured beyond the labelable carbons has no species: alanine shows
        // M+0 to M+4 but has 4 species.
        const std::size_t species = window_.batch()->clusters[static_cast<std::size_t>(row)].correction->fractions.size();
        for (int j = 0; j < isotopologues->rowCount(); ++j) {
            const std::string fraction =
                isotopologues->index(j, ClusterIsotopologuesModel::Fraction).data().toString().toStdString();
            // Keeps just the fractions that the report has a line for, so that shown and expected
            // can be compared as whole lists.
            if (static_cast<std::size_t>(j) < species)
                shown.push_back(fraction);
            else
                EXPECT_EQ(fraction, "") << "a position past the species has a fraction";
        }
        shown.push_back(resultCell(row, CorrectionResultsModel::MeanEnrichment));
    }
    // Equal in text, which requires the same random draws on both sides, not merely similar
    // intervals.
    EXPECT_EQ(shown, expected);

    // Back to none: the plain fractions again.
    widget<QLineEdit>("noise").setText(QStringLiteral("none"));
    correctAndWait();
    // The plain value without an interval shows that the confidence of the run before is gone.
    EXPECT_EQ(resultCell(1, CorrectionResultsModel::MeanEnrichment), localized("31.63 %"));
}

TEST_F(CorrectionWindowTest, TheSelectedClusterShowsItsIsotopologuesAndFigure)
{
    load(exampleCase());
    correctAndWait();
    ASSERT_EQ(results().model()->rowCount(), 2);
    EXPECT_EQ(resultCell(1, CorrectionResultsModel::Metabolite), "alanine");
    EXPECT_EQ(resultCell(1, CorrectionResultsModel::Status), "done");
    // correct's text report: mean enrichment 31.63 %, misfit 0.02 % of the measured sum.
    EXPECT_EQ(resultCell(1, CorrectionResultsModel::MeanEnrichment), localized("31.63 %"));
    EXPECT_EQ(resultCell(1, CorrectionResultsModel::Misfit), localized("0.02 %"));

    results().selectRow(1);
    const QAbstractItemModel* isotopologues = widget<QTableView>("isotopologues").model();
    ASSERT_EQ(isotopologues->rowCount(), 5);
    // The rows of correct's report: M+2 103900 51388.8 5.04 % 0 %, and M+4 measured past n = 3.
    const std::vector<std::string> m2 = {"M+2", "103900", localized("51388.8"), localized("5.04 %"), "0 %"};
    // No corrected area and no fraction, since alanine's three carbons end at M+3, yet the 43500
    // measured leaves a misfit share.
    const std::vector<std::string> m4 = {"M+4", "43500", "", "", localized("0.02 %")};
    // The two lists have one text per column, so a new column needs an entry in both.
    for (int column = 0; column < ClusterIsotopologuesModel::ColumnCount; ++column) {
        EXPECT_EQ(isotopologues->index(2, column).data().toString().toStdString(), m2[column]) << column;
        EXPECT_EQ(isotopologues->index(4, column).data().toString().toStdString(), m4[column]) << column;
    }
    FigureView& figure = widget<FigureView>("figure");
    ASSERT_TRUE(figure.content().has_value());
    EXPECT_THAT(figure.content()->title, HasSubstr("alanine"));
    // Some of the widget's pixels must be in the measured bars' colour.
    const QImage drawn = figure.grab().toImage();
    // Counting pixels of one colour in the grabbed image shows that the view really painted its
    // content, which content() alone would not.
    EXPECT_GT(countColor(drawn, drawn.rect(), qRgb(kFigureLabeledPen.red, kFigureLabeledPen.green, kFigureLabeledPen.blue)), 0)
        << "no measured bar drawn";
}

TEST_F(CorrectionWindowTest, SaveAllFiguresWritesTheFilesThatPlotCorrectWrites)
{
    struct Case {
        CorrectionCase files;
        int format;  // row of the format list
        const char* image;
        const char* said;
    };
    const std::vector<Case> cases = {
        {exampleCase(), 0, "svg", "2 figures written"},
        // The failed and the undetected cluster get no file.
        {mixedBatch(), 1, "png", "3 figures written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        load(c.files);
        correctAndWait();
        prompts_.messages.clear();
        const std::filesystem::path folder = directory_.path() / (std::string("window-") + c.image);
        std::filesystem::create_directory(folder);
        saveAllFigures(folder, c.format);
        EXPECT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
        EXPECT_TRUE(prompts_.questions.empty()) << "asked about replacing in an empty folder";
        EXPECT_THAT(status(), HasSubstr(c.said));
        // Counts the clusters left out from the batch and the folder: 5 - 3 = 2 for the mixed
        // batch and 2 - 2 = 0 for the example.
        EXPECT_THAT(status(), HasSubstr(std::to_string(window_.batch()->clusters.size() - filesIn(folder).size())
                                        + " clusters had none"));

        const std::filesystem::path cli = directory_.path() / (std::string("plot-") + c.image);
        const ProgramRun plot = RunProgram(plotWords(c.files, cli, c.image));
        ASSERT_TRUE(std::filesystem::is_directory(cli)) << plot.err;
        const std::map<std::string, std::string> written = filesIn(folder);
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written, filesIn(cli)) << "the window's files differ from plot correct -o DIR/";
    }
}

TEST_F(CorrectionWindowTest, SaveAllFiguresAsksBeforeReplacingFiles)
{
    load(exampleCase());
    correctAndWait();
    const std::filesystem::path folder = directory_.path() / "figures";
    std::filesystem::create_directory(folder);
    saveAllFigures(folder);
    const std::map<std::string, std::string> figures = filesIn(folder);
    ASSERT_EQ(figures.size(), 2U);
    std::map<std::string, std::string> before;
    for (const auto& [name, bytes] : figures)
        before[name] = FileContents(directory_.write("figures/" + name, "an older figure of " + name));

    // The question is asked once for the folder, not per figure, so one answer serves both files.
    prompts_.yesNoAnswers = {false};
    saveAllFigures(folder);
    ASSERT_EQ(prompts_.questions.size(), 1U);
    EXPECT_THAT(prompts_.questions.front(), HasSubstr("2 of the 2 figures' files are in"));
    EXPECT_THAT(prompts_.questions.front(), HasSubstr(figures.begin()->first.substr(0, 2)));
    EXPECT_EQ(filesIn(folder), before) << "No replaced a file";
    EXPECT_THAT(status(), HasSubstr("No figure written"));

    prompts_.yesNoAnswers = {true};
    saveAllFigures(folder);
    EXPECT_EQ(prompts_.questions.size(), 2U);
    EXPECT_EQ(filesIn(folder), figures);
    EXPECT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
}

TEST_F(CorrectionWindowTest, AFigureThatCannotBeWrittenIsNamedAndTheOthersAreWritten)
{
    load(mixedBatch());
    correctAndWait();
    prompts_.messages.clear();
    const std::filesystem::path folder = directory_.path() / "figures";
    // Root or not, nobody can write a file over a directory, so this failure is certain on any
    // machine.
    std::filesystem::create_directories(folder / "B_methane.svg");
    saveAllFigures(folder);
    EXPECT_TRUE(prompts_.questions.empty()) << "a folder is no file to replace";
    ASSERT_EQ(prompts_.messages.size(), 1U);
    EXPECT_THAT(prompts_.messages.front(), HasSubstr("B_methane.svg: it is a directory, not a regular file"));
    // A stands before the failure and C after it, so both sides of the failing figure are checked.
    for (const char* written : {"A_methane.svg", "C_methane.svg"})
        EXPECT_THAT(FileContents(folder / written), HasSubstr("</svg>")) << written;
    EXPECT_THAT(status(), HasSubstr("2 figures written"));
    EXPECT_THAT(status(), HasSubstr("1 could not be"));
}

// No save writes over a file that the results shown were read from, nor over
// one that the fields name for the next run, whatever name leads there.
TEST_F(CorrectionWindowTest, NoSaveWritesOverAFileTheCorrectionReads)
{
    CorrectionCase c = mixedBatch();
    // Works on a copy, since a save that was wrongly let through would overwrite the table that
    // other tests use.
    c.table = directory_.write("table.txt", FileContents(NaturalTablePath()));
    load(c);
    correctAndWait();
    // Selects A, so that a figure is shown for the saveFigureButton case.
    results().selectRow(0);
    const std::filesystem::path next = directory_.write("next.tsv", FileContents(c.measurements));
    // From here on the shown results and the fields name different measurements, and both files
    // have to be protected.
    window_.setMeasurementsFile(qtPath(next));
    std::filesystem::create_symlink(c.measurements, directory_.path() / "latest.tsv");
    std::filesystem::create_hard_link(c.table, directory_.path() / "table.svg");
    const std::filesystem::path folder = directory_.path() / "figures";
    std::filesystem::create_directory(folder);
    // The collision arises from the name the save makes up for sample A, not from the folder the
    // dialog returns.
    std::filesystem::create_hard_link(c.metabolites, folder / "A_methane.svg");
    const std::vector<std::filesystem::path> inputs = {c.table, c.measurements, c.metabolites, next};
    std::vector<std::string> before;
    for (const std::filesystem::path& input : inputs)
        before.push_back(FileContents(input));

    const struct {
        const char* button;
        std::filesystem::path answer;  // what the dialog gives
        std::string said;
    } cases[] = {
        {"saveResultsButton", directory_.path() / "latest.tsv", "the measurements file " + c.measurements.string()},
        {"saveResultsButton", next, "the measurements file " + next.string()},  // the next run's
        {"saveFigureButton", directory_.path() / "table.svg", "the isotope table " + c.table.string()},
        {"saveAllFiguresButton", folder, "the metabolites file " + c.metabolites.string()},
    };
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.answer.string());
        prompts_.messages.clear();
        dialogs_.answers.push_back(qtPath(refused.answer));
        QTest::mouseClick(&button(refused.button), Qt::LeftButton);
        // The refusal comes before the background save starts, so there is no end to wait for.
        EXPECT_FALSE(window_.figureFolderRunning());
        ASSERT_EQ(prompts_.messages.size(), 1U);
        EXPECT_THAT(prompts_.messages.front(), HasSubstr("Nothing was saved: "));
        // The message names the input by its own path even when the dialog gave a link to it.
        EXPECT_THAT(prompts_.messages.front(), HasSubstr(" would write over " + refused.said + ", which the correction reads"));
    }
    for (std::size_t i = 0; i < inputs.size(); ++i)
        EXPECT_EQ(FileContents(inputs[i]), before[i]) << inputs[i];
    EXPECT_EQ(filesIn(folder).size(), 1U);
}

TEST_F(CorrectionWindowTest, CancelOrClosingEndsALongSaveWithEveryFileWhole)
{
    // Far more figures than are written before the stop.
    constexpr int kClusters = 3000;
    // Sample by sample an M+0 of 90 and an M+1 of 10, which makes 3000 clusters that can be drawn
    // and so 3000 files to write.
    std::string measurements = "sample\tmetabolite\tisotopologue\tarea\n";
    for (int s = 0; s < kClusters; ++s)
        measurements += "S" + std::to_string(s) + "\tmethane\t0\t90\nS" + std::to_string(s) + "\tmethane\t1\t10\n";
    CorrectionCase methane = mixedBatch();
    methane.measurements = directory_.write("methane-batch.tsv", measurements);
    load(methane);
    correctAndWait();
    ASSERT_EQ(window_.batch()->clusters.size(), static_cast<std::size_t>(kClusters));
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closing" : "cancel");
        const std::filesystem::path folder = directory_.path() / (closing ? "closed" : "cancelled");
        std::filesystem::create_directory(folder);
        QSignalSpy ended(&window_, &CorrectionWindow::figureFolderEnded);
        dialogs_.answers.push_back(qtPath(folder));
        // Clicked directly, because saveAllFigures would wait for the end of the save.
        QTest::mouseClick(&button("saveAllFiguresButton"), Qt::LeftButton);
        ASSERT_TRUE(window_.figureFolderRunning()) << status();
        EXPECT_FALSE(window_.correctionRunning());
        EXPECT_FALSE(button("correctButton").isEnabled()) << "a correction could start during the save";
        EXPECT_FALSE(button("saveAllFiguresButton").isEnabled());
        EXPECT_TRUE(widget<QProgressBar>("progress").isVisible());
        // The window answers meanwhile, until the save is into the files: a
        // whole percent of them takes longer under a sanitizer or a busy machine.
        QProgressBar& bar = widget<QProgressBar>("progress");
        // What the wait ended on is checked below.
        static_cast<void>(QTest::qWaitFor([&] { return bar.value() > 0 || !window_.figureFolderRunning(); },
                                          kRunTimeoutMilliseconds));
        // The wait also ends when the save is over, so this tells the two outcomes apart.
        ASSERT_TRUE(window_.figureFolderRunning()) << "the save ended before it could be stopped";
        EXPECT_GT(bar.value(), 0) << "the bar shows no share of the files written";
        if (closing)
            window_.close();
        else
            QTest::mouseClick(&button("cancelButton"), Qt::LeftButton);
        // The end can be signalled inside the click or close() above, before anyone waits; waiting
        // alone would then run into the timeout.
        ASSERT_TRUE(ended.count() > 0 || ended.wait(kRunTimeoutMilliseconds));
        EXPECT_FALSE(window_.figureFolderRunning());

        const std::map<std::string, std::string> written = filesIn(folder);
        EXPECT_GT(written.size(), 0U);
        EXPECT_LT(written.size(), static_cast<std::size_t>(kClusters)) << "the save did not stop";
        // A temporary name would show by its ending and a cut file by its missing last tag, so a
        // stop between two writes is the one outcome accepted.
        for (const auto& [name, bytes] : written) {
            EXPECT_THAT(name, ::testing::EndsWith(".svg")) << "a file left half-written";
            EXPECT_THAT(bytes, ::testing::EndsWith("</svg>\n")) << name;
        }
        if (!closing) {
            // The number in the status is compared with the files found, so the window has to
            // count what was really written.
            EXPECT_THAT(status(), HasSubstr("Cancelled: " + std::to_string(written.size()) + " of the "
                                            + std::to_string(kClusters) + " figures written"));
            EXPECT_TRUE(button("correctButton").isEnabled());
        }
    }
    EXPECT_TRUE(prompts_.messages.empty());
}

TEST_F(CorrectionWindowTest, FailedClustersAreRedWithTheirMessageAndSortAsNumbers)
{
    // A one-carbon metabolite: 90/10 gives an enrichment near 9 %, 50/50 near
    // 50 %, 0/100 near 100 %, which as texts would sort 100, 49, 9.
    const CorrectionCase c{
        "mixed", NaturalTablePath(),
        directory_.write("m.tsv", "sample\tmetabolite\tisotopologue\tarea\n"
                                  "A\tmethane\t0\t90\nA\tmethane\t1\t10\n"
                                  "B\tmethane\t0\t0\nB\tmethane\t1\t100\n"
                                  "C\tmethane\t0\t50\nC\tmethane\t1\t50\n"
                                  "D\tethane\t0\t50\nD\tethane\t1\t50\n"      // not in the metabolites
                                  "E\tmethane\t0\t0\nE\tmethane\t1\t0\n"),  // not detected
        directory_.write("names.tsv", "name\tformula\nmethane\tCH4\n"), {}, 0, "C=X"};
    load(c);
    correctAndWait();
    ASSERT_EQ(results().model()->rowCount(), 5);
    const ProgramRun cli = RunProgram(correctWords(c));
    // One failed cluster is enough for exit code 1, although three others were corrected.
    EXPECT_EQ(cli.exitCode, 1);

    // Rows 3 and 4 are D and E, as the table starts in the order of the measurements file.
    const QModelIndex failed = results().model()->index(3, CorrectionResultsModel::Status);
    EXPECT_EQ(failed.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    // The tooltip is the bare message; the cell puts failed: in front of it.
    const std::string failure = failed.data(Qt::ToolTipRole).toString().toStdString();
    EXPECT_EQ(failed.data().toString().toStdString(), "failed: " + failure);
    const QModelIndex notDetected = results().model()->index(4, CorrectionResultsModel::Status);
    EXPECT_EQ(notDetected.data().toString().toStdString(), "not detected");
    EXPECT_FALSE(notDetected.data(Qt::ForegroundRole).isValid()) << "a cluster not detected is no failure";
    const std::string note = notDetected.data(Qt::ToolTipRole).toString().toStdString();
    // The command prints one line per cluster without a result, in batch order and with its own
    // prefix, so the two tooltips rebuild the complete error output.
    EXPECT_EQ("isotope-pattern: " + failure + "\nisotope-pattern: " + note + "\n", cli.err)
        << "the messages differ from correct's";
    EXPECT_THAT(status(), HasSubstr("1 not detected, 1 failed"));

    // D and E have no enrichment and keep their order in front; then come A near 9 %, C near 50 %
    // and B near 100 %.
    results().sortByColumn(CorrectionResultsModel::MeanEnrichment, Qt::AscendingOrder);
    std::string order;
    for (int row = 0; row < 5; ++row)
        order += resultCell(row, CorrectionResultsModel::Sample);
    EXPECT_EQ(order, "DEACB") << "clusters without a result first, then by enrichment as numbers";
}

TEST_F(CorrectionWindowTest, AFailedRunShowsCorrectsMessageAndKeepsTheResults)
{
    load(exampleCase());
    correctAndWait();
    // Holds the batch itself, so that the check in the loop can ask for the very same object and
    // not just equal contents.
    const std::shared_ptr<const CorrectionBatch> before = window_.batch();
    ASSERT_NE(before, nullptr);

    struct Bad {
        const char* why;
        std::filesystem::path measurements;
    };
    // Three ways to fail: a file that can be read but lacks a column, one that is not there and a
    // path that is a directory.
    const std::vector<Bad> bad = {
        {"no area column", directory_.write("no-area.tsv", "sample\tmetabolite\tisotopologue\nS\tglucose\t0\n")},
        {"missing file", directory_.path() / "missing.tsv"},
        {"a directory", directory_.path()},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.why);
        CorrectionCase c = exampleCase();
        c.measurements = b.measurements;
        load(c);
        prompts_.messages.clear();
        correctAndWait();
        const ProgramRun cli = RunProgram(correctWords(c));
        EXPECT_EQ(cli.exitCode, 1);
        ASSERT_EQ(prompts_.messages.size(), 1U);
        // The window shows the bare message and the command adds its name and a newline, so the
        // texts are compared in full.
        EXPECT_EQ("isotope-pattern: " + prompts_.messages.front() + "\n", cli.err);
        EXPECT_EQ(window_.batch(), before) << "a failed run changed the results shown";
        EXPECT_EQ(results().model()->rowCount(), 2);
        EXPECT_TRUE(button("correctButton").isEnabled());
    }
}

TEST_F(CorrectionWindowTest, CancelEndsTheRunAndItsResultNeverShows)
{
    // Far more clusters than the correction gets through before the cancel.
    constexpr int kClusters = 400000;
    load(glucoseBatch(kClusters));

    QTest::mouseClick(&button("correctButton"), Qt::LeftButton);
    EXPECT_TRUE(window_.correctionRunning());
    EXPECT_FALSE(button("correctButton").isEnabled());
    EXPECT_TRUE(widget<QProgressBar>("progress").isVisible());
    // The window answers meanwhile; the run is by then well into the batch.
    constexpr int kWhileRunningMilliseconds = 300;
    QTest::qWait(kWhileRunningMilliseconds);
    EXPECT_TRUE(window_.correctionRunning());
    QSignalSpy ended(&window_, &CorrectionWindow::correctionEnded);
    QTest::mouseClick(&button("cancelButton"), Qt::LeftButton);
    EXPECT_FALSE(button("cancelButton").isEnabled());
    EXPECT_THAT(status(), HasSubstr("Cancelling"));
    // Until the cancelled run has ended, no other starts beside it.
    EXPECT_FALSE(button("correctButton").isEnabled());
    load(exampleCase());
    // Calls correct() directly, past the disabled button: the request has to be ignored until the
    // cancelled run is over.
    window_.correct();
    EXPECT_THAT(status(), HasSubstr("Cancelling"));

    ASSERT_TRUE(ended.count() > 0 || ended.wait(kRunTimeoutMilliseconds)) << "the cancelled run did not end";
    EXPECT_FALSE(window_.correctionRunning());
    EXPECT_TRUE(button("correctButton").isEnabled());
    EXPECT_FALSE(button("cancelButton").isEnabled());
    EXPECT_FALSE(widget<QProgressBar>("progress").isVisible());
    EXPECT_THAT(status(), HasSubstr("Cancelled; the results shown are those of the run before"));
    // Gives a result that was still queued for the window a last chance to arrive before the batch
    // is checked.
    QCoreApplication::processEvents();
    // There was no run before this one, so null is the state the window had to keep.
    EXPECT_EQ(window_.batch(), nullptr) << "the cancelled run's results were shown";
    EXPECT_TRUE(prompts_.messages.empty());

    load(exampleCase());
    correctAndWait();
    ASSERT_NE(window_.batch(), nullptr);
    EXPECT_EQ(window_.batch()->clusters.size(), 2U);
}

TEST_F(CorrectionWindowTest, TheBarShowsTheShareOfClustersCorrected)
{
    constexpr int kClusters = 3000;
    // The loading is kept as a function, since the second run changes the tracer and resolution
    // fields and must do so after the first has finished.
    const struct {
        const char* name;
        std::function<void()> load;
    } runs[] = {
        {"one tracer", [&] { load(glucoseBatch(kClusters)); }},
        {"two tracers", [&] { loadTwoTracerAlanine(kClusters); }},
    };
    QProgressBar& bar = widget<QProgressBar>("progress");
    std::vector<int> whileRunning;
    QObject::connect(&bar, &QProgressBar::valueChanged, &window_, [&](int value) {
        // Values set before the start or after the end, such as a reset, are left out; only those
        // of the running correction count.
        if (window_.correctionRunning())
            whileRunning.push_back(value);
    });
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        run.load();
        whileRunning.clear();
        correctAndWait();
        ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
        ASSERT_EQ(results().model()->rowCount(), kClusters);
        // One value strictly between the ends is enough; 0 and 100 alone would also come from a
        // bar that shows no progress.
        EXPECT_TRUE(std::any_of(whileRunning.begin(), whileRunning.end(),
                                [&](int value) { return value > bar.minimum() && value < bar.maximum(); }))
            << "no share of the clusters was shown while they were corrected";
        // is_sorted allows repeats but no step back, which would show if threads reported their
        // shares out of order.
        EXPECT_TRUE(std::is_sorted(whileRunning.begin(), whileRunning.end()));
        EXPECT_EQ(bar.maximum(), 100) << "the bar counts in percent";
        EXPECT_EQ(bar.value(), bar.maximum());
    }
}

TEST_F(CorrectionWindowTest, CancelEndsARunOfTwoTracersAndKeepsTheResultsBefore)
{
    loadTwoTracerAlanine(1);
    correctAndWait();
    ASSERT_EQ(results().model()->rowCount(), 1);

    // Far more clusters than the correction gets through before the cancel,
    // and few enough that a sanitized build on a busy machine reads them all
    // (before the first is corrected) well within the timeout.
    constexpr int kSamples = 50000;
    // Eight peaks a sample make 400000 rows, under the name alanine-50000.tsv.
    loadTwoTracerAlanine(kSamples);
    QTest::mouseClick(&button("correctButton"), Qt::LeftButton);
    QProgressBar& bar = widget<QProgressBar>("progress");
    constexpr int kPollMilliseconds = 10;
    // Polls in steps of 10 ms, 6000 at most, and lets the window process its events meanwhile.
    for (int waited = 0; bar.value() == 0 && waited < kRunTimeoutMilliseconds; waited += kPollMilliseconds)
        QTest::qWait(kPollMilliseconds);
    // Once the bar has moved, clusters are being corrected, so the cancel meets the correction and
    // not the reading of the file.
    ASSERT_GT(bar.value(), 0) << "the bar did not move";
    ASSERT_TRUE(window_.correctionRunning());
    QSignalSpy ended(&window_, &CorrectionWindow::correctionEnded);
    QTest::mouseClick(&button("cancelButton"), Qt::LeftButton);
    ASSERT_TRUE(ended.count() > 0 || ended.wait(kRunTimeoutMilliseconds)) << "the cancelled run did not end";
    EXPECT_FALSE(window_.correctionRunning());
    EXPECT_THAT(status(), HasSubstr("Cancelled"));
    EXPECT_EQ(results().model()->rowCount(), 1) << "the results before were not kept";
    EXPECT_TRUE(widget<FigureView>("figure").content().has_value());

    // A run of one tracer after it shows its own results.
    widget<QComboBox>("secondTracer").setCurrentIndex(0);
    widget<QComboBox>("resolution").setCurrentIndex(0);
    load(exampleCase());
    correctAndWait();
    EXPECT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
    ASSERT_NE(window_.batch(), nullptr);
    EXPECT_EQ(window_.batch()->clusters.size(), 2U);
    EXPECT_EQ(results().model()->rowCount(), 2);
    EXPECT_FALSE(window_.correctionRunning());
}

// Replicates of a long cluster: each takes a tenth of a second of CPU time
// or more (C1000).
constexpr int kLongClusterReplicates = 100;

// A batch of one long cluster, its every species present alike: Ccarbons of
// one tracer (M+0 to M+carbons), or of two tracers (13C and 15N) C40H10N40
// resolved at 1e12, every one of its 1681 peaks apart.
CorrectionCase longCluster(const TempDir& directory, bool twoTracers, int carbons = kMaxLabelableAtoms)
{
    std::string measurements = "sample\tmetabolite\tisotopologue\tarea\n";
    // Writes with a fixed decimal point, so the file reads the same in a locale with a comma.
    const auto row = [&](const std::string& isotopologue, double area) {
        measurements += "S\tlong\t" + isotopologue + "\t" + NumberToText(area, '.') + "\n";
    };
    std::string formula;
    std::filesystem::path table;
    if (twoTracers) {
        formula = "C40H10N40";
        table = sourceFile("examples/isotopes-15N-exact.txt");
        // Takes the peak names and shares from the library's own patterns: 41 counts of 13C times
        // 41 of 15N give the 1681 species.
        const TwoTracerPatterns patterns = BuildTwoTracerPatterns(
            LoadIsotopeTable(table), "table", {formula, "", std::nullopt},
            {TracerLabel{{"C", "X"}, std::nullopt, {}}, TracerLabel{{"N", "Z"}, std::nullopt, {}}},
            Resolution{1e12, 200, ResolutionFormula::Orbitrap, 1});
        for (std::size_t p = 0; p < patterns.peaks.size(); ++p) {
            double area = 0;
            // Summing one peak over the species' patterns gives the area that equal amounts of
            // them would show together.
            for (const std::vector<double>& column : patterns.columns)
                area += column[p];
            row(patterns.peaks[p].name, area);
        }
    } else {
        formula = "C" + std::to_string(carbons);
        table = NaturalTablePath();
        const SpeciesPatterns patterns =
            BuildSpeciesPatterns(LoadIsotopeTable(table), "table", {formula, "", std::nullopt}, Tracer{});
        // Runs through labelable itself, since n carbons have n + 1 species: C1000 gets rows 0 to
        // 1000.
        for (int j = 0; j <= patterns.tracers.front().labelable; ++j) {
            double area = 0;
            for (const std::vector<double>& column : patterns.species)
                area += column[static_cast<std::size_t>(j)];
            row(std::to_string(j), area);
        }
    }
    // Names only the first tracer; a caller with two tracers selects the second and the resolution
    // itself. The file names are fixed, so a later call in the same folder replaces the batch.
    return {"long cluster", table, directory.write("long.tsv", measurements),
            directory.write("long-names.tsv", "name\tformula\nlong\t" + formula + "\n"), {}, 0, "C=X"};
}

// One long cluster cancelled in each stage of its run. Once the window has
// said so, the run's work has stopped: the process's CPU time no longer grows.
TEST_F(CorrectionWindowTest, CancelStopsTheWorkWithinOneLongCluster)
{
    QProgressBar& bar = widget<QProgressBar>("progress");
    // The stage is known by what the run has done: the CPU time it has taken,
    // on one thread until the replicates, which move the bar.
    const auto cpuTaken = [](double seconds) {
        // Captures seconds by value, because the returned function outlives the call, and ignores
        // the bar.
        return [seconds](const QProgressBar&, double taken) { return taken >= seconds; };
    };
    const struct {
        const char* stage;
        std::function<void()> set;
        // Gets the CPU time since the start of the run, not since the start of the process.
        std::function<bool(const QProgressBar&, double cpuSeconds)> reached;
    } stages[] = {
        // The 2001 species patterns at high resolution take seconds to build.
        {"species patterns of C2000 at high resolution",
         [&] {
             CorrectionCase c = longCluster(directory_, false);
             // High resolution needs exact masses, so the table is swapped after the measurements
             // were made from the natural one; the run is meant to stop before the fit.
             c.table = ExactTablePath();
             load(c);
             widget<QComboBox>("resolution").setCurrentIndex(1);
             widget<QLineEdit>("resolvingPower").setText(QStringLiteral("10000000"));
         },
         cpuTaken(0.5)},
        // Its patterns are built in a third of a second, its fit takes seconds.
        {"fit of 1681 species of two tracers",
         [&] {
             load(longCluster(directory_, true));
             widget<QComboBox>("secondTracer").setCurrentIndex(2);  // 15N
             widget<QComboBox>("resolution").setCurrentIndex(1);
             widget<QLineEdit>("resolvingPower").setText(QStringLiteral("1000000000000"));
             widget<QLineEdit>("resolutionAt").setText(QStringLiteral("200"));
         },
         cpuTaken(0.6)},
        {"replicates of C1000",
         [&] {
             // The noise is what makes the run draw replicates, and with a single cluster the bar
             // moves through them, so a value above 0 marks the stage.
             load(longCluster(directory_, false, 1000));
             widget<QLineEdit>("noise").setText(QStringLiteral("0.01"));
             widget<QSpinBox>("replicates").setValue(kLongClusterReplicates);
         },
         [](const QProgressBar& shown, double) { return shown.value() > 0; }},
    };
    for (const auto& stage : stages) {
        SCOPED_TRACE(stage.stage);
        // Undoes the choices of the stage before, since each stage sets only the fields it needs.
        widget<QComboBox>("secondTracer").setCurrentIndex(0);
        widget<QComboBox>("resolution").setCurrentIndex(0);
        widget<QLineEdit>("noise").clear();
        stage.set();
        QSignalSpy ended(&window_, &CorrectionWindow::correctionEnded);
        // Read after stage.set(), which builds the batch on this thread and would otherwise count
        // as work of the run.
        const double startedAt = processCpuSeconds();
        QTest::mouseClick(&button("correctButton"), Qt::LeftButton);
        const bool there = QTest::qWaitFor(
            [&] { return stage.reached(bar, processCpuSeconds() - startedAt) || !window_.correctionRunning(); },
            kRunTimeoutMilliseconds);
        // Both parts are needed: the wait can end at the stage, at the end of the run or at the
        // timeout.
        ASSERT_TRUE(there && window_.correctionRunning()) << "the run ended before the cancel: " << status();
        // CPU time instead of the clock: a busy machine stretches the wait but not the work that
        // the run still does.
        const double cancelledAt = processCpuSeconds();
        QTest::mouseClick(&button("cancelButton"), Qt::LeftButton);
        ASSERT_TRUE(ended.count() > 0 || ended.wait(kRunTimeoutMilliseconds)) << "the cancelled run did not end";
        EXPECT_THAT(status(), HasSubstr("Cancelled"));
        // Every thread of the run ends within a fraction of a second of work.
        EXPECT_LT(processCpuSeconds() - cancelledAt, 1.0) << "the run went on long after the cancel";
        EXPECT_LT(cpuSecondsWhileIdle(), kQuietCpuSeconds) << "the cancelled run's work goes on";
        EXPECT_EQ(window_.batch(), nullptr);
        EXPECT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
    }
}

// Closing the window stops its run as Cancel does, and with its last window
// closed the application ends: no thread of the run keeps it computing.
TEST_F(CorrectionWindowTest, ClosingStopsTheRunSoThatTheApplicationEnds)
{
    load(longCluster(directory_, false, 1000));
    widget<QLineEdit>("noise").setText(QStringLiteral("0.01"));
    widget<QSpinBox>("replicates").setValue(kLongClusterReplicates);
    QProgressBar& bar = widget<QProgressBar>("progress");
    QTest::mouseClick(&button("correctButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.value() > 0 || !window_.correctionRunning(); },
                                kRunTimeoutMilliseconds));
    // The wait above also ends when the run is over, and closing would then prove nothing.
    ASSERT_TRUE(window_.correctionRunning()) << "the run ended before the window closed: " << status();

    // The application's event loop, as the program runs it, ends once its
    // last window is closed; then the program waits for its pool's threads.
    bool timedOut = false;
    QTimer::singleShot(kRunTimeoutMilliseconds, qApp, [&timedOut] {
        timedOut = true;
        QCoreApplication::quit();
    });
    double closedAt = 0;
    // Runs once exec() has started its loop, so the window closes inside the loop that has to end
    // because of it.
    QTimer::singleShot(0, &window_, [&] {
        closedAt = processCpuSeconds();
        window_.close();
    });
    // Returns when the last window has closed; the flag below tells this from the quit after the
    // time limit.
    QApplication::exec();
    ASSERT_FALSE(timedOut) << "closing the last window did not end the application's event loop";
    // Same wait as at the end of the program: a thread still computing would hold it up.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(kRunTimeoutMilliseconds));
    EXPECT_LT(processCpuSeconds() - closedAt, 1.0) << "the run went on long after the window closed";
    EXPECT_LT(cpuSecondsWhileIdle(), kQuietCpuSeconds) << "the closed window's run goes on";
}

TEST_F(CorrectionWindowTest, TheSelectedTwoTracerClusterShowsAndSavesItsFigure)
{
    loadTwoTracerAlanine(1);
    correctAndWait();
    ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
    results().selectRow(0);
    EXPECT_THAT(status(), ::testing::Not(HasSubstr("figure")));

    // The figure shows the peaks table's own numbers: measured shares and corrected fractions.
    const QAbstractItemModel& peaks = *widget<QTableView>("isotopologues").model();
    ASSERT_EQ(peaks.rowCount(), 8);
    std::vector<std::string> names;
    std::vector<double> measured;
    std::vector<double> fractions;
    double sum = 0;
    // Reads the numbers behind the cells (Qt::UserRole), since the rounded texts could not be
    // compared with the figure to the last digits. The sum turns the measured areas into shares.
    for (int row = 0; row < peaks.rowCount(); ++row) {
        names.push_back(peaks.index(row, 0).data().toString().toStdString());
        measured.push_back(peaks.index(row, 1).data(Qt::UserRole).toDouble());
        fractions.push_back(peaks.index(row, 3).data(Qt::UserRole).toDouble());
        sum += measured.back();
    }
    FigureView& figure = widget<FigureView>("figure");
    ASSERT_TRUE(figure.content().has_value());
    EXPECT_EQ(figure.content()->title, "A, alanine: C₃H₇NO₂");
    ASSERT_EQ(figure.content()->series.size(), 2U);
    for (std::size_t p = 0; p < names.size(); ++p) {
        // Series 0 is the measured share and series 1 the corrected fraction; at() throws when a
        // series is shorter than the table.
        EXPECT_DOUBLE_EQ(figure.content()->series[0].values.at(p), measured[p] / sum) << names[p];
        EXPECT_DOUBLE_EQ(figure.content()->series[1].values.at(p), fractions[p]) << names[p];
    }
    const QImage drawn = figure.grab().toImage();
    EXPECT_GT(countColor(drawn, drawn.rect(), qRgb(kCorrectedBarPen.red, kCorrectedBarPen.green, kCorrectedBarPen.blue)), 0)
        << "no corrected bar drawn";

    ASSERT_TRUE(button("saveFigureButton").isEnabled());
    const std::filesystem::path saved = directory_.path() / "alanine.svg";
    dialogs_.answers.push_back(qtPath(saved));
    QTest::mouseClick(&button("saveFigureButton"), Qt::LeftButton);
    ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
    const SvgFigure svg = ReadSvgFigure(saved);
    EXPECT_EQ(svg.title, "A, alanine: C₃H₇NO₂");
    for (const std::string& name : names)
        EXPECT_EQ(TextsReading(svg, name).size(), 1U) << "the peak " << name << " is not named once";
    // One scale for all: each bar's height's share of the first is its value's share.
    const std::vector<SvgRect> measuredBars = RectsFilled(svg, kFigureLabeledPen);
    ASSERT_EQ(measuredBars.size(), names.size());
    // Dividing by the first bar removes the figure's scale and height, so only the ratio of the
    // values is left; 1e-4 allows for rounded coordinates.
    for (std::size_t p = 0; p < names.size(); ++p)
        EXPECT_NEAR(measuredBars[p].height / measuredBars[0].height, measured[p] / measured[0], 1e-4) << names[p];
    // A fraction of exactly 0 has no bar, so zeros are left out to keep the k-th bar beside the
    // k-th value.
    std::vector<double> shown;
    for (const double f : fractions)
        if (f != 0)
            shown.push_back(f);
    const std::vector<SvgRect> correctedBars = RectsFilled(svg, kCorrectedBarPen);
    ASSERT_EQ(correctedBars.size(), shown.size());
    // Also relative to the first bar, whose value is not 0 because zeros were dropped.
    for (std::size_t k = 0; k < shown.size(); ++k)
        EXPECT_NEAR(correctedBars[k].height / correctedBars[0].height, shown[k] / shown[0], 1e-4) << k;

    // Save all figures writes the same figure, named by sample and metabolite.
    const std::filesystem::path folder = directory_.path() / "two-tracer figures";
    std::filesystem::create_directory(folder);
    saveAllFigures(folder);
    ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
    const std::map<std::string, std::string> written = filesIn(folder);
    ASSERT_EQ(written.size(), 1U);
    EXPECT_EQ(written.begin()->first, "A_alanine.svg");
    // Both ways to save must give the same bytes, so they cannot differ in size or wording.
    EXPECT_EQ(written.begin()->second, FileContents(saved));
}

TEST_F(CorrectionWindowTest, FitWarningsMarkTheClusterAndItsIsotopologue)
{
    // No natural 13C: methane's species show at M+0 and M+1 only, so B's M+3,
    // 25 of its 125, is 20 % of its sum that no species explains.
    const CorrectionCase c{"misfit", directory_.write("plain.txt", "C,12,1,13,0\nH,1,1\nX,13,1\n"),
                           directory_.write("m.tsv", "sample\tmetabolite\tisotopologue\tarea\n"
                                                     "A\tmethane\t0\t80\nA\tmethane\t1\t20\n"
                                                     "B\tmethane\t0\t80\nB\tmethane\t1\t20\n"
                                                     "B\tmethane\t2\t0\nB\tmethane\t3\t25\n"),
                           directory_.write("names.tsv", "name\tformula\nmethane\tCH4\n"), {}, 0, "C=X"};
    // With 13C at abundance 0 and a single hydrogen isotope in the table, only the label shifts
    // methane, and by one at most. A fits without a rest, while B's peak at M+3 stays.
    load(c);
    correctAndWait();
    ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
    const QAbstractItemModel& model = *results().model();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(resultCell(0, CorrectionResultsModel::Warnings), "");
    EXPECT_EQ(resultCell(1, CorrectionResultsModel::Warnings), "residuum at M+3");
    const std::string message =
        model.index(1, CorrectionResultsModel::Warnings).data(Qt::ToolTipRole).toString().toStdString();
    EXPECT_THAT(message, HasSubstr("M+3: the fit leaves 20.00 % of the cluster's sum unexplained"));
    // The whole row is tinted, not just the warnings cell; A's row must have no background at all,
    // rather than a white one.
    for (int column = 0; column < CorrectionResultsModel::ColumnCount; ++column) {
        EXPECT_EQ(model.index(1, column).data(Qt::BackgroundRole).value<QBrush>().color(), kFitWarningBackground)
            << "column " << column;
        EXPECT_FALSE(model.index(0, column).data(Qt::BackgroundRole).isValid()) << "column " << column;
    }
    EXPECT_THAT(status(), HasSubstr("1 with fit warnings"));

    // The warned cluster keeps its mark wherever sorting puts it.
    results().sortByColumn(CorrectionResultsModel::Sample, Qt::DescendingOrder);
    ASSERT_EQ(resultCell(0, CorrectionResultsModel::Sample), "B");
    // Row 0 is now B; the selection has to lead to the cluster shown there and not to the first of
    // the batch.
    results().selectRow(0);
    const QAbstractItemModel& isotopologues = *widget<QTableView>("isotopologues").model();
    ASSERT_EQ(isotopologues.rowCount(), 4);
    for (int row = 0; row < 4; ++row) {
        const QModelIndex cell = isotopologues.index(row, ClusterIsotopologuesModel::Residuum);
        // Of B's four positions only M+3 carries the mark; M+2 was measured too, as 0, and fits.
        EXPECT_EQ(cell.data(Qt::BackgroundRole).isValid(), row == 3) << "M+" << row;
        EXPECT_EQ(cell.data(Qt::ToolTipRole).toString().toStdString(), row == 3 ? message : "") << "M+" << row;
    }
    results().selectRow(1);
    EXPECT_FALSE(isotopologues.index(3, 0).data(Qt::BackgroundRole).isValid()) << "A's rows kept B's mark";
}

TEST_F(CorrectionWindowTest, WithANoiseLevelFitWarningsUseItAsCorrectNoiseDoes)
{
    // No natural 13C: methane's M+2, 1 of 101, is unexplained; under the 2 %
    // of the sum that warns without noise, above 3 SDs of a 0.1 % noise.
    const CorrectionCase c{"small misfit", directory_.write("plain.txt", "C,12,1,13,0\nH,1,1\nX,13,1\n"),
                           directory_.write("m.tsv", "sample\tmetabolite\tisotopologue\tarea\n"
                                                     "A\tmethane\t0\t80\nA\tmethane\t1\t20\nA\tmethane\t2\t1\n"),
                           directory_.write("names.tsv", "name\tformula\nmethane\tCH4\n"), {}, 0, "C=X"};
    load(c);
    // Returns the cell and its tooltip. An ASSERT needs a function that returns void, so the
    // lambda uses EXPECT.
    const auto warningsShown = [this] {
        correctAndWait();
        EXPECT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
        return std::make_pair(resultCell(0, CorrectionResultsModel::Warnings),
                              results()
                                  .model()
                                  ->index(0, CorrectionResultsModel::Warnings)
                                  .data(Qt::ToolTipRole)
                                  .toString()
                                  .toStdString());
    };
    // Without a noise level the misfit of 1 / 101, about 0.99 %, is under 2 % and goes unmarked.
    EXPECT_EQ(warningsShown().first, "");

    // With 0.001 of the sum as noise, three SDs are 0.3 %, which the 0.99 % exceeds.
    widget<QLineEdit>("noise").setText(QStringLiteral("0.001abs"));
    widget<QSpinBox>("replicates").setValue(20);
    const auto [column, message] = warningsShown();
    EXPECT_EQ(column, "residuum at M+2");

    std::vector<std::string> words = correctWords(c);
    words.insert(words.end() - 1, {"--noise", "0.001abs", "--replicates", "20"});
    const ProgramRun cli = RunProgram(words);
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    const std::string start = "warning: ";
    ASSERT_NE(cli.err.find(start), std::string::npos) << cli.err;
    // Cuts the message out of the error output: it starts after warning: and ends before the
    // closing newlines.
    std::string expected = cli.err.substr(cli.err.find(start) + start.size());
    expected.erase(expected.find_last_not_of('\n') + 1);
    EXPECT_EQ(message, expected);
}

TEST(FitWarningsText, NamesEachPositionByItsKind)
{
    // Built by hand, so both functions are tested without a window or a run.
    const FitWarning residuum{FitWarningKind::Residuum, 3, 0.2, 0, kResiduumWarningShare, "at M+3"};
    const FitWarning zero{FitWarningKind::ZeroSpecies, 2, 0.1, 0, kResiduumWarningShare, "at M+2"};
    struct Case {
        std::vector<FitWarning> warnings;
        const char* shown;
        const char* messages;
    };
    // An empty list gives empty texts. In the other case the kind decides the wording, the order
    // of the list is kept, and the parts are joined by a semicolon in the cell and by a newline in
    // the messages.
    const std::vector<Case> cases = {
        {{}, "", ""},
        {{zero, residuum}, "M+2 high, species 2 at 0; residuum at M+3", "at M+2\nat M+3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitWarningsText(c.warnings).toStdString(), c.shown);
        EXPECT_EQ(FitWarningMessages(c.warnings).toStdString(), c.messages);
    }
}

TEST_F(CorrectionWindowTest, ChoosersRememberTheFolderAndAFileCanBeDropped)
{
    const std::filesystem::path chosen = directory_.write("chosen.tsv", "name\tformula\n");
    dialogs_.answers.push_back(qtPath(chosen));
    QTest::mouseClick(&button("metabolitesFileChoose"), Qt::LeftButton);
    EXPECT_EQ(widget<QLineEdit>("metabolitesFile").text(), qtPath(chosen));
    QTest::mouseClick(&button("derivativesFileChoose"), Qt::LeftButton);  // cancelled
    ASSERT_EQ(dialogs_.starts.size(), 2U);
    // starts holds one entry per chooser. The folder carries over from the metabolites field to
    // the derivatives field, so it belongs to the window and not to a field.
    EXPECT_EQ(dialogs_.starts[1], directory_.path().string()) << "the next chooser opens where the last file was";
    EXPECT_TRUE(widget<QLineEdit>("derivativesFile").text().isEmpty());

    // Lives until the end of the test, because the two events keep a pointer to it.
    QMimeData data;
    const std::filesystem::path dropped = directory_.write("dropped.tsv", "x\n");
    data.setUrls({QUrl::fromLocalFile(qtPath(dropped))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window_, &enter);
    // In real use a drop reaches only a window that accepted the drag, so the acceptance is
    // checked on its own.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window_, &drop);
    EXPECT_EQ(widget<QLineEdit>("measurementsFile").text(), qtPath(dropped));
}

TEST_F(CorrectionWindowTest, SavingWritesWholeFilesOrSaysWhyNot)
{
    load(exampleCase());
    correctAndWait();
    results().selectRow(0);

    const std::filesystem::path png = directory_.path() / "glucose.png";
    dialogs_.answers.push_back(qtPath(png));
    QTest::mouseClick(&button("saveFigureButton"), Qt::LeftButton);
    EXPECT_EQ(FileContents(png).substr(1, 3), "PNG");

    const std::filesystem::path fifo = directory_.path() / "pipe.tsv";
    // Opening a FIFO for writing blocks until a reader comes, so a save that did not look at the
    // file type first would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), S_IRUSR | S_IWUSR), 0);
    struct Refused {
        const char* button;
        std::filesystem::path path;
        const char* said;
    };
    // The reasons come from different places: the type of an existing path, the system's error for
    // a missing parent folder and the ending of a figure's name.
    const std::vector<Refused> refused = {
        {"saveResultsButton", directory_.path(), "a directory, not a regular file"},
        {"saveResultsButton", fifo, "a named pipe (FIFO), not a regular file"},  // never waits on the pipe
        {"saveResultsButton", directory_.path() / "none" / "r.tsv", "No such file or directory"},
        {"saveFigureButton", directory_.path() / "figure.bmp", "ending in .svg or .png"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.path.string());
        prompts_.messages.clear();
        dialogs_.answers.push_back(qtPath(r.path));
        QTest::mouseClick(&button(r.button), Qt::LeftButton);
        ASSERT_EQ(prompts_.messages.size(), 1U);
        EXPECT_THAT(prompts_.messages.front(), HasSubstr(r.said));
        // The message has to name the target too, by its last part; for the first row that is the
        // test folder's own name.
        EXPECT_THAT(prompts_.messages.front(), HasSubstr(r.path.filename().string()));
    }
    EXPECT_FALSE(std::filesystem::exists(directory_.path() / "figure.bmp"));
}

}  // namespace
