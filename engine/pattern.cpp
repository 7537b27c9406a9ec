#include "pattern.h"

#include "calculation_error.h"
#include "number_text.h"

#include <string>
#include <utility>

namespace {

constexpr int kPercentDecimals = 1;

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

std::vector<PatternRow> BinPattern(std::vector<LeafRow>& Leaves, std::vector<LeafRow>& SortedLeaves)
{
    const std::size_t k = Leaves.size();
    if (k == 0)
        throw CalculationError("The formula gives no isotopologue to sum.");
    QuickSort(Leaves, 1, static_cast<std::int32_t>(k), 0);
    SortedLeaves = Leaves;

    // One pass over the sorted leaves: the leaves of mass m stand together, in
    // the order in which a full scan for m would add them.
    std::vector<LeafRow> bins;
    const double first = SortedLeaves.front()[0];
    const double last = SortedLeaves.back()[0];
    std::size_t r = 0;
    for (double m = first; m <= last; m += 1.0) {
        if (bins.size() == kMaxPatternRows)
            throw CalculationError(TooManyPatternRowsMessage());
        double sum = 0.0;
        while (r < k && SortedLeaves[r][0] < m)
            ++r;
        while (r < k && SortedLeaves[r][0] == m)
            sum += SortedLeaves[r++][1];
        bins.push_back({m, sum});
    }
    return NormalizePattern(bins);
}

std::vector<PatternRow> NormalizePattern(const std::vector<LeafRow>& bins)
{
    double maximum = 0.0;
    for (const LeafRow& bin : bins)
        if (bin[1] > maximum)
            maximum = bin[1];
    if (!(maximum > 0.0))
        throw CalculationError("The pattern has no positive abundance: check the abundances of the "
                               "formula's elements in the isotope table.");
    std::vector<PatternRow> pattern;
    pattern.reserve(bins.size());
    for (const LeafRow& bin : bins)
        pattern.push_back({bin[0], RoundHalfEven((bin[1] / maximum) * 100, kPercentDecimals)});
    return pattern;
}

std::string TooManyPatternRowsMessage()
{
    return "The pattern would have more than " + std::to_string(kMaxPatternRows)
           + " mass rows: the isotope masses in the table span too wide a range. Masses must be nominal "
             "(whole) numbers.";
}
