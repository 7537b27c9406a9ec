#pragma once

#include "correction_batch.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

// The warnings of a batch's clusters on peaks measured as one told for the
// first cluster of each molecule and model only: they are the model's, the
// same for every sample (a batch of 1,000 samples of a three-tracer molecule
// would otherwise repeat its 54 notes 1,000 times). Its other clusters are
// counted, and summed up once the batch is done.
class PeakNoteTally {
public:
    // The warnings of cluster to tell now, in their order: all of them but
    // the peak notes already told for an earlier cluster of its molecule.
    std::vector<std::string> add(const BatchCluster& cluster);

    // For each molecule whose peak notes were left out for later clusters:
    // "the notes above on the peaks measured as one of sample S1, metabolite
    // gln hold for its 999 other clusters of the same molecule too."
    std::vector<std::string> summary() const;

private:
    struct Molecule {
        std::string firstCluster;  // ClusterDescription's names
        std::size_t laterClusters = 0;
    };
    std::unordered_map<std::string, std::size_t> byNotes_;
    std::vector<Molecule> molecules_;
};
