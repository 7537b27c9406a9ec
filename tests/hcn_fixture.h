#pragma once

#include "correction.h"
#include "correction_model.h"
#include "peak_values.h"
#include "simulation.h"
#include "tracer_species.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// HCN labeled by 13C and 15N, worked out by hand, and the several-tracer
// calls the tests make of it.

// Every element of one isotope (13C and 15N listed at 0), the labels impure:
// a labeled carbon is 90 % 13C, a labeled nitrogen 80 % 15N. HCN's peaks
// C0N0, C0N1, C1N0, C1N1 then hold products of those shares alone.
inline constexpr const char* kHcnFixture = "C,12,1,13.00335483507,0\n"
                                           "H,1.00782503223,1\n"
                                           "N,14.00307400443,1,15.00010889888,0\n"
                                           "X,12,0.1,13.00335483507,0.9\n"
                                           "Z,14.00307400443,0.2,15.00010889888,0.8\n";

// Every element of one isotope and pure labels: HCN's species are its peaks
// C0N0, C0N1, C1N0, C1N1 themselves, and the correction is the identity.
inline constexpr const char* kPureHcnTable = "C,12,1,13.00335483507,0\n"
                                             "H,1.00782503223,1\n"
                                             "N,14.00307400443,1,15.00010889888,0\n"
                                             "X,13.00335483507,1\n"
                                             "Z,15.00010889888,1\n";

// HCN's tracers 13C (X) and 15N (Z) at a high resolution that tells its peaks apart.
inline CorrectionModel HcnHighResolutionModel()
{
    CorrectionModel model;
    model.tracers = {{"C", "X"}, {"N", "Z"}};
    model.resolution = Resolution{1e5, 200, ResolutionFormula::Orbitrap, 1};
    return model;
}

inline const std::vector<TracerLabel> kCarbonNitrogen{TracerLabel{{"C", "X"}, std::nullopt, {}},
                                                      TracerLabel{{"N", "Z"}, std::nullopt, {}}};

// The cluster of the named species fractions at every peak, as fractions of 1.
inline std::vector<double> SimulateNamed(const SpeciesPatterns& patterns,
                                         const std::vector<std::pair<std::string, double>>& fractions)
{
    return SimulateCluster(patterns, NamedSpeciesFractions(patterns, fractions),
                           static_cast<int>(patterns.peaks.size()) - 1);
}

// The named species fractions per species, scaled to a sum of 1.
inline std::vector<double> NamedShares(const SpeciesPatterns& patterns,
                                       const std::vector<std::pair<std::string, double>>& fractions)
{
    return SpeciesFractions(patterns, NamedSpeciesFractions(patterns, fractions));
}

// The values measured at the named peaks, corrected.
inline std::optional<ClusterCorrection> CorrectNamed(const SpeciesPatterns& patterns,
                                                     const std::vector<std::pair<std::string, double>>& measured)
{
    return CorrectCluster(patterns, NamedPeakValues(patterns, measured));
}
