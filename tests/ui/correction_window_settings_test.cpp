/*
 * Fills the window's model fields the way a user would and holds the outcome against the command
 * line run with the matching options: equal saved results for accepted values, equal wording for
 * refused ones. Fields keep what an earlier loop pass put there, so a pass sets the ones it
 * depends on before it clicks Correct. A refused field is reported within the click itself and
 * starts no run, which is why those tests do not wait. The last test covers the file choosers and
 * dropping a file on the window.
 */
#include "correction_window_fixture.h"

#include "correction_results_model.h"

#include <QCheckBox>
#include <QMimeData>
#include <QSpinBox>
#include <QUrl>

#include <gmock/gmock.h>

using ::testing::HasSubstr;

namespace {

// The window's model fields as a user fills them, and correct's options for the same model.
struct ModelFields {
    // Also becomes the name of the saved results file, so the cases need distinct names.
    const char* name;
    const char* purity;  // "" for the table's line
    bool tracerNaturalAbundance;
    const char* resolvingPower;  // "" for low resolution
    const char* resolutionAt;
    int formulaChoice;  // row of the formula list: orbitrap, ft-icr, constant
    int charge;
    std::vector<std::string> options;
};

TEST_F(CorrectionWindowTest, TheModelFieldsCorrectAsCorrectsOptionsDo)
{
    const CorrectionCase example = exampleCase();
    CorrectionCase highResolution = exampleCase();
    // High resolution works on exact masses, which this table supplies; the table of the example
    // batch lacks them.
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
        // The fields are filled after load and in full for each case, since load leaves them alone
        // and a purity of 0.98 from the first case would otherwise carry into the next.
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
        // The measurements file is the last word of the command, so the options go in just before
        // it.
        words.insert(words.end() - 1, fields.options.begin(), fields.options.end());
        const ProgramRun cli = RunProgram(words);
        ASSERT_EQ(cli.exitCode, 0) << cli.err;
        const ProgramRun defaults = RunProgram(correctWords(files));
        // Without this check a window and a command that both ignored the option would agree, and
        // the comparison below would prove nothing.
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
    CorrectionCase columns = exampleCase();
    columns.measurements = sourceFile("examples/high-resolution.tsv");
    columns.derivatives.clear();
    load(columns);
    correctAndWait();
    ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
    EXPECT_THAT(status(), HasSubstr("2 corrected, 0 not detected, 0 failed. Low resolution: the resolution column of "
                                    + columns.measurements.string() + " is read and checked but left out"));
    // No word asks for high resolution here, so the command too has to pass over the column for
    // the two outputs to match.
    const ProgramRun cli = RunProgram(correctWords(columns));
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    const std::filesystem::path saved = directory_.path() / "low.tsv";
    dialogs_.answers.push_back(qtPath(saved));
    QTest::mouseClick(&button("saveResultsButton"), Qt::LeftButton);
    EXPECT_EQ(FileContents(saved), cli.out);

    // The example's table stays loaded; with no exact masses in it both clusters fail, while the
    // run itself ends normally and puts the reason in the status cell's tooltip.
    widget<QComboBox>("resolution").setCurrentIndex(1);
    widget<QLineEdit>("resolvingPower").setText(QStringLiteral("60000"));
    correctAndWait();
    EXPECT_THAT(status(), HasSubstr("0 corrected, 0 not detected, 2 failed."));
    EXPECT_THAT(results().model()->index(0, CorrectionResultsModel::Status).data(Qt::ToolTipRole).toString().toStdString(),
                HasSubstr("but high resolution (asked for by the resolution choice high) needs their exact masses"));
}

TEST_F(CorrectionWindowTest, AModelFieldOutOfRangeSaysSoAndStartsNothing)
{
    struct Bad {
        const char* purity;
        const char* resolvingPower;  // "" for low resolution
        const char* resolutionAt;
        int charge;
        const char* said;
        // Valid defaults let the rows that test another field leave the noise and the seed out.
        const char* noise = "none";
        const char* seed = "1";
    };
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
        // The purity column doubles as the switch: an empty purity selects high resolution, for
        // the rows that test R, m/z or charge, and a given one selects low resolution.
        widget<QComboBox>("resolution").setCurrentIndex(*b.purity == '\0' ? 1 : 0);
        widget<QLineEdit>("resolvingPower").setText(QString::fromUtf8(b.resolvingPower));
        widget<QLineEdit>("resolutionAt").setText(QString::fromUtf8(b.resolutionAt));
        widget<QSpinBox>("charge").setValue(b.charge);
        widget<QLineEdit>("noise").setText(QString::fromUtf8(b.noise));
        widget<QLineEdit>("seed").setText(QString::fromUtf8(b.seed));
        QTest::mouseClick(&button("correctButton"), Qt::LeftButton);
        ASSERT_EQ(prompts_.messages.size(), 1U);
        EXPECT_THAT(prompts_.messages.front(), HasSubstr(b.said));
        EXPECT_FALSE(window_.correctionRunning()) << "a run started with a bad field";
        // No run has ended in this test, so the batch is still null unless a refused field let one
        // through.
        EXPECT_EQ(window_.batch(), nullptr);
    }
}

// A field refused says what correct says of its option, the field's subject
// in place of the option's name.
TEST_F(CorrectionWindowTest, AModelFieldIsRefusedInTheWordsOfCorrectsOption)
{
    struct Case {
        const char* field;
        const char* text;
        const char* subject;
        std::vector<std::string> options;  // the same for correct, the refused one last
    };
    const std::vector<Case> cases = {
        {"tracerPurity", "1.5", "The tracer purity", {"--tracer-purity", "1.5"}},
        {"resolvingPower", "0", "High resolution", {"--resolution", "0"}},
        {"resolutionAt", "-5", "High resolution", {"--resolution", "70000", "--resolution-at", "-5"}},
        {"charge", "0", "High resolution", {"--resolution", "70000", "--charge", "0"}},
        {"noise", "1 %", "The noise", {"--noise", "1 %"}},
        {"seed", "-1", "The seed", {"--noise", "0.01", "--seed", "-1"}},
    };
    load(exampleCase());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Starts from values that pass, with high resolution on so that its three fields count,
        // and then spoils a single field; the refusal can thus come from that field alone.
        widget<QComboBox>("resolution").setCurrentIndex(1);
        widget<QLineEdit>("tracerPurity").clear();
        widget<QLineEdit>("resolvingPower").setText(QStringLiteral("70000"));
        widget<QLineEdit>("resolutionAt").setText(QStringLiteral("400"));
        widget<QSpinBox>("charge").setValue(1);
        widget<QLineEdit>("noise").setText(QStringLiteral("0.01"));
        widget<QLineEdit>("seed").setText(QStringLiteral("1"));
        // The charge is a spin box; asking for a line edit of that name would throw in the lookup.
        if (std::string(c.field) == "charge")
            widget<QSpinBox>("charge").setValue(0);
        else
            widget<QLineEdit>(c.field).setText(QString::fromUtf8(c.text));
        prompts_.messages.clear();
        QTest::mouseClick(&button("correctButton"), Qt::LeftButton);
        ASSERT_EQ(prompts_.messages.size(), 1U);
        EXPECT_FALSE(window_.correctionRunning());

        std::vector<std::string> words = correctWords(exampleCase());
        words.insert(words.end() - 1, c.options.begin(), c.options.end());
        const ProgramRun cli = RunProgram(words);
        ASSERT_EQ(cli.exitCode, 2) << cli.err;
        // The refused option is the last but one word: for --resolution 70000 --charge 0 it is
        // --charge, so the error must begin with isotope-pattern: --charge and a space.
        const std::string said = "isotope-pattern: " + c.options[c.options.size() - 2] + " ";
        ASSERT_THAT(cli.err, ::testing::StartsWith(said));
        // Takes the rest of the first error line without its newline; put after the subject and
        // closed with a full stop, it has to be the window's whole message.
        const std::string needs = cli.err.substr(said.size(), cli.err.find('\n') - said.size());
        EXPECT_EQ(prompts_.messages.front(), std::string(c.subject) + " " + needs + ".");
    }
}

TEST_F(CorrectionWindowTest, ChoosersRememberTheFolderAndAFileCanBeDropped)
{
    const std::filesystem::path chosen = directory_.write("chosen.tsv", "name\tformula\n");
    dialogs_.answers.push_back(qtPath(chosen));
    QTest::mouseClick(&button("metabolitesFileChoose"), Qt::LeftButton);
    EXPECT_EQ(widget<QLineEdit>("metabolitesFile").text(), qtPath(chosen));
    // The queue of answers is empty by now, and the empty answer stands for a cancel.
    QTest::mouseClick(&button("derivativesFileChoose"), Qt::LeftButton);  // cancelled
    ASSERT_EQ(dialogs_.starts.size(), 2U);
    EXPECT_EQ(dialogs_.starts[1], directory_.path().string()) << "the next chooser opens where the last file was";
    QTest::mouseClick(&button("tableFileChoose"), Qt::LeftButton);  // IsoCorrectoR's elements file is a .csv
    // Checks the filters of all three choosers opened so far, the cancelled ones included.
    for (const std::string& filter : dialogs_.filters)
        EXPECT_THAT(filter, ::testing::HasSubstr("*.csv")) << "comma-separated tables are offered";
    // A cancelled chooser must leave its field as it was, here empty.
    EXPECT_TRUE(widget<QLineEdit>("derivativesFile").text().isEmpty());

    QMimeData data;
    const std::filesystem::path dropped = directory_.write("dropped.tsv", "x\n");
    data.setUrls({QUrl::fromLocalFile(qtPath(dropped))});
    // Qt offers a drag to a window before it drops it, so the enter event goes first; both events
    // only point to data, which has to outlive them.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window_, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window_, &drop);
    // A file dropped on the window itself lands in the measurements field.
    EXPECT_EQ(widget<QLineEdit>("measurementsFile").text(), qtPath(dropped));
}

}  // namespace
