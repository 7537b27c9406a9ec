#include "exact_pattern.h"

#include "calculation_error.h"
#include "isotope_checks.h"
#include "message_text.h"
#include "number_text.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>
#include <utility>

namespace {

// Abundances by whole-number mass: values[i] belongs to the mass first + i.
struct Distribution {
    std::int64_t first = 0;
    std::vector<double> values;
};

struct ElementAtoms {
    std::string symbol;
    int count = 0;
    std::int16_t line = 0;  // from 1
};

void checkRowCount(std::size_t rows)
{
    if (rows > static_cast<std::size_t>(kMaxPatternRows))
        throw CalculationError(TooManyPatternRowsMessage());
}

// Drops the ends below kExactTrimFraction of the total. Each value cut is below
// 1e-12 of its distribution, so all cuts of a calculation together stay far
// below the last decimal of any percentage.
void trimEnds(Distribution& d)
{
    const double cut = kExactTrimFraction * std::accumulate(d.values.begin(), d.values.end(), 0.0);
    std::size_t low = 0;
    std::size_t high = d.values.size();
    while (low < high && d.values[low] < cut)
        ++low;
    while (high > low && d.values[high - 1] < cut)
        --high;
    d.values.erase(d.values.begin() + static_cast<std::ptrdiff_t>(high), d.values.end());
    d.values.erase(d.values.begin(), d.values.begin() + static_cast<std::ptrdiff_t>(low));
    d.first += static_cast<std::int64_t>(low);
}

// out = a * b, trimmed; out keeps its storage from earlier calls. All terms are
// products of non-negative numbers, so the sums lose nothing to cancellation; the
// trim keeps the lengths near the significant width, which makes the work grow
// with the atom count and not with its square.
void convolve(const Distribution& a, const Distribution& b, Distribution& out)
{
    out.first = a.first + b.first;
    out.values.assign(a.values.size() + b.values.size() - 1, 0.0);
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        const double ai = a.values[i];
        if (ai == 0.0)
            continue;
        double* row = out.values.data() + i;
        for (std::size_t j = 0; j < b.values.size(); ++j)
            row[j] += ai * b.values[j];
    }
    trimEnds(out);
    checkRowCount(out.values.size());
}

// target = target * factor, with scratch as the working storage.
void multiplyInto(Distribution& target, const Distribution& factor, Distribution& scratch)
{
    convolve(target, factor, scratch);
    std::swap(target, scratch);
}

// Binomial terms below this share of the sum so far leave the sum of all terms
// as it is in a double, with all the terms beyond them (the terms fall faster
// than geometrically), so the total that every term is scaled by is complete.
constexpr double kNegligibleTerm = 1e-30;

// n >= 1 atoms of an element with two isotopes, atom holding their abundances
// at its ends (0 between them): the binomial distribution of the heavy atoms'
// count, each term from the one before by the ratio of neighbouring terms,
// (n - k) / (k + 1) * heavy / light, outward from the most likely count, whose
// term is 1 before all are scaled to a total of 1. A few hundred steps at most,
// each a few roundings, so every term is within about 1e-13 of its own value;
// then the ends are trimmed as a convolution's are.
Distribution binomialPower(const Distribution& atom, int n)
{
    const double light = atom.values.front();
    const double heavy = atom.values.back();
    const auto spacing = static_cast<std::size_t>(atom.values.size()) - 1;
    const double ratio = heavy / light;
    const int top = std::min(n, static_cast<int>(std::floor((n + 1) * (heavy / (light + heavy)))));

    // Counts top, top + 1, ... into above; top - 1, top - 2, ... into below.
    std::vector<double> above{1.0};
    double sum = 1.0;
    for (int k = top; k < n; ++k) {
        const double next = above.back() * (static_cast<double>(n - k) / (k + 1)) * ratio;
        if (next < kNegligibleTerm * sum)
            break;
        above.push_back(next);
        sum += next;
    }
    std::vector<double> below;
    double term = 1.0;
    for (int k = top; k > 0; --k) {
        term *= (static_cast<double>(k) / (n - k + 1)) / ratio;
        if (term < kNegligibleTerm * sum)
            break;
        below.push_back(term);
        sum += term;
    }

    const int lowest = top - static_cast<int>(below.size());
    const std::size_t rows = spacing * (below.size() + above.size() - 1) + 1;
    checkRowCount(rows);
    Distribution result;
    result.first = n * atom.first + lowest * static_cast<std::int64_t>(spacing);
    result.values.assign(rows, 0.0);
    std::size_t at = 0;
    for (auto b = below.rbegin(); b != below.rend(); ++b, at += spacing)
        result.values[at] = *b / sum;
    for (const double a : above) {
        result.values[at] = a / sum;
        at += spacing;
    }
    trimEnds(result);
    return result;
}

// Whether atom's abundances stand at its two ends only: an element of two
// isotopes of positive abundance and different masses.
bool twoIsotopes(const Distribution& atom)
{
    return atom.values.size() >= 2
           && std::all_of(atom.values.begin() + 1, atom.values.end() - 1, [](double v) { return v == 0.0; });
}

// n >= 1 atoms: by the binomial terms for two isotopes, else by repeated
// squaring, log2(n) squarings and at most as many products.
Distribution power(Distribution atom, int n, Distribution& scratch)
{
    if (n == 1)
        return atom;
    if (twoIsotopes(atom))
        return binomialPower(atom, n);
    Distribution result;
    bool started = false;
    for (;;) {
        if (n & 1) {
            if (started)
                multiplyInto(result, atom, scratch);
            else
                result = atom;
            started = true;
        }
        n >>= 1;
        if (n == 0)
            return result;
        convolve(atom, atom, scratch);
        std::swap(atom, scratch);
    }
}

// " (line 3)": the file line of table row line (from 1).
std::string lineText(const IsotopeTable& table, std::int16_t line)
{
    return " (line " + std::to_string(table.ElementInfo[static_cast<std::size_t>(line - 1)].fileLine) + ")";
}

// One atom of the element: its isotopes of positive abundance, scaled to a total
// of 1 so that no power of a table written in percent overflows.
Distribution singleAtom(const IsotopeTable& table, const ElementAtoms& element, const std::string& typedTableName)
{
    // Written into a message only: made when one is.
    const auto tableName = [&typedTableName] { return PathForMessage(typedTableName); };
    const auto index = static_cast<std::size_t>(element.line - 1);
    const IsotopeRow& cells = table.IsotopeData[index];
    const int isotopes = ToInt16(table.ElementInfo[index].isotopeCount);
    auto where = [&] { return element.symbol + lineText(table, element.line); };

    std::vector<std::pair<std::int64_t, double>> used;
    used.reserve(static_cast<std::size_t>(std::max(isotopes, 0)));
    for (int i = 0; i < isotopes; ++i) {
        const double mass = cells[static_cast<std::size_t>(2 * i)];
        const double abundance = cells[static_cast<std::size_t>(2 * i + 1)];
        if (abundance == 0)  // CheckIsotopeNumbers has refused negative ones
            continue;
        if (std::floor(mass) != mass)
            throw CalculationError("The isotope table " + tableName() + " gives " + where() + " the isotope mass "
                                   + NumberToText(mass, '.')
                                   + ", which is not a whole number: the exact pattern adds nominal masses "
                                     "and needs whole-number masses in the table.");
        if (std::abs(mass) > kMaxExactMass)
            throw CalculationError("The isotope table " + tableName() + " gives " + where() + " the isotope mass "
                                   + NumberToText(mass, '.') + ", beyond the "
                                   + NumberToText(kMaxExactMass, '.')
                                   + " that the exact pattern allows.");
        used.emplace_back(static_cast<std::int64_t>(mass), abundance);
    }
    if (used.empty())
        throw CalculationError("The element " + element.symbol
                               + " has no isotope with a positive abundance in the isotope table " + tableName()
                               + lineText(table, element.line) + ".");

    const auto [lightest, heaviest] = std::minmax_element(
        used.begin(), used.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const std::int64_t span = heaviest->first - lightest->first;
    checkRowCount(static_cast<std::size_t>(span) + 1);

    Distribution atom;
    atom.first = lightest->first;
    atom.values.assign(static_cast<std::size_t>(span) + 1, 0.0);
    double total = 0;
    for (const auto& [mass, abundance] : used) {
        atom.values[static_cast<std::size_t>(mass - atom.first)] += abundance;
        total += abundance;
    }
    for (double& value : atom.values)
        value /= total;
    return atom;
}

// The formula's elements with their atom counts, in the order of their table
// lines, so that the same atoms written in any order give the same arithmetic.
// terms: the formula's atoms in order, as terms of a symbol and a count.
std::vector<ElementAtoms> groupAtoms(const IsotopeTable& table, std::span<const FormulaTerm> terms,
                                     const std::string& tableName)
{
    std::vector<std::string> symbols;
    std::vector<int> counts;
    std::size_t last = 0;  // the atoms of one term stand together: try the last symbol first
    for (const FormulaTerm& term : terms) {
        if (term.count == 0)
            continue;
        if (symbols.empty() || symbols[last] != term.symbol) {
            last = static_cast<std::size_t>(std::find(symbols.begin(), symbols.end(), term.symbol) - symbols.begin());
            if (last == symbols.size()) {
                symbols.push_back(term.symbol);
                counts.push_back(0);
            }
        }
        counts[last] += term.count;
    }
    // Symbols in the order of their first atom, so the first failing atom of
    // the formula is the one reported, as in the enumeration.
    const std::vector<std::int16_t> lines = StringToIndices(symbols, table.ElementInfo);
    CheckAtomIndices(symbols, lines, table.ElementInfo, tableName);
    // The atoms as the checks take them, those of a symbol together.
    std::vector<AtomRun> runs;
    runs.reserve(symbols.size());
    for (std::size_t i = 0; i < symbols.size(); ++i)
        runs.push_back({lines[i], static_cast<std::int16_t>(counts[i])});
    CheckIsotopeNumbers(runs, table.ElementInfo, table.IsotopeData, tableName);

    std::vector<ElementAtoms> elements;
    elements.reserve(symbols.size());
    for (std::size_t i = 0; i < symbols.size(); ++i)
        elements.push_back({symbols[i], counts[i], lines[i]});
    std::sort(elements.begin(), elements.end(),
              [](const ElementAtoms& a, const ElementAtoms& b) { return a.line < b.line; });
    return elements;
}

std::vector<LeafRow> exactAbundances(const IsotopeTable& table, std::span<const FormulaTerm> terms,
                                     const std::string& tableName)
{
    const std::vector<ElementAtoms> elements = groupAtoms(table, terms, tableName);
    Distribution molecule{0, {1.0}};
    Distribution scratch;
    for (const ElementAtoms& element : elements)
        multiplyInto(molecule, power(singleAtom(table, element, tableName), element.count, scratch), scratch);

    std::vector<LeafRow> rows;
    rows.reserve(molecule.values.size());
    for (std::size_t i = 0; i < molecule.values.size(); ++i)
        rows.push_back({static_cast<double>(molecule.first + static_cast<std::int64_t>(i)), molecule.values[i]});
    return rows;
}

}  // namespace

std::vector<LeafRow> ExactAbundances(const IsotopeTable& table, const std::vector<std::string>& AtomSymbols,
                                     const std::string& tableName)
{
    std::vector<FormulaTerm> atoms;
    atoms.reserve(AtomSymbols.size());
    for (const std::string& symbol : AtomSymbols)
        atoms.push_back({symbol, 1});
    return exactAbundances(table, atoms, tableName);
}

ExactPatternResult ExactPattern(const IsotopeTable& table, std::string_view formula, const std::string& tableName)
{
    FormulaTerms parsed;
    ParseFormulaTerms(formula, parsed);
    ExactPatternResult result;
    result.Abundances = exactAbundances(table, parsed.terms, tableName);
    result.Pattern = NormalizePattern(result.Abundances);
    result.AtomCountC = parsed.AtomCountC;
    result.AtomCountX = parsed.AtomCountX;
    return result;
}

ExactPatternResult ExactPattern(const std::filesystem::path& tablePath, std::string_view formula)
{
    const IsotopeTable table = LoadIsotopeTable(tablePath);
    return ExactPattern(table, formula, tablePath.string());
}
