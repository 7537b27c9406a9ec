/*
 * Checks the native calculation through the window: a formula is typed, cmdCalculate is clicked,
 * and the tests read the result box, the status line, the labeling columns and the state in form_.
 * The table file is read again at every run, so a test steers the outcome by rewriting or removing
 * it before the click. The refused inputs run twice, in a fresh window and after a success, and
 * are judged by comparing snapshot() from before and after. The remaining tests cover the system's
 * decimal separator and clicks that arrive while a calculation is running.
 */
#include "window_fixture.h"

#include <QGuiApplication>
#include <QLocale>

namespace {

// CH2 with the test table: C (12, 0.99) (13, 0.01), H (1, 0.99999) (2, 0.00001).
constexpr const char* kCH2Result = "Mass - Abund."
                                   "\r\n14  -  100"  // 12C 1H 1H
                                   "\r\n15  -  1"    // one 13C (1 %) or one 2H (0.002 %)
                                   "\r\n16  -  0";   // 13C 2H and 2H 2H, far below 0.05 %

using NativeCalculation = WindowTest;

TEST_F(NativeCalculation, CH2IsListedStoredAndPrepared)
{
    calculateNative("CH2");
    EXPECT_TRUE(prompts_.messages.empty());
    EXPECT_EQ(boxText("txtResult"), kCH2Result);
    EXPECT_EQ(labelText("lblStatus"), "Formula: CH2");
    // One line for each possible number of labels, 0 up to CarbonCount, so a single carbon gives
    // two. Every line ends with a line break, the last one included.
    EXPECT_EQ(boxText("txtMarkierungsbeschreibung"), "0x:\r\n1x:\r\n");
    EXPECT_EQ(boxText("txtMarkierung"), "0\r\n0\r\n");
    EXPECT_TRUE(button("cmdCalcUnlabeled").isEnabled());

    EXPECT_EQ(form_.MoleculeString, "CH2");
    ASSERT_EQ(form_.NativePeakCount, 3);
    ASSERT_EQ(form_.NativePattern.size(), 3U);
    EXPECT_DOUBLE_EQ(form_.NativePattern[0].mass, 14.0);
    EXPECT_DOUBLE_EQ(form_.NativePattern[0].percent, 100.0);
    EXPECT_DOUBLE_EQ(form_.NativePattern[1].mass, 15.0);
    // The stored percent is already rounded: 0.01 / 0.99 is 1.010 %, two hydrogens add 0.002 %,
    // and the 1.012 % becomes 1.0.
    EXPECT_DOUBLE_EQ(form_.NativePattern[1].percent, 1.0);
    EXPECT_EQ(form_.BaseMass, 14);
    EXPECT_EQ(form_.CarbonCount, 1);
    EXPECT_EQ(form_.XCount, 0);
    EXPECT_EQ(form_.AxisStartMass, 14);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the busy cursor is gone afterwards";
}

TEST_F(NativeCalculation, BlanksAroundTheFormulaStayInTheStatus)
{
    calculateNative(" CH2 ");
    EXPECT_TRUE(prompts_.messages.empty());
    EXPECT_EQ(form_.MoleculeString, " CH2 ");
    // Of the two blanks after the colon one belongs to the caption and one was typed. The pattern
    // is still that of plain CH2.
    EXPECT_EQ(labelText("lblStatus"), "Formula:  CH2 ");
    EXPECT_EQ(boxText("txtResult"), kCH2Result);
}

TEST_F(NativeCalculation, CountsComeFromTheLastCAndXTerms)
{
    struct Case {
        const char* formula;
        int carbonCount;
        int xCount;
        const char* captions;
    };
    const Case cases[] = {
        {"H2", 0, 0, "0x:\r\n"},                        // no carbon: one caption
        {"C3H8", 3, 0, "0x:\r\n1x:\r\n2x:\r\n3x:\r\n"},
        {"CH3CH2", 1, 0, "0x:\r\n1x:\r\n"},             // the last C term counts
        {"C2H4X1", 2, 1, "0x:\r\n1x:\r\n2x:\r\n"},
    };
    // The last case needs X, which is added here as a line of its own; kCH2Table therefore has to
    // end with a line break.
    directory_.write("QOB_Isotopetable.txt", std::string(kCH2Table) + "X,13,1\r\n");  // read at every run
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        calculateNative(c.formula);
        EXPECT_TRUE(prompts_.messages.empty());
        EXPECT_EQ(form_.CarbonCount, c.carbonCount);
        EXPECT_EQ(form_.XCount, c.xCount);
        // The captions follow CarbonCount alone. CH3CH2 holds two carbons but ends in a C term
        // without a number, so it counts 1 and stops at 1x:, and the X of C2H4X1 adds no line
        // after 2x:.
        EXPECT_EQ(boxText("txtMarkierungsbeschreibung"), c.captions);
    }
}

TEST_F(NativeCalculation, ASecondCalculationReplacesEverything)
{
    calculateNative("CH2");
    // Makes the box differ from its zeros, so that the reset checked below has something to undo.
    QTest::keyClicks(&control<QPlainTextEdit>("txtMarkierung"), "30");
    calculateNative("C2H2");
    EXPECT_EQ(form_.MoleculeString, "C2H2");
    EXPECT_EQ(labelText("lblStatus"), "Formula: C2H2");
    EXPECT_EQ(form_.BaseMass, 26);
    EXPECT_EQ(form_.CarbonCount, 2);
    EXPECT_EQ(form_.NativePattern.front().mass, 26.0);
    // rfind with position 0 can match only at the start, so this is a prefix test: it fixes the
    // base mass 2 * 12 + 2 * 1 = 26 and its 100, and leaves the abundance at 27 open.
    EXPECT_EQ(boxText("txtResult").rfind("Mass - Abund.\r\n26  -  100\r\n27  -  ", 0), 0U);
    EXPECT_EQ(boxText("txtMarkierung"), "0\r\n0\r\n0\r\n") << "typed fractions are reset";
    EXPECT_TRUE(button("cmdCalcUnlabeled").isEnabled());
}

// One refused run. Some rows of kFailures need a little arithmetic: for C2, 1e200 * 1e200 = 1e400
// is beyond the range of a double; a decimal comma splits 0,9893 into the two fields 0 and 9893,
// which shifts all that follow; and the masses 1 to 32767 make 32767 rows, although only two of
// them are in the table.
struct Failure {
    const char* why;
    const char* table;  // nullptr: no table file at all
    const char* formula;
    const char* message;  // the start of the message; the table's path follows where it is named
};

// Each failure shows its message and leaves the window as it was, the status
// line included: it keeps naming the formula whose pattern is shown.
const Failure kFailures[] = {
    {"an incorrect formula", kCH2Table, "h2o", "ERROR: The formula is incorrect. "},
    {"characters after the terms", kCH2Table, "CH2.H2", "The formula \"CH2.H2\" cannot be read to its end"},
    {"abundances whose products overflow", "C,12,1e200,13,1e200\r\nH,1,1\r\n", "C2", "The isotope table "},
    {"a negative abundance", "C,12,-0.9893,13,0.0107\r\nH,1,1\r\n", "CH4", "The isotope table "},
    {"a table typed with decimal commas", "C,12,0,9893,13,0,0107\r\nH,1,1\r\n", "CH4", "The isotope table "},
    {"an element missing from the table", kCH2Table, "N2", "The element N is not in the isotope table "},
    {"no table file", nullptr, "CH2", "The isotope table "},
    {"a first mass beyond 16 bits", "Zz,40000,1\r\n", "Zz",
     "The lightest mass of the pattern, 40000, lies outside -32768 ... 32767"},
    {"32767 rows, one past the 16-bit row counter", "Aa,1,0.5,32767,0.5\r\n", "Aa",
     "The pattern has 32767 masses; the window can list at most 32766."},
};

class NativeFailure : public WindowTest, public testing::WithParamInterface<Failure> {
protected:
    // Swaps the file behind the window's back. The change takes effect at the next calculation, so
    // the call belongs between the snapshot and the click.
    void useTable(const char* table)
    {
        const std::filesystem::path path = directory_.path() / "QOB_Isotopetable.txt";
        if (table == nullptr)
            std::filesystem::remove(path);
        else
            directory_.write("QOB_Isotopetable.txt", table);
    }

    // Takes the map by value because it replaces txtMolecule with the formula just typed, the one
    // entry that a refusal may change. Exactly one message is expected since the test began, so a
    // calculation run beforehand must have been silent. A failed ASSERT here leaves only this
    // helper; the calling test goes on.
    void expectNothingChanged(std::map<std::string, std::string> before)
    {
        const Failure& failure = GetParam();
        ASSERT_EQ(prompts_.messages.size(), 1U);
        EXPECT_EQ(prompts_.messages[0].rfind(failure.message, 0), 0U) << prompts_.messages[0];
        before["txtMolecule"] = failure.formula;
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(form_.calculationRunning());
    }
};

TEST_P(NativeFailure, AsFirstCalculationLeavesTheLabeledButtonDisabled)
{
    const auto before = snapshot();
    useTable(GetParam().table);
    calculateNative(GetParam().formula);
    expectNothingChanged(before);
    EXPECT_FALSE(button("cmdCalcUnlabeled").isEnabled());
}

TEST_P(NativeFailure, AfterASuccessKeepsItsResults)
{
    // Has to succeed with the fixture's own table, so the case's table is put in place only
    // afterwards.
    calculateNative("CH2");
    const auto before = snapshot();
    useTable(GetParam().table);
    calculateNative(GetParam().formula);
    expectNothingChanged(before);
    // The equal snapshots show only that nothing changed; this shows that the CH2 result was there
    // to be kept.
    EXPECT_EQ(boxText("txtResult"), kCH2Result);
    EXPECT_EQ(labelText("lblStatus"), "Formula: CH2") << "the status names the pattern still shown";
}

// GoogleTest finds this overload through the namespace of Failure, so the two must stay in the
// same one. A failing case is then reported by its reason.
void PrintTo(const Failure& failure, std::ostream* out)
{
    *out << failure.why;
}

INSTANTIATE_TEST_SUITE_P(Engine, NativeFailure, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<Failure>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so blanks are dropped: "no table file" becomes notablefile.
                             // Names must be unique, so two reasons may not differ in blanks or
                             // punctuation alone. The cast is needed because isalnum is undefined
                             // for negative char values.
                             std::string name;
                             for (const char* c = info.param.why; *c != '\0'; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

TEST_F(NativeCalculation, MissingTableMessageTellsWhereAndWhat)
{
    std::filesystem::remove(tablePath_);
    calculateNative("CH2");
    ASSERT_EQ(prompts_.messages.size(), 1U);
    // The path comes from the fixture, so the full text is put together here, while kFailures can
    // compare only the part before the path.
    EXPECT_EQ(prompts_.messages[0], "The isotope table " + tablePath_.string()
                                        + " is missing or cannot be read. Put the table there: one line per "
                                          "element, for example C,12,0.9893,13,0.0107");
}

// Runs with the natural table, whose CH2 pattern has the decimal 1.1 at mass 15.
TEST(NativeCalculationLocale, NumbersUseTheSystemDecimalSeparator)
{
    const QString point = QLocale::system().decimalPoint();
    const QByteArray expected = qgetenv("ISOTOPE_EXPECTED_DECIMAL_POINT");
    // A run that sets this variable makes sure its locale really took hold; otherwise a run meant
    // to test a comma could pass with a point. When it is unset or empty, the test takes whatever
    // separator the system has.
    if (!expected.isEmpty()) {
        ASSERT_EQ(point.toStdString(), expected.toStdString()) << "the locale of this run is not in effect";
    }
    Engine engine(NaturalTablePath());
    RecordingPrompts prompts;
    Form1 form(engine, prompts);
    NamedChild<QLineEdit>(form, "txtMolecule").setText("CH2");
    QTest::mouseClick(&NamedChild<QPushButton>(form, "cmdCalculate"), Qt::LeftButton);
    EXPECT_EQ(BoxText(NamedChild<QPlainTextEdit>(form, "txtResult")),
              "Mass - Abund.\r\n14  -  100\r\n15  -  1" + point.toStdString() + "1\r\n16  -  0\r\n17  -  0");
}

TEST_F(NativeCalculation, ClicksDuringACalculationAreIgnored)
{
    calculateNative("CH2");  // enables cmdCalcUnlabeled
    const TempDir saveDirectory;
    const WorkingDirectory cwd(saveDirectory.path());  // where a wrongly started save would write
    prompts_.answers = {QStringLiteral("spectrum")};

    struct Arrival {
        std::string button;
        bool running;
        bool busyCursor;
    };
    std::vector<Arrival> arrivals;
    const char* const buttons[] = {"cmdCalculate", "cmdCalcUnlabeled", "cmdCalcfromData", "cmdSaveImage"};
    for (const char* name : buttons) {
        QPushButton* push = &button(name);
        // Qt calls slots in the order of their connection, so this one runs after the window's own
        // handler. A click that is ignored reports at once, while calculationRunning() is still
        // true.
        QObject::connect(push, &QPushButton::clicked, push, [&arrivals, name, this] {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            arrivals.push_back({name, form_.calculationRunning(), cursor != nullptr && cursor->shape() == Qt::WaitCursor});
        });
        // Delivered when the running calculation lets pending events run.
        QMetaObject::invokeMethod(push, [push] { QTest::mouseClick(push, Qt::LeftButton); }, Qt::QueuedConnection);
    }
    typeFormula("C2H2");
    QTest::mouseClick(&button("cmdCalculate"), Qt::LeftButton);

    // The starting click reports last: its handler runs the whole calculation first.
    ASSERT_EQ(arrivals.size(), 5U);
    EXPECT_EQ(arrivals.back().button, "cmdCalculate");
    EXPECT_FALSE(arrivals.back().running);
    arrivals.pop_back();
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        SCOPED_TRACE(arrivals[i].button);
        // Posted events are delivered in the order of posting, so the arrivals match the order of
        // buttons.
        EXPECT_EQ(arrivals[i].button, buttons[i]);
        EXPECT_TRUE(arrivals[i].running) << "the click arrived while calculating";
        EXPECT_TRUE(arrivals[i].busyCursor);
        EXPECT_TRUE(button(buttons[i]).isEnabled()) << "buttons stay enabled";
    }
    // The fractions are all 0, so a labeled calculation that did start would complain with a
    // message and be noticed here.
    EXPECT_TRUE(prompts_.messages.empty()) << "no second engine run: " << prompts_.messages.front();
    EXPECT_TRUE(prompts_.prompts.empty()) << "the save did not start";
    EXPECT_EQ(form_.MoleculeString, "C2H2");
    EXPECT_EQ(form_.CarbonCount, 2);
}

}  // namespace
