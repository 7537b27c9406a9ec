/*
 * Builds, for each pair of label counts of two tracers, the column of shares that such molecules
 * put into the measured peaks. The atoms are first split into fixed and labelable ones, then the
 * grid of label counts is laid out and points closer than the correction limit are merged into
 * peaks. Only then is each species' fine structure visited, because its isotopologues are assigned
 * through the finished grid and peak indexes. Species, centres and columns share one order, first
 * count major and second minor. Isotopologues near two peaks are recorded on the way, and
 * SharedIsotopologueNote later weighs them by species shares to decide on a warning.
 */
#include "two_tracer_species.h"

#include "calculation_error.h"
#include "calculation_stop.h"
#include "fine_structure.h"
#include "percent_text.h"
#include "resolved_species.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <utility>

namespace {

constexpr int kSharedPercentDecimals = 2;
// How far beyond the correction limit a grid point's centre, as the sum of its
// steps, may lie from an isotopologue and still be looked at (u): far more than
// the rounding of the two ways of working out the distance, far less than any step.
constexpr double kCentreSlack = 1e-6;

// Gives "C2N1" for counts (2, 1), the form in which names are read back by labelCounts in the
// correction. Both have to keep the same order of elements.
std::string labelName(const std::array<TracerLabel, 2>& tracers, const std::array<int, 2>& counts)
{
    return tracers[0].tracer.element + std::to_string(counts[0]) + tracers[1].tracer.element
           + std::to_string(counts[1]);
}

// "A", "A and B", "A, B and C".
std::string spokenList(const std::vector<std::string>& names)
{
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i)
        list += (i == 0 ? "" : (i + 1 == names.size() ? " and " : ", ")) + names[i];
    return list;
}

// Rounds the mass of each isotope of the kind. Sums of whole numbers are exact in a double, which
// the low-resolution limit of 0 depends on.
void roundMasses(AtomKind& kind)
{
    for (double& mass : kind.masses)
        mass = std::round(mass);
}

// Throws CalculationError when the species of labelable atoms of each tracer
// are more than kMaxTwoTracerSpecies, before anything is built for them.
void checkSpeciesCount(const std::array<TracerLabel, 2>& tracers, const std::array<int, 2>& labelable)
{
    // The cast makes the product 64-bit, so large counts cannot overflow before the comparison.
    // With 30 and 10 labelable atoms it is 31 * 11 = 341 species.
    const auto species = static_cast<std::int64_t>(labelable[0] + 1) * (labelable[1] + 1);
    if (species <= kMaxTwoTracerSpecies)
        return;
    throw CalculationError(std::to_string(labelable[0] + 1) + " x " + std::to_string(labelable[1] + 1) + " = "
                           + std::to_string(species) + " species of two tracers (0 to " + std::to_string(labelable[0])
                           + " labeled atoms of " + tracers[0].tracer.element + ", 0 to "
                           + std::to_string(labelable[1]) + " of " + tracers[1].tracer.element
                           + "), more than the correction handles (" + std::to_string(kMaxTwoTracerSpecies)
                           + "): their patterns would be too large.");
}

int findRoot(std::vector<int>& parent, int i)
{
    // Each step points i at its grandparent and moves there, which shortens the path for later
    // calls. A root is its own parent and ends the loop.
    while (parent[static_cast<std::size_t>(i)] != i)
        i = parent[static_cast<std::size_t>(i)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])];
    return i;
}

}  // namespace

// Returns the first conflict found, or an empty string for a usable pair. A shared element or
// symbol would leave it open which tracer an atom belongs to.
std::string TwoTracerPairProblem(const Tracer& first, const Tracer& second)
{
    if (first.element == second.element)
        return "Both tracers label " + first.element + ": two tracers need two elements.";
    if (first.labelSymbol == second.labelSymbol)
        return "Both tracers write their label as " + first.labelSymbol
               + ": each labeled element needs a table symbol of its own.";
    if (first.labelSymbol == second.element || second.labelSymbol == first.element)
        return "The label symbol of one tracer is the element of the other (" + first.element + "=" + first.labelSymbol
               + ", " + second.element + "=" + second.labelSymbol + ").";
    return {};
}

TwoTracerPatterns BuildTwoTracerPatterns(const IsotopeTable& table, const std::string& tableName,
                                         const LabeledMolecule& molecule, const std::array<TracerLabel, 2>& tracers,
                                         const std::optional<Resolution>& resolution, const ProgressReport& progress)
{
    const Tracer& first = tracers[0].tracer;
    const Tracer& second = tracers[1].tracer;
    if (std::string problem = TwoTracerPairProblem(first, second); !problem.empty())
        throw CalculationError(problem);

    std::array<SpeciesAtoms, 2> atoms;
    for (std::size_t t = 0; t < 2; ++t) {
        // Each tracer is read on its own from a copy of the molecule that carries its own
        // labelable count. The first read therefore knows nothing of the second tracer and counts
        // its atoms as fixed.
        LabeledMolecule own = molecule;
        own.labelable = tracers[t].labelable;
        atoms[t] = ReadSpeciesAtoms(table, tableName, own, tracers[t].tracer, tracers[t].options,
                                    resolution ? LabelMassMatch::Exact : LabelMassMatch::NearestWholeNumber);
    }
    checkSpeciesCount(tracers, {atoms[0].labelable, atoms[1].labelable});
    // The first read's fixed atoms hold every atom of the second element; its
    // labelable ones are the second tracer's.
    std::vector<AtomKind> fixed = atoms[0].fixed;
    for (AtomKind& kind : fixed)
        if (kind.symbol == second.element)
            kind.count -= atoms[1].labelable;
    // A kind can run out: for HCN with its one nitrogen labelable, the fixed N count becomes 0 and
    // the kind is dropped.
    std::erase_if(fixed, [](const AtomKind& kind) { return kind.count <= 0; });

    // Holds pointers into fixed, so it is filled only after the erase above; later code changes
    // masses there but neither adds nor removes elements.
    std::vector<const AtomKind*> used{&atoms[0].labeled, &atoms[0].unlabeled, &atoms[1].labeled, &atoms[1].unlabeled};
    for (const AtomKind& kind : fixed)
        used.push_back(&kind);
    if (resolution) {
        RequireExactMasses(used, tableName, *resolution);
    } else {
        for (AtomKind& kind : fixed)
            roundMasses(kind);
        for (SpeciesAtoms& tracerAtoms : atoms) {
            roundMasses(tracerAtoms.labeled);
            roundMasses(tracerAtoms.unlabeled);
        }
    }

    TwoTracerPatterns result;
    result.labelable = {atoms[0].labelable, atoms[1].labelable};
    // The mass of the labelable atoms with none labeled. It is the starting value for the sum over
    // the fixed atoms that gives the monoisotopic mass.
    double light = 0;
    for (std::size_t t = 0; t < 2; ++t) {
        const double lightMass = resolution ? atoms[t].lightMass : std::round(atoms[t].lightMass);
        const double heavyMass = resolution ? atoms[t].heavyMass : std::round(atoms[t].heavyMass);
        // For 13C this is 13.003355 - 12 = 1.003355 at high resolution and 13 - 12 = 1 at low
        // resolution.
        result.steps[t] = heavyMass - lightMass;
        light += atoms[t].labelable * lightMass;
    }
    // Both steps are differences of whole numbers here, so comparing them with == is exact. 13C
    // and 15N both add 1 and are refused, while 13C with 18O gives 1 and 2 and goes on.
    if (!resolution && result.steps[0] == result.steps[1])
        throw CalculationError("At low resolution the tracers " + first.element + " and " + second.element
                               + " both add " + std::to_string(std::lround(result.steps[0]))
                               + " to the nominal mass, so their labels cannot be told apart: use high resolution.");
    if (!resolution && !(result.steps[0] > 0 && result.steps[1] > 0))
        throw CalculationError("At low resolution a label of " + (result.steps[0] > 0 ? second.element : first.element)
                               + " does not change the nominal mass.");
    result.monoisotopicMass = std::accumulate(fixed.begin(), fixed.end(), light, [](double sum, const AtomKind& kind) {
        return sum + kind.count * kind.masses.front();
    });
    // At low resolution the limit is 0, so only exactly equal whole-number masses count as the
    // same peak.
    result.limit = resolution ? CorrectionLimit(*resolution, result.monoisotopicMass) : 0.0;

    // The label grid, species and peaks in one order: a major, b minor.
    const int n1 = result.labelable[0];
    const int n2 = result.labelable[1];
    // The same formula as speciesIndex in the correction; the loops below must push species in
    // this order for the two to agree.
    const auto gridIndex = [n2](int a, int b) { return a * (n2 + 1) + b; };
    std::vector<double> centres;
    for (int a = 0; a <= n1; ++a)
        for (int b = 0; b <= n2; ++b) {
            result.species.push_back({a, b});
            result.speciesNames.push_back(labelName(tracers, {a, b}));
            centres.push_back(result.monoisotopicMass + a * result.steps[0] + b * result.steps[1]);
        }
    // Grid points are grouped with a disjoint-set forest, in which each point starts as its own
    // root.
    std::vector<int> parent(centres.size());
    std::iota(parent.begin(), parent.end(), 0);
    for (std::size_t p = 0; p < centres.size(); ++p) {
        ThrowIfStopped();
        // Merging carries over: with a limit of 4 mDa and centres at 0, 3 and 6 mDa, the outer two
        // are joined through the middle one. At low resolution with steps 1 and 2, the counts (2,
        // 0) and (0, 1) both lie at 2 and are merged.
        for (std::size_t q = p + 1; q < centres.size(); ++q)
            if (std::abs(centres[p] - centres[q]) <= result.limit)
                parent[static_cast<std::size_t>(findRoot(parent, static_cast<int>(q)))]
                    = findRoot(parent, static_cast<int>(p));
    }
    std::vector<int> peakOf(centres.size(), -1);
    for (std::size_t p = 0; p < centres.size(); ++p) {
        const auto root = static_cast<std::size_t>(findRoot(parent, static_cast<int>(p)));
        // A group gets its peak number when its first member in grid order is met, so peaks follow
        // the species order. The number is kept in the root's entry for the members that follow.
        if (peakOf[root] < 0) {
            peakOf[root] = static_cast<int>(result.peaks.size());
            // The peak's centre is that of its first member, not a mean. Isotopologues are still
            // compared with each member's own centre further down.
            result.peaks.push_back({{}, "", centres[p]});
        }
        peakOf[p] = peakOf[root];
        TwoTracerPeak& peak = result.peaks[static_cast<std::size_t>(peakOf[p])];
        peak.labels.push_back(result.species[p]);
        peak.name += (peak.name.empty() ? "" : "/") + result.speciesNames[p];
    }
    for (const TwoTracerPeak& peak : result.peaks) {
        if (peak.labels.size() < 2)
            continue;
        std::vector<std::string> names;
        // Finds the distance between the group's outermost centres, which is the one the note
        // quotes.
        double lowest = centres[static_cast<std::size_t>(gridIndex(peak.labels[0][0], peak.labels[0][1]))];
        double highest = lowest;
        for (const auto& label : peak.labels) {
            names.push_back(labelName(tracers, label));
            const double centre = centres[static_cast<std::size_t>(gridIndex(label[0], label[1]))];
            lowest = std::min(lowest, centre);
            highest = std::max(highest, centre);
        }
        result.mergedNotes.push_back(
            resolution ? spokenList(names) + " lie " + CorrectionLimitText(highest - lowest)
                             + " apart, within the correction limit of " + CorrectionLimitText(result.limit)
                             + ": they are measured as one peak."
                       : spokenList(names) + " have the same nominal mass: they are measured as one peak.");
    }

    // The grid points in the order of their centres, for the search of the
    // ones an isotopologue may be given to: a scan of every a for each
    // isotopologue would make the species' columns grow as n1 times their size.
    std::vector<std::pair<double, int>> byCentre;  // a * step1 + b * step2, and a
    // The offsets leave out the monoisotopic mass, as the isotopologues' offsets do below. Sorting
    // them lets a binary search find the candidates.
    for (const auto& [a, b] : result.species)
        byCentre.emplace_back(a * result.steps[0] + b * result.steps[1], a);
    std::sort(byCentre.begin(), byCentre.end());
    std::vector<int> rows;  // the values of a whose centres lie near one isotopologue

    const std::string what = MoleculeForMessage(molecule);
    std::vector<std::pair<double, std::size_t>> within;  // distance and peak of each centre within the limit
    for (const auto& [i, j] : result.species) {
        ThrowIfStopped();
        std::vector<AtomKind> kinds = fixed;
        const std::array<int, 2> counts{i, j};
        for (std::size_t t = 0; t < 2; ++t) {
            // The labeled and unlabeled kinds of a tracer always add up to its labelable atoms, so
            // each species has the same number of atoms.
            kinds.push_back(atoms[t].labeled);
            kinds.back().count = counts[t];
            kinds.push_back(atoms[t].unlabeled);
            kinds.back().count = result.labelable[t] - counts[t];
        }
        std::vector<double> column(result.peaks.size(), 0.0);
        // Keyed by the nearer peak and then the other one; holds the probability counted in the
        // first that also lies within the limit of the second.
        std::map<std::pair<std::size_t, std::size_t>, double> shared;
        const double total = VisitFineStructure(
            kinds, what + " (species " + labelName(tracers, counts) + ")", [&](double mass, double probability) {
                // The grid points whose centres lie within the limit: for
                // each a with a centre near, only the nearest b can, the steps
                // of one tracer being more than twice the limit apart.
                const double offset = mass - result.monoisotopicMass;
                const double reach = result.limit + kCentreSlack;
                rows.clear();
                // The -1 sorts before any real count, so a centre lying exactly at the lower end
                // of the range is still found.
                for (auto near = std::lower_bound(byCentre.begin(), byCentre.end(), std::pair(offset - reach, -1));
                     near != byCentre.end() && near->first <= offset + reach; ++near)
                    rows.push_back(near->second);
                // One value of a can turn up with several values of b. Duplicates go, because the
                // loop below finds the best b itself and should test each a once.
                std::sort(rows.begin(), rows.end());
                rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
                within.clear();
                for (const int a : rows) {
                    const double rest = offset - a * result.steps[0];
                    // With steps 1.003355 and 0.997035, an offset of 2.0 and a = 1 leave rest =
                    // 0.996645. Divided by the second step this is about 0.9996, so b = 1 and the
                    // distance is about 0.00039. The clamp keeps b on the grid when the nearest
                    // multiple lies beyond the label counts.
                    const int b = std::clamp(static_cast<int>(std::lround(rest / result.steps[1])), 0, n2);
                    const double distance = std::abs(rest - b * result.steps[1]);
                    const auto grid = static_cast<std::size_t>(gridIndex(a, b));
                    // The slack only widened the search; whether an isotopologue counts is decided
                    // here by the limit itself.
                    if (distance <= result.limit)
                        within.emplace_back(distance, static_cast<std::size_t>(peakOf[grid]));
                }
                // This isotopologue lies in no peak. It is missing from the column but not from
                // total, so the column then sums to less than 1.
                if (within.empty())
                    return;
                // Pairs compare by distance first, so at equal distances the peak with the lower
                // index wins.
                const auto nearest = std::min_element(within.begin(), within.end());
                column[nearest->second] += probability;
                // The nearest centre of another peak, if any lies within the limit.
                const std::pair<double, std::size_t>* other = nullptr;
                // Centres merged into one peak carry the same peak index, so an isotopologue
                // between two of them is not recorded as shared.
                for (const auto& candidate : within)
                    if (candidate.second != nearest->second && (other == nullptr || candidate < *other))
                        other = &candidate;
                if (other != nullptr)
                    shared[{nearest->second, other->second}] += probability;
            });
        for (double& value : column)
            value /= total;
        result.columns.push_back(std::move(column));
        // A list is added for each species even if it stays empty, so that shared and columns have
        // the same index.
        std::vector<SharedIsotopologues>& sharedOfSpecies = result.shared.emplace_back();
        for (const auto& [pair, probability] : shared)
            sharedOfSpecies.push_back({pair.first, pair.second, probability / total});
        if (progress)
            progress(result.columns.size(), result.species.size());
    }
    return result;
}

std::string SharedIsotopologueNote(const TwoTracerPatterns& patterns, const std::vector<double>& speciesShares)
{
    double measured = 0;
    double within = 0;
    std::map<std::pair<std::size_t, std::size_t>, double> byPair;
    for (std::size_t s = 0; s < speciesShares.size() && s < patterns.columns.size(); ++s) {
        // Summing what the peaks receive makes the result a ratio, so the unit of the species
        // shares cancels out.
        for (double value : patterns.columns[s])
            measured += speciesShares[s] * value;
        for (const SharedIsotopologues& shared : patterns.shared[s]) {
            within += speciesShares[s] * shared.share;
            byPair[{shared.peak, shared.other}] += speciesShares[s] * shared.share;
        }
    }
    // An empty or all-zero set of shares gives measured = 0 and no note. With two species at 0.5
    // each, columns summing to 1 and shared parts of 0.004 and 0.003, within is 0.0035, above
    // 0.001, and the note is written.
    if (!(measured > 0) || !(within > kSharedIsotopologueWarningShare * measured))
        return {};
    // byPair cannot be empty here, since within is above 0. The two orders of a pair of peaks are
    // separate entries, as the first is the one counted in.
    const auto most = std::max_element(byPair.begin(), byPair.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    const TwoTracerPeak& peak = patterns.peaks[most->first.first];
    const TwoTracerPeak& other = patterns.peaks[most->first.second];
    return ReadablePercentText(within / measured, kSharedPercentDecimals) + " % of the cluster's sum lies within "
           + "the correction limit of " + CorrectionLimitText(patterns.limit) + " of two peak centres, most of it "
           + "between " + peak.name + " and " + other.name + " ("
           + CorrectionLimitText(std::abs(peak.centre - other.centre))
           + " apart): each such isotopologue is counted in the nearer peak only.";
}
