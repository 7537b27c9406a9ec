// How far the enumeration's pattern (cut at a running abundance of 1e-6) lies
// from the exact pattern: per formula the largest difference in percentage
// points, before rounding, and how many peaks read differently at one decimal.
// Prints a Markdown table.
//
// usage: pattern_accuracy [--table FILE] [FORMULA...]
#include "calculation_error.h"
#include "engine.h"
#include "exact_pattern.h"
#include "number_text.h"

#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

const char* const kDefaultFormulas[] = {"C6H12O6", "C21H27N7O14P2", "C27H46O", "C50H80N14O15S", "S20"};
constexpr int kDifferenceDecimals = 3;
constexpr double kPercent = 100;

std::filesystem::path defaultTable()
{
    return std::filesystem::path(ISOTOPE_SOURCE_DIR) / "data" / kIsotopeTableFileName;
}

// Percent of the largest bin, unrounded, per mass.
std::map<double, double> relative(const std::vector<LeafRow>& bins)
{
    // Scales the bins so that the largest reads 100: sums of 0.5 and 0.25 become 100 and 50. An
    // empty list gives an empty map; otherwise at least one bin must be above zero, as its value
    // is the divisor.
    double maximum = 0;
    for (const LeafRow& bin : bins)
        if (bin[1] > maximum)
            maximum = bin[1];
    std::map<double, double> percent;
    for (const LeafRow& bin : bins)
        percent[bin[0]] = bin[1] / maximum * kPercent;
    return percent;
}

// The enumeration's bins before rounding, summed as BinPattern sums them.
std::vector<LeafRow> enumeratedBins(const Engine& engine)
{
    // The leaves must not be empty, since front and back are read, and must ascend by mass, since
    // r only moves forward.
    const std::span<const LeafRow> leaves = engine.SortedLeaves();
    std::vector<LeafRow> bins;
    std::size_t r = 0;
    // Steps by whole units from the lightest leaf and sums only leaves lying exactly on a step.
    // Leaves at 12, 12, 13.5 and 14 give a bin at 12 with both sums, one at 13 with 0 and one at
    // 14; the leaf at 13.5 is passed over when m reaches 14.
    for (double m = leaves.front()[0]; m <= leaves.back()[0]; m += 1.0) {
        double sum = 0;
        while (r < leaves.size() && leaves[r][0] < m)
            ++r;
        while (r < leaves.size() && leaves[r][0] == m)
            sum += leaves[r++][1];
        bins.push_back({m, sum});
    }
    return bins;
}

std::map<double, double> byMass(const std::vector<PatternRow>& pattern)
{
    std::map<double, double> rows;
    for (const PatternRow& row : pattern)
        rows[row.mass] = row.percent;
    return rows;
}

// A mass without a row counts as 0 percent, so a peak found in only one of two patterns differs by
// its full height.
double at(const std::map<double, double>& rows, double mass)
{
    const auto found = rows.find(mass);
    return found == rows.end() ? 0.0 : found->second;
}

std::string text(double x) { return NumberToText(RoundHalfEven(x, kDifferenceDecimals), '.'); }

void report(const IsotopeTable& table, const std::filesystem::path& tablePath, const std::string& formula)
{
    Engine engine(tablePath);
    // Has to run before the leaves and the Pattern of this engine are read below.
    engine.CalculateIsotopePattern(formula);
    const std::map<double, double> enumerated = relative(enumeratedBins(engine));
    const std::map<double, double> exact =
        relative(ExactAbundances(table, ParseFormula(formula).AtomSymbols, tablePath.string()));
    // The rounded patterns serve only to count peaks that read differently; the largest difference
    // comes from the unrounded maps above.
    const std::map<double, double> shownEnumerated = byMass(engine.Pattern);
    const std::map<double, double> shownExact = byMass(ExactPattern(table, formula, tablePath.string()).Pattern);

    // Used as a sorted set of the masses found in either unrounded pattern; the bool is not read.
    std::map<double, bool> masses;
    for (const auto* rows : {&enumerated, &exact})
        for (const auto& [mass, percent] : *rows)
            masses[mass] = true;
    double largest = 0;
    double worstMass = 0;
    int differing = 0;
    for (const auto& [mass, unused] : masses) {
        const double difference = std::abs(at(enumerated, mass) - at(exact, mass));
        // Strictly greater, so of several equal differences the one at the lightest mass is kept.
        if (difference > largest) {
            largest = difference;
            worstMass = mass;
        }
        // Independent of the size of the difference: 1.04 and 1.06 lie only 0.02 apart but read
        // 1.0 and 1.1, while 1.06 and 1.14 both read 1.1.
        if (at(shownEnumerated, mass) != at(shownExact, mass))
            ++differing;
    }
    std::cout << "| " << formula << " | " << text(largest) << " | " << differing << " | ";
    // The last column stays blank when the difference rounds to zero at three decimals, as 0.0004
    // does. Otherwise it names the mass as an offset from the lightest exact one: a worst mass of
    // 182 with a lightest of 180 prints M+2.
    if (RoundHalfEven(largest, kDifferenceDecimals) > 0)
        std::cout << "M+" << text(worstMass - exact.begin()->first) << ": " << text(at(enumerated, worstMass))
                  << " instead of " << text(at(exact, worstMass));
    std::cout << " |\n";
}

}  // namespace

int main(int argc, char** argv)
{
    std::filesystem::path tablePath = defaultTable();
    std::vector<std::string> formulas;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // The increment consumes the file name, so it is not also read as a formula. If the option
        // is repeated, the last file counts.
        if (word == "--table" && i + 1 < argc)
            tablePath = argv[++i];
        else
            formulas.push_back(word);
    }
    if (formulas.empty())
        formulas.assign(std::begin(kDefaultFormulas), std::end(kDefaultFormulas));

    try {
        // Loaded once, before the header is printed, for the exact patterns; each engine in report
        // is given the path to the same file instead.
        const IsotopeTable table = LoadIsotopeTable(tablePath);
        std::cout << "| Formula | Largest difference (percentage points) | Peaks different at one decimal "
                     "| Largest difference at (enumeration instead of exact, %) |\n"
                  << "|---|---|---|---|\n";
        for (const std::string& formula : formulas)
            report(table, tablePath, formula);
    } catch (const CalculationError& e) {
        // The first CalculationError ends the whole run: rows already printed remain, later
        // formulas are not tried, and the exit code is 1. The message goes to stderr, which keeps
        // it out of a redirected table.
        std::cerr << "pattern_accuracy: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
