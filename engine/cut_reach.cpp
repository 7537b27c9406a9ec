#include "cut_reach.h"

#include "number_text.h"
#include "rounding_error.h"

#include <cmath>

namespace {

constexpr double kPercent = 100;
constexpr double kDecimalSteps = 10;  // the printed decimal: one
constexpr double kHalf = 0.5;
// The bounds below are computed in doubles, a handful of roundings each, as the
// percentages are; and RoundHalfEven decides within this fraction of the half
// between two decimals (see PercentsAreSettled).
constexpr double kBoundRoundings = 16;
constexpr double kRoundingStepSlack = 0x1p-40;

// The cell of the printed decimal that value rounds into: k for value in
// ((k - 0.5) / 10, (k + 0.5) / 10).
double cellOf(double value) { return std::floor(value * kDecimalSteps + kHalf); }

// Whether every value from low to high rounds to one printed decimal, none of
// them on or near the half between two.
bool oneCell(double low, double high)
{
    const double cell = cellOf(low);
    return cell == cellOf(high) && low * kDecimalSteps + kHalf != cell;
}

}  // namespace

double IsotopologueTotal(std::span<const AtomRun> runs, const IsotopeTable& table, double& error)
{
    double total = 1.0;
    std::uint64_t roundings = 0;
    for (const AtomRun& run : runs) {
        const auto line = static_cast<std::size_t>(run.line - 1);
        const int isotopes = ToInt16(table.ElementInfo[line].isotopeCount);
        double atom = 0.0;
        for (int i = 0; i < isotopes; ++i)
            atom += table.IsotopeData[line][static_cast<std::size_t>(2 * i + 1)];
        // atom to the power of the run's atoms by squaring: the roundings of
        // any product tree of n factors count n - 1 times in all, and each
        // rounding of the atom's own sum n times.
        double power = 1.0;
        double square = atom;
        for (unsigned n = static_cast<unsigned>(run.atoms); n != 0; n >>= 1) {
            if (n & 1)
                power *= square;
            if (n > 1)
                square *= square;
        }
        total *= power;
        roundings += static_cast<std::uint64_t>(run.atoms) * static_cast<std::uint64_t>(isotopes + 1) + 1;
    }
    error = RoundingBound(roundings);
    return total;
}

bool CutMayChangePercents(const std::vector<LeafRow>& bins, double sumError, double total, double totalError)
{
    double largest = 0.0;
    double sum = 0.0;
    for (const LeafRow& bin : bins) {
        sum += bin[1];
        if (bin[1] > largest)
            largest = bin[1];
    }
    const double a = sumError;
    // Every exact sum of the isotopologues behind bins is within a of its bin;
    // what the cut dropped is the exact total less all of them.
    const double highTotal = total * (1 + totalError);
    const double lowSum = sum * (1 - a - RoundingBound(bins.size()));
    if (!std::isnormal(total) || !(largest > 0.0) || !(a < kHalf) || lowSum > highTotal)
        return true;
    const double dropped = highTotal - lowSum;
    const double exactError = kExactPatternError * highTotal;
    // The largest exact row lies between the exact sum at the largest bin and
    // the largest bin with all that was dropped.
    const double lowLargest = largest / (1 + a) - exactError;
    const double highLargest = largest / (1 - a) + dropped + exactError;
    if (!(lowLargest > 0.0))
        return true;
    const double widen = kBoundRoundings * kUnitRoundoff + kRoundingStepSlack;
    const auto lower = [widen](double x) { return x - std::abs(x) * widen; };
    const auto upper = [widen](double x) { return x + std::abs(x) * widen; };
    // A mass beyond the bins holds at most what was dropped: it must read 0.
    const double beyond = upper(kPercent * (dropped + exactError) / lowLargest);
    if (!(beyond < kHalf / kDecimalSteps))
        return true;
    for (const LeafRow& bin : bins) {
        const double low = lower(kPercent * (bin[1] / (1 + a) - exactError) / highLargest);
        const double high = upper(kPercent * (bin[1] / (1 - a) + dropped + exactError) / lowLargest);
        if (!oneCell(low, high))
            return true;
    }
    return false;
}
