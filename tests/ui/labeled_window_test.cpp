#include "window_fixture.h"

#include "labeled_mixture.h"
#include "number_text.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImageReader>
#include <QTimer>

#include <cctype>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kBlack = qRgb(0, 0, 0);

// Carbon with a tenth 13C gives bars of several masses; X is a pure 13C label,
// so the isotopologue with b labels starts at the base mass + b.
constexpr const char* kLabelTable = "C,12,0.9,13,0.1\r\nH,1,1\r\nO,16,1\r\nX,13,1\r\n";
constexpr const char* kNoXTable = "C,12,0.9,13,0.1\r\nH,1,1\r\nO,16,1\r\n";
// One isotope each: every isotopologue's pattern is the single row 100.
constexpr const char* kOneIsotopeTable = "C,12,1\r\nH,1,1\r\nO,16,1\r\nX,13,1\r\n";

constexpr int kGlucoseBase = 180;  // C6H12O6 with 12C, 1H, 16O
const std::vector<std::string> kGlucoseFractions = {"0", "30", "70"};
// 30 % of H12O6C5X1 (100, 55.6, 12.3, 1.4, 0.1 from mass 181) and 70 % of
// H12O6C4X2 (100, 44.4, 7.4, 0.5 from 182): the sums 3000, 8668, 3477, 560
// and 38 over the maximum 8668.
const std::map<int, std::string> kGlucoseMixture = {
    {181, "34.61"}, {182, "100"}, {183, "40.11"}, {184, "6.46"}, {185, "0.44"}};

// "Mass - Abun." and the 101 lines of masses base .. base + 100: the listed
// values, 0 at every other mass.
std::string mixtureText(int base, const std::map<int, std::string>& values)
{
    std::string text = "Mass - Abun.";
    for (int mass = base; mass <= base + kMixtureMassCount - 1; ++mass) {
        const auto listed = values.find(mass);
        text += "\r\n" + std::to_string(mass) + "  -  " + (listed == values.end() ? "0" : localized(listed->second));
    }
    return text;
}

std::vector<std::string> localizedLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    for (const std::string& line : lines)
        out.push_back(localized(line));
    return out;
}

// x of a mass's bars: the native (green) one, and the mixture's (red) one unit right of it.
double nativeBarX(int mass) { return (mass - kGlucoseBase) * 5 + 10; }
double mixtureBarX(int mass) { return (mass - kGlucoseBase) * 5 + 11; }

// The entries of a snapshot that a labeled calculation is to change.
const char* const kLabeledOutputs[] = {"txtResult2", "lblTotal", "pctGraf image", "IsotopologueFormula"};

class LabeledWindow : public WindowTest {
protected:
    LabeledWindow() : WindowTest(kLabelTable) {}

    void calculateLabeled(const std::vector<std::string>& fractions)
    {
        typeLines("txtMarkierung", localizedLines(fractions));
        QTest::mouseClick(&button("cmdCalcUnlabeled"), Qt::LeftButton);
    }
};

TEST_F(LabeledWindow, ListsTheMixtureAndKeepsTheNativeResults)
{
    calculateNative("C6H12O6");
    ASSERT_EQ(form_.BaseMass, kGlucoseBase);
    typeLines("txtMarkierung", kGlucoseFractions);
    auto before = snapshot();
    QTest::mouseClick(&button("cmdCalcUnlabeled"), Qt::LeftButton);

    EXPECT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
    const std::string result = boxText("txtResult2");
    EXPECT_EQ(result, mixtureText(kGlucoseBase, kGlucoseMixture));
    std::size_t breaks = 0;
    for (std::size_t at = result.find("\r\n"); at != std::string::npos; at = result.find("\r\n", at + 2))
        ++breaks;
    EXPECT_EQ(breaks, static_cast<std::size_t>(kMixtureMassCount)) << "101 lines below the header";
    EXPECT_TRUE(result.ends_with("\r\n280  -  0")) << "nothing after the last line";
    EXPECT_EQ(labelText("lblTotal"), "sum: 100") << "0 + 30 + 70";
    EXPECT_EQ(form_.IsotopologueFormula, "") << "line 6x: is missing, so 6 labels were skipped";
    EXPECT_EQ(engine_.AtomCountX, 2) << "the engine holds the last isotopologue, H12O6C4X2";

    auto after = snapshot();
    EXPECT_NE(after["pctGraf image"], before["pctGraf image"]);
    for (const char* output : kLabeledOutputs) {
        before.erase(output);
        after.erase(output);
    }
    EXPECT_EQ(after, before) << "the native state, txtResult, lblStatus and the labeling columns stay";
    EXPECT_EQ(boxText("txtMarkierung"), "0\r\n30\r\n70");
}

// The mixture list and its sum describe the molecule they were calculated for:
// a new native calculation clears them, one that fails leaves them.
TEST_F(LabeledWindow, ANewNativeCalculationClearsTheMixture)
{
    calculateNative("C6H12O6");
    calculateLabeled(kGlucoseFractions);
    ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
    const std::string mixture = mixtureText(kGlucoseBase, kGlucoseMixture);
    ASSERT_EQ(boxText("txtResult2"), mixture);

    calculateNative("h2o");
    ASSERT_EQ(prompts_.messages.size(), 1U) << "an incorrect formula";
    EXPECT_EQ(boxText("txtResult2"), mixture);
    EXPECT_EQ(labelText("lblTotal"), "sum: 100");
    EXPECT_GT(countColor(plot().image(), plot().image().rect(), kRed), 0) << "the red bars stay";

    calculateNative("C2H6");
    EXPECT_EQ(prompts_.messages.size(), 1U);
    EXPECT_EQ(boxText("txtResult2"), "");
    EXPECT_EQ(labelText("lblTotal"), "");
    EXPECT_EQ(countColor(plot().image(), plot().image().rect(), kRed), 0) << "no red bars";
    EXPECT_EQ(labelText("Label3"), "labeled molecules:");
}

TEST_F(LabeledWindow, IsotopologueFormulaIsTheOneForEveryCarbonLabeled)
{
    struct Case {
        const char* why;
        std::vector<std::string> fractions;
        const char* formula;
    };
    const Case cases[] = {
        {"line 6x: holds a fraction", {"0", "30", "0", "0", "0", "0", "70"}, "H12O6C0X6"},
        {"line 6x: holds 0", {"0", "30", "70", "0", "0", "0", "0"}, ""},
        {"line 6x: is empty", {"0", "30", "70", "0", "0", "0", ""}, ""},
    };
    calculateNative("C6H12O6");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        calculateLabeled(c.fractions);
        EXPECT_TRUE(prompts_.messages.empty());
        EXPECT_EQ(form_.IsotopologueFormula, c.formula);
    }
}

// The image after a native and a labeled calculation of glucose.
class LabeledPlot : public LabeledWindow {
protected:
    void drawMixture()
    {
        calculateNative("C6H12O6");
        calculateLabeled(kGlucoseFractions);
        ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
    }
};

TEST_F(LabeledPlot, RedBarsStandOneUnitRightOfTheGreenOnes)
{
    ASSERT_NO_FATAL_FAILURE(drawMixture());
    const SpectrumPlot& surface = plot();
    // A bar of at least 2 % is several pixels tall; its middle is checked.
    constexpr double kVisible = 2;
    int greenBars = 0;
    for (const PatternRow& row : form_.NativePattern) {
        const int mass = static_cast<int>(row.mass);
        if (row.percent < kVisible)
            continue;
        SCOPED_TRACE("native mass " + std::to_string(mass));
        ++greenBars;
        EXPECT_TRUE(colorNear(surface, nativeBarX(mass), row.percent / 2, kGreen));
        EXPECT_FALSE(colorNear(surface, nativeBarX(mass), row.percent / 2, kRed)) << "no red on the green bar";
        EXPECT_FALSE(colorNear(surface, mixtureBarX(mass), row.percent / 2, kGreen));
    }
    EXPECT_EQ(greenBars, 4) << "100, 66.7, 18.5 and 2.7 at 180 .. 183";

    for (int mass = kGlucoseBase; mass <= kGlucoseBase + 18; ++mass) {
        SCOPED_TRACE("mixture mass " + std::to_string(mass));
        const auto listed = kGlucoseMixture.find(mass);
        const double value = listed == kGlucoseMixture.end() ? 0 : TextToNumber(listed->second, '.').value();
        const QPointF foot = surface.toPixels(mixtureBarX(mass), 0);
        const QPointF top = surface.toPixels(mixtureBarX(mass), 100);
        const int redInColumn =
            countColor(surface.image(), QRect(QPoint(static_cast<int>(foot.x()) - 1, static_cast<int>(top.y()) - 5),
                                              QPoint(static_cast<int>(foot.x()) + 1, static_cast<int>(foot.y()))),
                       kRed);
        if (value == 0) {
            EXPECT_EQ(redInColumn, 0) << "no bar";
            continue;
        }
        if (value < kVisible)
            continue;
        EXPECT_TRUE(colorNear(surface, mixtureBarX(mass), value / 2, kRed));
        const QPoint middle = surface.toPixels(mixtureBarX(mass), value / 2).toPoint();
        EXPECT_EQ(countColor(surface.image(), QRect(middle.x() - 3, middle.y(), 7, 1), kRed), 2) << "2 pixels wide";
        EXPECT_TRUE(colorNear(surface, mixtureBarX(mass), value - 1, kRed)) << "up to its value";
        EXPECT_FALSE(colorNear(surface, mixtureBarX(mass), value + 2, kRed)) << "and no further";
        EXPECT_FALSE(colorNear(surface, nativeBarX(mass), value / 2, kRed)) << "not on the native bar's place";
    }
    EXPECT_EQ(surface.penColor(), QColor(kBlack)) << "the pen is left black";
    EXPECT_EQ(surface.penWidth(), 1) << "and 1 pixel wide";
}

TEST_F(LabeledPlot, TheRedrawnAxisCoversTheBarsFeet)
{
    // At the window's own height the flat ends of the bars stop just above the
    // x axis's row of pixels; at this one they reach into it, so only the axis
    // drawn after the red bars keeps that row black.
    constexpr int kFeetInAxisRowHeight = 373;
    plot().resize(plot().width(), kFeetInAxisRowHeight);
    ASSERT_NO_FATAL_FAILURE(drawMixture());
    const QImage& image = plot().image();
    const int axisRow = static_cast<int>(plot().toPixels(0, 0).y());
    for (const int mass : {181, 182, 183, 184}) {
        SCOPED_TRACE("mass " + std::to_string(mass));
        const int column = static_cast<int>(plot().toPixels(mixtureBarX(mass), 0).x());
        const QRect aboveAxis(column - 1, axisRow - 1, 3, 1);
        const QRect axis(column - 1, axisRow, 3, 1);
        EXPECT_GT(countColor(image, aboveAxis, kRed), 0) << "the bar reaches down to the axis";
        EXPECT_EQ(countColor(image, axis, kBlack), 3) << "and the axis is black over its foot";
    }
}

TEST_F(LabeledPlot, TheBarsFollowTheRoundedValues)
{
    directory_.write("QOB_Isotopetable.txt", kOneIsotopeTable);
    calculateNative("C2H4O2");
    ASSERT_EQ(form_.BaseMass, 60);
    // Sums 30000, 3 and 1.2: values 100, 0.01 and 0.004, which rounds to 0.
    calculateLabeled({"300", "0.03", "0.012"});
    ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
    EXPECT_EQ(boxText("txtResult2"), mixtureText(60, {{60, "100"}, {61, "0.01"}}));

    const SpectrumPlot& surface = plot();
    EXPECT_TRUE(colorNear(surface, 11, 50, kRed));
    EXPECT_TRUE(colorNear(surface, 11, 99, kRed));
    EXPECT_FALSE(colorNear(surface, 11, 102, kRed));
    // A bar of 0.01 is a thirtieth of a pixel tall and lies in the axis's row,
    // which the axis drawn after the bars paints black: neither mass 61 nor
    // mass 62 shows any red, and none stands at a wrong height.
    const QImage& image = surface.image();
    for (const double x : {16.0, 21.0}) {
        SCOPED_TRACE(x);
        const QPointF foot = surface.toPixels(x, 0);
        EXPECT_EQ(countColor(image, QRect(QPoint(static_cast<int>(foot.x()) - 1, 0),
                                          QPoint(static_cast<int>(foot.x()) + 1, image.height() - 1)),
                             kRed),
                  0);
    }
}

class LabeledSaveImage : public LabeledPlot {
protected:
    LabeledSaveImage() : cwd_(saveDirectory_.path()) {}

    TempDir saveDirectory_;
    WorkingDirectory cwd_;
};

TEST_F(LabeledSaveImage, TheBitmapHoldsTheGreenAndTheRedBars)
{
    ASSERT_NO_FATAL_FAILURE(drawMixture());
    prompts_.answers = {QStringLiteral("mixture")};
    QTest::mouseClick(&button("cmdSaveImage"), Qt::LeftButton);
    EXPECT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();

    QImageReader reader(QString::fromStdString((saveDirectory_.path() / "mixture.bmp").string()), "BMP");
    const QImage written = reader.read().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(written.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(written, plot().image().convertToFormat(QImage::Format_RGB32));
    const QPoint green = plot().toPixels(nativeBarX(181), 30).toPoint();
    const QPoint red = plot().toPixels(mixtureBarX(182), 50).toPoint();
    EXPECT_GT(countColor(written, QRect(green - QPoint(1, 0), QSize(3, 1)), kGreen), 0) << "a native bar";
    EXPECT_GT(countColor(written, QRect(red - QPoint(1, 0), QSize(3, 1)), kRed), 0) << "a mixture bar";
}

struct LabeledFailure {
    const char* why;
    std::vector<std::string> fractions;  // empty: the "0" lines of the native calculation
    const char* table;                   // written before the click; nullptr keeps kLabelTable
    const char* message;                 // a part of the message
    bool wholeMessage;
};

const LabeledFailure kLabeledFailures[] = {
    {"every fraction 0", {}, nullptr, "please enter values!", true},
    {"a fraction that is not a number", {"0", "abc", "70"}, nullptr, "1x:", false},
    {"a fraction line of blanks", {"0", "30", "  "}, nullptr, "2x:", false},
    {"fractions too small to normalize", {"0", "0.004"}, nullptr, "too small", false},
    {"a table without the line X", {"0", "30", "70"}, kNoXTable, "The element X is not in the isotope table ", false},
};

class LabeledFailureTest : public LabeledWindow, public testing::WithParamInterface<LabeledFailure> {
protected:
    // The case's fractions; a case without any keeps the "0" lines that the
    // native calculation leaves, or puts them back after a labeled calculation.
    void enterFractions(bool afterLabeled)
    {
        const LabeledFailure& failure = GetParam();
        if (!failure.fractions.empty())
            typeLines("txtMarkierung", localizedLines(failure.fractions));
        else if (afterLabeled)
            typeLines("txtMarkierung", {"0", "0", "0", "0", "0", "0", "0", ""});
    }

    void clickAndExpectOneMessageAndNoChange()
    {
        const LabeledFailure& failure = GetParam();
        if (failure.table != nullptr)
            directory_.write("QOB_Isotopetable.txt", failure.table);
        prompts_.messages.clear();
        const auto before = snapshot();
        QTest::mouseClick(&button("cmdCalcUnlabeled"), Qt::LeftButton);

        ASSERT_EQ(prompts_.messages.size(), 1U);
        if (failure.wholeMessage)
            EXPECT_EQ(prompts_.messages[0], failure.message);
        else
            EXPECT_NE(prompts_.messages[0].find(failure.message), std::string::npos) << prompts_.messages[0];
        EXPECT_EQ(snapshot(), before) << "txtResult2, lblTotal, the plot and the state stay";
        EXPECT_FALSE(form_.calculationRunning());
    }
};

TEST_P(LabeledFailureTest, RightAfterTheNativeCalculation)
{
    calculateNative("C6H12O6");
    enterFractions(false);
    clickAndExpectOneMessageAndNoChange();
}

TEST_P(LabeledFailureTest, AfterALabeledCalculation)
{
    calculateNative("C6H12O6");
    calculateLabeled(kGlucoseFractions);
    ASSERT_TRUE(prompts_.messages.empty());
    ASSERT_EQ(boxText("txtResult2"), mixtureText(kGlucoseBase, kGlucoseMixture));
    enterFractions(true);
    clickAndExpectOneMessageAndNoChange();
    EXPECT_EQ(boxText("txtResult2"), mixtureText(kGlucoseBase, kGlucoseMixture));
}

void PrintTo(const LabeledFailure& failure, std::ostream* out)
{
    *out << failure.why;
}

INSTANTIATE_TEST_SUITE_P(Labeled, LabeledFailureTest, testing::ValuesIn(kLabeledFailures),
                         [](const testing::TestParamInfo<LabeledFailure>& info) {
                             std::string name;
                             for (const char* c = info.param.why; *c != '\0'; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

// A formula that the labeled molecules cannot be built from says what the
// building removed; one edited since the native calculation asks for that.
TEST_F(LabeledWindow, AFormulaThatLosesAtomsSaysWhatWasRemoved)
{
    const struct {
        const char* nativeFormula;
        const char* labeledFormula;  // typed into txtMolecule after the native calculation
        const char* message;
    } cases[] = {
        {"C2H5C2", "C2H5C2", "removes every \"C2\", 2 times"},
        {"C5X1H12O6", "C5X1H12O6", "\"H12O6C5X0\", lacks 1 X"},
        {"C6H12O6", "C5H12O6", "has changed since the native calculation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.labeledFormula);
        calculateNative(c.nativeFormula);
        ASSERT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
        typeFormula(c.labeledFormula);
        typeLines("txtMarkierung", {"0", "30", "70"});
        const auto before = snapshot();
        QTest::mouseClick(&button("cmdCalcUnlabeled"), Qt::LeftButton);
        ASSERT_EQ(prompts_.messages.size(), 1U);
        EXPECT_NE(prompts_.messages[0].find(c.message), std::string::npos) << prompts_.messages[0];
        EXPECT_EQ(snapshot(), before);
        prompts_.messages.clear();
    }
}

TEST_F(LabeledWindow, ClicksDuringTheCalculationAreIgnored)
{
    calculateNative("C6H12O6");
    const TempDir saveDirectory;
    const WorkingDirectory cwd(saveDirectory.path());  // where a wrongly started save would write
    prompts_.answers = {QStringLiteral("spectrum")};

    // The window's own yields are not the engine's; those are counted and hooked here.
    const std::function<void()> windowPump = engine_.PumpEvents;
    int engineYields = 0;
    std::function<void()> atEngineYield;
    struct RestorePump {
        Engine& engine;
        std::function<void()> pump;
        ~RestorePump() { engine.PumpEvents = pump; }
    } const restore{engine_, windowPump};
    engine_.PumpEvents = [&] {
        ++engineYields;
        if (atEngineYield)
            atEngineYield();
        windowPump();
    };
    calculateLabeled(kGlucoseFractions);
    ASSERT_TRUE(prompts_.messages.empty());
    const int yieldsOfOneCalculation = engineYields;
    ASSERT_GT(yieldsOfOneCalculation, 0);
    const auto reference = snapshot();

    struct Arrival {
        std::string button;
        bool running;
    };
    std::vector<Arrival> arrivals;
    const char* const buttons[] = {"cmdCalculate", "cmdCalcUnlabeled", "cmdCalcfromData", "cmdSaveImage"};
    for (const char* name : buttons) {
        QPushButton* push = &button(name);
        QObject::connect(push, &QPushButton::clicked, push,
                         [&arrivals, name, this] { arrivals.push_back({name, form_.calculationRunning()}); });
        // Delivered at the calculation's first yield, after the fractions are read.
        QMetaObject::invokeMethod(push, [push] { QTest::mouseClick(push, Qt::LeftButton); }, Qt::QueuedConnection);
    }
    // And a click on every button at each of the engine's yields.
    atEngineYield = [&] {
        for (const char* name : buttons)
            QTest::mouseClick(&button(name), Qt::LeftButton);
    };
    engineYields = 0;
    QTest::mouseClick(&button("cmdCalcUnlabeled"), Qt::LeftButton);
    atEngineYield = nullptr;

    // The starting click reports last: its handler runs the whole calculation first.
    const std::size_t perRound = std::size(buttons);
    ASSERT_EQ(arrivals.size(), perRound * (1 + static_cast<std::size_t>(yieldsOfOneCalculation)) + 1);
    EXPECT_EQ(arrivals.back().button, "cmdCalcUnlabeled");
    EXPECT_FALSE(arrivals.back().running);
    arrivals.pop_back();
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        SCOPED_TRACE(std::to_string(i) + ": " + arrivals[i].button);
        EXPECT_EQ(arrivals[i].button, buttons[i % perRound]);
        EXPECT_TRUE(arrivals[i].running) << "the click arrived while calculating";
    }
    for (const char* name : buttons)
        EXPECT_TRUE(button(name).isEnabled()) << name << " stays enabled";
    EXPECT_EQ(engineYields, yieldsOfOneCalculation) << "no second engine run";
    EXPECT_TRUE(prompts_.messages.empty()) << "no MS data calculation: " << prompts_.messages.front();
    EXPECT_TRUE(prompts_.prompts.empty()) << "the save did not start";
    EXPECT_EQ(snapshot(), reference) << "no native calculation reset the fractions";
}

// A close at the engine's first yield (after the isotopologue with 1 label)
// stops the calculation there: no second isotopologue, nothing written, no
// message, and the event loop, so the program, ends.
TEST_F(LabeledWindow, ClosingTheWindowDuringTheCalculationEndsItAndTheProgram)
{
    calculateNative("C6H12O6");
    typeLines("txtMarkierung", kGlucoseFractions);
    auto before = snapshot();

    const std::function<void()> windowPump = engine_.PumpEvents;
    struct RestorePump {
        Engine& engine;
        std::function<void()> pump;
        ~RestorePump() { engine.PumpEvents = pump; }
    } const restore{engine_, windowPump};
    int engineYields = 0;
    engine_.PumpEvents = [&] {
        if (++engineYields == 1)
            QMetaObject::invokeMethod(&form_, &QWidget::close, Qt::QueuedConnection);
        windowPump();
    };
    bool handlerReturned = false;
    QTimer::singleShot(0, &form_, [&] {
        QTest::mouseClick(&button("cmdCalcUnlabeled"), Qt::LeftButton);
        handlerReturned = true;
    });
    constexpr int kHangGuardMilliseconds = 20000;
    QTimer::singleShot(kHangGuardMilliseconds, &form_, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QApplication::exec(), 0) << "the close ended the event loop";

    EXPECT_TRUE(handlerReturned);
    EXPECT_EQ(engineYields, 1) << "no engine call after the close";
    EXPECT_EQ(engine_.AtomCountX, 1) << "the last engine call was the one with 1 label";
    EXPECT_FALSE(form_.isVisible());
    EXPECT_FALSE(form_.calculationRunning());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
    EXPECT_EQ(snapshot(), before) << "the list, the sum line and the plot stay";
}

}  // namespace
