/*
 * Holds back notes on peaks measured as one once they have been told for an earlier cluster with
 * the same formula, derivative and notes. Clusters go through add one by one, which returns the
 * warnings to tell and counts the repeats; summary then reads those counts, so it belongs after
 * the last add.
 */
#include "peak_note_tally.h"

#include "cluster_description.h"

std::vector<std::string> PeakNoteTally::add(const BatchCluster& cluster)
{
    if (!cluster.modelled || cluster.modelled->patterns.mergedNotes.empty())
        return cluster.warnings;
    // The peak notes lead the warnings, each after its cluster's place.
    const std::vector<std::string>& notes = cluster.modelled->patterns.mergedNotes;
    // With fewer warnings than notes, the notes can't all lead the list, and everything is told.
    if (cluster.warnings.size() < notes.size())
        return cluster.warnings;
    std::string key = cluster.molecule.formula + '\n' + cluster.molecule.derivative;
    for (std::size_t n = 0; n < notes.size(); ++n) {
        // Only the end is compared, since the cluster's place stands before the note.
        if (!cluster.warnings[n].ends_with(notes[n]))
            return cluster.warnings;
        key += '\n' + notes[n];
    }
    // The index stored is the one the push_back below fills, so nothing may be added to molecules_
    // in between.
    const auto [found, added] = byNotes_.emplace(std::move(key), molecules_.size());
    if (added) {
        molecules_.push_back({ClusterDescription(cluster, DescriptionStyle::Names)});
        return cluster.warnings;
    }
    ++molecules_[found->second].laterClusters;
    // Drops exactly the leading notes checked above; the warnings after them are still told.
    return {cluster.warnings.begin() + static_cast<std::ptrdiff_t>(notes.size()), cluster.warnings.end()};
}

std::vector<std::string> PeakNoteTally::summary() const
{
    std::vector<std::string> lines;
    for (const Molecule& molecule : molecules_)
        if (molecule.laterClusters > 0)
            lines.push_back("the notes above on the peaks measured as one of " + molecule.firstCluster
                            + " hold for " + std::to_string(molecule.laterClusters)
                            + (molecule.laterClusters == 1 ? " other cluster" : " other clusters")
                            + " of the same molecule too.");
    return lines;
}
