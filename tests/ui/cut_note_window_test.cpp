/*
 * Drives the window through its text boxes and buttons to check the note in lblCutNote, and the
 * window in exact mode, which shows no such note. The first tests share WindowTest's engine,
 * prompts and form, and read note() after each native calculation. The last test builds its own
 * engine and form in PatternMode::Exact and compares both result boxes with texts made directly
 * from ExactPattern. The recorded messages are checked first, because a refused calculation leaves
 * the earlier contents on display.
 */
#include "window_fixture.h"

#include "exact_pattern.h"
#include "labeled_mixture.h"
#include "native_calculation.h"

#include <QApplication>

namespace {

// The window on the natural table that the project ships.
class CutNoteWindow : public WindowTest {
protected:
    // WindowTest takes the table's text, not its path, so a test can overwrite the table in
    // directory_ and leave the shipped file alone.
    CutNoteWindow() : WindowTest(FileContents(NaturalTablePath())) {}
    QLabel& note() { return control<QLabel>("lblCutNote"); }
    // Where the second line of the status text ends: a formula has no blank to
    // wrap at, so "Formula: " and the formula take two lines at most.
    int lblStatusTextBottom()
    {
        const QLabel& status = control<QLabel>("lblStatus");
        return status.geometry().top() + 2 * status.fontMetrics().lineSpacing();
    }
};

TEST_F(CutNoteWindow, HiddenAtTheStartAndForGlucose)
{
    EXPECT_FALSE(note().isVisible());
    calculateNative("C6H12O6");
    ASSERT_TRUE(prompts_.messages.empty());
    EXPECT_FALSE(note().isVisible()) << note().text().toStdString();
}

TEST_F(CutNoteWindow, TwentySulfurAtomsShowTheLargestDifferenceAndTheExactProgram)
{
    calculateNative("S20");
    ASSERT_TRUE(prompts_.messages.empty());
    EXPECT_TRUE(note().isVisible());
    const std::string text = note().text().toStdString();
    EXPECT_EQ(text.rfind("The 1e-6 cut changes this list by up to ", 0), 0U) << text;
    EXPECT_NE(text.find("isotope-calculator --exact shows the exact pattern."), std::string::npos) << text;
    EXPECT_EQ(note().focusPolicy(), Qt::NoFocus);

    // In the free room: under the status line's text, above the plot, left of the lists.
    const QRect room = note().geometry();
    // geometry() is relative to the parent widget, so these comparisons need the labels, the plot
    // and the list to share one parent. QRect::bottom() is the last row inside: top 100 and height
    // 20 give 119, and a plot at 120 passes.
    EXPECT_GE(room.top(), lblStatusTextBottom());
    EXPECT_LT(room.bottom(), plot().geometry().top());
    EXPECT_LT(room.right(), control<QWidget>("txtResult").geometry().left());
    EXPECT_LE(note().heightForWidth(room.width()), room.height()) << "the whole note fits";

    calculateNative("C6H12O6");
    EXPECT_FALSE(note().isVisible()) << "a calculation without a difference hides it";
}

TEST_F(CutNoteWindow, AFailedCalculationKeepsTheNote)
{
    calculateNative("S20");
    const auto before = snapshot();
    const std::string text = note().text().toStdString();
    calculateNative("h2o");
    ASSERT_EQ(prompts_.messages.size(), 1U);
    EXPECT_TRUE(note().isVisible());
    EXPECT_EQ(note().text().toStdString(), text);
    auto after = snapshot();
    // calculateNative types the formula before it clicks, so this entry differs even after a
    // refusal. Putting the old value back lets the maps be compared whole.
    after["txtMolecule"] = before.at("txtMolecule");
    EXPECT_EQ(after, before);
}

TEST_F(CutNoteWindow, NoNoteAndNoMessageWhenTheExactPatternRefusesTheTable)
{
    // Masses that are not whole numbers: the window's calculation takes them.
    directory_.write("QOB_Isotopetable.txt", "S,31.97,0.95,32.97,0.0075,33.97,0.0425\r\n");
    calculateNative("S20");
    EXPECT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
    EXPECT_FALSE(note().isVisible());
    // Shows that the native calculation went through; otherwise a click without effect would also
    // leave no message and no note.
    EXPECT_EQ(form_.MoleculeString, "S20");
}

// The window started as isotope-calculator --exact.
class ExactWindow : public testing::Test {
protected:
    ExactWindow() : engine_(NaturalTablePath()), form_(engine_, prompts_, PatternMode::Exact) { form_.show(); }

    // form_ takes the engine and the prompts by construction, so it is declared last: it is built
    // after them and destroyed before them.
    Engine engine_;
    RecordingPrompts prompts_;
    Form1 form_;
};

TEST_F(ExactWindow, ListsTheExactNativeAndLabeledPatternsWithoutANote)
{
    NamedChild<QLineEdit>(form_, "txtMolecule").setText("C3H6S12");
    QTest::mouseClick(&NamedChild<QPushButton>(form_, "cmdCalculate"), Qt::LeftButton);
    ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
    const char separator = localized(".").front();
    const ExactPatternResult exact = ExactPattern(NaturalTablePath(), "C3H6S12");
    EXPECT_EQ(BoxText(NamedChild<QPlainTextEdit>(form_, "txtResult")), NativeResultText(exact.Pattern, separator));
    EXPECT_FALSE(NamedChild<QLabel>(form_, "lblCutNote").isVisible());

    SetBoxText(NamedChild<QPlainTextEdit>(form_, "txtMarkierung"), "0\r\n20\r\n30\r\n50");
    QTest::mouseClick(&NamedChild<QPushButton>(form_, "cmdCalcUnlabeled"), Qt::LeftButton);
    ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
    const LabeledMixtureInput input{.molecule = "C3H6S12",
                                    .fractions = "0\r\n20\r\n30\r\n50",
                                    .BaseMass = form_.BaseMass,
                                    .CarbonCount = 3,
                                    .XCount = 0,
                                    .decimalSeparator = separator};
    // The mixture draws its patterns from this function, so the expected text is exact too.
    // BaseMass in input comes from the native click, which therefore has to run first.
    const auto exactOf = [](const std::string& formula) { return ExactPattern(NaturalTablePath(), formula).Pattern; };
    EXPECT_EQ(BoxText(NamedChild<QPlainTextEdit>(form_, "txtResult2")),
              CalculateLabeledMixture(exactOf, input).resultText);
}

}  // namespace
