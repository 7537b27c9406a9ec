/*
 * Checks that the correction window shows, saves and copies what the command line's correct gives
 * for the same input. A typical test loads a CorrectionCase, sets tracers, resolution or noise in
 * the widgets, runs the correction and then compares tables, figure, tooltips and saved files with
 * a RunProgram call or with hand-made numbers. Words and widgets must describe the same run, so a
 * change to one side needs the same change on the other. File dialogs are answered from a queue
 * that must be filled before the button is pressed, and rows count as clusters in batch order only
 * until the table is sorted.
 */
#include "correction_window_fixture.h"

#include "cluster_isotopologues_model.h"
#include "correction_results_model.h"
#include "figure_content.h"
#include "figure_reading.h"
#include "figure_view.h"
#include "wrapped_tool_tips.h"

#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QHelpEvent>
#include <QSpinBox>
#include <QToolTip>

#include <gmock/gmock.h>

#include <algorithm>

using ::testing::HasSubstr;

namespace {

// The widest a tooltip may be and still read as lines of text.
constexpr int kReadableToolTipWidth = 800;

// One window takes both cases in turn, so the second also shows that nothing of the first remains:
// load() replaces the files and the tracer and clears the derivatives file when the case has none.
TEST_F(CorrectionWindowTest, SavedResultsAreTheBytesThatCorrectWrites)
{
    const std::filesystem::path glutamine = directory_.write(
        "glutamine.tsv", "sample\tmetabolite\tisotopologue\tarea\n"
                         "G\tglutamine\t0\t281820\nG\tglutamine\t1\t212652\nG\tglutamine\t2\t474439\n"
                         "G\tglutamine\t3\t27571\nG\tglutamine\t4\t3518\n");
    // With two nitrogens and N as the tracer, the species run from 0 to 2, so the measured M+3 and
    // M+4 lie past the last of them.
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
        // The dialog opens during the click, so its answer has to be waiting; with an empty queue
        // it would count as cancelled.
        dialogs_.answers.push_back(qtPath(saved));
        QTest::mouseClick(&button("saveResultsButton"), Qt::LeftButton);
        EXPECT_EQ(FileContents(saved), cli.out) << "the saved results differ from correct --format tsv";

        // The copy is held against the same output as the file, so both ways out of the window
        // must agree to the last tab and line end.
        QTest::mouseClick(&button("copyButton"), Qt::LeftButton);
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), cli.out);
    }
}

// IsoCorrectoR's three files, told by their headers, correct in the window as
// correct reads them: the elements file's tracer of 90 % purity makes 3.07,
// 0.93 of methane 3 : 1 (by hand), its line on the tracers is among the
// batch's notes, and the messages name the files' own lines.
TEST_F(CorrectionWindowTest, IsoCorrectoRsFilesCorrectAsCorrectReadsThem)
{
    // The areas follow from the elements file: 3 unlabeled molecules give 3 * 0.99 = 2.97 at M+0
    // and 0.03 at M+1, and 1 labeled molecule at 90 % purity gives 0.10 and 0.90. Together that is
    // 3.07 and 0.93. Hydrogen has one isotope here and adds nothing. S2 leaves Methane_1 empty,
    // and silane brings an element that the file lacks.
    const CorrectionCase isoCorrectoR{
        "IsoCorrectoR",
        directory_.write("elements.csv", "Element,Isotope abundance_Mass shift,Tracer isotope mass shift,Tracer purity\n"
                                         "C,0.01_1/0.99_0,1,0.9\nH,1_0,,\n"),
        directory_.write("measurements.csv", "Measurements/Samples,S1,S2\nMethane_0,3.07,6.14\nMethane_1,0.93,\n"
                                             "Silane_0,1,\nSilane_1,0.05,\n"),
        directory_.write("molecules.csv", "Molecule,MS ion or MS/MS product ion\n\nMethane,CH4LabC1\nSilane,SiH4\n"),
        {},
        0,
        "C=X"};
    load(isoCorrectoR);
    correctAndWait();
    ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
    ASSERT_NE(window_.batch(), nullptr);
    EXPECT_THAT(status(), HasSubstr("Tracers from " + isoCorrectoR.table.string()
                                    + ": C (mass shift +1), purity 90.00 %."));
    EXPECT_THAT(status(), HasSubstr("First failure: " + isoCorrectoR.metabolites.string()
                                    + ", line 4, column 2 (formula): The element Si is not in the isotope table"));
    // Notes are kept with their clusters, so they are gathered first; the check then does not
    // depend on which cluster carries the note.
    std::vector<std::string> problems;
    for (const BatchCluster& cluster : window_.batch()->clusters)
        problems.insert(problems.end(), cluster.problems.begin(), cluster.problems.end());
    EXPECT_THAT(problems, testing::Contains(HasSubstr(isoCorrectoR.measurements.string()
                                                      + ", lines 2 to 3, column 3 (S2) (sample S2, metabolite "
                                                        "Methane): M+1 was not measured")));

    const ProgramRun cli = RunProgram(correctWords(isoCorrectoR));
    // A failed cluster makes the exit code 1, yet the output still holds the clusters that were
    // corrected, so it can be compared.
    ASSERT_EQ(cli.exitCode, 1) << "two clusters fail: " << cli.err;
    // Ties the output to the hand calculation, where the corrected M+0 is 3; without this, window
    // and command line could agree on a wrong value.
    ASSERT_THAT(cli.out, HasSubstr("S1\tMethane\t\t0\t3.07\t2.99999"));
    const std::filesystem::path saved = directory_.path() / "isocorrector.tsv";
    dialogs_.answers.push_back(qtPath(saved));
    QTest::mouseClick(&button("saveResultsButton"), Qt::LeftButton);
    EXPECT_EQ(FileContents(saved), cli.out) << "the saved results differ from correct --format tsv";
}

// The README's two-tracer example: alanine of 40 % unlabeled, 20 % 13C2 and
// 40 % 13C3 15N1 molecules, simulated at Orbitrap 140,000 at m/z 200.
TEST_F(CorrectionWindowTest, ASecondTracerCorrectsAsCorrectWithTwoTracersDoes)
{
    // Set up step by step rather than with loadTwoTracerAlanine(), because the refused choice of
    // second tracer has to be tried before the valid one.
    const CorrectionCase alanine{"alanine", sourceFile("examples/isotopes-15N-exact.txt"),
                                 sourceFile("examples/alanine-13C-15N.tsv"), sourceFile("examples/metabolites.tsv"),
                                 {}, 0, "C=X"};
    load(alanine);
    auto& second = widget<QComboBox>("secondTracer");
    EXPECT_EQ(second.currentText().toStdString(), "none");
    second.setCurrentIndex(1);  // 13C, the first tracer again
    // A plain click instead of correctAndWait(): no run may start here, and the message is there
    // to check as soon as the click returns.
    QTest::mouseClick(&button("correctButton"), Qt::LeftButton);
    ASSERT_EQ(prompts_.messages.size(), 1U);
    EXPECT_THAT(prompts_.messages.front(), HasSubstr("second tracer is the first"));
    EXPECT_FALSE(window_.correctionRunning());
    // The checks after the valid run ask for an empty list, so the expected refusal must not stay
    // in it.
    prompts_.messages.clear();

    second.setCurrentIndex(2);  // 15N
    widget<QComboBox>("resolution").setCurrentIndex(1);
    widget<QLineEdit>("resolvingPower").setText(QStringLiteral("140000"));
    widget<QLineEdit>("resolutionAt").setText(QStringLiteral("200"));
    correctAndWait();
    ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();

    std::vector<std::string> words = correctWords(alanine);
    const std::vector<std::string> twoTracers = {"--tracer", "N=Z", "--resolution", "140000", "--resolution-at", "200"};
    // Goes in before the last word, since correctWords() ends with the measurements file. The
    // second --tracer adds to the one already in the words.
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
    // Columns are looked up by header text, so their position does not matter here. The comparison
    // uses the number under Qt::UserRole, not the rounded percent text on display.
    for (const auto& [header, expected] : enrichments) {
        int column = 0;
        // Stops at columnCount() when no header matches, which the assertion below catches before
        // the column is used.
        while (column < shown.columnCount() && shown.headerData(column, Qt::Horizontal).toString().toStdString() != header)
            ++column;
        ASSERT_LT(column, shown.columnCount()) << "no column " << header;
        EXPECT_NEAR(shown.index(0, column).data(Qt::UserRole).toDouble(), expected, 1e-3) << header;
    }
    EXPECT_EQ(resultCell(0, 3), "done");
    const QAbstractItemModel& peaks = *widget<QTableView>("isotopologues").model();
    // Keyed by peak name, so the checks do not depend on the order of the rows.
    std::map<std::string, double> fractions;
    for (int row = 0; row < peaks.rowCount(); ++row)
        fractions[peaks.index(row, 0).data().toString().toStdString()] = peaks.index(row, 3).data(Qt::UserRole).toDouble();
    EXPECT_NEAR(fractions["C0N0"], 0.4, 1e-3);
    EXPECT_NEAR(fractions["C2N0"], 0.2, 1e-3);
    EXPECT_NEAR(fractions["C3N1"], 0.4, 1e-3);
    EXPECT_NEAR(fractions["C1N1"], 0, 1e-3);

    // Back to one tracer, the window shows and saves the one-tracer results again.
    second.setCurrentIndex(0);
    // load() sets the files and the first tracer only, so the second tracer and the resolution
    // have to be put back by hand.
    widget<QComboBox>("resolution").setCurrentIndex(0);
    load(exampleCase());
    correctAndWait();
    ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
    ASSERT_NE(window_.batch(), nullptr);
    const ProgramRun oneTracer = RunProgram(correctWords(exampleCase()));
    // Saves over the two-tracer file, so a save that wrote nothing would leave the old bytes there
    // and fail the comparison.
    dialogs_.answers.push_back(qtPath(saved));
    QTest::mouseClick(&button("saveResultsButton"), Qt::LeftButton);
    EXPECT_EQ(FileContents(saved), oneTracer.out);
}

// Compares the confidence texts cell by cell with those of the command line's report. They can
// only be equal as strings when both sides draw the same replicates, so the noise, the number of
// replicates and the order of the samples have to match.
TEST_F(CorrectionWindowTest, ANoiseLevelGivesTwoTracersCorrectsConfidence)
{
    // Two samples: each cluster's replicates are drawn by its place in the batch.
    loadTwoTracerAlanine(2);
    widget<QLineEdit>("noise").setText(QStringLiteral("0.01"));
    widget<QSpinBox>("replicates").setValue(200);
    correctAndWait();
    ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();

    // Written out in full because correctWords() knows one tracer and asks for tsv, while the
    // confidence figures are read from the text report. The noise options and the file must stay
    // the last five words: the tsv run further down cuts exactly those off. The file is the one
    // that loadTwoTracerAlanine(2) wrote.
    const std::vector<std::string> words = {
        "correct", "--table", sourceFile("examples/isotopes-15N-exact.txt").string(), "--tracer", "C=X", "--tracer",
        "N=Z", "--resolution", "140000", "--resolution-at", "200", "--metabolites",
        sourceFile("examples/metabolites.tsv").string(), "--noise", "0.01", "--replicates", "200",
        (directory_.path() / "alanine-2.tsv").string()};
    const ProgramRun cli = RunProgram(words);
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    // correct's lines "C0N0<tab>40.00 % ± 0.31 (39.4 – 40.5)" ... "mean enrichment N<tab>...", cluster after cluster.
    const std::vector<std::string> expected = confidenceFigures(cli.out);
    // For each of the two samples, eight peaks and two mean enrichments: 20 figures. The count
    // also guards against two empty lists comparing equal.
    ASSERT_EQ(expected.size(), 2U * (8 + 2)) << cli.out;

    std::vector<std::string> shown;
    const QAbstractItemModel& peaks = *widget<QTableView>("isotopologues").model();
    ASSERT_EQ(results().model()->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        // Selecting a row refills the isotopologues table. The model behind it stays the same
        // object, so the reference taken before the loop follows the selection.
        results().selectRow(row);
        for (int peak = 0; peak < peaks.rowCount(); ++peak)
            shown.push_back(peaks.index(peak, 3).data().toString().toStdString());
        for (int column : {4, 5})  // mean enrichment C, N
            shown.push_back(resultCell(row, column));
    }
    EXPECT_EQ(shown, expected);

    // The saved table holds the corrected values, as correct --format tsv without --noise writes them.
    std::vector<std::string> plain(words.begin(), words.end() - 5);
    // The file was cut off together with the noise options, so it is put back, again as the last
    // word.
    plain.insert(plain.end(), {"--format", "tsv", words.back()});
    const ProgramRun tsv = RunProgram(plain);
    ASSERT_EQ(tsv.exitCode, 0) << tsv.err;
    const std::filesystem::path saved = directory_.path() / "alanine-confidence.tsv";
    dialogs_.answers.push_back(qtPath(saved));
    QTest::mouseClick(&button("saveResultsButton"), Qt::LeftButton);
    EXPECT_EQ(FileContents(saved), tsv.out);
}

// The one-tracer counterpart, over the example batch. The window's fractions and enrichments are
// collected in the order in which the report prints them, cluster by cluster, and the two lists
// are compared as a whole.
TEST_F(CorrectionWindowTest, ANoiseLevelGivesCorrectsConfidenceOfEachFractionAndEnrichment)
{
    const CorrectionCase c = exampleCase();
    load(c);
    widget<QLineEdit>("noise").setText(QStringLiteral("0.01"));
    widget<QSpinBox>("replicates").setValue(200);
    correctAndWait();
    ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();

    std::vector<std::string> words = correctWords(c);
    // Turns the words for tsv into words for the text report, which has the confidence lines.
    // Should "tsv" ever leave correctWords(), find() would give the end and at() would throw
    // instead of writing past the vector.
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
        // The row serves as an index into the batch, which holds because the table has not been
        // sorted. The correction is dereferenced unchecked, so the example batch must hold only
        // clusters that were corrected.
        const std::size_t species = window_.batch()->clusters[static_cast<std::size_t>(row)].correction->fractions.size();
        // The table also lists measured positions beyond the last species. They have no fraction
        // and no line in the report, so they must be blank and stay out of the list; alanine's M+4
        // beyond species 3 is one.
        for (int j = 0; j < isotopologues->rowCount(); ++j) {
            const std::string fraction =
                isotopologues->index(j, ClusterIsotopologuesModel::Fraction).data().toString().toStdString();
            if (static_cast<std::size_t>(j) < species)
                shown.push_back(fraction);
            else
                EXPECT_EQ(fraction, "") << "a position past the species has a fraction";
        }
        // Comes after the fractions, as the report closes a cluster with its mean enrichment.
        shown.push_back(resultCell(row, CorrectionResultsModel::MeanEnrichment));
    }
    EXPECT_EQ(shown, expected);

    // Back to none: the plain fractions again.
    widget<QLineEdit>("noise").setText(QStringLiteral("none"));
    // The replicates field still says 200, but without a noise level it must have no effect: the
    // cell goes back to the plain percentage.
    correctAndWait();
    EXPECT_EQ(resultCell(1, CorrectionResultsModel::MeanEnrichment), localized("31.63 %"));
}

// Holds the window against fixed figures for the example's alanine instead of a fresh command line
// run, so a change that moves both sides alike still shows up here.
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
    // Five measured positions, M+0 to M+4, against four species, 0 to 3: the last row has an area
    // and a residuum but no corrected value and no fraction.
    ASSERT_EQ(isotopologues->rowCount(), 5);
    // The rows of correct's report: M+2 103900 51388.8 5.04 % 0 %, and M+4 measured past n = 3.
    const std::vector<std::string> m2 = {"M+2", "103900", localized("51388.8"), localized("5.04 %"), "0 %"};
    const std::vector<std::string> m4 = {"M+4", "43500", "", "", localized("0.02 %")};
    // Rows 2 and 4 stand for the two kinds: one with a species, where each column is filled, and
    // one past the species, where two cells stay empty.
    for (int column = 0; column < ClusterIsotopologuesModel::ColumnCount; ++column) {
        EXPECT_EQ(isotopologues->index(2, column).data().toString().toStdString(), m2[column]) << column;
        EXPECT_EQ(isotopologues->index(4, column).data().toString().toStdString(), m4[column]) << column;
    }
    FigureView& figure = widget<FigureView>("figure");
    // The content is optional, so it is checked before the title is read through it.
    ASSERT_TRUE(figure.content().has_value());
    EXPECT_THAT(figure.content()->title, HasSubstr("alanine"));
    // Some of the widget's pixels must be in the measured bars' colour.
    const QImage drawn = figure.grab().toImage();
    EXPECT_GT(countColor(drawn, drawn.rect(), qRgb(kFigureLabeledPen.red, kFigureLabeledPen.green, kFigureLabeledPen.blue)), 0)
        << "no measured bar drawn";
}

// Uses one small batch with three results, a failure and a cluster without signal to check colour,
// messages and sorting. The rows are addressed as D = 3 and E = 4, which holds only before the
// sort at the end.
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
    // D's failure makes the exit code 1. The run is needed for its error output, which is compared
    // with the window's tooltips.
    const ProgramRun cli = RunProgram(correctWords(c));
    EXPECT_EQ(cli.exitCode, 1);

    const QModelIndex failed = results().model()->index(3, CorrectionResultsModel::Status);
    EXPECT_EQ(failed.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    const std::string failure = failed.data(Qt::ToolTipRole).toString().toStdString();
    // The cell is the tooltip's message with "failed: " in front, so the text taken from the
    // tooltip can serve in the comparisons below.
    EXPECT_EQ(failed.data().toString().toStdString(), "failed: " + failure);
    const QModelIndex notDetected = results().model()->index(4, CorrectionResultsModel::Status);
    EXPECT_EQ(notDetected.data().toString().toStdString(), "not detected");
    EXPECT_FALSE(notDetected.data(Qt::ForegroundRole).isValid()) << "a cluster not detected is no failure";
    const std::string note = notDetected.data(Qt::ToolTipRole).toString().toStdString();
    // Compares the complete error output, so a further message, or the two in another order, would
    // fail as well.
    EXPECT_EQ("isotope-pattern: " + failure + "\nisotope-pattern: " + note + "\n", cli.err)
        << "the messages differ from correct's";
    EXPECT_THAT(status(), HasSubstr("1 not detected, 1 failed. First failure: " + failure + " A failed"));

    // From here on the row numbers mean other clusters, so the indexes taken above are not used
    // again.
    results().sortByColumn(CorrectionResultsModel::MeanEnrichment, Qt::AscendingOrder);
    std::string order;
    for (int row = 0; row < 5; ++row)
        order += resultCell(row, CorrectionResultsModel::Sample);
    // D and E have no enrichment and come first; then A near 9 %, C near 49 % and B near 100 %.
    // Sorted as text the last three would read B, C, A.
    EXPECT_EQ(order, "DEACB") << "clusters without a result first, then by enrichment as numbers";
}

// Follows one set of numbers from the peaks table to the figure on screen, the saved SVG and the
// folder of figures. Each stage is checked against the table or the stage before it, so no
// expected value is written down here.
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
    // Reads the unrounded numbers under Qt::UserRole and adds up the areas, because the figure
    // draws measured values as shares of their sum while the table lists the areas themselves.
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
    // Series 0 holds the measured shares and series 1 the corrected fractions, in the order of the
    // table's rows. at() throws if a series is shorter than the table.
    for (std::size_t p = 0; p < names.size(); ++p) {
        EXPECT_DOUBLE_EQ(figure.content()->series[0].values.at(p), measured[p] / sum) << names[p];
        EXPECT_DOUBLE_EQ(figure.content()->series[1].values.at(p), fractions[p]) << names[p];
    }
    const QImage drawn = figure.grab().toImage();
    // The content alone does not prove that anything was painted, so the rendered widget is
    // searched for the corrected bars' colour.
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
    // Bars are matched to peaks by position, so their number has to agree first. Heights are in
    // the drawing's units, so they are compared as ratios to the first bar.
    ASSERT_EQ(measuredBars.size(), names.size());
    for (std::size_t p = 0; p < names.size(); ++p)
        EXPECT_NEAR(measuredBars[p].height / measuredBars[0].height, measured[p] / measured[0], 1e-4) << names[p];
    // A fraction of exactly 0 draws no bar, so such peaks are left out before bars and values are
    // paired by position. It also keeps the divisor shown[0] from being 0.
    std::vector<double> shown;
    for (const double f : fractions)
        if (f != 0)
            shown.push_back(f);
    const std::vector<SvgRect> correctedBars = RectsFilled(svg, kCorrectedBarPen);
    ASSERT_EQ(correctedBars.size(), shown.size());
    for (std::size_t k = 0; k < shown.size(); ++k)
        EXPECT_NEAR(correctedBars[k].height / correctedBars[0].height, shown[k] / shown[0], 1e-4) << k;

    // Save all figures writes the same figure, named by sample and metabolite.
    const std::filesystem::path folder = directory_.path() / "two-tracer figures";
    // A folder of its own, because directory_ already holds the SVG saved above and filesIn() has
    // to find the new figure alone.
    std::filesystem::create_directory(folder);
    saveAllFigures(folder);
    ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
    const std::map<std::string, std::string> written = filesIn(folder);
    ASSERT_EQ(written.size(), 1U);
    EXPECT_EQ(written.begin()->first, "A_alanine.svg");
    // Both files must match to the byte, which is possible because saveAllFigures() picks SVG
    // unless told otherwise.
    EXPECT_EQ(written.begin()->second, FileContents(saved));
}

// Follows a single warning through the places that show it: the results row, its tooltip, the
// status line and the isotopologues table. Sample A, with 80 and 20 at the two positions that
// methane's species can reach, is fitted fully and serves as the unmarked counterpart.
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
    // The whole row of the warned cluster is coloured, not just the warnings cell, and A's row
    // must have no background at all.
    for (int column = 0; column < CorrectionResultsModel::ColumnCount; ++column) {
        EXPECT_EQ(model.index(1, column).data(Qt::BackgroundRole).value<QBrush>().color(), kFitWarningBackground)
            << "column " << column;
        EXPECT_FALSE(model.index(0, column).data(Qt::BackgroundRole).isValid()) << "column " << column;
    }
    EXPECT_THAT(status(), HasSubstr("1 with fit warnings"));

    // Pointed at, the warning shows wrapped to lines of a readable width.
    window_.show();
    const QRect cell = results().visualRect(model.index(1, CorrectionResultsModel::Warnings));
    // Qt asks for a tooltip with this event. The position is given in the viewport's coordinates
    // as well as the screen's, and the event goes to the viewport, since that is where
    // visualRect() measures.
    QHelpEvent help(QEvent::ToolTip, cell.center(), results().viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(results().viewport(), &help);
    EXPECT_EQ(QToolTip::text().toStdString(), WrappedToolTip(QString::fromStdString(message)).toStdString());
    const QFontMetrics metrics(QToolTip::font());
    // Makes the width check below mean something: on one line, this message would be wider than
    // the limit.
    ASSERT_GT(metrics.horizontalAdvance(QString::fromStdString(message)), kReadableToolTipWidth) << "a long message";
    const QWidgetList tops = QApplication::topLevelWidgets();
    // Qt shows tooltips in a private widget class, so it can only be recognised by its class name
    // among the visible top-level windows.
    const auto tip = std::find_if(tops.begin(), tops.end(), [](const QWidget* w) {
        return w->isVisible() && QString::fromUtf8(w->metaObject()->className()) == QStringLiteral("QTipLabel");
    });
    ASSERT_NE(tip, tops.end());
    EXPECT_LE((*tip)->width(), kReadableToolTipWidth);
    // Takes the tip off the screen, so that it is not found as a visible window later.
    QToolTip::hideText();

    // The warned cluster keeps its mark wherever sorting puts it.
    results().sortByColumn(CorrectionResultsModel::Sample, Qt::DescendingOrder);
    // Descending by sample puts B, the second cluster of the batch, in row 0. From here a row is
    // no longer a batch index, which is what makes a mark tied to the wrong one show.
    ASSERT_EQ(resultCell(0, CorrectionResultsModel::Sample), "B");
    results().selectRow(0);
    const QAbstractItemModel& isotopologues = *widget<QTableView>("isotopologues").model();
    ASSERT_EQ(isotopologues.rowCount(), 4);
    // Only M+3 carries the mark and the message; the other three positions must have neither,
    // although they belong to the same warned cluster.
    for (int row = 0; row < 4; ++row) {
        const QModelIndex cell = isotopologues.index(row, ClusterIsotopologuesModel::Residuum);
        EXPECT_EQ(cell.data(Qt::BackgroundRole).isValid(), row == 3) << "M+" << row;
        EXPECT_EQ(cell.data(Qt::ToolTipRole).toString().toStdString(), row == 3 ? message : "") << "M+" << row;
    }
    results().selectRow(1);
    EXPECT_FALSE(isotopologues.index(3, 0).data(Qt::BackgroundRole).isValid()) << "A's rows kept B's mark";
}

// Runs the same files twice, without and with a noise level, to show that the threshold for a
// warning changes with it. The unexplained share is 1 / 101 = 0.99 %: below the 2 % limit, but
// above 3 * 0.1 % = 0.3 %.
TEST_F(CorrectionWindowTest, WithANoiseLevelFitWarningsUseItAsCorrectNoiseDoes)
{
    // No natural 13C: methane's M+2, 1 of 101, is unexplained; under the 2 %
    // of the sum that warns without noise, above 3 SDs of a 0.1 % noise.
    const CorrectionCase c{"small misfit", directory_.write("plain.txt", "C,12,1,13,0\nH,1,1\nX,13,1\n"),
                           directory_.write("m.tsv", "sample\tmetabolite\tisotopologue\tarea\n"
                                                     "A\tmethane\t0\t80\nA\tmethane\t1\t20\nA\tmethane\t2\t1\n"),
                           directory_.write("names.tsv", "name\tformula\nmethane\tCH4\n"), {}, 0, "C=X"};
    load(c);
    // Starts a new correction on each call and returns the cell's text with its tooltip, so the
    // widgets have to be set before it is called.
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
    EXPECT_EQ(warningsShown().first, "");

    // 0.001 is the 0.1 % of the sum used in the reckoning above; the same text is passed to
    // --noise below.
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
    // Takes what follows the first "warning: " up to the end of the output, without its final line
    // breaks. A second warning would stay in the text, so the comparison also requires that there
    // is just one.
    std::string expected = cli.err.substr(cli.err.find(start) + start.size());
    expected.erase(expected.find_last_not_of('\n') + 1);
    EXPECT_EQ(message, expected);
}

// Calls the two text functions directly, without a window: one builds the short text of the
// warnings column, the other the full messages of the tooltip.
TEST(FitWarningsText, NamesEachPositionByItsKind)
{
    // The two warnings differ in kind, position and message, so a mix-up between them would show
    // in the texts. The last member is the message that FitWarningMessages passes on.
    const FitWarning residuum{FitWarningKind::Residuum, 3, "M+3", "3", 0.2, 0, kResiduumWarningShare, "at M+3"};
    const FitWarning zero{FitWarningKind::ZeroSpecies, 2, "M+2", "2", 0.1, 0, kResiduumWarningShare, "at M+2"};
    struct Case {
        std::vector<FitWarning> warnings;
        const char* shown;
        const char* messages;
    };
    // No warnings give two empty texts. With two, the order given is kept, and the separators, ";
    // " for the column and a line break for the messages, stand only between entries.
    const std::vector<Case> cases = {
        {{}, "", ""},
        {{zero, residuum}, "M+2 high, species 2 at 0; residuum at M+3", "at M+2\nat M+3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitWarningsText(c.warnings).toStdString(), c.shown);
        EXPECT_EQ(FitWarningMessages(c.warnings).toStdString(), c.messages);
    }
}

}  // namespace
