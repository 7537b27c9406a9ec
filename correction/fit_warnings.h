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
// deviations (ResiduumScales: the noise of every position carried through
// the fit), z chosen so that noise alone takes some position of a cluster
// beyond it in at most this share of clusters.
inline constexpr double kFalseWarningShare = 0.005;
// A residuum below this share of the sum is the fit's rounding, never a
// misfit: under a tiny relative noise on a tiny value any difference would
// otherwise warn, down to figures no report can show.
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

// Per position, the standard deviation its residuum is measured in under the
// noise: the larger of the residuum's (ResiduumDeviations, the fit taken as
// the least squares on the species with an amount above 0) and that of the
// noise at the position itself (absolute: noise.sd; relative: noise.sd times
// the larger of the fitted and the measured value, the noise of every
// position taken so), in fractions of the cluster's measured sum. 0 where
// the residuum is no measure of noise: under relative noise a position
// measured 0 (below the instrument's detection, where relative noise says
// nothing) and one where the fit and the measurement put nothing and no
// other position's noise reaches. @pre correction = CorrectCluster(patterns, measured).
std::vector<double> ResiduumScales(const SpeciesPatterns& patterns, const std::vector<double>& measured,
                                   const ClusterCorrection& correction, const MeasurementNoise& noise);

// ResiduumScales in the units of the cluster's replicates, which are drawn
// around the fit made up to a sum of 1: under relative noise their noise is
// that of the fitted values divided by the fit's share of the measured sum, so
// a misfit that leaves part of the sum unexplained does not widen the limit
// that the replicates give (UncertaintyCluster's residuumScales).
std::vector<double> ReplicateResiduumScales(const SpeciesPatterns& patterns, const std::vector<double>& measured,
                                            const ClusterCorrection& correction, const MeasurementNoise& noise);

// The largest |residuum| / scale over the positions with a scale above 0
// and a residuum above kResiduumRoundingShare; 0 where there is none. Of
// noisy copies of a cluster, scaled by its ReplicateResiduumScales, this gives the
// limit that noise alone passes in a known share of clusters.
double LargestScaledResiduum(const std::vector<double>& residua, const std::vector<double>& scales);

// The warnings of one corrected cluster, at most one per position, by
// position. A residuum warns above kResiduumWarningShare of the sum, or with
// noise given above z of its ResiduumScales: z the larger of
// ResiduumWarningSds(positions) and replicateSds, the limit that copies of
// the cluster drawn with the noise give (CorrectionUncertainty's
// warningSds, which holds the non-linear fit's breaks with the normal
// distribution: species that noise moves in and out of the fit, the scaling
// to each copy's own sum). Under relative noise a position measured 0 warns
// only above kResiduumWarningShare, as without noise; a residuum at or below
// kResiduumRoundingShare never warns.
// Such a residuum at M+k that is positive while species k's amount is exactly 0
// is a ZeroSpecies warning: M+k counts as measured high where the fit leaves
// more there unexplained than the limit, since a plain share of the sum would
// flag every unlabeled sample's natural M+1. @pre correction =
// CorrectCluster(patterns, measured). A noise level estimated from the same
// residua (EstimateNoise) is no limit for this: the largest of m residua never
// exceeds sqrt(m - p) times it, so it could never warn on a short cluster.
std::vector<FitWarning> FitWarnings(const SpeciesPatterns& patterns, const std::vector<double>& measured,
                                    const ClusterCorrection& correction,
                                    const std::optional<MeasurementNoise>& noise = std::nullopt,
                                    std::optional<double> replicateSds = std::nullopt);

// Whether FitWarnings can warn of the cluster at all, told without its
// patterns: with a noise level always, without one only where a residuum is
// beyond kResiduumWarningShare. Most clusters have none, and so are spared the
// patterns' lookup.
bool MayWarn(const ClusterCorrection& correction, const std::optional<MeasurementNoise>& noise);
