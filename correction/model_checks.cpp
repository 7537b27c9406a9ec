/*
 * Reads typed settings and returns either the value or the words that tell the user what was
 * needed. The public checks supply the wording and limits and leave the reading to shared helpers:
 * aboveZero for decimal numbers, noiseLevel for noise and wholeNumber for integers. Failure is
 * reported in the returned SettingCheck, whose value is then empty and whose text was built by
 * refused, except for the charge, which arrives as a number already.
 */
#include "model_checks.h"

#include "message_text.h"
#include "number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Limits in messages are printed with this mark, whichever marks the typed text was read with.
constexpr char kMessageDecimalMark = '.';

template <typename Value>
SettingCheck<Value> refused(std::string_view text, const std::string& needed)
{
    return {std::nullopt, "needs " + needed + ", not \"" + InputExcerpt(text) + "\""};
}

// The finite number text gives with the first of decimalMarks that reads it; nullopt for none.
std::optional<double> numberIn(std::string_view text, std::string_view decimalMarks)
{
    // The order of the marks matters, since the first one that gives a finite number decides. A
    // reading that fails or is not finite moves on to the next mark.
    for (const char mark : decimalMarks)
        if (const std::optional<double> number = TextToNumber(text, mark); number && std::isfinite(*number))
            return number;
    return std::nullopt;
}

// A noise level as it is typed with decimalMark: "0.02" is 2 % of each
// value, "0.001abs" an absolute 0.001 of the cluster's sum of 1; nullopt for
// anything else and a level outside 0 .. kMaxNoise, which no report could print.
std::optional<MeasurementNoise> noiseLevel(std::string_view text, char decimalMark)
{
    constexpr std::string_view kAbsoluteSuffix = "abs";
    MeasurementNoise noise;
    // The suffix has to come off before the number is read; what remains of "0.001abs" is "0.001".
    if (text.ends_with(kAbsoluteSuffix)) {
        noise.absolute = true;
        text.remove_suffix(kAbsoluteSuffix.size());
    }
    const std::optional<double> sd = TextToNumber(text, decimalMark);
    // Written as a negated range so that NaN is refused as well: its comparisons are false, and a
    // test for below 0 or above kMaxNoise would let it through.
    if (!sd || !(*sd >= 0 && *sd <= kMaxNoise))
        return std::nullopt;
    noise.sd = *sd;
    return noise;
}

// Zero and negative numbers get the same refusal as text that is no number, so needed has to
// describe the whole condition.
SettingCheck<double> aboveZero(std::string_view text, std::string_view decimalMarks, const std::string& needed)
{
    const std::optional<double> number = numberIn(text, decimalMarks);
    if (!number || !(*number > 0))
        return refused<double>(text, needed);
    return {number, {}};
}

// The whole text must be digits that fit the type: from_chars skips no spaces and takes no plus
// sign, and stop must reach the end, so "12px" is refused. Too large a number sets error instead
// of wrapping round, and an unsigned type takes no minus sign.
template <typename Whole>
SettingCheck<Whole> wholeNumber(std::string_view text, Whole lowest, Whole highest, std::string_view unit)
{
    Whole value{};
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value < lowest || value > highest)
        return refused<Whole>(text, "a whole number" + std::string(unit) + " in " + std::to_string(lowest) + " ... "
                                        + std::to_string(highest));
    return {value, {}};
}

}  // namespace

SettingCheck<double> CheckTracerPurity(std::string_view text, std::string_view decimalMarks)
{
    constexpr const char* kNeeded = "the share of the heavy isotope in a labeled atom, above 0 and at most 1 (0.99 for "
                                    "99 %)";
    SettingCheck<double> purity = aboveZero(text, decimalMarks, kNeeded);
    // aboveZero checks the lower bound only, so 1.2 gets this far and is refused with the same
    // words, while exactly 1 passes.
    if (purity.value && *purity.value > 1)
        return refused<double>(text, kNeeded);
    return purity;
}

SettingCheck<double> CheckResolvingPower(std::string_view text, std::string_view decimalMarks)
{
    return aboveZero(text, decimalMarks, "a resolving power above 0 (70000)");
}

SettingCheck<double> CheckResolutionMz(std::string_view text, std::string_view decimalMarks)
{
    return aboveZero(text, decimalMarks, "the m/z above 0 at which the resolving power holds");
}

SettingCheck<int> CheckCharge(int charge)
{
    if (charge == 0)
        return {std::nullopt, "needs the ions' charge, not 0 (1 or -1 for singly charged ions)"};
    return {charge, {}};
}

SettingCheck<std::uint64_t> CheckSeed(std::string_view text)
{
    // Both limits are given as std::uint64_t to select that overload; a plain 0 beside the 64-bit
    // maximum would make the call ambiguous.
    return CheckWholeNumber(text, std::uint64_t{0}, std::numeric_limits<std::uint64_t>::max());
}

SettingCheck<MeasurementNoise> CheckNoise(std::string_view text, std::string_view decimalMarks)
{
    // Each mark is tried on the whole text, suffix included, and the first level within range is
    // taken. The refusal comes only after the last mark has failed.
    for (const char mark : decimalMarks)
        if (const std::optional<MeasurementNoise> noise = noiseLevel(text, mark))
            return {noise, {}};
    return refused<MeasurementNoise>(text, "a standard deviation from 0 to " + NumberToText(kMaxNoise, kMessageDecimalMark)
                                               + ", relative to each value (0.02 for 2 %) or absolute with the "
                                                 "suffix abs (0.001abs)");
}

SettingCheck<int> CheckWholeNumber(std::string_view text, int lowest, int highest, std::string_view unit)
{
    return wholeNumber(text, lowest, highest, unit);
}

SettingCheck<std::uint64_t> CheckWholeNumber(std::string_view text, std::uint64_t lowest, std::uint64_t highest,
                                             std::string_view unit)
{
    return wholeNumber(text, lowest, highest, unit);
}
