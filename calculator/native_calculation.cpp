/*
 * Turns a computed native pattern and its atom counts into what the window shows and keeps: the
 * result list, the start lines of the labeling columns, the status line and a state record with
 * 16-bit counts. The text builders are independent of each other and check nothing; the limits are
 * enforced in NativeStateOf, which throws before it fills any field.
 */
#include "native_calculation.h"

#include "calculation_error.h"
#include "line_breaks.h"
#include "list_separators.h"
#include "number_text.h"

namespace {

constexpr const char* kNativeHeader = "Mass - Abund.";

}  // namespace

std::string NativeResultText(const std::vector<PatternRow>& Pattern, char decimalSeparator)
{
    std::string text = kNativeHeader;
    for (const PatternRow& row : Pattern) {
        text += kCrLf;
        text += NumberToText(row.mass, decimalSeparator);
        text += kPatternRowSeparator;
        text += NumberToText(row.percent, decimalSeparator);
    }
    return text;
}

// A count of 0 still gives one line, 2 gives "0x:", "1x:" and "2x:", and a negative count gives an
// empty text. DefaultFractions runs the same loop, so for one count both texts have equally many
// lines.
std::string LabelCountCaptions(int carbonCount)
{
    std::string text;
    for (int n = 0; n <= carbonCount; ++n) {
        text += NumberToText(n, '.') + "x:";
        text += kCrLf;
    }
    return text;
}

std::string DefaultFractions(int carbonCount)
{
    std::string text;
    for (int n = 0; n <= carbonCount; ++n) {
        text += "0";
        text += kCrLf;
    }
    return text;
}

namespace {

constexpr const char* kStatusPrefix = "Formula: ";
// Counts and row numbers of the window are 16-bit; 32767 itself is kept free so
// that a loop counter running one past the last row cannot overflow.
constexpr int kWindowCountLimit = 32767;
constexpr double kLowestBaseMass = -32768.5;  // rounds to -32768 (half to even)
constexpr double kHighestBaseMass = 32767.5;  // rounds to 32768, one too many

}  // namespace

std::string NativeStatusText(const std::string& formula)
{
    return kStatusPrefix + formula;
}

NativeState NativeStateOf(const std::vector<PatternRow>& Pattern, std::int16_t AtomCountC,
                          std::int16_t AtomCountX, char decimalSeparator)
{
    if (Pattern.empty())
        throw CalculationError("The calculation gave no pattern to list.");
    // Passing this check makes the later cast of the size to 16 bits lossless: 32766 rows are
    // accepted, 32767 are not.
    if (Pattern.size() >= static_cast<std::size_t>(kWindowCountLimit))
        throw CalculationError("The pattern has " + std::to_string(Pattern.size())
                               + " masses; the window can list at most "
                               + std::to_string(kWindowCountLimit - 1) + ".");
    if (AtomCountC >= kWindowCountLimit)
        throw CalculationError("The formula has " + std::to_string(AtomCountC)
                               + " carbon atoms; the window can prepare labeling lines for at most "
                               + std::to_string(kWindowCountLimit - 1) + ".");
    // Reading front() relies on the empty pattern having been refused above.
    const double firstMass = Pattern.front().mass;
    // The negated form also refuses a NaN mass, for which both comparisons are false.
    if (!(firstMass >= kLowestBaseMass && firstMass < kHighestBaseMass))
        throw CalculationError("The lightest mass of the pattern, " + NumberToText(firstMass, decimalSeparator)
                               + ", lies outside -32768 ... 32767; the window cannot use it.");

    NativeState state;
    state.NativePattern = Pattern;
    state.NativePeakCount = static_cast<std::int16_t>(Pattern.size());
    state.BaseMass = ToInt16(firstMass);
    state.CarbonCount = AtomCountC;
    state.XCount = AtomCountX;
    return state;
}
