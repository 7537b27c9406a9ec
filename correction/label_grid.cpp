/*
 * Turns the label counts of several tracers into numbered species, their names and the peaks they
 * are measured in. AddLabelGrid lists the grid points in patterns.labels, and a species is its
 * index in that list, which SpeciesIndex computes from the counts without a search. MergePeaks
 * then groups those species into patterns.peaks, so it needs the labels filled first.
 * PeakOfSpecies and PeakIndex read the finished peaks, the latter going from a typed name through
 * ReadLabelName and SpeciesIndex to the peak.
 */
#include "label_grid.h"

#include "calculation_error.h"
#include "calculation_stop.h"
#include "correction_limit.h"
#include "message_text.h"
#include "tandem_species.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace {

// The counts of the example a refusal gives: "C2N1", "C2N1H0".
constexpr int kExampleCounts[] = {2, 1};

// The representative of i's set in a union-find forest, where a root is its own parent. Each step
// points i at its grandparent and moves there, so the paths shorten as they are walked and later
// lookups take fewer steps.
std::size_t findRoot(std::vector<std::size_t>& parent, std::size_t i)
{
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}

std::vector<std::string> elementsOf(const SpeciesPatterns& patterns)
{
    std::vector<std::string> elements;
    for (const PatternTracer& tracer : patterns.tracers)
        elements.push_back(tracer.element);
    return elements;
}

}  // namespace

std::string LabelName(const std::vector<PatternTracer>& tracers, const std::vector<int>& counts)
{
    std::string name;
    for (std::size_t t = 0; t < tracers.size(); ++t)
        name += tracers[t].element + std::to_string(counts[t]);
    return name;
}

std::string LabelCountsName(const SpeciesPatterns& patterns, std::size_t s)
{
    // An MS/MS species carries two counts, which are joined into its position text. This test
    // comes first, so the peaks are not consulted for such patterns.
    if (patterns.productLabelable)
        return TandemPositionText(patterns.labels[s][0], patterns.labels[s][1]);
    // An empty peak list stands for a single tracer, whose species number is its label count. With
    // several tracers the name therefore comes out right only after MergePeaks has run.
    return patterns.peaks.empty() ? std::to_string(s) : LabelName(patterns.tracers, patterns.labels[s]);
}

std::string SpokenList(const std::vector<std::string>& names)
{
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i)
        list += (i == 0 ? "" : (i + 1 == names.size() ? " and " : ", ")) + names[i];
    return list;
}

void AddLabelGrid(SpeciesPatterns& patterns)
{
    // With 2 labelable C and 1 labelable N the points come out as C0N0, C0N1, C1N0, C1N1, C2N0,
    // C2N1. SpeciesIndex counts in this same order, so the two must change together.
    std::vector<int> counts(patterns.tracers.size(), 0);
    patterns.labels.clear();
    while (true) {
        patterns.labels.push_back(counts);
        // The next point: the last tracer's count the fastest to change.
        std::size_t t = counts.size();
        // Counts at their maximum roll over to 0 from the right, as on an odometer: from C0N1 the
        // N count returns to 0 and C goes up, giving C1N0. If t reaches 0, every count was at its
        // maximum and the grid is complete.
        while (t > 0 && counts[t - 1] == patterns.tracers[t - 1].labelable)
            counts[--t] = 0;
        if (t == 0)
            return;
        ++counts[t - 1];
    }
}

std::size_t SpeciesIndex(const SpeciesPatterns& patterns, const std::vector<int>& counts)
{
    // The counts are read as digits of a number whose base at each place is that tracer's
    // labelable atoms plus 1. For 2 labelable C and 1 labelable N, C1N1 gives 1 * 2 + 1 = 3, the
    // fourth point of the grid.
    std::size_t index = 0;
    for (std::size_t t = 0; t < patterns.tracers.size(); ++t)
        index = index * static_cast<std::size_t>(patterns.tracers[t].labelable + 1) + static_cast<std::size_t>(counts[t]);
    return index;
}

std::vector<int> ReadLabelName(const SpeciesPatterns& patterns, std::string_view name)
{
    std::vector<int> counts(patterns.tracers.size(), 0);
    std::string_view rest = name;
    bool read = true;
    for (std::size_t t = 0; t < counts.size() && read; ++t) {
        const std::string& element = patterns.tracers[t].element;
        read = rest.starts_with(element);
        if (!read)
            break;
        rest.remove_prefix(element.size());
        const auto [stop, error] = std::from_chars(rest.data(), rest.data() + rest.size(), counts[t]);
        // from_chars accepts a minus sign, so negative counts have to be refused here. An element
        // without digits or a number too large for an int fails through error.
        read = error == std::errc() && stop != rest.data() && counts[t] >= 0;
        rest.remove_prefix(static_cast<std::size_t>(stop - rest.data()));
    }
    // Text left over after the last tracer's count is refused too, so "C2N1x" does not pass as
    // C2N1.
    if (!read || !rest.empty()) {
        std::vector<int> example(counts.size(), 0);
        std::copy_n(std::begin(kExampleCounts), std::min(example.size(), std::size(kExampleCounts)), example.begin());
        throw CalculationError("\"" + InputExcerpt(name) + "\" names no peak of the tracers "
                               + SpokenList(elementsOf(patterns))
                               + ": write their label counts in that order, as "
                               + LabelName(patterns.tracers, example) + ".");
    }
    // The range is checked because SpeciesIndex would map too large a count onto another species:
    // with 2 labelable C and 1 labelable N, C0N2 would give index 2, which is C1N0.
    for (std::size_t t = 0; t < counts.size(); ++t)
        if (counts[t] > patterns.tracers[t].labelable)
            throw CalculationError(InputExcerpt(name) + " counts " + std::to_string(counts[t]) + " labeled atoms of "
                                   + patterns.tracers[t].element + ", but only "
                                   + std::to_string(patterns.tracers[t].labelable) + " can carry the label.");
    return counts;
}

std::vector<std::size_t> PeakOfSpecies(const SpeciesPatterns& patterns)
{
    std::vector<std::size_t> peakOf(patterns.labels.size());
    for (std::size_t p = 0; p < patterns.peaks.size(); ++p)
        for (const std::size_t s : patterns.peaks[p].species)
            peakOf[s] = p;
    return peakOf;
}

std::size_t PeakIndex(const SpeciesPatterns& patterns, std::string_view name)
{
    if (patterns.productLabelable)
        return TandemSpeciesIndex(patterns, name);  // each position its own species'
    // Whole peak names are compared first, since ReadLabelName would refuse the slash in a merged
    // name such as "C0N1/C1N0". A name that matches none is then read as a single species and
    // looked up in the peaks' lists.
    for (std::size_t p = 0; p < patterns.peaks.size(); ++p)
        if (patterns.peaks[p].name == name)
            return p;
    const std::size_t species = SpeciesIndex(patterns, ReadLabelName(patterns, name));
    // The binary search relies on each peak's species being in ascending order, which MergePeaks
    // ensures by adding them in index order.
    for (std::size_t p = 0; p < patterns.peaks.size(); ++p)
        if (std::binary_search(patterns.peaks[p].species.begin(), patterns.peaks[p].species.end(), species))
            return p;
    return patterns.peaks.size();  // not reached: every species is in a peak
}

void MergePeaks(SpeciesPatterns& patterns, std::vector<double> centres)
{
    // Remembered before the centres are filled with zeros: those equal centres would otherwise
    // count as one mass and merge the whole grid into a single peak.
    const bool apart = centres.empty();
    if (apart)
        centres.assign(patterns.labels.size(), 0.0);
    std::vector<std::size_t> parent(centres.size());
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    for (std::size_t p = 0; p < centres.size() && !apart; ++p) {
        ThrowIfStopped();
        // Merging carries over from pair to pair: with a limit of 0.7, centres at 0, 0.6 and 1.2
        // end up in one set, although the outer two are 1.2 apart. A limit of 0 joins only equal
        // centres.
        for (std::size_t q = p + 1; q < centres.size(); ++q)
            if (std::abs(centres[p] - centres[q]) <= patterns.limit)
                parent[findRoot(parent, q)] = findRoot(parent, p);
    }
    std::vector<int> peakOf(centres.size(), -1);
    patterns.peaks.clear();
    for (std::size_t p = 0; p < centres.size(); ++p) {
        const std::size_t root = findRoot(parent, p);
        // The first species met of a set opens its peak, which keeps the peaks in the order of
        // their first species and gives each that species' centre. The root can be a later
        // species, so the peak's number is stored at the root for the others to find.
        if (peakOf[root] < 0) {
            peakOf[root] = static_cast<int>(patterns.peaks.size());
            patterns.peaks.push_back({{}, "", centres[p]});
        }
        peakOf[p] = peakOf[root];
        LabelPeak& peak = patterns.peaks[static_cast<std::size_t>(peakOf[p])];
        peak.species.push_back(p);
        peak.name += (peak.name.empty() ? "" : "/") + LabelName(patterns.tracers, patterns.labels[p]);
    }
    for (const LabelPeak& peak : patterns.peaks) {
        if (peak.species.size() < 2)
            continue;
        std::vector<std::string> names;
        double lowest = centres[peak.species.front()];
        double highest = lowest;
        for (const std::size_t s : peak.species) {
            names.push_back(LabelName(patterns.tracers, patterns.labels[s]));
            lowest = std::min(lowest, centres[s]);
            highest = std::max(highest, centres[s]);
        }
        patterns.mergedNotes.push_back(
            patterns.limit > 0 ? SpokenList(names) + " lie " + CorrectionLimitText(highest - lowest)
                                     + " apart, within the correction limit of " + CorrectionLimitText(patterns.limit)
                                     + ": they are measured as one peak."
                               : SpokenList(names) + " have the same nominal mass: they are measured as one peak.");
    }
}
