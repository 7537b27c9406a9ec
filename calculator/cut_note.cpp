#include "cut_note.h"

#include "exact_pattern.h"
#include "number_text.h"

#include <cmath>
#include <exception>
#include <utility>

namespace {

constexpr char kCompareSeparator = '.';
// Differences are rounded here, far below any printed decimal and above the
// noise of subtracting two rounded doubles (1 - 0.8 is 0.19999999999999996).
constexpr int kPointsDecimals = 9;

// Both patterns are rounded by the same rule, so "prints differently" is decided
// on the texts the list would show rather than on doubles.
bool printsDifferently(double a, double b)
{
    if (a == b && std::signbit(a) == std::signbit(b))
        return false;  // one value, one text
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
    // Both in ascending mass: one merge visits every mass of either in order.
    std::optional<PrintedDifference> largest;
    std::size_t l = 0;
    std::size_t e = 0;
    while (l < listed.size() || e < exact.size()) {
        PrintedDifference difference{};
        if (e == exact.size() || (l < listed.size() && listed[l].mass < exact[e].mass)) {
            difference = {listed[l].mass, listed[l].percent, 0.0};
            ++l;
        } else if (l == listed.size() || exact[e].mass < listed[l].mass) {
            difference = {exact[e].mass, 0.0, exact[e].percent};
            ++e;
        } else {
            difference = {listed[l].mass, listed[l].percent, exact[e].percent};
            ++l;
            ++e;
        }
        if (!printsDifferently(difference.listed, difference.exact))
            continue;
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
    ExactPatternMaker exact;
    return CutNote(exact, table, formula, listed, decimalSeparator);
}

namespace {

// The note for listed against the exact pattern that exactPattern makes;
// nothing where it cannot be made.
template <typename ExactOf>
std::optional<std::string> noteAgainst(const ExactOf& exactPattern, const std::vector<PatternRow>& listed,
                                       char decimalSeparator)
{
    const std::vector<PatternRow>* pattern = nullptr;
    try {
        pattern = &exactPattern();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const std::optional<PrintedDifference> difference = LargestPrintedDifference(listed, *pattern);
    if (!difference)
        return std::nullopt;
    return CutNoteText(*difference, decimalSeparator);
}

}  // namespace

std::optional<std::string> CutNote(ExactPatternMaker& exact, const IsotopeTable& table, const std::string& formula,
                                   const std::vector<PatternRow>& listed, char decimalSeparator)
{
    return noteAgainst([&]() -> const std::vector<PatternRow>& {
        return exact.Pattern(table, formula, kIsotopeTableFileName);
    }, listed, decimalSeparator);
}

std::optional<std::string> CutNote(ExactPatternMaker& exact, const IsotopeTable& table, std::span<const AtomRun> runs,
                                   const std::vector<PatternRow>& listed, char decimalSeparator)
{
    return noteAgainst([&]() -> const std::vector<PatternRow>& {
        return exact.Pattern(table, runs, kIsotopeTableFileName);
    }, listed, decimalSeparator);
}
