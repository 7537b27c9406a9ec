#include "replicate_centre.h"

#include "least_squares_spread.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>

std::optional<std::vector<double>> ReplicateCentreFractions(const MatrixColumns& columns,
                                                            const std::vector<double>& fractions,
                                                            const std::vector<double>& variances)
{
    // Each column scaled to a sum of 1 over the positions: its coefficient in
    // the fit of the fitted cluster (a sum of 1) is the species' share of it.
    std::vector<std::size_t> active;
    MatrixColumns scaled;
    std::vector<double> shares;
    for (std::size_t k = 0; k < fractions.size() && k < columns.size(); ++k) {
        const double sum = std::accumulate(columns[k].begin(), columns[k].end(), 0.0);
        if (!(fractions[k] > 0) || !(sum > 0))
            continue;
        active.push_back(k);
        scaled.push_back(columns[k]);
        for (double& value : scaled.back())
            value /= sum;
        shares.push_back(fractions[k] * sum);
    }
    const double total = std::accumulate(shares.begin(), shares.end(), 0.0);
    if (active.empty() || !(total > 0))
        return std::nullopt;
    const std::vector<double> deviations = CoefficientDeviations(std::move(scaled), variances);

    // The species that cannot be told from 0, the least distinct first (by
    // their number where equally so, for the same result on every run).
    std::vector<std::pair<double, std::size_t>> indistinct;
    for (std::size_t i = 0; i < active.size(); ++i) {
        const double share = shares[i] / total;
        if (share < kIndistinctSpeciesSds * deviations[i] && deviations[i] < kIndistinctSpeciesLargestSd)
            indistinct.emplace_back(share / deviations[i], active[i]);
    }
    std::sort(indistinct.begin(), indistinct.end());
    // At most as many as the fit holds at 0 (replicate_centre.h says why).
    const auto held = static_cast<std::size_t>(std::count(fractions.begin(), fractions.end(), 0.0));
    const std::size_t zeroed = std::min(indistinct.size(), held);
    if (zeroed == 0 || zeroed == active.size())
        return std::nullopt;
    std::vector<double> reduced = fractions;
    for (std::size_t i = 0; i < zeroed; ++i)
        reduced[indistinct[i].second] = 0;
    const double kept = std::accumulate(reduced.begin(), reduced.end(), 0.0);
    for (double& fraction : reduced)
        fraction /= kept;
    return reduced;
}
