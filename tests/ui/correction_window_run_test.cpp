#include "correction_window_fixture.h"

#include "figure_view.h"
#include "number_text.h"
#include "tracer_species.h"

#include <QApplication>
#include <QHeaderView>
#include <QProgressBar>
#include <QSpinBox>
#include <QTimer>

#include <gmock/gmock.h>

#include <sys/resource.h>

#include <algorithm>
#include <functional>

using ::testing::HasSubstr;

namespace {

// The CPU time that all threads of this process have taken so far, in seconds.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// How long a stopped run is watched for any work left over, and the CPU time
// it may take meanwhile: the window's own thread, idle, takes far less; one
// thread still computing would take all of it, a pool of them many times it.
constexpr int kQuietMilliseconds = 300;
constexpr double kQuietCpuSeconds = 0.1;

// The CPU time the process takes within kQuietMilliseconds, the events processed meanwhile.
double cpuSecondsWhileIdle()
{
    const double before = processCpuSeconds();
    QTest::qWait(kQuietMilliseconds);
    return processCpuSeconds() - before;
}

TEST_F(CorrectionWindowTest, AFailedRunShowsCorrectsMessageAndKeepsTheResults)
{
    load(exampleCase());
    correctAndWait();
    const std::shared_ptr<const CorrectionBatch> before = window_.batch();
    ASSERT_NE(before, nullptr);

    struct Bad {
        const char* why;
        std::filesystem::path measurements;
    };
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
        EXPECT_EQ("isotope-pattern: " + prompts_.messages.front() + "\n", cli.err);
        EXPECT_EQ(window_.batch(), before) << "a failed run changed the results shown";
        EXPECT_EQ(results().model()->rowCount(), 2);
        EXPECT_TRUE(button("correctButton").isEnabled());
        EXPECT_FALSE(button("saveResultsButton").isEnabled()) << "the earlier results saved under the new names";
        EXPECT_THAT(status(), HasSubstr("not of these files"));
    }
}

// Every column shows its whole header, before the first run and after it.
TEST_F(CorrectionWindowTest, NoHeaderIsClipped)
{
    const auto expectWholeHeaders = [&](const char* when) {
        for (const char* name : {"results", "isotopologues"}) {
            const QTableView& view = widget<QTableView>(name);
            const QHeaderView& header = *view.horizontalHeader();
            for (int c = 0; c < header.count(); ++c) {
                const QString title = view.model()->headerData(c, Qt::Horizontal).toString();
                EXPECT_GE(header.sectionSize(c), header.sectionSizeHint(c))
                    << when << ": " << name << " column " << title.toStdString();
            }
        }
    };
    window_.show();
    expectWholeHeaders("before the first run");
    load(exampleCase());
    correctAndWait();
    expectWholeHeaders("after a run");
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
    window_.correct();
    EXPECT_THAT(status(), HasSubstr("Cancelling"));

    ASSERT_TRUE(ended.count() > 0 || ended.wait(kRunTimeoutMilliseconds)) << "the cancelled run did not end";
    EXPECT_FALSE(window_.correctionRunning());
    EXPECT_TRUE(button("correctButton").isEnabled());
    EXPECT_FALSE(button("cancelButton").isEnabled());
    EXPECT_FALSE(widget<QProgressBar>("progress").isVisible());
    EXPECT_THAT(status(), HasSubstr("Cancelled; the results shown are those of the run before"));
    QCoreApplication::processEvents();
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
        EXPECT_TRUE(std::any_of(whileRunning.begin(), whileRunning.end(),
                                [&](int value) { return value > bar.minimum() && value < bar.maximum(); }))
            << "no share of the clusters was shown while they were corrected";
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
    loadTwoTracerAlanine(kSamples);
    QTest::mouseClick(&button("correctButton"), Qt::LeftButton);
    QProgressBar& bar = widget<QProgressBar>("progress");
    constexpr int kPollMilliseconds = 10;
    for (int waited = 0; bar.value() == 0 && waited < kRunTimeoutMilliseconds; waited += kPollMilliseconds)
        QTest::qWait(kPollMilliseconds);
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
    const auto row = [&](const std::string& isotopologue, double area) {
        measurements += "S\tlong\t" + isotopologue + "\t" + NumberToText(area, '.') + "\n";
    };
    std::string formula;
    std::filesystem::path table;
    if (twoTracers) {
        formula = "C40H10N40";
        table = sourceFile("examples/isotopes-15N-exact.txt");
        const SpeciesPatterns patterns = BuildTracerGridPatterns(
            LoadIsotopeTable(table), "table", {formula, "", std::nullopt},
            {TracerLabel{{"C", "X"}, std::nullopt, {}}, TracerLabel{{"N", "Z"}, std::nullopt, {}}},
            Resolution{1e12, 200, ResolutionFormula::Orbitrap, 1});
        for (std::size_t p = 0; p < patterns.peaks.size(); ++p) {
            double area = 0;
            for (const std::vector<double>& column : patterns.species)
                area += column[p];
            row(patterns.peaks[p].name, area);
        }
    } else {
        formula = "C" + std::to_string(carbons);
        table = NaturalTablePath();
        const SpeciesPatterns patterns =
            BuildSpeciesPatterns(LoadIsotopeTable(table), "table", {formula, "", std::nullopt}, Tracer{});
        for (int j = 0; j <= patterns.tracers.front().labelable; ++j) {
            double area = 0;
            for (const std::vector<double>& column : patterns.species)
                area += column[static_cast<std::size_t>(j)];
            row(std::to_string(j), area);
        }
    }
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
        return [seconds](const QProgressBar&, double taken) { return taken >= seconds; };
    };
    const struct {
        const char* stage;
        std::function<void()> set;
        std::function<bool(const QProgressBar&, double cpuSeconds)> reached;
    } stages[] = {
        // The 2001 species patterns at high resolution take seconds to build.
        {"species patterns of C2000 at high resolution",
         [&] {
             CorrectionCase c = longCluster(directory_, false);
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
             load(longCluster(directory_, false, 1000));
             widget<QLineEdit>("noise").setText(QStringLiteral("0.01"));
             widget<QSpinBox>("replicates").setValue(kLongClusterReplicates);
         },
         [](const QProgressBar& shown, double) { return shown.value() > 0; }},
    };
    for (const auto& stage : stages) {
        SCOPED_TRACE(stage.stage);
        widget<QComboBox>("secondTracer").setCurrentIndex(0);
        widget<QComboBox>("resolution").setCurrentIndex(0);
        widget<QLineEdit>("noise").clear();
        stage.set();
        QSignalSpy ended(&window_, &CorrectionWindow::correctionEnded);
        const double startedAt = processCpuSeconds();
        QTest::mouseClick(&button("correctButton"), Qt::LeftButton);
        const bool there = QTest::qWaitFor(
            [&] { return stage.reached(bar, processCpuSeconds() - startedAt) || !window_.correctionRunning(); },
            kRunTimeoutMilliseconds);
        ASSERT_TRUE(there && window_.correctionRunning()) << "the run ended before the cancel: " << status();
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
    ASSERT_TRUE(window_.correctionRunning()) << "the run ended before the window closed: " << status();

    // The application's event loop, as the program runs it, ends once its
    // last window is closed; then the program waits for its pool's threads.
    bool timedOut = false;
    QTimer::singleShot(kRunTimeoutMilliseconds, qApp, [&timedOut] {
        timedOut = true;
        QCoreApplication::quit();
    });
    double closedAt = 0;
    QTimer::singleShot(0, &window_, [&] {
        closedAt = processCpuSeconds();
        window_.close();
    });
    QApplication::exec();
    ASSERT_FALSE(timedOut) << "closing the last window did not end the application's event loop";
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(kRunTimeoutMilliseconds));
    EXPECT_LT(processCpuSeconds() - closedAt, 1.0) << "the run went on long after the window closed";
    EXPECT_LT(cpuSecondsWhileIdle(), kQuietCpuSeconds) << "the closed window's run goes on";
}

}  // namespace
