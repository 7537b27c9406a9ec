/*
 * Finds where a listed pattern prints differently from the exact one and words a note about the
 * widest gap. CutNote computes the exact rows, LargestPrintedDifference pairs both lists by mass,
 * and CutNoteText phrases the winner. A failed exact calculation or identical printed values end
 * in no note.
 */
#include "cut_note.h"

#include "exact_pattern.h"
#include "number_text.h"

#include <cmath>
#include <exception>
#include <map>
#include <utility>

namespace {

// Used only for comparing, so it need not match the separator the user sees.
constexpr char kCompareSeparator = '.';
// Differences are rounded here, far below any printed decimal and above the
// noise of subtracting two rounded doubles (1 - 0.8 is 0.19999999999999996).
constexpr int kPointsDecimals = 9;

// Both patterns are rounded by the same rule, so "prints differently" is decided
// on the texts the list would show rather than on doubles.
bool printsDifferently(double a, double b)
{
    return NumberToText(a, kCompareSeparator) != NumberToText(b, kCompareSeparator);
}

double points(const PrintedDifference& difference)
{
    return RoundHalfEven(std::abs(difference.listed - difference.exact), kPointsDecimals);
}

}  // namespace

std::optional<PrintedDifference> LargestPrintedDifference(const std::vector<PatternRow>& listed,
                                                         const std::vector<PatternRow>& exact)
{
    // Rows pair up only when their masses are equal as doubles; the ordered keys also let the loop
    // below visit the lightest mass first.
    std::map<double, PrintedDifference> byMass;
    for (const PatternRow& row : listed)
        byMass.emplace(row.mass, PrintedDifference{row.mass, 0.0, 0.0}).first->second.listed = row.percent;
    // emplace keeps an entry that the first loop made, so listed survives here; a mass repeated
    // within one list ends with its last percent.
    for (const PatternRow& row : exact)
        byMass.emplace(row.mass, PrintedDifference{row.mass, 0.0, 0.0}).first->second.exact = row.percent;

    std::optional<PrintedDifference> largest;
    for (const auto& [mass, difference] : byMass) {
        if (!printsDifferently(difference.listed, difference.exact))
            continue;
        // Strictly greater, so a tie keeps the earlier, lighter mass; gaps of 1 - 0.8 and 0.2 both
        // round to 0.2 and tie.
        if (!largest || points(difference) > points(*largest))
            largest = difference;
    }
    return largest;
}

std::string CutNoteText(const PrintedDifference& difference, char decimalSeparator)
{
    const auto text = [decimalSeparator](double x) { return NumberToText(x, decimalSeparator); };
    return "The 1e-6 cut changes this list by up to " + text(points(difference))
           + " points: mass " + text(difference.mass) + " reads " + text(difference.listed) + ", exact "
           + text(difference.exact) + ". isotope-calculator --exact shows the exact pattern.";
}

std::optional<std::string> CutNote(const IsotopeTable& table, const std::string& formula,
                                   const std::vector<PatternRow>& listed, char decimalSeparator)
{
    std::vector<PatternRow> exact;
    try {
        exact = ExactPattern(table, formula, kIsotopeTableFileName).Pattern;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const std::optional<PrintedDifference> difference = LargestPrintedDifference(listed, exact);
    if (!difference)
        return std::nullopt;
    return CutNoteText(*difference, decimalSeparator);
}
