#include "share_attribution.h"

#include "formula_parser.h"
#include "number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace {

// The probabilities of a shift of 0, 1, 2 ... mass units.
using Shifts = std::vector<double>;

// Heavy tails below this share of a distribution's total are dropped as they
// arise, so lengths stay near the significant width for large atom counts. What
// is dropped lies some twenty orders of magnitude below the smallest position a
// species pattern keeps (its exact pattern drops ends below 1e-12).
constexpr double kTailCut = 1e-32;

void trimTail(Shifts& d)
{
    const double cut = kTailCut * std::accumulate(d.begin(), d.end(), 0.0);
    while (d.size() > 1 && d.back() < cut)
        d.pop_back();
}

Shifts convolve(const Shifts& a, const Shifts& b)
{
    Shifts out(a.size() + b.size() - 1, 0.0);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j)
            out[i + j] += a[i] * b[j];
    trimTail(out);
    return out;
}

// The total shift of count independent atoms of one kind, by repeated squaring.
Shifts power(Shifts atom, int count)
{
    Shifts result{1.0};
    while (count > 0) {
        if (count & 1)
            result = convolve(result, atom);
        count >>= 1;
        if (count > 0)
            atom = convolve(atom, atom);
    }
    return result;
}

struct Isotope {
    std::int64_t mass = 0;
    double abundance = 0;
};

// The isotopes of positive abundance on symbol's table line. BuildSpeciesPatterns
// has already checked the line: it exists, its masses are whole numbers and some
// abundance is positive.
std::vector<Isotope> isotopesOf(const IsotopeTable& table, const std::string& symbol)
{
    const auto line = static_cast<std::size_t>(StringToIndices({symbol}, table.ElementInfo).front() - 1);
    const IsotopeRow& cells = table.IsotopeData[line];
    const int count = ToInt16(table.ElementInfo[line].isotopeCount);
    std::vector<Isotope> isotopes;
    for (int i = 0; i < count; ++i) {
        const double abundance = cells[static_cast<std::size_t>(2 * i + 1)];
        if (abundance > 0)
            isotopes.push_back({static_cast<std::int64_t>(cells[static_cast<std::size_t>(2 * i)]), abundance});
    }
    return isotopes;
}

// One atom's shift distribution, its isotopes' abundances scaled to a total of
// 1: above the lightest isotope (natural) or below the heaviest (impurity).
Shifts atomShifts(const std::vector<Isotope>& isotopes, bool belowHeaviest)
{
    const auto [lightest, heaviest] = std::minmax_element(
        isotopes.begin(), isotopes.end(), [](const Isotope& a, const Isotope& b) { return a.mass < b.mass; });
    Shifts shifts(static_cast<std::size_t>(heaviest->mass - lightest->mass) + 1, 0.0);
    double total = 0;
    for (const Isotope& isotope : isotopes) {
        const std::int64_t shift = belowHeaviest ? heaviest->mass - isotope.mass : isotope.mass - lightest->mass;
        shifts[static_cast<std::size_t>(shift)] += isotope.abundance;
        total += isotope.abundance;
    }
    for (double& p : shifts)
        p /= total;
    return shifts;
}

// The atoms of each element of formula and derivative, in the order of the
// element's first atom.
struct ElementCount {
    std::string symbol;
    int count = 0;
};

std::vector<ElementCount> elementCounts(const LabeledMolecule& molecule)
{
    std::vector<std::string> atoms = ParseFormula(molecule.formula).AtomSymbols;
    const std::string_view derivative = TrimBlanks(molecule.derivative);
    if (!derivative.empty()) {
        const std::vector<std::string> more = ParseFormula(derivative).AtomSymbols;
        atoms.insert(atoms.end(), more.begin(), more.end());
    }
    std::vector<ElementCount> counts;
    for (const std::string& atom : atoms) {
        auto known = std::find_if(counts.begin(), counts.end(), [&](const ElementCount& e) { return e.symbol == atom; });
        if (known == counts.end())
            counts.push_back({atom, 1});
        else
            ++known->count;
    }
    return counts;
}

// The fractions of one species at every position (SpeciesSources::fractions[k]).
// natural[e] is the total shift of element e's natural atoms; impurity that of
// the species' labeled atoms.
std::vector<std::vector<double>> speciesFractions(const std::vector<Shifts>& natural, const Shifts& impurity,
                                                  int k, int massStep, std::size_t positions)
{
    // All natural atoms together, and per element the expected shift of that
    // element's atoms: element e's t * P_e(t) convolved with the others' P. At
    // a total natural shift N these add up to N * P(N), which is what lets the
    // split below divide each isotopologue's weight without enumerating it.
    Shifts all{1.0};
    for (const Shifts& element : natural)
        all = convolve(all, element);
    std::vector<Shifts> expected;
    for (std::size_t e = 0; e < natural.size(); ++e) {
        Shifts moved = natural[e];
        for (std::size_t t = 0; t < moved.size(); ++t)
            moved[t] *= static_cast<double>(t);
        for (std::size_t other = 0; other < natural.size(); ++other)
            if (other != e)
                moved = convolve(moved, natural[other]);
        expected.push_back(std::move(moved));
    }

    const std::size_t sources = natural.size() + 2;  // label, elements, impurity
    std::vector<std::vector<double>> fractions(positions, std::vector<double>(sources, 0.0));
    for (std::size_t j = 0; j < positions; ++j) {
        std::vector<double>& share = fractions[j];
        // Natural shift N and impurity u reach position j where N - u = offset.
        const auto offset = (static_cast<std::int64_t>(j) - k) * massStep;
        for (std::size_t u = 0; u < impurity.size(); ++u) {
            const std::int64_t n = offset + static_cast<std::int64_t>(u);
            if (n < 0 || n >= static_cast<std::int64_t>(all.size()) || impurity[u] == 0)
                continue;
            const auto N = static_cast<std::size_t>(n);
            const double moved = static_cast<double>(N + u);
            if (moved == 0) {
                share.front() += all[0] * impurity[0];
                continue;
            }
            for (std::size_t e = 0; e < expected.size(); ++e)
                if (N < expected[e].size())
                    share[e + 1] += expected[e][N] * impurity[u] / moved;
            share.back() += all[N] * impurity[u] * static_cast<double>(u) / moved;
        }
        // Scaled by their own sum, so they add up to 1 even where a dropped
        // tail left the pieces a hair apart; where the species has nothing,
        // the position is the label's, as an isotopologue that did not move.
        const double total = std::accumulate(share.begin(), share.end(), 0.0);
        if (total > 0) {
            for (double& part : share)
                part /= total;
        } else {
            std::fill(share.begin(), share.end(), 0.0);
            share.front() = 1;
        }
    }
    return fractions;
}

}  // namespace

std::string ShareSourceName(const ShareSource& source)
{
    switch (source.kind) {
    case ShareKind::Label:
        return "label itself";
    case ShareKind::Natural:
        return "natural " + source.element;
    case ShareKind::Impurity:
        break;
    }
    return "impurity of the " + source.element + " label";
}

SpeciesSources BuildSpeciesSources(const IsotopeTable& table, const std::string& tableName,
                                   const LabeledMolecule& molecule, const Tracer& tracer)
{
    const SpeciesPatterns patterns = BuildSpeciesPatterns(table, tableName, molecule, tracer);
    const std::vector<ElementCount> counts = elementCounts(molecule);

    SpeciesSources result;
    result.sources.push_back({ShareKind::Label, tracer.element});
    std::vector<Shifts> atoms;
    for (const ElementCount& element : counts) {
        result.sources.push_back({ShareKind::Natural, element.symbol});
        atoms.push_back(atomShifts(isotopesOf(table, element.symbol), false));
    }
    result.sources.push_back({ShareKind::Impurity, tracer.element});
    const Shifts labeled = atomShifts(isotopesOf(table, tracer.labelSymbol), true);

    for (int k = 0; k <= patterns.labelable; ++k) {
        std::vector<Shifts> natural;
        for (std::size_t e = 0; e < counts.size(); ++e) {
            // Species k writes k of the formula's atoms of the tracer element as labeled.
            const int count = counts[e].count - (counts[e].symbol == tracer.element ? k : 0);
            natural.push_back(power(atoms[e], count));
        }
        const std::size_t positions = patterns.species[static_cast<std::size_t>(k)].size();
        result.fractions.push_back(speciesFractions(natural, power(labeled, k), k, patterns.massStep, positions));
    }
    return result;
}

ClusterExplanation ExplainCluster(const SpeciesPatterns& patterns, const SpeciesSources& sources,
                                  const ClusterCorrection& correction)
{
    const std::size_t positions = correction.residua.size();
    const MatrixColumns matrix = CorrectionMatrix(patterns, positions);
    ClusterExplanation explanation;
    explanation.sources = sources.sources;
    explanation.fitted.assign(positions, 0.0);
    explanation.shares.assign(positions, std::vector<std::vector<double>>(
                                             matrix.size(), std::vector<double>(sources.sources.size(), 0.0)));
    for (std::size_t j = 0; j < positions; ++j) {
        for (std::size_t k = 0; k < matrix.size(); ++k) {
            const double part = matrix[k][j] * correction.amounts[k];
            explanation.fitted[j] += part;
            if (j >= sources.fractions[k].size())
                continue;  // past the species' pattern: the matrix holds 0 there
            for (std::size_t i = 0; i < sources.sources.size(); ++i)
                explanation.shares[j][k][i] = part * sources.fractions[k][j][i];
        }
    }
    return explanation;
}
