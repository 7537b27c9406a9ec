#pragma once

#include "exact_sum.h"

#include <cstddef>
#include <vector>

// One quantity (a species' fraction, a mean enrichment) over the corrected
// replicates of a run, in memory set by the run's replicate count alone:
// whatever the order in which values come in, the same values give the same
// figures bit for bit.
class QuantitySummary {
public:
    // centre: a value given in advance near which the values lie (the
    // corrected value), from which the deviations are summed, so that a
    // spread far below the values loses no digits. tail: how many of the
    // smallest and of the largest values are kept (ReplicateTailSize).
    QuantitySummary(double centre, std::size_t tail);

    void add(double value);

    std::size_t count() const { return count_; }
    double mean() const;
    // The sample standard deviation (n - 1 in the denominator). @pre count() > 1
    double sampleSd() const;
    // The type 7 quantile (quantile.h) of every value added, exact where its
    // order statistics lie among the kept ones. @pre count() > 0, and p (n -
    // 1) + 2 or (1 - p) (n - 1) + 2 at most the tail; throws std::logic_error otherwise.
    double quantile(double p) const;
    // The rank-th largest value added (1: the largest). @pre 1 <= rank <=
    // count() and rank at most the tail; throws std::logic_error otherwise.
    double largest(std::size_t rank) const;

    // What one summary with this tail may hold at most.
    static std::size_t BytesFor(std::size_t tail);

private:
    double centre_;
    std::size_t tail_;
    std::size_t count_ = 0;
    ExactSum deviations_;  // of value - centre
    ExactSum squares_;     // of (value - centre)²
    std::vector<double> lowest_;   // a max-heap of the tail_ smallest values
    std::vector<double> highest_;  // a min-heap of the tail_ largest
};

// The tail a run of `replicates` replicates keeps, enough for the type 7
// quantiles at p and 1 - p of any number of corrected ones up to it: two
// order statistics each, and a place to spare for rounding in (n - 1) p.
std::size_t ReplicateTailSize(int replicates, double p);
