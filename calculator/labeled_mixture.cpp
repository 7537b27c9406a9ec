#include "labeled_mixture.h"

#include "calculation_error.h"
#include "engine.h"
#include "formula_parser.h"
#include "line_breaks.h"
#include "list_separators.h"
#include "message_text.h"
#include "number_text.h"
#include "remainder_check.h"

#include <cmath>
#include <numeric>
#include <utility>

namespace {

constexpr const char* kMixtureHeader = "Mass - Abun.";
constexpr const char* kTotalCaptionStart = "sum: ";
constexpr int kValueDecimals = 2;
constexpr double kPercent = 100;
// The maximum must round into 1..32767 to divide by it as a 16-bit number.
constexpr double kSmallestSumLimit = 0.5;
constexpr double kLargestSumLimit = 32767.5;

std::string countText(int count) { return NumberToText(count, '.'); }

// A mixture value before its rounding: the sum in percent of the rounded maximum.
double mixturePercent(double sum, std::int16_t maximum) { return (sum / maximum) * kPercent; }

// Removes every match, scanning once from the left, so a match that a removal
// brings together stays; returns how many it removed.
int removeAll(std::string& text, std::string_view match)
{
    std::string out;
    out.reserve(text.size());
    int removed = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (std::string_view(text).substr(i, match.size()) == match) {
            i += match.size();
            ++removed;
        } else {
            out.push_back(text[i++]);
        }
    }
    text = std::move(out);
    return removed;
}

// The term "C6" of symbol 'C' and count 6. Built by appending: GCC 12 warns
// falsely (-Wrestrict) on "C" + string at -O3.
std::string term(char symbol, std::int16_t count)
{
    std::string text(1, symbol);
    text += countText(count);
    return text;
}

// Removes the first c; returns the symbol it began ("C", or "Cl" when a
// lower-case letter follows), empty when the text holds no c.
std::string removeFirst(std::string& text, char c)
{
    const std::size_t at = text.find(c);
    if (at == std::string::npos)
        return {};
    const bool lowerFollows = at + 1 < text.size() && IsLowerChar(std::string_view(text).substr(at + 1, 1));
    std::string symbol = text.substr(at, lowerFollows ? 2 : 1);
    text.erase(at, 1);
    return symbol;
}

}  // namespace

FormulaRemainderSteps FormulaRemainderWithSteps(std::string_view molecule, std::int16_t CarbonCount,
                                                std::int16_t XCount)
{
    FormulaRemainderSteps steps;
    steps.remainder = std::string(TrimBlanks(molecule));
    steps.carbonTerm = term('C', CarbonCount);
    steps.carbonTermsRemoved = removeAll(steps.remainder, steps.carbonTerm);
    steps.xTerm = term('X', XCount);
    steps.xTermsRemoved = removeAll(steps.remainder, steps.xTerm);
    if (CarbonCount == 1)
        steps.firstCIn = removeFirst(steps.remainder, 'C');
    if (XCount == 1)
        steps.firstXIn = removeFirst(steps.remainder, 'X');
    return steps;
}

std::string FormulaRemainder(std::string_view molecule, std::int16_t CarbonCount, std::int16_t XCount)
{
    return FormulaRemainderWithSteps(molecule, CarbonCount, XCount).remainder;
}

std::string IsotopologueFormulaFor(std::string_view remainder, std::int16_t CarbonCount, std::int16_t labels)
{
    return std::string(remainder) + "C" + countText(CarbonCount - labels) + "X" + countText(labels);
}

std::vector<double> LabelFractions(const std::vector<std::string>& lines, std::int16_t CarbonCount,
                                   char decimalSeparator)
{
    std::vector<double> fractions(static_cast<std::size_t>(CarbonCount) + 1, 0.0);
    bool anyNonzero = false;
    for (std::size_t b = 0; b < fractions.size() && b < lines.size(); ++b) {
        if (lines[b].empty())
            continue;
        const auto f = TextToNumber(lines[b], decimalSeparator);
        if (!f)
            throw CalculationError("The fraction for " + countText(static_cast<int>(b)) + "x: cannot be read: "
                                   + NotANumberReason(lines[b], decimalSeparator)
                                   + " Enter a number or leave the line empty.");
        fractions[b] = *f;
        anyNonzero = anyNonzero || *f != 0;
    }
    if (!anyNonzero)
        throw CalculationError(kPleaseEnterValues);
    return fractions;
}

MixtureMatrix::MixtureMatrix(std::int16_t BaseMass, std::int16_t CarbonCount)
    : baseMass_(BaseMass),
      carbonCount_(CarbonCount),
      cells_((static_cast<std::size_t>(CarbonCount) + 2) * kMixtureMassCount, 0.0)
{
}

std::size_t MixtureMatrix::index(int column, int mass) const
{
    return static_cast<std::size_t>(column) * kMixtureMassCount + static_cast<std::size_t>(mass - baseMass_);
}

double& MixtureMatrix::operator()(int column, int mass) { return cells_[index(column, mass)]; }

double MixtureMatrix::operator()(int column, int mass) const { return cells_[index(column, mass)]; }

void AddIsotopologue(MixtureMatrix& matrix, std::int16_t labels, double fraction,
                     const std::vector<PatternRow>& Pattern, std::string_view formula)
{
    // Each row goes to its own nominal mass. An isotopologue with b labels has
    // its lightest mass at BaseMass + b only when the X line has no isotope
    // below 13; with a label purity under 100 % (X,12,0.01,13,0.99) its pattern
    // starts lower, and placing it from BaseMass + b would shift every peak.
    const int k = static_cast<int>(Pattern.size());
    const double firstMass = k > 0 ? std::nearbyint(Pattern.front().mass) : matrix.baseMass() + labels;
    if (!(firstMass >= matrix.baseMass()))
        throw CalculationError("The pattern of " + InputExcerpt(formula) + " starts at mass "
                               + NumberToText(firstMass, '.') + ", below the base mass "
                               + countText(matrix.baseMass())
                               + " of the native molecule: the X line of the isotope table has an isotope "
                                 "lighter than those of the C line, or the formula or the table changed since "
                                 "the native calculation. Check the X line, then calculate the native molecule "
                                 "again.");
    if (firstMass + (k - 1) > matrix.lastMass())
        throw CalculationError("The pattern of " + InputExcerpt(formula) + " has " + countText(k)
                               + " masses; from mass " + NumberToText(firstMass, '.')
                               + " on it runs past mass " + countText(matrix.lastMass())
                               + ", the last of the masses the mixture lists.");
    const int first = static_cast<int>(firstMass);
    for (int r = 1; r <= k; ++r)
        matrix(labels, first + r - 1) = fraction * Pattern[static_cast<std::size_t>(r - 1)].percent;
}

void SumPositiveCells(MixtureMatrix& matrix)
{
    for (int m = matrix.baseMass(); m <= matrix.lastMass(); ++m) {
        double sum = 0;
        for (int j = 0; j <= matrix.carbonCount(); ++j)
            if (matrix(j, m) > 0)
                sum += matrix(j, m);
        matrix(matrix.sumColumn(), m) = sum;
    }
}

std::int16_t MixtureMaximum(const MixtureMatrix& matrix, char decimalSeparator)
{
    const int column = matrix.sumColumn();
    int largestAt = matrix.baseMass();
    for (int m = matrix.baseMass(); m <= matrix.lastMass(); ++m)
        if (matrix(column, m) > matrix(column, largestAt))
            largestAt = m;
    const double largest = matrix(column, largestAt);
    const std::string where = "the largest sum of the weighted patterns (at mass " + countText(largestAt)
                              + ", positive parts only) is " + NumberToText(largest, decimalSeparator);
    if (largest <= kSmallestSumLimit)
        throw CalculationError("The fractions are too small to normalize: " + where
                               + ", and it must be greater than " + NumberToText(kSmallestSumLimit, decimalSeparator)
                               + ". Enter larger fractions.");
    if (largest >= kLargestSumLimit)
        throw CalculationError("The fractions are too large to normalize: " + where
                               + ", and it must be smaller than " + NumberToText(kLargestSumLimit, decimalSeparator)
                               + ". Enter smaller fractions.");

    // Each sum is compared with the maximum rounded so far, as the values are
    // later divided by this rounded maximum and not by the largest sum.
    std::int16_t maximum = 0;
    for (int m = matrix.baseMass(); m <= matrix.lastMass(); ++m)
        if (matrix(column, m) > maximum)
            maximum = ToInt16(matrix(column, m));
    return maximum;
}

void NormalizeMixture(MixtureMatrix& matrix, std::int16_t maximum)
{
    const int column = matrix.sumColumn();
    for (int m = matrix.baseMass(); m <= matrix.lastMass(); ++m)
        matrix(column, m) = RoundHalfEven(mixturePercent(matrix(column, m), maximum), kValueDecimals);
}

std::string MixtureResultText(const MixtureMatrix& matrix, char decimalSeparator)
{
    std::string text = kMixtureHeader;
    for (int m = matrix.baseMass(); m <= matrix.lastMass(); ++m) {
        text += kCrLf;
        text += NumberToText(m, decimalSeparator);
        text += kPatternRowSeparator;
        text += NumberToText(matrix(matrix.sumColumn(), m), decimalSeparator);
    }
    return text;
}

std::string MixtureTotalCaption(double fractionSum, char decimalSeparator)
{
    return kTotalCaptionStart + NumberToText(fractionSum, decimalSeparator);
}

LabeledMixtureResult CalculateLabeledMixture(Engine& engine, const LabeledMixtureInput& input,
                                             const std::function<void()>& pumpEvents)
{
    const PatternSource patternOf = [&engine](const std::string& formula) {
        engine.CalculateIsotopePattern(formula);
        return engine.Pattern;
    };
    return CalculateLabeledMixture(patternOf, input, pumpEvents);
}

LabeledMixtureResult CalculateLabeledMixture(const PatternSource& patternOf, const LabeledMixtureInput& input,
                                             const std::function<void()>& pumpEvents)
{
    const std::int16_t C = input.CarbonCount;
    CheckFormulaRemainder(input.molecule, C, input.XCount);
    const std::string remainder = FormulaRemainder(input.molecule, C, input.XCount);
    MixtureMatrix matrix(input.BaseMass, C);
    // Every line is read before the first engine call, so a typing error is
    // reported at once and not after the isotopologues before it.
    const std::vector<double> fractions =
        LabelFractions(SplitAtCrLf(input.fractions), C, input.decimalSeparator);

    LabeledMixtureResult result;
    // Empty and missing lines read 0, lines after line C are not read; a
    // negative fraction counts with its sign, as it was typed.
    result.totalCaption =
        MixtureTotalCaption(std::accumulate(fractions.begin(), fractions.end(), 0.0), input.decimalSeparator);
    if (pumpEvents)
        pumpEvents();

    for (int b = 0; b <= C; ++b) {
        result.IsotopologueFormula.clear();
        const double f = fractions[static_cast<std::size_t>(b)];
        if (f == 0)
            continue;
        const auto labels = static_cast<std::int16_t>(b);
        result.IsotopologueFormula = IsotopologueFormulaFor(remainder, C, labels);
        AddIsotopologue(matrix, labels, f, patternOf(result.IsotopologueFormula), result.IsotopologueFormula);
    }
    if (pumpEvents)
        pumpEvents();

    SumPositiveCells(matrix);
    const std::int16_t maximum = MixtureMaximum(matrix, input.decimalSeparator);
    result.unroundedValues.reserve(kMixtureMassCount);
    for (int m = matrix.baseMass(); m <= matrix.lastMass(); ++m)
        result.unroundedValues.push_back(mixturePercent(matrix(matrix.sumColumn(), m), maximum));
    NormalizeMixture(matrix, maximum);
    result.resultText = MixtureResultText(matrix, input.decimalSeparator);
    result.values.reserve(kMixtureMassCount);
    for (int m = matrix.baseMass(); m <= matrix.lastMass(); ++m)
        result.values.push_back({m, matrix(matrix.sumColumn(), m)});
    return result;
}
