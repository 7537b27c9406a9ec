#include "pattern.h"

#include "calculation_error.h"
#include "number_text.h"
#include "rounding_error.h"

#include <cmath>
#include <string>
#include <utility>

namespace {

constexpr int kPercentDecimals = 1;
constexpr double kPercent = 100;
constexpr double kHalf = 0.5;
// RoundHalfEven steps from one decimal to the next within this fraction of the
// exact half between them (it decides on the binary value, or on a text of 15
// significant digits, both far inside it); the check keeps this far from a step.
constexpr double kRoundingStepSlack = 0x1p-40;
// 2r / (1 - r) stays below 3r for the errors accepted (below kMaxSettledError).
constexpr double kSpreadPerSumError = 3;
constexpr double kSpreadRoundings = 8;
constexpr double kMaxSettledError = 1e-3;

double percentOf(double sum, double maximum) { return (sum / maximum) * kPercent; }

// The largest sum, as a scan that takes a later row only when it is strictly greater.
double largestSum(const std::vector<LeafRow>& bins)
{
    double maximum = 0.0;
    for (const LeafRow& bin : bins)
        if (bin[1] > maximum)
            maximum = bin[1];
    return maximum;
}

// largestSum of a pattern that can be normalized.
double positiveLargestSum(const std::vector<LeafRow>& bins)
{
    const double maximum = largestSum(bins);
    if (!(maximum > 0.0))
        throw CalculationError("The pattern has no positive abundance: check the abundances of the "
                               "formula's elements in the isotope table.");
    return maximum;
}

}  // namespace

void QuickSort(std::vector<LeafRow>& Leaves, std::int32_t low, std::int32_t high, std::int16_t key)
{
    auto value = [&](std::int32_t row) { return Leaves[static_cast<std::size_t>(row - 1)][key]; };
    // The two parts of a partition are disjoint, so sorting them in either
    // order leaves the same rows: recursing into the smaller one and looping
    // over the larger keeps the stack depth logarithmic.
    for (;;) {
        std::int32_t i = low;
        std::int32_t j = high;
        const double pivot = value(ToInt32((static_cast<double>(low) + high) / 2));
        do {
            while (value(i) < pivot)
                ++i;
            while (value(j) > pivot)
                --j;
            if (i <= j) {
                std::swap(Leaves[static_cast<std::size_t>(i - 1)], Leaves[static_cast<std::size_t>(j - 1)]);
                ++i;
                --j;
            }
        } while (i <= j);

        const bool sortLow = low < j;
        const bool sortHigh = i < high;
        if (sortLow && sortHigh) {
            if (j - low < high - i) {
                QuickSort(Leaves, low, j, key);
                low = i;
            } else {
                QuickSort(Leaves, i, high, key);
                high = j;
            }
        } else if (sortLow) {
            high = j;
        } else if (sortHigh) {
            low = i;
        } else {
            return;
        }
    }
}

std::vector<PatternRow> BinPattern(std::vector<LeafRow>& Leaves)
{
    if (Leaves.empty())
        throw CalculationError("The formula gives no isotopologue to sum.");
    QuickSort(Leaves, 1, static_cast<std::int32_t>(Leaves.size()), 0);
    return NormalizePattern(MassSteps(MergeEqualMasses(Leaves)));
}

std::vector<LeafRow> MergeEqualMasses(const std::vector<LeafRow>& sortedLeaves)
{
    // The leaves of one mass stand together, in the order in which a full scan
    // for that mass would add them; the sum starts from 0.0 as that scan's does.
    std::vector<LeafRow> merged;
    for (std::size_t r = 0; r < sortedLeaves.size();) {
        const double mass = sortedLeaves[r][0];
        double sum = 0.0;
        while (r < sortedLeaves.size() && sortedLeaves[r][0] == mass)
            sum += sortedLeaves[r++][1];
        merged.push_back({mass, sum});
    }
    return merged;
}

std::vector<LeafRow> MassSteps(const std::vector<LeafRow>& mergedLeaves)
{
    std::vector<LeafRow> bins;
    MassSteps(mergedLeaves, bins);
    return bins;
}

void MassSteps(const std::vector<LeafRow>& mergedLeaves, std::vector<LeafRow>& bins)
{
    bins.clear();
    const double first = mergedLeaves.front()[0];
    const double last = mergedLeaves.back()[0];
    if (last - first < kMaxPatternRows)
        bins.reserve(static_cast<std::size_t>(last - first) + 1);
    std::size_t r = 0;
    for (double m = first; m <= last; m += 1.0) {
        if (bins.size() == kMaxPatternRows)
            throw CalculationError(TooManyPatternRowsMessage());
        while (r < mergedLeaves.size() && mergedLeaves[r][0] < m)
            ++r;
        const bool hit = r < mergedLeaves.size() && mergedLeaves[r][0] == m;
        bins.push_back({m, hit ? mergedLeaves[r][1] : 0.0});
    }
}

std::vector<PatternRow> NormalizePattern(const std::vector<LeafRow>& bins)
{
    std::vector<PatternRow> pattern;
    NormalizePattern(bins, pattern);
    return pattern;
}

void NormalizePattern(const std::vector<LeafRow>& bins, std::vector<PatternRow>& pattern)
{
    const double maximum = positiveLargestSum(bins);
    pattern.clear();
    pattern.reserve(bins.size());
    for (const LeafRow& bin : bins)
        pattern.push_back({bin[0], RoundHalfEven(percentOf(bin[1], maximum), kPercentDecimals)});
}

std::vector<PatternRow> UnroundedPattern(const std::vector<LeafRow>& bins)
{
    const double maximum = positiveLargestSum(bins);
    std::vector<PatternRow> pattern;
    pattern.reserve(bins.size());
    for (const LeafRow& bin : bins)
        pattern.push_back({bin[0], percentOf(bin[1], maximum)});
    return pattern;
}

bool PercentsAreSettled(const std::vector<LeafRow>& bins, double relativeError)
{
    if (!(relativeError >= 0 && relativeError < kMaxSettledError))
        return false;
    const double maximum = largestSum(bins);
    if (!(maximum > 0.0))
        return true;  // NormalizePattern refuses both alike
    // With every sum within r of its own, the largest moves by r as well, so a
    // quotient moves by at most 2r / (1 - r); the division and the multiplication
    // by 100 round once each on both sides, and the distance below rounds twice.
    const double spread = kSpreadPerSumError * relativeError + kSpreadRoundings * kUnitRoundoff + kRoundingStepSlack;
    const double scale = std::pow(10.0, kPercentDecimals);
    for (const LeafRow& bin : bins) {
        const double percent = percentOf(bin[1], maximum);
        if (percent == 0.0)
            continue;  // only a sum of 0 gives 0, and it gives 0 whatever the order
        const double steps = percent * scale;
        const double distance = std::abs(steps - (std::floor(steps) + kHalf)) / scale;
        if (distance <= percent * spread)
            return false;
    }
    return true;
}

std::string TooManyPatternRowsMessage()
{
    return "The pattern would have more than " + std::to_string(kMaxPatternRows)
           + " mass rows: the isotope masses in the table span too wide a range. Masses must be nominal "
             "(whole) numbers.";
}
