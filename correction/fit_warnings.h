#pragma once

#include "correction.h"
#include "simulation.h"

#include <optional>
#include <string>
#include <vector>

// Where a correction's fit cannot follow the measured cluster: the places a
// report should point the user to, with the likely causes.

// A residuum larger than this share of the cluster's measured sum is more than
// noise, when no noise level is known.
inline constexpr double kResiduumWarningShare = 0.02;
// With a known noise level a residuum warns beyond z of its own standard
// deviations (ResiduumDeviations: the noise of every position carried through
// the fit), z chosen so that noise alone takes some position of a cluster
// beyond it in at most this share of clusters.
inline constexpr double kFalseWarningShare = 0.005;
// A residuum below this share of the sum is the fit's rounding, never a
// misfit: with relative noise a position measured 0 would otherwise warn of
// any tail the fit puts there, down to figures no report can show.
inline constexpr double kResiduumRoundingShare = 1e-12;

enum class FitWarningKind {
    Residuum,     // |measured - fitted| at a position beyond the limit
    ZeroSpecies,  // the same at a species' own peak, measured above the fit, while the species came out 0
};

struct FitWarning {
    FitWarningKind kind = FitWarningKind::Residuum;
    int position = 0;     // the peak (M+position for one tracer); for ZeroSpecies also the fit species
    std::string peak;     // its name: "M+3", "C2N1"
    std::string species;  // the fit species whose own peak it is: "3" for one tracer, "C2N1" for several
    double measured = 0;  // at the position, in fractions of the cluster's measured sum
    double fitted = 0;    // the same for the fit
    double limit = 0;     // the |measured - fitted| allowed there
    std::string message;  // one sentence naming the position, then the likely causes
};

// z for a cluster of `positions` (at least 1) positions: each position's two
// tails beyond z hold kFalseWarningShare / positions of the normal
// distribution (Bonferroni), 3.38 for 7 positions, 3.65 for 19.
double ResiduumWarningSds(std::size_t positions);

// The warnings of one corrected cluster, at most one per position, by
// position. A residuum warns above kResiduumWarningShare of the sum, or with
// noise given above ResiduumWarningSds(positions) standard deviations: the
// larger of the residuum's under that noise (ResiduumDeviations, the fit taken
// as the least squares on the species with an amount above 0) and that of the
// noise at the position itself (absolute: noise.sd; relative: noise.sd times
// the fitted value); never at or below kResiduumRoundingShare.
// Such a residuum at M+k that is positive while species k's amount is exactly 0
// is a ZeroSpecies warning: M+k counts as measured high where the fit leaves
// more there unexplained than the limit, since a plain share of the sum would
// flag every unlabeled sample's natural M+1. @pre correction =
// CorrectCluster(patterns, measured). A noise level estimated from the same
// residua (EstimateNoise) is no limit for this: the largest of m residua never
// exceeds sqrt(m - p) times it, so it could never warn on a short cluster.
std::vector<FitWarning> FitWarnings(const SpeciesPatterns& patterns, const std::vector<double>& measured,
                                    const ClusterCorrection& correction,
                                    const std::optional<MeasurementNoise>& noise = std::nullopt);

// Whether FitWarnings can warn of the cluster at all, told without its
// patterns: with a noise level always, without one only where a residuum is
// beyond kResiduumWarningShare. Most clusters have none, and so are spared the
// patterns' lookup.
bool MayWarn(const ClusterCorrection& correction, const std::optional<MeasurementNoise>& noise);
