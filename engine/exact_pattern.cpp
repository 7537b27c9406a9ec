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

}  // namespace

// The working room of one exact pattern after another: every vector keeps its
// storage, so that a pattern like the last allocates nothing.
struct ExactWork {
    FormulaTerms terms;
    std::vector<std::string> symbols;
    std::vector<int> counts;
    std::vector<AtomRun> runs;
    std::vector<ElementAtoms> elements;
    std::vector<std::pair<std::int64_t, double>> used;  // one atom's isotopes
    Distribution atom;
    Distribution power;
    Distribution molecule;
    Distribution scratch;
    std::vector<double> above;  // the binomial terms
    std::vector<double> below;
    std::vector<LeafRow> rows;
    std::vector<PatternRow> pattern;
    ExactPatternResult result;
};

namespace {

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
void binomialPower(const Distribution& atom, int n, std::vector<double>& above, std::vector<double>& below,
                   Distribution& result)
{
    const double light = atom.values.front();
    const double heavy = atom.values.back();
    const auto spacing = static_cast<std::size_t>(atom.values.size()) - 1;
    const double ratio = heavy / light;
    const int top = std::min(n, static_cast<int>(std::floor((n + 1) * (heavy / (light + heavy)))));

    // Counts top, top + 1, ... into above; top - 1, top - 2, ... into below.
    above.assign(1, 1.0);
    double sum = 1.0;
    for (int k = top; k < n; ++k) {
        const double next = above.back() * (static_cast<double>(n - k) / (k + 1)) * ratio;
        if (next < kNegligibleTerm * sum)
            break;
        above.push_back(next);
        sum += next;
    }
    below.clear();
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
}

// Whether atom's abundances stand at its two ends only: an element of two
// isotopes of positive abundance and different masses.
bool twoIsotopes(const Distribution& atom)
{
    return atom.values.size() >= 2
           && std::all_of(atom.values.begin() + 1, atom.values.end() - 1, [](double v) { return v == 0.0; });
}

// n >= 1 atoms into result: by the binomial terms for two isotopes, else by
// repeated squaring, log2(n) squarings and at most as many products. atom is
// used up; work holds the room of the steps.
void power(Distribution& atom, int n, ExactWork& work, Distribution& result)
{
    if (n == 1) {
        std::swap(result, atom);
        return;
    }
    if (twoIsotopes(atom)) {
        binomialPower(atom, n, work.above, work.below, result);
        return;
    }
    bool started = false;
    for (;;) {
        if (n & 1) {
            if (started)
                multiplyInto(result, atom, work.scratch);
            else
                result = atom;
            started = true;
        }
        n >>= 1;
        if (n == 0)
            return;
        convolve(atom, atom, work.scratch);
        std::swap(atom, work.scratch);
    }
}

// " (line 3)": the file line of table row line (from 1).
std::string lineText(const IsotopeTable& table, std::int16_t line)
{
    return " (line " + std::to_string(table.ElementInfo[static_cast<std::size_t>(line - 1)].fileLine) + ")";
}

// One atom of the element: its isotopes of positive abundance, scaled to a total
// of 1 so that no power of a table written in percent overflows.
void singleAtom(const IsotopeTable& table, const ElementAtoms& element, const std::string& typedTableName,
                std::vector<std::pair<std::int64_t, double>>& used, Distribution& atom)
{
    // Written into a message only: made when one is.
    const auto tableName = [&typedTableName] { return PathForMessage(typedTableName); };
    const auto index = static_cast<std::size_t>(element.line - 1);
    const IsotopeRow& cells = table.IsotopeData[index];
    const int isotopes = ToInt16(table.ElementInfo[index].isotopeCount);
    auto where = [&] { return element.symbol + lineText(table, element.line); };

    used.clear();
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

    atom.first = lightest->first;
    atom.values.assign(static_cast<std::size_t>(span) + 1, 0.0);
    double total = 0;
    for (const auto& [mass, abundance] : used) {
        atom.values[static_cast<std::size_t>(mass - atom.first)] += abundance;
        total += abundance;
    }
    for (double& value : atom.values)
        value /= total;
}

// The formula's elements with their atom counts into work.elements, in the
// order of their table lines, so that the same atoms written in any order give
// the same arithmetic. terms: the formula's atoms in order, as terms of a symbol
// and a count.
void groupAtoms(const IsotopeTable& table, std::span<const FormulaTerm> terms, const std::string& tableName,
                ExactWork& work)
{
    std::vector<std::string>& symbols = work.symbols;
    std::vector<int>& counts = work.counts;
    std::size_t used = 0;  // of symbols and counts, whose strings keep their room
    std::size_t last = 0;  // the atoms of one term stand together: try the last symbol first
    for (const FormulaTerm& term : terms) {
        if (term.count == 0)
            continue;
        if (used == 0 || symbols[last] != term.symbol) {
            last = static_cast<std::size_t>(std::find(symbols.begin(), symbols.begin() + static_cast<std::ptrdiff_t>(used),
                                                      term.symbol)
                                            - symbols.begin());
            if (last == used) {
                if (used == symbols.size()) {
                    symbols.emplace_back();
                    counts.emplace_back();
                }
                symbols[used] = term.symbol;
                counts[used] = 0;
                ++used;
            }
        }
        counts[last] += term.count;
    }
    symbols.resize(used);
    counts.resize(used);
    // Symbols in the order of their first atom, so the first failing atom of
    // the formula is the one reported, as in the enumeration.
    const std::vector<std::int16_t> lines = StringToIndices(symbols, table.ElementInfo);
    CheckAtomIndices(symbols, lines, table.ElementInfo, tableName);
    // The atoms as the checks take them, those of a symbol together.
    work.runs.clear();
    for (std::size_t i = 0; i < used; ++i)
        work.runs.push_back({lines[i], static_cast<std::int16_t>(counts[i])});
    CheckIsotopeNumbers(work.runs, table.ElementInfo, table.IsotopeData, tableName);

    work.elements.resize(used);
    for (std::size_t i = 0; i < used; ++i) {
        work.elements[i].symbol = symbols[i];
        work.elements[i].count = counts[i];
        work.elements[i].line = lines[i];
    }
    std::sort(work.elements.begin(), work.elements.end(),
              [](const ElementAtoms& a, const ElementAtoms& b) { return a.line < b.line; });
}

// The atoms of checked runs into work.elements as groupAtoms groups them: one
// element per table line with all its atoms, in the order of the lines.
void groupRuns(const IsotopeTable& table, std::span<const AtomRun> runs, ExactWork& work)
{
    std::size_t used = 0;
    for (const AtomRun& run : runs) {
        std::size_t e = 0;
        while (e < used && work.elements[e].line != run.line)
            ++e;
        if (e == used) {
            if (used == work.elements.size())
                work.elements.emplace_back();
            work.elements[e].symbol = table.ElementInfo[static_cast<std::size_t>(run.line - 1)].symbol;
            work.elements[e].count = 0;
            work.elements[e].line = run.line;
            ++used;
        }
        work.elements[e].count += run.atoms;
    }
    work.elements.resize(used);
    std::sort(work.elements.begin(), work.elements.end(),
              [](const ElementAtoms& a, const ElementAtoms& b) { return a.line < b.line; });
}

// The product of the distributions of work.elements into work.rows.
void multiplyElements(const IsotopeTable& table, const std::string& tableName, ExactWork& work)
{
    Distribution& molecule = work.molecule;
    molecule.first = 0;
    molecule.values.assign(1, 1.0);
    for (const ElementAtoms& element : work.elements) {
        singleAtom(table, element, tableName, work.used, work.atom);
        power(work.atom, element.count, work, work.power);
        multiplyInto(molecule, work.power, work.scratch);
    }
    work.rows.clear();
    for (std::size_t i = 0; i < molecule.values.size(); ++i)
        work.rows.push_back({static_cast<double>(molecule.first + static_cast<std::int64_t>(i)), molecule.values[i]});
}

// The exact abundances of the atoms of terms into work.rows.
void exactAbundances(const IsotopeTable& table, std::span<const FormulaTerm> terms, const std::string& tableName,
                     ExactWork& work)
{
    groupAtoms(table, terms, tableName, work);
    multiplyElements(table, tableName, work);
}

}  // namespace

std::vector<LeafRow> ExactAbundances(const IsotopeTable& table, const std::vector<std::string>& AtomSymbols,
                                     const std::string& tableName)
{
    std::vector<FormulaTerm> atoms;
    atoms.reserve(AtomSymbols.size());
    for (const std::string& symbol : AtomSymbols)
        atoms.push_back({symbol, 1});
    ExactWork work;
    exactAbundances(table, atoms, tableName, work);
    return std::move(work.rows);
}

ExactPatternResult ExactPattern(const IsotopeTable& table, std::string_view formula, const std::string& tableName)
{
    ExactPatternMaker maker;
    return maker.Result(table, formula, tableName);
}

ExactPatternMaker::ExactPatternMaker() : work_(std::make_unique<ExactWork>()) {}

ExactPatternMaker::~ExactPatternMaker() = default;

const ExactPatternResult& ExactPatternMaker::Result(const IsotopeTable& table, std::string_view formula,
                                                    const std::string& tableName)
{
    ExactPatternResult& result = work_->result;
    result.Pattern.clear();
    result.Abundances.clear();
    ParseFormulaTerms(formula, work_->terms);
    exactAbundances(table, work_->terms.terms, tableName, *work_);
    std::swap(result.Abundances, work_->rows);
    NormalizePattern(result.Abundances, result.Pattern);
    result.AtomCountC = work_->terms.AtomCountC;
    result.AtomCountX = work_->terms.AtomCountX;
    return result;
}

const ExactPatternResult& ExactPatternMaker::Last() const { return work_->result; }

const std::vector<PatternRow>& ExactPatternMaker::Pattern(const IsotopeTable& table, std::string_view formula,
                                                          const std::string& tableName)
{
    work_->pattern.clear();
    ParseFormulaTerms(formula, work_->terms);
    exactAbundances(table, work_->terms.terms, tableName, *work_);
    NormalizePattern(work_->rows, work_->pattern);
    return work_->pattern;
}

const std::vector<PatternRow>& ExactPatternMaker::Pattern(const IsotopeTable& table, std::span<const AtomRun> runs,
                                                          const std::string& tableName)
{
    work_->pattern.clear();
    groupRuns(table, runs, *work_);
    multiplyElements(table, tableName, *work_);
    NormalizePattern(work_->rows, work_->pattern);
    return work_->pattern;
}

ExactPatternResult ExactPattern(const std::filesystem::path& tablePath, std::string_view formula)
{
    const IsotopeTable table = LoadIsotopeTable(tablePath);
    return ExactPattern(table, formula, tablePath.string());
}
