#include "isotope_checks.h"

#include "calculation_error.h"
#include "message_text.h"
#include "number_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    for (int i = 0; i < isotopesOf(row); ++i)
        sum += abundanceOf(cells, i);
    return sum;
}

double heaviestMagnitude(const ElementRow& row, const IsotopeRow& cells)
{
    double heaviest = 0;
    for (int i = 0; i < isotopesOf(row); ++i)
        heaviest = std::max(heaviest, std::abs(massOf(cells, i)));
    return heaviest;
}

std::string stepMassLimitText()
{
    return "from 2^53 = " + std::to_string(kMaxExactStepMassWhole)
           + " on, a double cannot count masses in steps of 1 exactly, so the pattern's nominal masses would be "
             "wrong. Masses are nominal masses, 12 for carbon.";
}

void checkLine(const ElementRow& row, const IsotopeRow& cells, const std::string& tableName)
{
    if (!row.decimalCommaReading.empty())
        throw CalculationError(tableLine(tableName, row)
                               + " looks typed with decimal commas: the commas inside its numbers split them into "
                                 "further fields, so its abundances are no fractions of 1 that add up to 1. With "
                                 "'.' as the decimal mark the line reads "
                               + InputExcerpt(row.decimalCommaReading) + ".");
    for (int i = 0; i < isotopesOf(row); ++i) {
        const double abundance = abundanceOf(cells, i);
        if (abundance < 0)
            throw CalculationError(tableLine(tableName, row) + " gives isotope " + std::to_string(i + 1)
                                   + " (mass " + massText(massOf(cells, i)) + ") the negative abundance "
                                   + numberText(abundance)
                                   + ". Abundances are fractions of 1, from 0 to 1 (0.9893).");
        const double mass = massOf(cells, i);
        if (std::abs(mass) >= kMaxExactStepMass)
            throw CalculationError(tableLine(tableName, row) + " gives isotope " + std::to_string(i + 1)
                                   + " the mass " + massText(mass) + ": " + stepMassLimitText());
    }
    if (!std::isfinite(abundanceSum(row, cells)))
        throw CalculationError(tableLine(tableName, row)
                               + " has abundances that add up beyond the largest number a double holds. "
                                 "Abundances are fractions of 1 (0.9893).");
}

}  // namespace

void CheckIsotopeNumbers(const std::vector<std::int16_t>& AtomIndex, const std::vector<ElementRow>& ElementInfo,
                         const std::vector<IsotopeRow>& IsotopeData, const std::string& tableName)
{
    if (AtomIndex.empty())
        return;
    std::vector<bool> checked(ElementInfo.size(), false);
    double massSum = 0;
    std::size_t heaviestRow = rowOf(AtomIndex.front());
    for (const std::int16_t line : AtomIndex) {
        const std::size_t r = rowOf(line);
        if (!checked[r]) {
            checkLine(ElementInfo[r], IsotopeData[r], tableName);
            checked[r] = true;
        }
        const double heaviest = heaviestMagnitude(ElementInfo[r], IsotopeData[r]);
        if (heaviest > heaviestMagnitude(ElementInfo[heaviestRow], IsotopeData[heaviestRow]))
            heaviestRow = r;
        massSum += heaviest;
    }
    if (massSum >= kMaxExactStepMass)
        throw CalculationError("The isotope masses of the formula's atoms add up to " + massText(massSum)
                               + " or more (the heaviest of line " + std::to_string(ElementInfo[heaviestRow].fileLine)
                               + " (" + InputExcerpt(ElementInfo[heaviestRow].symbol) + ") of the isotope table "
                               + PathForMessage(tableName) + " is "
                               + massText(heaviestMagnitude(ElementInfo[heaviestRow], IsotopeData[heaviestRow]))
                               + "): " + stepMassLimitText());
}

void CheckAbundanceProducts(const std::vector<std::int16_t>& AtomIndex, const std::vector<ElementRow>& ElementInfo,
                            const std::vector<IsotopeRow>& IsotopeData, const std::string& tableName)
{
    if (AtomIndex.empty())
        return;
    // Summed as logarithms, so that the check itself cannot overflow.
    double logProduct = 0;
    std::size_t largestRow = rowOf(AtomIndex.front());
    for (const std::int16_t line : AtomIndex) {
        const std::size_t r = rowOf(line);
        const double sum = abundanceSum(ElementInfo[r], IsotopeData[r]);
        if (sum == 0)
            return;  // every product is 0
        logProduct += std::log(sum);
        if (sum > abundanceSum(ElementInfo[largestRow], IsotopeData[largestRow]))
            largestRow = r;
    }
    if (logProduct > std::log(std::numeric_limits<double>::max()))
        throw CalculationError(
            tableLine(tableName, ElementInfo[largestRow]) + " has abundances that add up to "
            + numberText(abundanceSum(ElementInfo[largestRow], IsotopeData[largestRow]))
            + ": multiplied over the formula's atoms, the abundances pass the largest number a double holds, and "
              "the pattern would hold no numbers. Abundances are fractions of 1 (0.9893).");
}
