/*
 * Draws noisy copies of a fitted cluster, corrects each one again and turns the spread into an
 * uncertainty. ReplicateSeed fixes the random stream of a replicate, NoisyCluster draws from it
 * and CorrectNoisyReplicate refits the result. EstimateUncertainty runs one cluster through the
 * same batch routine that serves many, which calls back into these helpers. No state is shared
 * between calls, so replicates can be worked on in any order.
 */
#include "correction_uncertainty.h"

#include "calculation_error.h"
#include "normal_deviates.h"
#include "parallel_uncertainty.h"
#include "percent_text.h"
#include "replicate_summary.h"

#include <utility>

namespace {

constexpr int kValueDecimals = 2;
constexpr int kIntervalDecimals = 1;

// SplitMix64 (Steele, Lea and Flood 2014): its increment and its finalizer,
// which spreads every input bit over the whole output.
constexpr std::uint64_t kGoldenGamma = 0x9e3779b97f4a7c15ULL;

std::uint64_t mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

}  // namespace

std::uint64_t ReplicateSeed(std::uint64_t seed, std::uint64_t cluster, std::uint64_t replicate)
{
    // mix(0) is 0, so the increment is added first to keep zero inputs from staying zero. Chaining
    // the rounds makes order count: cluster 1, replicate 2 differs from cluster 2, replicate 1.
    std::uint64_t state = mix(seed + kGoldenGamma);
    state = mix(state ^ (cluster + kGoldenGamma));
    return mix(state ^ (replicate + kGoldenGamma));
}

std::vector<double> NoisyCluster(const std::vector<double>& clean, const MeasurementNoise& noise,
                                 std::uint64_t replicateSeed)
{
    NormalDeviates deviates(replicateSeed);
    std::vector<double> noisy(clean.size());
    // With sd 0.01, a value of 0.5 gets a deviation of 0.005 if relative and 0.01 if absolute. A
    // relative 0 stays 0 but still uses up a deviate, so later positions keep theirs.
    for (std::size_t j = 0; j < clean.size(); ++j)
        noisy[j] = clean[j] + noise.sd * (noise.absolute ? 1.0 : clean[j]) * deviates.next();
    return noisy;
}

std::optional<ClusterCorrection> CorrectNoisyReplicate(const SpeciesPatterns& patterns, const std::vector<double>& noisy)
{
    try {
        return CorrectCluster(patterns, noisy);
    } catch (const CalculationError&) {
        return std::nullopt;
    }
}

std::optional<ClusterCorrection> CorrectReplicate(const SpeciesPatterns& patterns, const std::vector<double>& clean,
                                                  const MeasurementNoise& noise, std::uint64_t replicateSeed)
{
    return CorrectNoisyReplicate(patterns, NoisyCluster(clean, noise, replicateSeed));
}

CorrectionUncertainty EstimateUncertainty(const SpeciesPatterns& patterns, const ClusterCorrection& correction,
                                          const MeasurementNoise& noise, int replicates, std::uint64_t seed,
                                          std::uint64_t cluster)
{
    CheckReplicateSettings(noise, replicates);
    const UncertaintyCluster one{&patterns, &correction, cluster};
    // The result is empty only when a passed stop token is triggered, and none is passed here.
    const std::optional<std::vector<ClusterUncertainty>> results =
        EstimateUncertainties(std::span(&one, 1), noise, replicates, seed, 1);
    const ClusterUncertainty& result = results->front();
    // The batch stores a cluster's failure as text; a single cluster's caller gets it as an
    // exception.
    if (!result.uncertainty)
        throw CalculationError(result.problem);
    return *result.uncertainty;
}

std::string UncertaintyText(const Uncertainty& uncertainty, char decimalMark)
{
    return FixedPercentText(uncertainty.value, kValueDecimals, decimalMark) + " % ± "
           + FixedPercentText(uncertainty.sd, kValueDecimals, decimalMark) + " ("
           + FixedPercentText(uncertainty.low, kIntervalDecimals, decimalMark) + " – "
           + FixedPercentText(uncertainty.high, kIntervalDecimals, decimalMark) + ")";
}
