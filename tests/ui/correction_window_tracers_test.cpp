/*
 * Runs the correction window and the command-line program on the same input and requires the files
 * they save to be identical byte for byte. Measurements come from the program's own simulate
 * command, so the species mix is known in advance and the window's mean enrichments can also be
 * checked against hand-worked values. Each comparison loads a case, corrects it, queues a file
 * name for the save dialog, clicks save and then reads the file. A last, smaller case checks only
 * that the heat map option stays hidden.
 */
#include "correction_window_fixture.h"

#include "correction_results_model.h"
#include "figure_view.h"

#include <QCheckBox>

#include <gmock/gmock.h>

#include <string>
#include <vector>

using ::testing::HasSubstr;

namespace {

// simulate's TSV as a measurements table of sample A and metabolite.
std::string simulatedMeasurements(const std::vector<std::string>& simulate, const std::string& metabolite)
{
    const ProgramRun simulated = RunProgram(simulate);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so cannot
    // stand in a function that returns a string.
    EXPECT_EQ(simulated.exitCode, 0) << simulated.err;
    std::string measurements = "sample\tmetabolite\tisotopologue\tarea\n";
    // Drops simulate's header line, since this table has its own. Output with no newline is kept
    // whole, because npos + 1 wraps to 0.
    std::istringstream rows(simulated.out.substr(simulated.out.find('\n') + 1));
    // Each row gains the two leading columns, so a row r becomes A, alanine, r. The rows must
    // therefore already hold the isotopologue and the area in that order.
    for (std::string row; std::getline(rows, row);)
        measurements += "A\t" + metabolite + "\t" + row + "\n";
    return measurements;
}

// Three tracers chosen in the window correct as correct with three --tracer
// options does: the same saved bytes, a mean enrichment column per tracer,
// the peaks named by three counts; a further tracer that repeats an earlier
// one is refused before any work, and ultra-high resolution corrects as
// --resolution ultra.
TEST_F(CorrectionWindowTest, ThreeTracersCorrectAsCorrectWithThreeTracersDoes)
{
    // The H=D tracer needs an element D in the isotope table, so one is appended with 0.01 of the
    // light isotope and 0.99 of the heavy one. The source file has to end in a newline for D to
    // start its own row.
    const std::filesystem::path table =
        directory_.write("cnh.txt", FileContents(sourceFile("examples/isotopes-15N-exact.txt"))
                                        + "D,1.00782503223,0.01,2.01410177812,0.99\n");
    const std::vector<std::string> model = {"--table", table.string(), "--tracer", "C=X", "--tracer", "N=Z",
                                            "--tracer", "H=D"};
    std::vector<std::string> simulate = {"simulate", "--format", "tsv", "--resolution", "ultra", "C3H7NO2",
                                         "C0N0H0=40", "C2N0H0=20", "C3N1H1=40"};
    // The model options go in behind the subcommand, which must stay the first word.
    simulate.insert(simulate.begin() + 1, model.begin(), model.end());
    std::string measurements;
    ASSERT_NO_FATAL_FAILURE(measurements = simulatedMeasurements(simulate, "alanine"));
    // The case names only the carbon tracer, C=X. The other two are chosen by hand in the window
    // and added by hand to the command line below.
    const CorrectionCase alanine{"alanine", table, directory_.write("cnh.tsv", measurements),
                                 sourceFile("examples/metabolites.tsv"), {}, 0, "C=X"};
    load(alanine);
    // Entries are picked by position, so reordering the items in these boxes changes which tracers
    // the test selects.
    widget<QComboBox>("secondTracer").setCurrentIndex(2);  // 15N
    widget<QComboBox>("thirdTracer").setCurrentIndex(3);   // 2H
    widget<QComboBox>("fourthTracer").setCurrentIndex(2);  // 15N again
    QTest::mouseClick(&button("correctButton"), Qt::LeftButton);
    // Fatal on a mismatch, because front() on an empty vector is undefined.
    ASSERT_EQ(prompts_.messages.size(), 1U);
    EXPECT_THAT(prompts_.messages.front(), HasSubstr("The fourth tracer is the second"));
    // The expected refusal has to be cleared, or the check for no messages after the real
    // correction would fail on it.
    prompts_.messages.clear();
    widget<QComboBox>("fourthTracer").setCurrentIndex(0);
    widget<QComboBox>("resolution").setCurrentIndex(2);  // ultra
    correctAndWait();
    ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();

    std::vector<std::string> words = correctWords(alanine);
    const std::vector<std::string> more = {"--tracer", "N=Z", "--tracer", "H=D", "--resolution", "ultra"};
    // Inserted before the last word, so that the word correctWords puts at the end stays there.
    words.insert(words.end() - 1, more.begin(), more.end());
    const ProgramRun cli = RunProgram(words);
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    const std::filesystem::path saved = directory_.path() / "cnh-results.tsv";
    // The answer is queued before the click, so that it is ready when the save dialog asks for a
    // path.
    dialogs_.answers.push_back(qtPath(saved));
    QTest::mouseClick(&button("saveResultsButton"), Qt::LeftButton);
    EXPECT_EQ(FileContents(saved), cli.out) << "the saved results differ from correct --format tsv";

    const QAbstractItemModel& shown = *results().model();
    ASSERT_EQ(shown.rowCount(), 1);
    std::vector<std::string> headers;
    for (int column = 0; column < shown.columnCount(); ++column)
        headers.push_back(shown.headerData(column, Qt::Horizontal).toString().toStdString());
    EXPECT_EQ(headers, (std::vector<std::string>{"sample", "metabolite", "derivative", "status", "mean enrichment C",
                                                 "mean enrichment N", "mean enrichment H", "misfit", "warnings"}));
    // Only C3N1H1, 40 of 100, carries a labelled hydrogen, one of seven, which gives 0.4 * 1 / 7.
    // The sort role supplies the number itself instead of formatted text.
    EXPECT_NEAR(shown.index(0, 6).data(CorrectionResultsModel::kSortRole).toDouble(), 0.4 / 7, 1e-9);
    const QAbstractItemModel& peaks = *widget<QTableView>("isotopologues").model();
    // Three carbons, one nitrogen and seven hydrogens allow 4, 2 and 8 label counts, and each
    // combination has its row, 64 in all.
    ASSERT_EQ(peaks.rowCount(), 4 * 2 * 8);
    EXPECT_EQ(peaks.index(0, 0).data().toString().toStdString(), "C0N0H0");
}

}  // namespace

namespace {

// A metabolites table with a product ion and a neutral loss makes an MS/MS
// batch in the window as on the command line: the same saved bytes with the
// product ion's columns, the precursor's and the product ion's mean
// enrichment, the positions named x.y.
TEST_F(CorrectionWindowTest, AnMsMsBatchCorrectsAsCorrectDoes)
{
    const std::vector<std::string> simulate = {"simulate", "--table", NaturalTablePath().string(), "--format", "tsv",
                                               "--fragment", "C3H5O2", "--neutral-loss", "C2H4O", "C5H9O3",
                                               "0.0=50", "1.1=10", "3.2=40"};
    std::string measurements;
    ASSERT_NO_FATAL_FAILURE(measurements = simulatedMeasurements(simulate, "glu"));
    // The fragment and the neutral loss must add up to the whole formula: C3H5O2 plus C2H4O is
    // C5H9O3.
    const CorrectionCase glu{"glu", NaturalTablePath(), directory_.write("msms.tsv", measurements),
                             directory_.write("parts.tsv", "name\tformula\tfragment\tneutral_loss\n"
                                                           "glu\tC5H9O3\tC3H5O2\tC2H4O\n"),
                             {}, 0, "C=X"};
    load(glu);
    correctAndWait();
    ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
    const ProgramRun cli = RunProgram(correctWords(glu));
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    const std::filesystem::path saved = directory_.path() / "msms-results.tsv";
    dialogs_.answers.push_back(qtPath(saved));
    QTest::mouseClick(&button("saveResultsButton"), Qt::LeftButton);
    EXPECT_EQ(FileContents(saved), cli.out) << "the saved results differ from correct --format tsv";
    // The closing newline in the pattern pins these two as the last columns of the header.
    EXPECT_THAT(cli.out, HasSubstr("\tproduct_isotopologue\tproduct_mean_enrichment\n"));

    const QAbstractItemModel& shown = *results().model();
    ASSERT_EQ(shown.rowCount(), 1);
    std::vector<std::string> headers;
    for (int column = 0; column < shown.columnCount(); ++column)
        headers.push_back(shown.headerData(column, Qt::Horizontal).toString().toStdString());
    EXPECT_EQ(headers, (std::vector<std::string>{"sample", "metabolite", "derivative", "status",
                                                 "mean enrichment of the precursor",
                                                 "mean enrichment of the product ion", "misfit", "warnings"}));
    // In x.y, x counts the labels in the precursor and y those in the product ion. The precursor's
    // mean is (0.1 * 1 + 0.4 * 3) / 5 = 1.3 / 5.
    EXPECT_NEAR(shown.index(0, 4).data(CorrectionResultsModel::kSortRole).toDouble(), 1.3 / 5, 1e-9);
    // The product ion has three carbons, so its mean is (0.1 * 1 + 0.4 * 2) / 3 = 0.9 / 3.
    EXPECT_NEAR(shown.index(0, 5).data(CorrectionResultsModel::kSortRole).toDouble(), 0.9 / 3, 1e-9);
    const QAbstractItemModel& peaks = *widget<QTableView>("isotopologues").model();
    // The product ion holds 0 to 3 labels and the neutral loss 0 to 2, which makes 4 * 3 = 12
    // species.
    ASSERT_EQ(peaks.rowCount(), 12);
    // Rows run by x, then y. One row for x = 0, two for 1 and three for 2 fill indexes 0 to 5,
    // then 3.1 is 6 and 3.2 is 7; 3.0 cannot occur, as the loss has only two carbons.
    EXPECT_EQ(peaks.index(7, 0).data().toString().toStdString(), "M+3.2");

    // Its figure as a heat map of the species, saved as plot correct --heat-map draws it.
    QCheckBox& heatMap = widget<QCheckBox>("heatMap");
    EXPECT_FALSE(heatMap.isHidden());
    EXPECT_TRUE(widget<FigureView>("figure").content()->cells.empty());
    // The figure is read straight after this, so toggling the box must redraw it before returning.
    heatMap.setChecked(true);
    ASSERT_TRUE(widget<FigureView>("figure").content().has_value());
    EXPECT_EQ(widget<FigureView>("figure").content()->cells.size(), 12U);
    const std::filesystem::path figure = directory_.path() / "heat.svg";
    dialogs_.answers.push_back(qtPath(figure));
    QTest::mouseClick(&button("saveFigureButton"), Qt::LeftButton);
    ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
    const std::filesystem::path drawn = directory_.path() / "drawn.svg";
    std::vector<std::string> plot = correctWords(glu);
    // Takes out --format together with its value, as the output here is a drawing. This relies on
    // correctWords including the option, since the range runs two words on from where it is found.
    plot.erase(std::find(plot.begin(), plot.end(), "--format"), std::find(plot.begin(), plot.end(), "--format") + 2);
    // Put in front of the existing words, so the command becomes plot correct with the same
    // arguments as the correction.
    plot.insert(plot.begin(), "plot");
    plot.insert(plot.end(), {"--heat-map", "-o", drawn.string()});
    const ProgramRun plotted = RunProgram(plot);
    ASSERT_EQ(plotted.exitCode, 0) << plotted.err;
    EXPECT_EQ(FileContents(figure), FileContents(drawn)) << "the window's heat map differs from plot correct's";
}

// A batch of one stage offers no heat map.
TEST_F(CorrectionWindowTest, ABatchOfOneStageOffersNoHeatMap)
{
    load(exampleCase());
    correctAndWait();
    // isHidden reports the widget's own hidden flag, so the result does not depend on whether its
    // parent window is on screen.
    EXPECT_TRUE(widget<QCheckBox>("heatMap").isHidden());
}

}  // namespace
