/*
 * Types a native and a labeled intensity column into the window, clicks cmdCalcfromData and
 * compares the report box, the recorded messages and MsMatrix with fixed expected values.
 * columnLines localizes and pads the input, typeColumns enters it, and joinedWithCrLf builds the
 * expected report. Where a snapshot is taken, it comes after the typing and before the click, so
 * that the typed text does not count as a change. A successful run may alter the report and the
 * matrix but nothing else; a refused run must alter nothing and record exactly one message.
 */
#include "window_fixture.h"

#include <QByteArray>

#include <string>
#include <vector>

namespace {

constexpr int kPositions = 15;  // M, M+1 ... M+14
constexpr int kColumns = 18;    // native, ratios, labeled, 14 residuals and one never written

// A typed column: these lines, then "0" lines up to M+14.
std::vector<std::string> columnLines(std::vector<std::string> leading)
{
    // The caller's list stays as it was, because leading is a copy. With a decimal comma, {"0.5",
    // "0.05"} becomes "0,5" and "0,05", followed by 13 lines of "0", which have no separator to
    // convert.
    for (std::string& line : leading)
        line = localized(line);
    // resize cuts as well as pads: a list of more than 15 lines would silently lose its tail.
    leading.resize(kPositions, "0");
    return leading;
}

std::string joinedWithCrLf(const std::vector<std::string>& lines)
{
    // The separator goes in front of each line but the first, so the text ends without a line
    // break: {"a", "", "b"} gives "a\r\n\r\nb", and an empty list gives an empty text.
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i > 0 ? "\r\n" : "") + lines[i];
    return text;
}

// Native 100, 10, 0.5; labeled 50, 5.2, 50.1, 4.8, 0.2. The species amounts
// 50, 0.2 and 49.83 over S = 5.2 + 50.1 + 4.8; species 3 comes out -0.184.
const std::vector<std::string> kThreePeakNative = {"100", "10", "0.5"};
// The divisor S starts at M+1 and spans as many positions as species are listed. Three species
// give 60.1, without the 50 at M and the 0.2 at M+4, and 50 / 60.1 is the 83.19 % of the report.
const std::vector<std::string> kThreeSpeciesLabeled = {"50", "5.2", "50.1", "4.8", "0.2"};
// The total comes from the unrounded amounts, 100.03 / 60.1 = 166.44 %. Adding up the three
// rounded lines would give 166.43.
const std::vector<std::string> kThreeSpeciesReport = {
    "% labeled species:", "", "0 x: \t83.19", "1 x: \t0.33", "2 x: \t82.91", "", "total: 166.44%"};

class MsDataWindow : public WindowTest {
protected:
    // Both columns are always filled to 15 lines, so nothing typed by an earlier case of the same
    // test is left further down.
    void typeColumns(const std::vector<std::string>& native, const std::vector<std::string>& labeled)
    {
        typeLines("txtMSdataNative", columnLines(native));
        typeLines("txtMSdataLabeled", columnLines(labeled));
    }
    void calculate() { QTest::mouseClick(&button("cmdCalcfromData"), Qt::LeftButton); }
    std::string threeSpeciesReport() { return localized(joinedWithCrLf(kThreeSpeciesReport)); }
};

TEST_F(MsDataWindow, ThreeSpeciesGiveTheReportAndTheMatrix)
{
    typeColumns(kThreePeakNative, kThreeSpeciesLabeled);
    auto before = snapshot();
    calculate();

    // Google Test evaluates the streamed part only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
    EXPECT_EQ(boxText("txtMSdataResult"), threeSpeciesReport());

    const MsDataMatrix& matrix = form_.MsMatrix;
    // The dimensions are asserted, not just expected, because the element checks below index up to
    // column 17 and position 14.
    ASSERT_EQ(matrix.columnCount(), kColumns);
    ASSERT_EQ(matrix.positionCount(), kPositions);
    const double native[] = {100, 10, 0.5};
    const double ratios[] = {1, 0.1, 0.005};
    for (int j = 0; j < kPositions; ++j) {
        SCOPED_TRACE("position " + std::to_string(j));
        // Intensities are compared exactly since they are only read; the ratios are quotients and
        // get the few-ulp tolerance of EXPECT_DOUBLE_EQ.
        EXPECT_EQ(matrix(0, j), j < 3 ? native[j] : 0) << "column 0: the native intensities as read";
        EXPECT_DOUBLE_EQ(matrix(1, j), j < 3 ? ratios[j] : 0) << "column 1: native / native(0)";
        EXPECT_EQ(matrix(17, j), 0) << "column 17 is never written";
    }
    // Species 0 (50) takes 50, 5 and 0.25 away and leaves 0, 0.2, 49.85, 4.8. Species 1 (0.2) then
    // takes 0.2, 0.02 and 0.001, one position further down, which leaves these values.
    const double residual[] = {0, 0, 49.83, 4.799};  // column 4, after species 0 and 1
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(matrix(4, j), residual[j], 5e-5) << "column 4, position " << j;

    auto after = snapshot();
    // The two outputs of a successful run are removed from both snapshots; what remains must be
    // equal.
    for (const char* output : {"txtMSdataResult", "MsMatrix"}) {
        before.erase(output);
        after.erase(output);
    }
    EXPECT_EQ(after, before) << "nothing else changes";
}

// Whole-count areas of unlabeled glucose and of a 50 / 50 mix with U-13C6
// glucose give the report of the same data in percent: species 0 is 46132 of
// S = 53291, 86.57 %. An absolute stop at -0.01 once ended the walk at the
// -0.03 counts that the rounding leaves at M+1 and showed "0 x: 1458.49".
TEST_F(MsDataWindow, RawAreasGiveTheSameReportAsPercentages)
{
    // Species 4 is 75 less 46132 * 8 / 92263, about 71 counts, or 0.13 % of S. Species 1 comes out
    // slightly negative and is listed as 0.
    const std::vector<std::string> expected = {"% labeled species:", "", "0 x: \t86.57", "1 x: \t0", "2 x: \t0",
                                               "3 x: \t0", "4 x: \t0.13", "5 x: \t5.26", "6 x: \t86.59", "",
                                               "total: 178.55%"};
    struct Case {
        const char* why;
        std::vector<std::string> native;
        std::vector<std::string> labeled;
    };
    // A common factor of 100 cancels in every ratio, but the rounding residue at M+1 shrinks with
    // it from -0.03 to -0.0003. A limit of fixed size would treat the two cases differently.
    const Case cases[] = {
        {"raw areas", {"92263", "6326", "1322", "81", "8"},
         {"46132", "3163", "661", "41", "75", "2808", "46339", "204", "572", "2", "3"}},
        {"the areas divided by 100", {"922.63", "63.26", "13.22", "0.81", "0.08"},
         {"461.32", "31.63", "6.61", "0.41", "0.75", "28.08", "463.39", "2.04", "5.72", "0.02", "0.03"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        typeColumns(c.native, c.labeled);
        calculate();
        EXPECT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
        EXPECT_EQ(boxText("txtMSdataResult"), localized(joinedWithCrLf(expected)));
    }
}

TEST_F(MsDataWindow, RightAfterStartUpAsksForValuesAndChangesNothing)
{
    // Nothing has been typed, so both columns still hold zeros and there is no native intensity at
    // M to divide by.
    const auto before = snapshot();
    calculate();
    EXPECT_EQ(prompts_.messages, std::vector<std::string>{"please enter values!"});
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(form_.MsMatrix.empty());
    EXPECT_EQ(boxText("txtMSdataResult"), "");
}

TEST_F(MsDataWindow, ARefusedCalculationKeepsTheEarlierResult)
{
    // A report and a matrix must exist first; otherwise the unchanged snapshots below would prove
    // nothing about keeping them.
    typeColumns(kThreePeakNative, kThreeSpeciesLabeled);
    calculate();
    ASSERT_TRUE(prompts_.messages.empty());
    ASSERT_EQ(boxText("txtMSdataResult"), threeSpeciesReport());

    struct Case {
        const char* why;
        std::vector<std::string> native;
        std::string message;  // its start
    };
    const Case cases[] = {
        {"a native intensity of 0 at M", {"0", "10", "0.5"}, "please enter values!"},
        {"an empty first line", {"", "10", "0.5"}, "please enter values!"},
        {"a first line that is not a number", {"abc", "10", "0.5"},
         "The native column, line 1 (M): \"abc\" is not a number."},
        {"a later line that is not a number", {"100", "10", "0.5x"},
         "The native column, line 3 (M+2): \"" + localized("0.5") + "x\" is not a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        prompts_.messages.clear();
        // The labeled values differ from those of the first run, so a calculation that went ahead
        // in spite of the bad native column would show in the report.
        typeColumns(c.native, {"1", "2", "3"});
        const auto before = snapshot();
        calculate();
        ASSERT_EQ(prompts_.messages.size(), 1U);
        // rfind with position 0 matches only at the start of the text, so a message may go on
        // after the expected words.
        EXPECT_EQ(prompts_.messages[0].rfind(c.message, 0), 0U) << prompts_.messages[0];
        EXPECT_EQ(snapshot(), before) << "the matrix and the report of the three species stay";
        EXPECT_EQ(boxText("txtMSdataResult"), threeSpeciesReport());
    }
}

using MsDataLocale = WindowTest;

// Native 0.5, 0.05 and labeled 2, 0.7: species 2 and 0.5 over S = 0.7. A
// native first line misread as 0 would be refused instead.
TEST_F(MsDataLocale, ReadsAndWritesTheSystemDecimalSeparator)
{
    const QString point = QLocale::system().decimalPoint();
    // A run can name the separator it was set up for; a locale that did not take effect then fails
    // here. Without the variable the test accepts whatever separator the system has.
    const QByteArray expected = qgetenv("ISOTOPE_EXPECTED_DECIMAL_POINT");
    if (!expected.isEmpty()) {
        ASSERT_EQ(point.toStdString(), expected.toStdString()) << "the locale of this run is not in effect";
    }
    typeLines("txtMSdataNative", columnLines({"0.5", "0.05"}));
    typeLines("txtMSdataLabeled", columnLines({"2", "0.7"}));
    // Confirms that the box holds the localized input before the click, so a failure below lies in
    // the reading or the writing and not in the typing.
    ASSERT_EQ(boxText("txtMSdataNative").substr(0, 5), localized("0.5\r\n"));
    QTest::mouseClick(&button("cmdCalcfromData"), Qt::LeftButton);
    EXPECT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();
    EXPECT_EQ(boxText("txtMSdataResult"), localized(joinedWithCrLf({"% labeled species:", "", "0 x: \t285.71",
                                                                     "1 x: \t71.43", "", "total: 357.14%"})));
}

// The decimal separator of the other convention ("0.5" under a German locale)
// used to read 0 and give a plausible report; now it is refused with the
// separator the locale expects, and nothing changes.
TEST_F(MsDataLocale, AValueWithTheOtherSeparatorNamesTheExpectedOne)
{
    const std::string point = QLocale::system().decimalPoint().toStdString();
    const std::string other = point == "," ? "." : ",";
    typeLines("txtMSdataNative", columnLines({"100", "10", "0.5"}));
    // columnLines would convert the separator, so this column is padded by hand. With a decimal
    // comma the typed text is "5.2" and the message must suggest "5,2".
    std::vector<std::string> labeled = {"50", "5" + other + "2"};  // not localized
    labeled.resize(kPositions, "0");
    typeLines("txtMSdataLabeled", labeled);
    const auto before = snapshot();
    QTest::mouseClick(&button("cmdCalcfromData"), Qt::LeftButton);
    ASSERT_EQ(prompts_.messages.size(), 1U);
    EXPECT_EQ(prompts_.messages[0], "The labeled column, line 2 (M+1): \"5" + other + "2\" is not a number. Use '"
                                        + point + "' as the decimal separator: 5" + point + "2. Type a number (with '"
                                        + point + "' as the decimal separator) or leave the line empty for 0.");
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(boxText("txtMSdataResult"), "");
}

}  // namespace
