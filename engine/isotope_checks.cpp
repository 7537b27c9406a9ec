#include "isotope_checks.h"

#include "calculation_error.h"
#include "message_text.h"
#include "number_text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr char kDecimalMark = '.';

std::string numberText(double x) { return NumberToText(x, kDecimalMark); }

// A whole mass with all its digits (123456789012345680, as a double holds
// 123456789012345678), where NumberToText would write 1.23456789012346e+17.
std::string massText(double mass)
{
    constexpr double kLongLongLimit = 9.2e18;
    if (std::floor(mass) == mass && std::abs(mass) < kLongLongLimit)
        return std::to_string(static_cast<long long>(mass));
    return numberText(mass);
}

std::size_t rowOf(std::int16_t line) { return static_cast<std::size_t>(line - 1); }

// "The isotope table t.txt, line 3 (C),"
std::string tableLine(const std::string& tableName, const ElementRow& row)
{
    return "The isotope table " + PathForMessage(tableName) + ", line " + std::to_string(row.fileLine) + " ("
           + InputExcerpt(row.symbol) + "),";
}

int isotopesOf(const ElementRow& row) { return ToInt16(row.isotopeCount); }

double massOf(const IsotopeRow& cells, int isotope) { return cells[static_cast<std::size_t>(2 * isotope)]; }

double abundanceOf(const IsotopeRow& cells, int isotope) { return cells[static_cast<std::size_t>(2 * isotope + 1)]; }

double abundanceSum(const ElementRow& row, const IsotopeRow& cells)
{
    double sum = 0;
    const int isotopes = isotopesOf(row);
    for (int i = 0; i < isotopes; ++i)
        sum += abundanceOf(cells, i);
    return sum;
}

double heaviestMagnitude(const ElementRow& row, const IsotopeRow& cells)
{
    double heaviest = 0;
    const int isotopes = isotopesOf(row);
    for (int i = 0; i < isotopes; ++i)
        heaviest = std::max(heaviest, std::abs(massOf(cells, i)));
    return heaviest;
}

std::string stepMassLimitText()
{
    return "from 2^53 = " + std::to_string(kMaxExactStepMassWhole)
           + " on, a double cannot count masses in steps of 1 exactly, so the pattern's nominal masses would be "
             "wrong. Masses are nominal masses, 12 for carbon.";
}

// The first fault of a line on its own, in the order the checks look for them.
struct LineFault {
    enum Kind { kNone, kDecimalCommas, kNegativeAbundance, kStepMass, kInfiniteSum } kind = kNone;
    int isotope = 0;  // from 0, for the two faults of one isotope
};

LineFault faultOf(const ElementRow& row, const IsotopeRow& cells)
{
    if (!row.decimalCommaReading.empty())
        return {LineFault::kDecimalCommas};
    const int isotopes = isotopesOf(row);
    for (int i = 0; i < isotopes; ++i) {
        if (abundanceOf(cells, i) < 0)
            return {LineFault::kNegativeAbundance, i};
        if (std::abs(massOf(cells, i)) >= kMaxExactStepMass)
            return {LineFault::kStepMass, i};
    }
    if (!std::isfinite(abundanceSum(row, cells)))
        return {LineFault::kInfiniteSum};
    return {};
}

[[noreturn]] void throwFault(const LineFault& fault, const ElementRow& row, const IsotopeRow& cells,
                             const std::string& tableName)
{
    const int i = fault.isotope;
    switch (fault.kind) {
    case LineFault::kDecimalCommas:
        throw CalculationError(tableLine(tableName, row)
                               + " looks typed with decimal commas: the commas inside its numbers split them into "
                                 "further fields, so its abundances are no fractions of 1 that add up to 1. With "
                                 "'.' as the decimal mark the line reads "
                               + InputExcerpt(row.decimalCommaReading) + ".");
    case LineFault::kNegativeAbundance:
        throw CalculationError(tableLine(tableName, row) + " gives isotope " + std::to_string(i + 1) + " (mass "
                               + massText(massOf(cells, i)) + ") the negative abundance "
                               + numberText(abundanceOf(cells, i))
                               + ". Abundances are fractions of 1, from 0 to 1 (0.9893).");
    case LineFault::kStepMass:
        throw CalculationError(tableLine(tableName, row) + " gives isotope " + std::to_string(i + 1) + " the mass "
                               + massText(massOf(cells, i)) + ": " + stepMassLimitText());
    case LineFault::kInfiniteSum:
    case LineFault::kNone:
        break;
    }
    throw CalculationError(tableLine(tableName, row)
                           + " has abundances that add up beyond the largest number a double holds. "
                             "Abundances are fractions of 1 (0.9893).");
}

LineCheckValues valuesOf(const ElementRow& row, const IsotopeRow& cells)
{
    LineCheckValues values;
    values.sound = faultOf(row, cells).kind == LineFault::kNone;
    values.heaviestMagnitude = heaviestMagnitude(row, cells);
    values.abundanceSum = abundanceSum(row, cells);
    values.abundanceSumLogarithm = std::log(values.abundanceSum);
    return values;
}

// The values of each table row, worked out at its first run and looked up at
// the others, for the checks of a formula on a table met only once.
class RowValues {
public:
    RowValues(const std::vector<ElementRow>& ElementInfo, const std::vector<IsotopeRow>& IsotopeData)
        : ElementInfo_(ElementInfo), IsotopeData_(IsotopeData), values_(ElementInfo.size())
    {
    }

    const LineCheckValues& operator()(std::int16_t line)
    {
        const std::size_t r = rowOf(line);
        if (!values_[r])
            values_[r] = valuesOf(ElementInfo_[r], IsotopeData_[r]);
        return *values_[r];
    }

private:
    const std::vector<ElementRow>& ElementInfo_;
    const std::vector<IsotopeRow>& IsotopeData_;
    std::vector<std::optional<LineCheckValues>> values_;
};

// sum + value + ... + value, one addition per atom as the atoms come. Where value
// and sum are whole numbers and the total stays below 2^53, every partial sum
// is a whole number a double holds, so each addition is exact and one
// multiplication gives the same total; a product or a total that is not below
// 2^53 exactly cannot come out below it, so the test itself cannot be fooled.
double addPerAtom(double sum, double value, std::int16_t atoms)
{
    const double all = value * atoms;
    if (std::floor(value) == value && std::floor(sum) == sum && value >= 0 && sum >= 0 && all < kMaxExactStepMass
        && sum + all < kMaxExactStepMass)
        return sum + all;
    for (std::int16_t i = 0; i < atoms; ++i)
        sum += value;
    return sum;
}

// The atoms meet the values of their lines in formula order, so every sum and
// comparison is the one a computation atom by atom makes.
template <typename ValuesOf>
void checkNumbers(std::span<const AtomRun> runs, const std::vector<ElementRow>& ElementInfo,
                  const std::vector<IsotopeRow>& IsotopeData, ValuesOf&& valuesOf, const std::string& tableName)
{
    if (runs.empty())
        return;
    for (const AtomRun& run : runs)
        if (!valuesOf(run.line).sound) {
            const std::size_t r = rowOf(run.line);
            throwFault(faultOf(ElementInfo[r], IsotopeData[r]), ElementInfo[r], IsotopeData[r], tableName);
        }
    double massSum = 0;
    std::int16_t heaviestLine = runs.front().line;
    for (const AtomRun& run : runs) {
        const double heaviest = valuesOf(run.line).heaviestMagnitude;
        if (heaviest > valuesOf(heaviestLine).heaviestMagnitude)
            heaviestLine = run.line;
        massSum = addPerAtom(massSum, heaviest, run.atoms);
    }
    if (massSum >= kMaxExactStepMass) {
        const ElementRow& row = ElementInfo[rowOf(heaviestLine)];
        throw CalculationError("The isotope masses of the formula's atoms add up to " + massText(massSum)
                               + " or more (the heaviest of line " + std::to_string(row.fileLine) + " ("
                               + InputExcerpt(row.symbol) + ") of the isotope table " + PathForMessage(tableName)
                               + " is " + massText(valuesOf(heaviestLine).heaviestMagnitude)
                               + "): " + stepMassLimitText());
    }
}

template <typename ValuesOf>
void checkProducts(std::span<const AtomRun> runs, const std::vector<ElementRow>& ElementInfo, ValuesOf&& valuesOf,
                   const std::string& tableName)
{
    if (runs.empty())
        return;
    // Summed as logarithms, so that the check itself cannot overflow. A sum of
    // 0 makes every product 0. Where the positive logarithms, all atoms taken,
    // stay below half the limit, no order of adding them comes near it; else
    // they are added atom by atom, as the atoms come.
    const double logLimit = std::log(std::numeric_limits<double>::max());
    double positiveLogs = 0;
    for (const AtomRun& run : runs) {
        const LineCheckValues& values = valuesOf(run.line);
        if (values.abundanceSum == 0)
            return;
        positiveLogs += std::max(values.abundanceSumLogarithm, 0.0) * run.atoms;
    }
    if (positiveLogs <= logLimit / 2)
        return;
    double logProduct = 0;
    std::int16_t largestLine = runs.front().line;
    for (const AtomRun& run : runs) {
        const LineCheckValues& values = valuesOf(run.line);
        for (std::int16_t i = 0; i < run.atoms; ++i)
            logProduct += values.abundanceSumLogarithm;
        if (values.abundanceSum > valuesOf(largestLine).abundanceSum)
            largestLine = run.line;
    }
    if (logProduct > logLimit)
        throw CalculationError(
            tableLine(tableName, ElementInfo[rowOf(largestLine)]) + " has abundances that add up to "
            + numberText(valuesOf(largestLine).abundanceSum)
            + ": multiplied over the formula's atoms, the abundances pass the largest number a double holds, and "
              "the pattern would hold no numbers. Abundances are fractions of 1 (0.9893).");
}

}  // namespace

void CheckIsotopeNumbers(const std::vector<std::int16_t>& AtomIndex, const std::vector<ElementRow>& ElementInfo,
                         const std::vector<IsotopeRow>& IsotopeData, const std::string& tableName)
{
    std::vector<AtomRun> runs;
    AtomRunsOf(AtomIndex, runs);
    CheckIsotopeNumbers(runs, ElementInfo, IsotopeData, tableName);
}

void CheckIsotopeNumbers(std::span<const AtomRun> runs, const std::vector<ElementRow>& ElementInfo,
                         const std::vector<IsotopeRow>& IsotopeData, const std::string& tableName)
{
    checkNumbers(runs, ElementInfo, IsotopeData, RowValues(ElementInfo, IsotopeData), tableName);
}

void CheckAbundanceProducts(const std::vector<std::int16_t>& AtomIndex, const std::vector<ElementRow>& ElementInfo,
                            const std::vector<IsotopeRow>& IsotopeData, const std::string& tableName)
{
    std::vector<AtomRun> runs;
    AtomRunsOf(AtomIndex, runs);
    checkProducts(runs, ElementInfo, RowValues(ElementInfo, IsotopeData), tableName);
}

std::vector<LineCheckValues> LineCheckValuesOf(const IsotopeTable& table)
{
    std::vector<LineCheckValues> lines;
    lines.reserve(table.ElementInfo.size());
    for (std::size_t r = 0; r < table.ElementInfo.size(); ++r)
        lines.push_back(valuesOf(table.ElementInfo[r], table.IsotopeData[r]));
    return lines;
}

void CheckIsotopeRuns(std::span<const AtomRun> runs, const IsotopeTable& table,
                      std::span<const LineCheckValues> lines, const std::string& tableName)
{
    const auto valuesOfLine = [lines](std::int16_t line) -> const LineCheckValues& { return lines[rowOf(line)]; };
    checkNumbers(runs, table.ElementInfo, table.IsotopeData, valuesOfLine, tableName);
    checkProducts(runs, table.ElementInfo, valuesOfLine, tableName);
}
