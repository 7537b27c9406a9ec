#pragma once

#include "correction_batch.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// The problems of a batch's clusters told once per cause: the first message
// of a cause whole, as it comes; a cause met again (the same metabolite
// unknown in 500 samples, the same text in the area of many rows) only
// counted, and summed up once the batch is done.
class ProblemTally {
public:
    // Counts cluster's problems; returns those to tell now, the first of each
    // cause, in their order.
    std::vector<std::string> add(const BatchCluster& cluster);

    // For each cause met more than once, in the order first met: "the same
    // problem stopped 500 clusters, the first told above: the metabolite Glc
    // is not in met.tsv."; a value problem names its first rows: "the same
    // problem on 40 rows (lines 5, 9, 12 ...) of 40 clusters: ...".
    std::vector<std::string> summary() const;

private:
    struct Cause {
        std::string text;
        std::size_t clusters = 0;
        std::size_t rows = 0;
        std::vector<std::uint32_t> firstLines;
        std::size_t lastCluster = 0;  // that counted it, from 1
    };
    std::unordered_map<std::string, std::size_t> byText_;
    std::vector<Cause> causes_;
    std::size_t clusters_ = 0;
};
