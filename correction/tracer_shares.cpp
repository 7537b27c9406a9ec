#include "tracer_shares.h"

#include "calculation_stop.h"
#include "fine_structure.h"
#include "precondition.h"
#include "resolved_species.h"
#include "species_atoms.h"
#include "tracer_species.h"
#include "ultra_species.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace {

// The tracer elements in the tracers' order, then every other element of
// fixed in the order of its first atom.
std::vector<std::string> moleculeElements(const std::vector<PatternTracer>& tracers, const std::vector<AtomKind>& fixed)
{
    std::vector<std::string> elements;
    for (const PatternTracer& tracer : tracers)
        elements.push_back(tracer.element);
    for (const AtomKind& kind : fixed)
        if (std::find(elements.begin(), elements.end(), kind.symbol) == elements.end())
            elements.push_back(kind.symbol);
    return elements;
}

std::vector<std::string> tracerElements(const std::vector<PatternTracer>& tracers)
{
    std::vector<std::string> elements;
    for (const PatternTracer& tracer : tracers)
        elements.push_back(tracer.element);
    return elements;
}

// Where the sources of ShareSourceList(moleculeElements, tracerElements) stand.
std::size_t naturalSource(const std::vector<std::string>& elements, const std::string& element)
{
    const auto found = std::find(elements.begin(), elements.end(), element);
    ISOTOPE_EXPECTS(found != elements.end());
    return 1 + static_cast<std::size_t>(found - elements.begin());
}

std::size_t impuritySource(const std::vector<std::string>& elements, std::size_t tracer)
{
    return 1 + elements.size() + tracer;
}

// Adds probability to share, split among the sources by how far each moved
// it (moved[i] whole mass units for source i; moved[0], the label's, unused).
void addMoved(std::vector<double>& share, double probability, const std::vector<double>& moved)
{
    double total = 0;
    for (std::size_t i = 1; i < moved.size(); ++i)
        total += moved[i];
    if (total == 0) {
        share.front() += probability;
        return;
    }
    for (std::size_t i = 1; i < moved.size(); ++i)
        share[i] += probability * moved[i] / total;
}

// The atoms of a kind as the split sees them: the source they count for and
// how far each isotope lies from the kind's own isotope (whole mass units).
struct KindShifts {
    std::size_t source = 0;
    std::vector<double> shifts;
};

// reference: the lightest isotope for natural atoms, the label's heaviest for labeled ones.
KindShifts kindShifts(const AtomKind& kind, std::size_t source, double reference)
{
    KindShifts result{source, {}};
    for (const double mass : kind.masses)
        result.shifts.push_back(std::abs(std::round(mass) - std::round(reference)));
    return result;
}

// The kinds of GridSpeciesKinds in its order: the fixed atoms, then per
// tracer its labeled and its unlabeled atoms.
std::vector<KindShifts> gridKindShifts(const TracerGrid& grid, const std::vector<std::string>& elements)
{
    std::vector<KindShifts> kinds;
    for (const AtomKind& kind : grid.fixed)
        kinds.push_back(kindShifts(kind, naturalSource(elements, kind.symbol), kind.masses.front()));
    for (std::size_t t = 0; t < grid.atoms.size(); ++t) {
        const SpeciesAtoms& atoms = grid.atoms[t];
        kinds.push_back(kindShifts(atoms.labeled, impuritySource(elements, t), atoms.heavyMass));
        kinds.push_back(kindShifts(atoms.unlabeled, naturalSource(elements, grid.patterns.tracers[t].element),
                                   atoms.unlabeled.masses.front()));
    }
    return kinds;
}

// The sources of patterns beside the atoms fixed, and each species' split as
// split(counts, elements, sources) gives it, per peak: ThrowIfStopped before
// each species, progress after it.
template <class SplitSpecies>
SpeciesSources splitEverySpecies(const SpeciesPatterns& patterns, const std::vector<AtomKind>& fixed,
                                 const ProgressReport& progress, SplitSpecies split)
{
    const std::vector<std::string> elements = moleculeElements(patterns.tracers, fixed);
    SpeciesSources result;
    result.sources = ShareSourceList(elements, tracerElements(patterns.tracers));
    for (const std::vector<int>& counts : patterns.labels) {
        ThrowIfStopped();
        result.fractions.push_back(split(counts, elements, result.sources.size()));
        if (progress)
            progress(result.fractions.size(), patterns.labels.size());
    }
    return result;
}

// Each species of grid split by its fine structure walked again: every
// isotopologue in the position that `position` finds for its mass (none:
// resolved away), positions at first, more where one lies beyond them.
template <class Position>
SpeciesSources walkedSources(const TracerGrid& grid, std::size_t positions, Position position,
                             const ProgressReport& progress)
{
    const std::vector<KindShifts> kinds = gridKindShifts(grid, moleculeElements(grid.patterns.tracers, grid.fixed));
    std::vector<double> moved;
    const auto split = [&](const std::vector<int>& counts, const std::vector<std::string>&, std::size_t sources) {
        moved.assign(sources, 0.0);
        std::vector<std::vector<double>> shares(positions, std::vector<double>(sources, 0.0));
        VisitFineStructureCounts(GridSpeciesKinds(grid, counts), GridSpeciesWhat(grid, counts),
                                 [&](double mass, double probability, std::span<const int> isotopes) {
            const std::optional<std::size_t> at = position(mass);
            if (!at)
                return;
            if (*at >= shares.size())
                shares.resize(*at + 1, std::vector<double>(sources, 0.0));
            std::fill(moved.begin(), moved.end(), 0.0);
            std::size_t next = 0;
            for (const KindShifts& kind : kinds)
                for (const double shift : kind.shifts)
                    moved[kind.source] += isotopes[next++] * shift;
            addMoved(shares[*at], probability, moved);
        });
        for (std::vector<double>& share : shares)
            ScaleToFractions(share);
        return shares;
    };
    return splitEverySpecies(grid.patterns, grid.fixed, progress, split);
}

// Several tracers' species, each isotopologue in the peak its pattern puts it in.
SpeciesSources gridSources(const TracerGrid& grid, const ProgressReport& progress)
{
    const GridPeakFinder finder(grid);
    return walkedSources(grid, grid.patterns.peaks.size(), [&](double mass) { return finder.find(mass).peak; },
                         progress);
}

// One tracer's species at high resolution as BuildResolvedSpeciesPatterns
// builds them: positions M0 + j * step, each isotopologue within the limit of
// one; every species as long as the longest, as the patterns are.
SpeciesSources resolvedSources(const IsotopeTable& table, const std::string& tableName,
                               const LabeledMolecule& molecule, const TracerLabel& label,
                               const Resolution& resolution, const ProgressReport& progress)
{
    TracerGrid grid;
    grid.atoms = {ReadSpeciesAtoms(table, tableName, {molecule.formula, molecule.derivative, label.labelable},
                                   label.tracer, label.options, LabelMassMatch::Exact)};
    const SpeciesAtoms& atoms = grid.atoms.front();
    grid.fixed = atoms.fixed;
    grid.steps = {atoms.heavyMass - atoms.lightMass};
    grid.monoisotopicMass = MonoisotopicMass(atoms);
    grid.what = MoleculeForMessage(molecule);
    SetOneTracer(grid.patterns, label.tracer, atoms.labelable, atoms.elementCount,
                 static_cast<int>(std::lround(atoms.heavyMass) - std::lround(atoms.lightMass)));
    const double limit = CorrectionLimit(resolution, grid.monoisotopicMass);
    SpeciesSources sources = walkedSources(grid, 0, [&](double mass) {
        return ResolvedPosition(mass, grid.monoisotopicMass, grid.steps.front(), limit);
    }, progress);
    std::size_t longest = 0;
    for (const auto& species : sources.fractions)
        longest = std::max(longest, species.size());
    for (auto& species : sources.fractions)
        while (species.size() < longest) {
            species.emplace_back(sources.sources.size(), 0.0);
            ScaleToFractions(species.back());
        }
    return sources;
}

// Probabilities by total shift D (whole mass units) of the sources together,
// and per source the sum of probability times its own shift at each D.
struct ShiftSums {
    std::vector<double> weight;
    std::vector<std::vector<double>> moved;  // per source, by D
};

// One tracer's ways to reach a peak: per count b of heavy natural atoms (the
// rest of the peak's heavy atoms being labeled ones), its probability, the
// total shift and the shifts of its natural atoms and its impurity.
struct TracerWay {
    double probability = 0;
    std::size_t shift = 0;
    double natural = 0;
    double impurity = 0;
};

// The sums with one tracer's ways added: a convolution that carries each
// source's shift along.
ShiftSums withWays(const ShiftSums& sums, const std::vector<TracerWay>& ways, std::size_t naturalIndex,
                   std::size_t impurityIndex)
{
    std::size_t reach = 0;
    for (const TracerWay& way : ways)
        reach = std::max(reach, way.shift);
    ShiftSums next{std::vector<double>(sums.weight.size() + reach, 0.0),
                   std::vector<std::vector<double>>(sums.moved.size(),
                                                    std::vector<double>(sums.weight.size() + reach, 0.0))};
    for (std::size_t d = 0; d < sums.weight.size(); ++d) {
        if (sums.weight[d] == 0)
            continue;
        for (const TracerWay& way : ways) {
            const std::size_t to = d + way.shift;
            next.weight[to] += sums.weight[d] * way.probability;
            for (std::size_t i = 0; i < sums.moved.size(); ++i)
                next.moved[i][to] += sums.moved[i][d] * way.probability;
            next.moved[naturalIndex][to] += sums.weight[d] * way.probability * way.natural;
            next.moved[impurityIndex][to] += sums.weight[d] * way.probability * way.impurity;
        }
    }
    return next;
}

// The heavy atoms of each tracer at each position of ultra's patterns: the
// label counts of each peak's species for several tracers; for one, j at M+j,
// as many as its columns hold (the natural atoms of its element beyond the
// labelable ones too).
std::vector<std::vector<int>> ultraPositions(const UltraAtoms& ultra)
{
    const SpeciesPatterns& patterns = ultra.patterns;
    std::vector<std::vector<int>> positions;
    if (patterns.peaks.empty()) {
        const UltraTracerAtoms& own = ultra.tracers.front();
        for (int j = 0; j <= own.naturalCount + own.labelable; ++j)
            positions.push_back({j});
        return positions;
    }
    for (const LabelPeak& peak : patterns.peaks)
        positions.push_back(patterns.labels[peak.species.front()]);
    return positions;
}

// One species' split at ultra-high resolution: for each peak, every way its
// heavy atoms of each tracer divide among the labeled and the natural atoms.
std::vector<std::vector<double>> ultraSpeciesFractions(const UltraAtoms& ultra, const std::vector<int>& counts,
                                                       const std::vector<std::string>& elements, std::size_t sources)
{
    const SpeciesPatterns& patterns = ultra.patterns;
    std::vector<std::vector<double>> labeled;  // per tracer: by heavy count among its labeled atoms
    std::vector<std::vector<double>> natural;  // among its natural ones
    for (std::size_t t = 0; t < ultra.tracers.size(); ++t) {
        const UltraTracerAtoms& own = ultra.tracers[t];
        labeled.push_back(WithHeavyAtoms({1.0}, own.labeled, counts[t]));
        natural.push_back(WithHeavyAtoms(own.naturalHeavy, own.unlabeled, own.labelable - counts[t]));
    }
    std::vector<std::vector<double>> fractions;
    for (const std::vector<int>& at : ultraPositions(ultra)) {
        ShiftSums sums{{1.0}, std::vector<std::vector<double>>(sources, std::vector<double>{0.0})};
        for (std::size_t t = 0; t < ultra.tracers.size(); ++t) {
            const auto step = static_cast<std::size_t>(patterns.tracers[t].massStep);
            const auto heavy = static_cast<std::size_t>(at[t]);
            const auto own = static_cast<std::size_t>(counts[t]);
            std::vector<TracerWay> ways;
            for (std::size_t b = 0; b <= heavy && b < natural[t].size(); ++b) {
                const std::size_t heavyLabeled = heavy - b;
                if (heavyLabeled >= labeled[t].size())
                    continue;
                const std::size_t lightLabeled = own - heavyLabeled;
                ways.push_back({labeled[t][heavyLabeled] * natural[t][b], (b + lightLabeled) * step,
                                static_cast<double>(b * step), static_cast<double>(lightLabeled * step)});
            }
            sums = withWays(sums, ways, naturalSource(elements, patterns.tracers[t].element),
                            impuritySource(elements, t));
        }
        std::vector<double> share(sources, 0.0);
        share.front() = sums.weight.front();
        for (std::size_t d = 1; d < sums.weight.size(); ++d)
            for (std::size_t i = 1; i < sources; ++i)
                share[i] += sums.moved[i][d] / static_cast<double>(d);
        ScaleToFractions(share);
        fractions.push_back(std::move(share));
    }
    return fractions;
}

SpeciesSources ultraSources(const UltraAtoms& ultra, const ProgressReport& progress)
{
    return splitEverySpecies(ultra.patterns, ultra.fixed, progress,
                             [&](const std::vector<int>& counts, const std::vector<std::string>& elements,
                                 std::size_t sources) { return ultraSpeciesFractions(ultra, counts, elements, sources); });
}

}  // namespace

SpeciesSources BuildTracerSources(const IsotopeTable& table, const std::string& tableName,
                                  const LabeledMolecule& molecule, const CorrectionModel& model,
                                  const ProgressReport& progress)
{
    ISOTOPE_EXPECTS(model.tracers.size() > 1 || model.resolution || model.ultraResolution);
    const std::vector<TracerLabel> labels = ModelTracerLabels(molecule, model);
    if (model.ultraResolution)
        return ultraSources(ReadUltraAtoms(table, tableName, molecule, labels), progress);
    if (labels.size() == 1)
        return resolvedSources(table, tableName, molecule, labels.front(), *model.resolution, progress);
    return gridSources(ReadTracerGrid(table, tableName, molecule, labels, model.resolution), progress);
}

SpeciesSources BuildModelSources(const IsotopeTable& table, const std::string& tableName,
                                 const LabeledMolecule& molecule, const CorrectionModel& model)
{
    if (model.tracers.size() > 1 || model.resolution || model.ultraResolution)
        return BuildTracerSources(table, tableName, molecule, model);
    return BuildSpeciesSources(table, tableName, molecule, model.tracers.front(), model.tracerOptions);
}
