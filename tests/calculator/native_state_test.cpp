/*
 * Checks how a calculated pattern becomes the state and the texts that the window works with. The
 * state keeps the pattern unrounded next to 16-bit values for base mass, peak count and carbon
 * count, so the tests go up to the edge of those ranges and one step past it. The text tests pin
 * down line breaks and decimal separators exactly.
 */
#include "native_calculation.h"

#include "calculation_error.h"
#include "calculation_error_matchers.h"

#include <gtest/gtest.h>

namespace {

using ::testing::StrEq;

TEST(NativeState, CopiesThePatternAndRoundsOnlyTheBaseMass)
{
    struct Case {
        double firstMass;
        std::int16_t baseMass;
    };
    // Each mass sits at or near a rounding edge. -32768.5 lies halfway between -32769 and -32768
    // and goes to the even one, which still fits.
    const Case cases[] = {
        {14.0, 14},
        {14.5, 14},           // halves go to the even neighbour
        {15.5, 16},
        {-32768.5, -32768},   // the lowest mass that still rounds into 16 bits
        {32767.49, 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstMass);
        const std::vector<PatternRow> pattern{{c.firstMass, 100.0}, {c.firstMass + 1, 1.1}};
        const NativeState state = NativeStateOf(pattern, 6, 2, '.');
        EXPECT_EQ(state.BaseMass, c.baseMass);
        ASSERT_EQ(state.NativePattern.size(), 2U);
        EXPECT_DOUBLE_EQ(state.NativePattern[0].mass, c.firstMass);  // unrounded
        EXPECT_DOUBLE_EQ(state.NativePattern[1].percent, 1.1);
        EXPECT_EQ(state.NativePeakCount, 2);
        EXPECT_EQ(state.CarbonCount, 6);
        EXPECT_EQ(state.XCount, 2);
    }
}

TEST(NativeState, PatternsBeyondTheWindowsLimitsAreRefused)
{
    struct Case {
        const char* why;
        std::vector<PatternRow> pattern;
        std::int16_t carbonCount;
        const char* message;
    };
    const std::vector<PatternRow> rows32767(32767, PatternRow{1.0, 0.0});
    // Every case breaks one limit and keeps the others, so the message shows which check refused
    // it. 32767.5 is a tie that goes to the even 32768, one too high for 16 bits, while 32767.49
    // above is accepted.
    const Case cases[] = {
        {"no rows", {}, 0, "The calculation gave no pattern to list."},
        {"32767 rows: one past the 16-bit row counter", rows32767, 0,
         "The pattern has 32767 masses; the window can list at most 32766."},
        {"32767 carbon atoms", {{12.0, 100.0}}, 32767,
         "The formula has 32767 carbon atoms; the window can prepare labeling lines for at most 32766."},
        {"first mass rounds to 32768", {{32767.5, 100.0}}, 0,
         "The lightest mass of the pattern, 32767.5, lies outside -32768 ... 32767; the window cannot use it."},
        {"first mass below -32768", {{-32769.0, 100.0}}, 0,
         "The lightest mass of the pattern, -32769, lies outside -32768 ... 32767; the window cannot use it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_THAT([&] { NativeStateOf(c.pattern, c.carbonCount, 0, '.'); },
                    ThrowsCalculationError(StrEq(c.message)));
    }
    // Both counts at their highest allowed value at once, so a limit set one too low would throw
    // here.
    EXPECT_NO_THROW(NativeStateOf(std::vector<PatternRow>(32766, PatternRow{1.0, 0.0}), 32766, 0, '.'));
}

TEST(NativeTexts, StatusKeepsTheFormulaAsTyped)
{
    EXPECT_EQ(NativeStatusText("CH2"), "Formula: CH2");
    EXPECT_EQ(NativeStatusText(" CH2 "), "Formula:  CH2 ");
}

TEST(NativeTexts, ResultListsEveryRowAfterTheHeader)
{
    // Line breaks stand between rows, with none after the last; the separator changes the numbers
    // only.
    const std::vector<PatternRow> pattern{{14, 100}, {15, 1.1}};
    EXPECT_EQ(NativeResultText(pattern, '.'), "Mass - Abund.\r\n14  -  100\r\n15  -  1.1");
    EXPECT_EQ(NativeResultText(pattern, ','), "Mass - Abund.\r\n14  -  100\r\n15  -  1,1");
}

TEST(NativeTexts, LabelingColumnsHaveOneLinePerLabelCount)
{
    // Here every line ends with a break, the last one too. Counts run from 0 up to the given
    // number, so 3 gives four lines, and captions and fractions have equally many.
    EXPECT_EQ(LabelCountCaptions(0), "0x:\r\n");
    EXPECT_EQ(DefaultFractions(0), "0\r\n");
    EXPECT_EQ(LabelCountCaptions(3), "0x:\r\n1x:\r\n2x:\r\n3x:\r\n");
    EXPECT_EQ(DefaultFractions(3), "0\r\n0\r\n0\r\n0\r\n");
}

}  // namespace
