#pragma once

#include "correction.h"

#include <optional>
#include <string>

// The measurement noise as a corrected cluster's residua show it, for clusters
// measured without a known noise level.

struct NoiseEstimate {
    double sd = 0;             // standard deviation, in fractions of the cluster's measured sum
    int degreesOfFreedom = 0;  // m - p, at least 1
};

// sd = sqrt(RSS / (m - p)): RSS the sum of the squared residua, m the measured
// positions, p the species with a non-zero amount. The fit is ordinary least
// squares on those p species (the others are held at their bound of 0), which
// leaves m - p independent directions for the residua, so RSS / (m - p) is the
// usual unbiased variance estimate of a noise equal on every position (a
// species pushed to 0 by the data makes it slightly low). nullopt when the
// cluster has no more positions than species: there a non-zero residuum comes
// from the bound of 0, not from noise, and without one the fit is exact.
std::optional<NoiseEstimate> EstimateNoise(const ClusterCorrection& correction);

// For the report: "noise estimated from the residua: 0.31 % of the cluster's sum
// (2 degrees of freedom)", or "no noise estimate: 4 positions for 4 species
// leave no residua to estimate it from" when estimate is nullopt.
std::string NoiseEstimateText(const std::optional<NoiseEstimate>& estimate, const ClusterCorrection& correction);
