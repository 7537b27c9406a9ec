#include "share_attribution.h"

#include "formula_parser.h"
#include "number_text.h"
#include "species_atoms.h"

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

// One atom's shift distribution, its isotopes' abundances scaled to a total of
// 1: above the lightest isotope (natural) or below the heaviest (impurity).
Shifts atomShifts(const SourceAtoms& atoms, bool belowHeaviest)
{
    std::int64_t lightest = 0;
    std::int64_t heaviest = 0;
    bool any = false;
    for (std::size_t i = 0; i < atoms.masses.size(); ++i)
        if (atoms.abundances[i] > 0) {
            lightest = any ? std::min(lightest, atoms.masses[i]) : atoms.masses[i];
            heaviest = any ? std::max(heaviest, atoms.masses[i]) : atoms.masses[i];
            any = true;
        }
    Shifts shifts(static_cast<std::size_t>(heaviest - lightest) + 1, 0.0);
    double total = 0;
    for (std::size_t i = 0; i < atoms.masses.size(); ++i) {
        if (!(atoms.abundances[i] > 0))
            continue;
        const std::int64_t shift = belowHeaviest ? heaviest - atoms.masses[i] : atoms.masses[i] - lightest;
        shifts[static_cast<std::size_t>(shift)] += atoms.abundances[i];
        total += atoms.abundances[i];
    }
    for (double& p : shifts)
        p /= total;
    return shifts;
}

// The isotopes of symbol's table line as atoms of element. BuildSpeciesPatterns
// has already checked the line: it exists, its masses are whole numbers and
// some abundance is positive.
SourceAtoms tableAtoms(const IsotopeTable& table, const std::string& symbol, const std::string& element, int count)
{
    const auto line = static_cast<std::size_t>(StringToIndices({symbol}, table.ElementInfo).front() - 1);
    const IsotopeRow& cells = table.IsotopeData[line];
    SourceAtoms atoms{element, {}, {}, count};
    for (int i = 0; i < ToInt16(table.ElementInfo[line].isotopeCount); ++i) {
        atoms.masses.push_back(static_cast<std::int64_t>(cells[static_cast<std::size_t>(2 * i)]));
        atoms.abundances.push_back(cells[static_cast<std::size_t>(2 * i + 1)]);
    }
    return atoms;
}

// The atoms of kind as atoms of element, each mass at its nearest whole number.
SourceAtoms nominalAtoms(const AtomKind& kind, const std::string& element)
{
    SourceAtoms atoms{element, {}, kind.abundances, 0};
    for (const double mass : kind.masses)
        atoms.masses.push_back(std::llround(mass));
    return atoms;
}

// Every atom of formula and derivative, one kind per symbol in the order of
// its first atom, the labelable ones of the formula's tracer element left out.
std::vector<SourceAtoms> fixedAtoms(const IsotopeTable& table, const LabeledMolecule& molecule, const Tracer& tracer,
                                    int labelable)
{
    std::vector<std::string> atoms = ParseFormula(molecule.formula).AtomSymbols;
    const std::string_view derivative = TrimBlanks(molecule.derivative);
    if (!derivative.empty()) {
        const std::vector<std::string> more = ParseFormula(derivative).AtomSymbols;
        atoms.insert(atoms.end(), more.begin(), more.end());
    }
    std::vector<SourceAtoms> kinds;
    for (const std::string& atom : atoms) {
        auto known = std::find_if(kinds.begin(), kinds.end(), [&](const SourceAtoms& k) { return k.element == atom; });
        if (known == kinds.end())
            kinds.push_back(tableAtoms(table, atom, atom, 1));
        else
            ++known->count;
    }
    for (SourceAtoms& kind : kinds)
        if (kind.element == tracer.element)
            kind.count -= labelable;
    return kinds;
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
        // tail left the pieces a hair apart.
        ScaleToFractions(share);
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

std::vector<ShareSource> ShareSourceList(const std::vector<std::string>& elements,
                                         const std::vector<std::string>& tracerElements)
{
    std::vector<ShareSource> sources{{ShareKind::Label, tracerElements.front()}};
    for (const std::string& element : elements)
        sources.push_back({ShareKind::Natural, element});
    for (const std::string& element : tracerElements)
        sources.push_back({ShareKind::Impurity, element});
    return sources;
}

void ScaleToFractions(std::vector<double>& shares)
{
    const double total = std::accumulate(shares.begin(), shares.end(), 0.0);
    if (total > 0) {
        for (double& part : shares)
            part /= total;
    } else {
        std::fill(shares.begin(), shares.end(), 0.0);
        shares.front() = 1;
    }
}

SpeciesSources AttributeSpecies(const std::vector<SourceAtoms>& fixed, const SourceAtoms& unlabeled,
                                const SourceAtoms& labeled, int massStep, const std::vector<std::size_t>& positions)
{
    std::vector<std::string> elements{unlabeled.element};
    for (const SourceAtoms& kind : fixed)
        if (std::find(elements.begin(), elements.end(), kind.element) == elements.end())
            elements.push_back(kind.element);
    SpeciesSources result;
    result.sources = ShareSourceList(elements, {unlabeled.element});

    // Per element the shifts of its fixed atoms; species k adds its unlabeled ones.
    std::vector<Shifts> fixedShifts(elements.size(), Shifts{1.0});
    for (const SourceAtoms& kind : fixed) {
        const auto e = static_cast<std::size_t>(std::find(elements.begin(), elements.end(), kind.element)
                                                - elements.begin());
        fixedShifts[e] = convolve(fixedShifts[e], power(atomShifts(kind, false), kind.count));
    }
    const Shifts unlabeledAtom = atomShifts(unlabeled, false);
    const Shifts labeledAtom = atomShifts(labeled, true);
    const auto labelable = static_cast<int>(positions.size()) - 1;
    for (int k = 0; k <= labelable; ++k) {
        std::vector<Shifts> natural = fixedShifts;
        natural.front() = convolve(natural.front(), power(unlabeledAtom, labelable - k));
        result.fractions.push_back(speciesFractions(natural, power(labeledAtom, k), k, massStep,
                                                    positions[static_cast<std::size_t>(k)]));
    }
    return result;
}

SpeciesSources BuildSpeciesSources(const IsotopeTable& table, const std::string& tableName,
                                   const LabeledMolecule& molecule, const Tracer& tracer, const TracerOptions& options)
{
    const SpeciesPatterns patterns = BuildSpeciesPatterns(table, tableName, molecule, tracer, options);
    std::vector<std::size_t> positions;
    for (const std::vector<double>& column : patterns.species)
        positions.push_back(column.size());
    const int labelable = patterns.tracers.front().labelable;
    const std::vector<SourceAtoms> fixed = fixedAtoms(table, molecule, tracer, labelable);
    const int massStep = patterns.tracers.front().massStep;
    if (!options.purity && options.tracerNaturalAbundance)
        return AttributeSpecies(fixed, tableAtoms(table, tracer.element, tracer.element, 0),
                                tableAtoms(table, tracer.labelSymbol, tracer.element, 0), massStep, positions);
    // The labelable atoms as the options make them, at their nominal masses.
    const SpeciesAtoms atoms
        = ReadSpeciesAtoms(table, tableName, molecule, tracer, options, LabelMassMatch::NearestWholeNumber);
    return AttributeSpecies(fixed, nominalAtoms(atoms.unlabeled, tracer.element),
                            nominalAtoms(atoms.labeled, tracer.element), massStep, positions);
}

ClusterExplanation ExplainCluster(const SpeciesPatterns& patterns, const SpeciesSources& sources,
                                  const ClusterCorrection& correction)
{
    const std::size_t positions = correction.residua.size();
    const MatrixColumns matrix = FitMatrix(patterns, positions);
    // Past the species' patterns nothing is fitted: those positions hold no share.
    std::size_t reached = 0;
    for (const std::vector<double>& column : matrix)
        reached = std::max(reached, column.size());
    ClusterExplanation explanation;
    explanation.sources = sources.sources;
    explanation.fitted.assign(positions, 0.0);
    explanation.shares.assign(positions, {});
    for (std::size_t j = 0; j < reached; ++j) {
        explanation.shares[j].assign(matrix.size(), std::vector<double>(sources.sources.size(), 0.0));
        for (std::size_t g = 0; g < matrix.size(); ++g) {
            // A merged peak's species in equal shares, as the fit's matrix takes them.
            const std::span<const std::size_t> members = FitSpeciesMembers(patterns, g);
            const double memberShare = 1.0 / static_cast<double>(members.size());
            for (const std::size_t s : members) {
                const std::vector<double>& column = patterns.species[s];
                if (j >= column.size() || j >= matrix[g].size())
                    continue;
                const double part = memberShare * column[j] * correction.amounts[g];
                explanation.fitted[j] += part;
                if (j >= sources.fractions[s].size())
                    continue;  // past the species' pattern: the matrix holds 0 there
                for (std::size_t i = 0; i < sources.sources.size(); ++i)
                    explanation.shares[j][g][i] += part * sources.fractions[s][j][i];
            }
        }
    }
    return explanation;
}
