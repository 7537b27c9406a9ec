#pragma once

#include "pattern.h"
#include "user_messages.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Engine;

// The labeled mixture: the pattern of every isotopologue with b labeled carbon
// atoms (written "X"), weighted by its fraction, summed per nominal mass over the
// 101 masses BaseMass .. BaseMass + 100 and normalized to the rounded maximum.

inline constexpr int kMixtureMassCount = 101;

// The formula of txtMolecule without its carbon and X terms: blanks (' ' only)
// trimmed at both ends, every "C<CarbonCount>" and "X<XCount>" removed left to
// right (matches formed by a removal stay), then with a count of 1 the first
// "C" / "X" left. " CH4 " with (1, 0) gives "H4"; "ClCH3" with (1, 0) "lCH3".
std::string FormulaRemainder(std::string_view molecule, std::int16_t CarbonCount, std::int16_t XCount);

// FormulaRemainder and what its steps removed, for messages.
struct FormulaRemainderSteps {
    std::string remainder;
    std::string carbonTerm;  // "C6", removed carbonTermsRemoved times
    int carbonTermsRemoved = 0;
    std::string xTerm;       // "X0", removed xTermsRemoved times
    int xTermsRemoved = 0;
    std::string firstCIn;    // with CarbonCount 1: the symbol whose "C" went ("C", or "Cl"); empty if none did
    std::string firstXIn;    // the same for XCount 1 and "X"
};
FormulaRemainderSteps FormulaRemainderWithSteps(std::string_view molecule, std::int16_t CarbonCount,
                                                std::int16_t XCount);

// remainder + "C" + (CarbonCount - labels) + "X" + labels: ("H12O6", 6, 2)
// gives "H12O6C4X2".
std::string IsotopologueFormulaFor(std::string_view remainder, std::int16_t CarbonCount, std::int16_t labels);

// The fraction of each label count 0..CarbonCount from lines 0..CarbonCount: an
// empty or missing line gives 0 (skipped), further lines are not read. Throws
// CalculationError naming the label count ("2x:") for a line that is not a
// number (blanks only included), and kPleaseEnterValues when every one is 0.
std::vector<double> LabelFractions(const std::vector<std::string>& lines, std::int16_t CarbonCount,
                                   char decimalSeparator);

// Columns 0..CarbonCount + 1 by masses BaseMass..BaseMass + 100, all 0 at first.
// Column b holds the weighted pattern of b labels; column CarbonCount + 1 first
// the sums, then the normalized mixture values.
// @pre CarbonCount >= 0.
class MixtureMatrix {
public:
    MixtureMatrix(std::int16_t BaseMass, std::int16_t CarbonCount);

    // @pre 0 <= column <= sumColumn(), BaseMass <= mass <= lastMass().
    double& operator()(int column, int mass);
    double operator()(int column, int mass) const;

    std::int16_t baseMass() const { return baseMass_; }
    int lastMass() const { return baseMass_ + kMixtureMassCount - 1; }
    std::int16_t carbonCount() const { return carbonCount_; }
    int sumColumn() const { return carbonCount_ + 1; }

private:
    std::size_t index(int column, int mass) const;

    std::int16_t baseMass_;
    std::int16_t carbonCount_;
    std::vector<double> cells_;
};

// Column labels ← fraction × percent of each row at the row's own nominal mass
// (the first row's mass rounded, then one mass per row). Throws CalculationError,
// leaving the matrix unchanged, when the rows would start below BaseMass or run
// past BaseMass + 100; formula only goes into that message. @pre 0 <= labels <= carbonCount().
void AddIsotopologue(MixtureMatrix& matrix, std::int16_t labels, double fraction,
                     const std::vector<PatternRow>& Pattern, std::string_view formula);

// The sum column ← for every mass the sum of the cells of columns 0..CarbonCount
// that are greater than 0.
void SumPositiveCells(MixtureMatrix& matrix);

// ToInt16 of the largest sum, found as a running maximum that takes ToInt16 of
// every sum greater than it: 80.4 gives 80, 2.5 gives 2, 3.5 gives 4. Throws
// CalculationError when the largest sum is 0.5 or less, or 32767.5 or more.
std::int16_t MixtureMaximum(const MixtureMatrix& matrix, char decimalSeparator);

// The sum column ← RoundHalfEven(sum / maximum × 100, 2) for every mass.
// @pre maximum > 0.
void NormalizeMixture(MixtureMatrix& matrix, std::int16_t maximum);

// "Mass - Abun." and for each of the 101 masses CR LF, the mass, "  -  " and the
// value of the sum column; no CR LF after the last line.
std::string MixtureResultText(const MixtureMatrix& matrix, char decimalSeparator);

// The caption of lblTotal after a labeled calculation: "sum: " and the sum of
// the fractions it read (30 and 70 give "sum: 100"), as NumberToText writes it.
std::string MixtureTotalCaption(double fractionSum, char decimalSeparator);

struct MixtureValue {
    int mass;
    double value;  // percent of the maximum, 2 decimals
};

// What a labeled calculation reads: the current txtMolecule and txtMarkierung
// texts (CR LF lines) and BaseMass, CarbonCount and XCount of the last native
// calculation.
struct LabeledMixtureInput {
    std::string molecule;
    std::string fractions;
    std::int16_t BaseMass = 0;
    std::int16_t CarbonCount = 0;
    std::int16_t XCount = 0;
    char decimalSeparator = '.';
};

// Everything the window writes after a labeled calculation.
struct LabeledMixtureResult {
    std::string resultText;           // txtResult2
    std::string totalCaption;         // lblTotal: the sum of the fractions of lines 0..CarbonCount
    std::vector<MixtureValue> values;  // the 101 masses BaseMass..BaseMass + 100
    std::vector<double> unroundedValues;  // the same before the rounding to 2 decimals
    std::string IsotopologueFormula;  // built for b = CarbonCount, or empty
};

// The whole labeled calculation: one engine call per nonzero fraction, pumpEvents
// (may be empty) after the fractions are read and after the last engine call; the
// engine yields through its own PumpEvents. Everything is checked and computed
// before it returns; throws CalculationError (an engine failure with the engine's
// own message) and returns nothing then. The engine's Pattern and counts are
// left as its last call made them.
LabeledMixtureResult CalculateLabeledMixture(Engine& engine, const LabeledMixtureInput& input,
                                             const std::function<void()>& pumpEvents = {});

// The pattern of one isotopologue formula; throws CalculationError.
using PatternSource = std::function<std::vector<PatternRow>(const std::string& formula)>;

// The same with the isotopologue patterns from patternOf (the exact mode's, say).
LabeledMixtureResult CalculateLabeledMixture(const PatternSource& patternOf, const LabeledMixtureInput& input,
                                             const std::function<void()>& pumpEvents = {});
