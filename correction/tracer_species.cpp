/*
 * Turns a molecule labeled by one or more tracers into a grid of label counts and finds, per
 * species, how its isotopologues spread over the measured peaks. ReadTracerGrid checks the
 * tracers, splits the atoms into labeled, unlabeled and fixed ones, and places a centre for each
 * combination of counts. GridPeakFinder then takes an isotopologue's mass to the nearest centre
 * within the limit, and BuildTracerGridPatterns runs each species' fine structure through it to
 * fill one column per species. The grid's label order is shared by labels, species and shared, so
 * one index fits all three. SharedIsotopologueNote reads the finished patterns to tell how much
 * signal lay within reach of two peaks.
 */
#include "tracer_species.h"

#include "calculation_error.h"
#include "calculation_stop.h"
#include "fine_structure.h"
#include "label_grid.h"
#include "percent_text.h"
#include "resolved_species.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <utility>

namespace {

constexpr int kSharedPercentDecimals = 2;
// How far beyond the correction limit a grid point's centre, as the sum of its
// steps, may lie from an isotopologue and still be looked at (u): far more than
// the rounding of the two ways of working out the distance, far less than any step.
constexpr double kCentreSlack = 1e-6;

// Changes the masses in place and leaves the count alone. With whole masses, sums over atoms and
// their distances to a centre are whole numbers too, which lets a limit of 0 work as a test for
// equality.
void roundMasses(AtomKind& kind)
{
    for (double& mass : kind.masses)
        mass = std::round(mass);
}

// "Both tracers" of two, "Two of the tracers" of more.
std::string pairOf(std::size_t tracers) { return tracers == 2 ? "Both tracers" : "Two of the tracers"; }

// The steps of the tracers (u), nominal at low resolution, where steps that
// cannot be told apart are refused.
std::vector<double> tracerSteps(const std::vector<SpeciesAtoms>& atoms, const std::vector<TracerLabel>& tracers,
                                bool exact)
{
    std::vector<double> steps;
    for (const SpeciesAtoms& tracer : atoms)
        steps.push_back(exact ? tracer.heavyMass - tracer.lightMass
                              : std::round(tracer.heavyMass) - std::round(tracer.lightMass));
    // Exact steps skip both checks below: two tracers with the same nominal step still differ in
    // their exact masses.
    if (exact)
        return steps;
    // Carbon-13 and nitrogen-15 both give a step of 1 here, so one label of either would land on
    // the same nominal mass and the pair is refused. Carbon-13 with oxygen-18 gives 1 and 2 and
    // passes.
    for (std::size_t t = 0; t < steps.size(); ++t)
        for (std::size_t u = t + 1; u < steps.size(); ++u)
            if (steps[t] == steps[u])
                throw CalculationError("At low resolution the tracers " + tracers[t].tracer.element + " and "
                                       + tracers[u].tracer.element + " both add "
                                       + std::to_string(std::lround(steps[t]))
                                       + " to the nominal mass, so their labels cannot be told apart: use high "
                                         "resolution.");
    // A step of 0 would put every label count of that tracer on one centre. The negated comparison
    // refuses negative steps as well.
    for (std::size_t t = 0; t < steps.size(); ++t)
        if (!(steps[t] > 0))
            throw CalculationError("At low resolution a label of " + tracers[t].tracer.element
                                   + " does not change the nominal mass.");
    return steps;
}

// One species' column, each isotopologue in the peak of the nearest centre
// within the limit, and what lies within the limits of two peaks.
struct SpeciesColumn {
    std::vector<double> column;
    // These probabilities are also contained in column, under the nearer peak; they are a record
    // of overlap, not an addition to it.
    std::vector<SharedIsotopologues> shared;
};

// Gathers raw probabilities during the walk and divides by the walk's total only at the end. An
// isotopologue that finds no peak is left out of the column but not out of the total, so a column
// can sum to less than 1: that part is lost to the measurement, not spread over the peaks.
SpeciesColumn walkSpecies(const TracerGrid& grid, const GridPeakFinder& finder, const std::vector<int>& counts)
{
    std::vector<double> column(grid.patterns.peaks.size(), 0.0);
    std::map<std::pair<std::size_t, std::size_t>, double> shared;
    const double total = VisitFineStructure(GridSpeciesKinds(grid, counts), GridSpeciesWhat(grid, counts),
                                            [&](double mass, double probability) {
        const GridPeakFinder::Found found = finder.find(mass);
        if (!found.peak)
            return;
        column[*found.peak] += probability;
        if (found.other)
            shared[{*found.peak, *found.other}] += probability;
    });
    SpeciesColumn result;
    for (double& value : column)
        value /= total;
    result.column = std::move(column);
    for (const auto& [pair, probability] : shared)
        result.shared.push_back({pair.first, pair.second, probability / total});
    return result;
}

}  // namespace

std::vector<Tracer> TracersOf(const std::vector<TracerLabel>& labels)
{
    std::vector<Tracer> tracers;
    for (const TracerLabel& label : labels)
        tracers.push_back(label.tracer);
    return tracers;
}

// Returns the first problem found, or an empty string when there is none, which is what callers
// test for. Each unordered pair is compared once, so a single tracer passes without any
// comparison.
std::string TracersProblem(const std::vector<Tracer>& tracers)
{
    for (std::size_t t = 0; t < tracers.size(); ++t)
        for (std::size_t u = t + 1; u < tracers.size(); ++u) {
            const Tracer& first = tracers[t];
            const Tracer& second = tracers[u];
            if (first.element == second.element)
                return pairOf(tracers.size()) + " label " + first.element
                       + ": each tracer needs an element of its own.";
            if (first.labelSymbol == second.labelSymbol)
                return pairOf(tracers.size()) + " write their label as " + first.labelSymbol
                       + ": each labeled element needs a table symbol of its own.";
            if (first.labelSymbol == second.element || second.labelSymbol == first.element)
                return "The label symbol of one tracer is the element of the other (" + first.element + "="
                       + first.labelSymbol + ", " + second.element + "=" + second.labelSymbol + ").";
        }
    return {};
}

// Reads the whole molecule once per tracer, with only that tracer's labelable atoms set. The
// result keeps the tracers' order, and later code relies on atoms[t] belonging to tracers[t].
std::vector<SpeciesAtoms> ReadTracerAtoms(const IsotopeTable& table, const std::string& tableName,
                                          const LabeledMolecule& molecule, const std::vector<TracerLabel>& tracers,
                                          LabelMassMatch match)
{
    std::vector<SpeciesAtoms> atoms;
    for (const TracerLabel& tracer : tracers) {
        LabeledMolecule own = molecule;
        own.labelable = tracer.labelable;
        atoms.push_back(ReadSpeciesAtoms(table, tableName, own, tracer.tracer, tracer.options, match));
    }
    return atoms;
}

// Needs at least one read, and atoms in the tracers' order. For example, with carbon first and
// nitrogen second, a molecule with two nitrogens of which one is labelable has a nitrogen count of
// 2 in the first read; subtracting 1 leaves one fixed nitrogen. Without the subtraction the
// labelable atom would be counted twice, as fixed and as the tracer's own.
std::vector<AtomKind> FixedAtoms(const std::vector<SpeciesAtoms>& atoms, const std::vector<TracerLabel>& tracers)
{
    // The first read's fixed atoms hold every atom of the other elements; their
    // labelable ones are the other tracers'.
    std::vector<AtomKind> fixed = atoms.front().fixed;
    for (std::size_t t = 1; t < tracers.size(); ++t)
        for (AtomKind& kind : fixed)
            if (kind.symbol == tracers[t].tracer.element)
                kind.count -= atoms[t].labelable;
    // An element whose atoms are all labelable ends at 0 and has nothing left to contribute as a
    // fixed kind.
    std::erase_if(fixed, [](const AtomKind& kind) { return kind.count <= 0; });
    return fixed;
}

// The order of steps matters: the tracers and the number of species are checked before the grid is
// made, and at low resolution the masses are rounded before any sum is taken from them. Without a
// resolution everything is nominal; with one, everything is exact.
TracerGrid ReadTracerGrid(const IsotopeTable& table, const std::string& tableName, const LabeledMolecule& molecule,
                          const std::vector<TracerLabel>& tracers, const std::optional<Resolution>& resolution)
{
    if (std::string problem = TracersProblem(TracersOf(tracers)); !problem.empty())
        throw CalculationError(problem);
    TracerGrid grid;
    grid.atoms = ReadTracerAtoms(table, tableName, molecule, tracers,
                                 resolution ? LabelMassMatch::Exact : LabelMassMatch::NearestWholeNumber);
    std::vector<int> labelable;
    for (const SpeciesAtoms& tracer : grid.atoms)
        labelable.push_back(tracer.labelable);
    if (std::string problem = SpeciesCountProblem(TracersOf(tracers), labelable); !problem.empty())
        throw CalculationError(problem);
    grid.fixed = FixedAtoms(grid.atoms, tracers);

    // Points into grid.atoms and grid.fixed, so neither may be resized before the check below has
    // used the pointers.
    std::vector<const AtomKind*> used;
    for (const SpeciesAtoms& tracer : grid.atoms) {
        used.push_back(&tracer.labeled);
        used.push_back(&tracer.unlabeled);
    }
    for (const AtomKind& kind : grid.fixed)
        used.push_back(&kind);
    if (resolution) {
        RequireExactMasses(used, tableName, *resolution);
    } else {
        for (AtomKind& kind : grid.fixed)
            roundMasses(kind);
        for (SpeciesAtoms& tracer : grid.atoms) {
            roundMasses(tracer.labeled);
            roundMasses(tracer.unlabeled);
        }
    }

    SpeciesPatterns& patterns = grid.patterns;
    double light = 0;
    for (std::size_t t = 0; t < tracers.size(); ++t) {
        const SpeciesAtoms& tracer = grid.atoms[t];
        patterns.tracers.push_back({tracers[t].tracer.element, tracers[t].tracer.labelSymbol, tracer.labelable,
                                    tracer.elementCount,
                                    static_cast<int>(std::lround(tracer.heavyMass) - std::lround(tracer.lightMass))});
        // The rounding above covers the kinds' masses only, not lightMass and heavyMass, so
        // lightMass is rounded here and both are rounded in tracerSteps.
        light += tracer.labelable * (resolution ? tracer.lightMass : std::round(tracer.lightMass));
    }
    grid.steps = tracerSteps(grid.atoms, tracers, resolution.has_value());
    grid.monoisotopicMass = std::accumulate(
        grid.fixed.begin(), grid.fixed.end(), light,
        [](double sum, const AtomKind& kind) { return sum + kind.count * kind.masses.front(); });
    // At low resolution the limit of 0 makes GridPeakFinder accept only masses equal to a centre.
    patterns.limit = resolution ? CorrectionLimit(*resolution, grid.monoisotopicMass) : 0.0;
    if (resolution)
        patterns.limitNote = "Correction limit " + CorrectionLimitText(patterns.limit) + ".";

    // The tracers must be in patterns by now, as the grid of label counts is made from patterns
    // alone.
    AddLabelGrid(patterns);
    // One centre per entry of labels, in the same order. With a monoisotopic mass of 100 and steps
    // of 1 and 2, counts (2, 1) give 100 + 2 + 2 = 104, and so do counts (0, 2): different species
    // can share a centre.
    std::vector<double> centres;
    for (const std::vector<int>& counts : patterns.labels) {
        double centre = grid.monoisotopicMass;
        for (std::size_t t = 0; t < grid.steps.size(); ++t)
            centre += counts[t] * grid.steps[t];
        centres.push_back(centre);
    }
    MergePeaks(patterns, centres);
    grid.what = MoleculeForMessage(molecule);
    return grid;
}

// The order is relied on elsewhere: fixed atoms first, then each tracer's labeled and unlabeled
// atoms. With 5 labelable atoms and a count of 2, the tracer adds 2 labeled and 3 unlabeled ones.
// Kinds with a count of 0 stay in the list, so a kind's place is the same for every species. Each
// count must lie between 0 and the tracer's labelable atoms.
std::vector<AtomKind> GridSpeciesKinds(const TracerGrid& grid, const std::vector<int>& counts)
{
    std::vector<AtomKind> kinds = grid.fixed;
    for (std::size_t t = 0; t < grid.atoms.size(); ++t) {
        kinds.push_back(grid.atoms[t].labeled);
        kinds.back().count = counts[t];
        kinds.push_back(grid.atoms[t].unlabeled);
        kinds.back().count = grid.atoms[t].labelable - counts[t];
    }
    return kinds;
}

std::string GridSpeciesWhat(const TracerGrid& grid, const std::vector<int>& counts)
{
    return grid.what + " (species " + LabelName(grid.patterns.tracers, counts) + ")";
}

// Stores the centres as offsets from the monoisotopic mass, each with its species index, and sorts
// them so that find can start by binary search.
GridPeakFinder::GridPeakFinder(const TracerGrid& grid)
    : patterns_(grid.patterns), steps_(grid.steps), monoisotopicMass_(grid.monoisotopicMass),
      peakOf_(PeakOfSpecies(grid.patterns))
{
    for (std::size_t s = 0; s < patterns_.labels.size(); ++s) {
        double centre = 0;
        for (std::size_t t = 0; t < steps_.size(); ++t)
            centre += patterns_.labels[s][t] * steps_[t];
        byCentre_.emplace_back(centre, s);
    }
    std::sort(byCentre_.begin(), byCentre_.end());
}

GridPeakFinder::Found GridPeakFinder::find(double mass) const
{
    const double offset = mass - monoisotopicMass_;
    // The slack only widens the search; the stricter comparison with the limit itself decides
    // below.
    const double reach = patterns_.limit + kCentreSlack;
    within_.clear();
    for (auto point = std::lower_bound(byCentre_.begin(), byCentre_.end(), std::pair(offset - reach, std::size_t{0}));
         point != byCentre_.end() && point->first <= offset + reach; ++point) {
        const std::size_t s = point->second;
        double rest = offset;  // the distance taken step by step, as the centre is reached
        for (std::size_t t = 0; t < steps_.size(); ++t)
            rest -= patterns_.labels[s][t] * steps_[t];
        if (std::abs(rest) <= patterns_.limit)
            within_.emplace_back(std::abs(rest), peakOf_[s]);
    }
    Found found;
    if (within_.empty())
        return found;
    // Pairs compare by distance first and peak index second, so at equal distances the lower peak
    // index wins.
    const auto nearest = std::min_element(within_.begin(), within_.end());
    found.peak = nearest->second;
    // The nearest centre of another peak, if any lies within the limit.
    const std::pair<double, std::size_t>* other = nullptr;
    // Several species can belong to one peak, so candidates of the chosen peak are passed over;
    // otherwise a peak could be reported as overlapping with itself.
    for (const auto& candidate : within_)
        if (candidate.second != nearest->second && (other == nullptr || candidate < *other))
            other = &candidate;
    if (other != nullptr)
        found.other = other->second;
    return found;
}

SpeciesPatterns BuildTracerGridPatterns(const IsotopeTable& table, const std::string& tableName,
                                        const LabeledMolecule& molecule, const std::vector<TracerLabel>& tracers,
                                        const std::optional<Resolution>& resolution, const ProgressReport& progress)
{
    TracerGrid grid = ReadTracerGrid(table, tableName, molecule, tracers, resolution);
    const GridPeakFinder finder(grid);
    SpeciesPatterns& patterns = grid.patterns;
    for (const std::vector<int>& counts : patterns.labels) {
        // Asked once per species, so a stop takes effect between two species, not within a walk.
        ThrowIfStopped();
        SpeciesColumn column = walkSpecies(grid, finder, counts);
        patterns.species.push_back(std::move(column.column));
        patterns.shared.push_back(std::move(column.shared));
        if (progress)
            progress(patterns.species.size(), patterns.labels.size());
    }
    // patterns is a reference into grid, so a plain return would copy it. The finder is no longer
    // used at this point.
    return std::move(patterns);
}

// Weights each species by its share and compares the overlapping signal with all the measured
// signal. With shares of 0.5 and 0.5, columns summing to 1.0 and 0.9, and 0.02 shared in the first
// species, measured is 0.95 and within is 0.01, a ratio of about 0.0105. Shares without a species,
// or species without a share, are ignored.
std::string SharedIsotopologueNote(const SpeciesPatterns& patterns, const std::vector<double>& speciesShares)
{
    double measured = 0;
    double within = 0;
    std::map<std::pair<std::size_t, std::size_t>, double> byPair;
    for (std::size_t s = 0; s < speciesShares.size() && s < patterns.species.size(); ++s) {
        for (double value : patterns.species[s])
            measured += speciesShares[s] * value;
        // A species without an entry in shared still counts towards the measured sum.
        if (s >= patterns.shared.size())
            continue;
        for (const SharedIsotopologues& shared : patterns.shared[s]) {
            within += speciesShares[s] * shared.share;
            byPair[{shared.peak, shared.other}] += speciesShares[s] * shared.share;
        }
    }
    // The first test also keeps the division below from meeting a sum of zero.
    if (!(measured > 0) || !(within > kSharedIsotopologueWarningShare * measured))
        return {};
    const auto most = std::max_element(byPair.begin(), byPair.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    const LabelPeak& peak = patterns.peaks[most->first.first];
    const LabelPeak& other = patterns.peaks[most->first.second];
    return ReadablePercentText(within / measured, kSharedPercentDecimals) + " % of the cluster's sum lies within "
           + "the correction limit of " + CorrectionLimitText(patterns.limit) + " of two peak centres, most of it "
           + "between " + peak.name + " and " + other.name + " ("
           + CorrectionLimitText(std::abs(peak.centre - other.centre))
           + " apart): each such isotopologue is counted in the nearer peak only.";
}
