/*
 * Drives the correction window's save buttons through scripted dialog answers and checks the bytes
 * that reach the disk, the status line and the recorded prompts. A test loads a case, runs the
 * correction to its end, names a target and clicks a button. Order matters: a dialog answer has to
 * be queued before the click that takes it, and messages are cleared before a step that counts
 * them. Where the command line can write the same figures, its files are the expected value, so no
 * expected image is stored here.
 */
#include "correction_window_fixture.h"

#include <QProgressBar>

#include <gmock/gmock.h>

#include <sys/stat.h>

using ::testing::HasSubstr;

namespace {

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
        // The batch may have left messages of its own, for instance for its failed cluster;
        // dropping them leaves only what the save reports for the check below.
        prompts_.messages.clear();
        const std::filesystem::path folder = directory_.path() / (std::string("window-") + c.image);
        std::filesystem::create_directory(folder);
        saveAllFigures(folder, c.format);
        EXPECT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
        EXPECT_TRUE(prompts_.questions.empty()) << "asked about replacing in an empty folder";
        EXPECT_THAT(status(), HasSubstr(c.said));
        // The number without a figure follows from the batch: mixedBatch has 5 clusters and 3
        // files are written, so the status must say 2 clusters had none; the example's 2 clusters
        // and 2 files give 0.
        EXPECT_THAT(status(), HasSubstr(std::to_string(window_.batch()->clusters.size() - filesIn(folder).size())
                                        + " clusters had none"));

        const std::filesystem::path cli = directory_.path() / (std::string("plot-") + c.image);
        const ProgramRun plot = RunProgram(plotWords(c.files, cli, c.image));
        // Iterating a folder that does not exist throws in filesIn, so the test stops here first
        // and shows plot's own error text.
        ASSERT_TRUE(std::filesystem::is_directory(cli)) << plot.err;
        const std::map<std::string, std::string> written = filesIn(folder);
        // Two empty folders would compare equal, so at least one figure must exist before the
        // comparison of names and bytes means anything.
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
    // Puts a different text under each name, which no save would write, so that a single file
    // replaced against the answer No shows up as a difference from before.
    for (const auto& [name, bytes] : figures)
        before[name] = FileContents(directory_.write("figures/" + name, "an older figure of " + name));

    prompts_.yesNoAnswers = {false};
    saveAllFigures(folder);
    ASSERT_EQ(prompts_.questions.size(), 1U);
    EXPECT_THAT(prompts_.questions.front(), HasSubstr("2 of the 2 figures' files are in"));
    EXPECT_THAT(prompts_.questions.front(), HasSubstr(figures.begin()->first.substr(0, 2)));
    EXPECT_EQ(filesIn(folder), before) << "No replaced a file";
    EXPECT_THAT(status(), HasSubstr("No figure written"));

    prompts_.yesNoAnswers = {true};
    saveAllFigures(folder);
    // The questions are not cleared between the two saves, so a count of 2 means that the second
    // one asked exactly once more.
    EXPECT_EQ(prompts_.questions.size(), 2U);
    // After Yes the files must hold the bytes of the first save again, which also requires that
    // the same cluster is drawn alike each time.
    EXPECT_EQ(filesIn(folder), figures);
    EXPECT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
}

TEST_F(CorrectionWindowTest, AFigureThatCannotBeWrittenIsNamedAndTheOthersAreWritten)
{
    load(mixedBatch());
    correctAndWait();
    prompts_.messages.clear();
    const std::filesystem::path folder = directory_.path() / "figures";
    // A directory that already bears the name of B's figure makes just that one write impossible,
    // whatever the user's permissions; the call also creates the folder figures around it.
    std::filesystem::create_directories(folder / "B_methane.svg");
    saveAllFigures(folder);
    EXPECT_TRUE(prompts_.questions.empty()) << "a folder is no file to replace";
    ASSERT_EQ(prompts_.messages.size(), 1U);
    EXPECT_THAT(prompts_.messages.front(), HasSubstr("B_methane.svg: it is a directory, not a regular file"));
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
    // Copies the shared table first: the test aims a save at it through a hard link, and a save
    // that went through would otherwise damage the source tree's own file.
    c.table = directory_.write("table.txt", FileContents(NaturalTablePath()));
    load(c);
    correctAndWait();
    results().selectRow(0);
    const std::filesystem::path next = directory_.write("next.tsv", FileContents(c.measurements));
    window_.setMeasurementsFile(qtPath(next));
    // A symbolic link leads to the input's path, whereas a hard link is an equal second name for
    // the same file, which comparing resolved paths cannot reveal; both aliases are tried.
    std::filesystem::create_symlink(c.measurements, directory_.path() / "latest.tsv");
    std::filesystem::create_hard_link(c.table, directory_.path() / "table.svg");
    const std::filesystem::path folder = directory_.path() / "figures";
    std::filesystem::create_directory(folder);
    // Nobody picks this name in a dialog: the folder save would derive A_methane.svg from sample A
    // and metabolite methane, and so reach the metabolites file.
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
        EXPECT_FALSE(window_.figureFolderRunning());
        ASSERT_EQ(prompts_.messages.size(), 1U);
        EXPECT_THAT(prompts_.messages.front(), HasSubstr("Nothing was saved: "));
        EXPECT_THAT(prompts_.messages.front(), HasSubstr(" would write over " + refused.said + ", which the correction reads"));
    }
    for (std::size_t i = 0; i < inputs.size(); ++i)
        EXPECT_EQ(FileContents(inputs[i]), before[i]) << inputs[i];
    // The one entry is the hard link planted above, so the figures of B and C were held back too
    // rather than written around the refusal.
    EXPECT_EQ(filesIn(folder).size(), 1U);
}

TEST_F(CorrectionWindowTest, CancelOrClosingEndsALongSaveWithEveryFileWhole)
{
    // Far more figures than are written before the stop.
    constexpr int kClusters = 3000;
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
        // The spy is made before the click that starts the save; the end may be signalled while
        // the window is closing or the button is pressed, hence the check of count() before
        // waiting.
        QSignalSpy ended(&window_, &CorrectionWindow::figureFolderEnded);
        dialogs_.answers.push_back(qtPath(folder));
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
        ASSERT_TRUE(window_.figureFolderRunning()) << "the save ended before it could be stopped";
        EXPECT_GT(bar.value(), 0) << "the bar shows no share of the files written";
        if (closing)
            window_.close();
        else
            QTest::mouseClick(&button("cancelButton"), Qt::LeftButton);
        ASSERT_TRUE(ended.count() > 0 || ended.wait(kRunTimeoutMilliseconds));
        EXPECT_FALSE(window_.figureFolderRunning());

        const std::map<std::string, std::string> written = filesIn(folder);
        // The bar had reached at least one percent, about 30 of the 3000 files, so an empty folder
        // would contradict it.
        EXPECT_GT(written.size(), 0U);
        EXPECT_LT(written.size(), static_cast<std::size_t>(kClusters)) << "the save did not stop";
        for (const auto& [name, bytes] : written) {
            EXPECT_THAT(name, ::testing::EndsWith(".svg")) << "a file left half-written";
            EXPECT_THAT(bytes, ::testing::EndsWith("</svg>\n")) << name;
        }
        if (!closing) {
            EXPECT_THAT(status(), HasSubstr("Cancelled: " + std::to_string(written.size()) + " of the "
                                            + std::to_string(kClusters) + " figures written"));
            EXPECT_TRUE(button("correctButton").isEnabled());
        }
    }
    EXPECT_TRUE(prompts_.messages.empty());
}

TEST_F(CorrectionWindowTest, SavingWritesWholeFilesOrSaysWhyNot)
{
    load(exampleCase());
    correctAndWait();
    results().selectRow(0);

    const std::filesystem::path png = directory_.path() / "glucose.png";
    dialogs_.answers.push_back(qtPath(png));
    QTest::mouseClick(&button("saveFigureButton"), Qt::LeftButton);
    // A PNG file starts with the byte 0x89 followed by the letters PNG, so the comparison skips
    // the first byte.
    EXPECT_EQ(FileContents(png).substr(1, 3), "PNG");

    const std::filesystem::path fifo = directory_.path() / "pipe.tsv";
    ASSERT_EQ(mkfifo(fifo.c_str(), S_IRUSR | S_IWUSR), 0);
    struct Refused {
        const char* button;
        std::filesystem::path path;
        const char* said;
    };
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
        EXPECT_THAT(prompts_.messages.front(), HasSubstr(r.path.filename().string()));
    }
    // The ending is refused before any file is made, so not even an empty figure.bmp may be left.
    EXPECT_FALSE(std::filesystem::exists(directory_.path() / "figure.bmp"));
}

}  // namespace
