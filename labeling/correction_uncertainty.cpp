/*
 * Estimates how far measurement noise carries into a corrected cluster by repeating the correction
 * on simulated data. EstimateUncertainty rebuilds a noise-free cluster from the corrected
 * fractions, lets CorrectReplicate disturb and correct it many times, and summarizes the spread of
 * each species' fraction and of the mean enrichment. ReplicateSeed gives every replicate its own
 * seed, so a replicate's noise does not depend on those run before it.
 */
#include "correction_uncertainty.h"

#include "calculation_error.h"
#include "normal_deviates.h"
#include "number_text.h"
#include "percent_text.h"
#include "quantile.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr int kValueDecimals = 2;
constexpr int kIntervalDecimals = 1;

// SplitMix64 (Steele, Lea and Flood 2014): its increment and its finalizer,
// which spreads every input bit over the whole output.
constexpr std::uint64_t kGoldenGamma = 0x9e3779b97f4a7c15ULL;

// Each step can be undone, so different inputs give different outputs. The products wrap modulo
// 2^64 by design. An input of 0 stays 0, which is why the callers add the increment first.
std::uint64_t mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Reports value as given, not the samples' mean; the deviation is taken about that mean. Samples
// 1, 2 and 3 have mean 2 and squares 2, so the deviation is sqrt(2 / 2) = 1. At least two samples
// are needed because of the division by count - 1.
Uncertainty summarize(double value, std::vector<double> samples)
{
    const double count = static_cast<double>(samples.size());
    const double mean = std::accumulate(samples.begin(), samples.end(), 0.0) / count;
    double squares = 0;
    for (double sample : samples)
        squares += (sample - mean) * (sample - mean);
    // The quantiles below read the samples in ascending order.
    std::sort(samples.begin(), samples.end());
    return {value, std::sqrt(squares / (count - 1)), SortedQuantile(samples, kLowerQuantile),
            SortedQuantile(samples, kUpperQuantile)};
}

}  // namespace

std::uint64_t ReplicateSeed(std::uint64_t seed, std::uint64_t cluster, std::uint64_t replicate)
{
    // Mixing between the inputs makes their order count: cluster 1, replicate 2 gets another state
    // than cluster 2, replicate 1.
    std::uint64_t state = mix(seed + kGoldenGamma);
    state = mix(state ^ (cluster + kGoldenGamma));
    return mix(state ^ (replicate + kGoldenGamma));
}

std::optional<ClusterCorrection> CorrectReplicate(const SpeciesPatterns& patterns, const std::vector<double>& clean,
                                                  const MeasurementNoise& noise, std::uint64_t replicateSeed)
{
    NormalDeviates deviates(replicateSeed);
    std::vector<double> noisy(clean.size());
    // One deviate is drawn per peak, even where relative noise on a clean value of 0 cancels it,
    // so peak j always gets the j-th deviate of the seed. With sd 0.02, a clean value of 0.5 and a
    // deviate of 1.5, relative noise gives 0.515 and absolute noise 0.53.
    for (std::size_t j = 0; j < clean.size(); ++j)
        noisy[j] = clean[j] + noise.sd * (noise.absolute ? 1.0 : clean[j]) * deviates.next();
    try {
        return CorrectCluster(patterns, noisy);
    } catch (const CalculationError&) {
        return std::nullopt;
    }
}

CorrectionUncertainty EstimateUncertainty(const SpeciesPatterns& patterns, const ClusterCorrection& correction,
                                          const MeasurementNoise& noise, int replicates, std::uint64_t seed,
                                          std::uint64_t cluster)
{
    // The finiteness test is needed beside the comparison, because NaN < 0 is false.
    if (!std::isfinite(noise.sd) || noise.sd < 0)
        throw CalculationError("The noise's standard deviation, " + NumberToText(noise.sd, '.')
                               + ", is not a number of 0 or more.");
    if (replicates < kMinReplicates || replicates > kMaxReplicates)
        throw CalculationError("The number of replicates, " + std::to_string(replicates) + ", lies outside "
                               + std::to_string(kMinReplicates) + " to " + std::to_string(kMaxReplicates)
                               + ".");
    // There is one residuum per position from M+0, so the last index is one less than their
    // number.
    const int peaks = static_cast<int>(correction.residua.size()) - 1;
    // Built from the corrected fractions rather than the measured values, so the measurement's own
    // misfit is not carried into the replicates.
    const std::vector<double> clean = SimulateCluster(patterns, correction.fractions, peaks);

    CorrectionUncertainty result;
    std::vector<std::vector<double>> fractions(correction.fractions.size());
    std::vector<double> enrichments;
    for (int r = 0; r < replicates; ++r) {
        const std::optional<ClusterCorrection> replicate =
            CorrectReplicate(patterns, clean, noise, ReplicateSeed(seed, cluster, static_cast<std::uint64_t>(r)));
        // A replicate that cannot be corrected is counted but adds no sample, so the spread
        // describes the successful ones only.
        if (!replicate) {
            ++result.uncorrected;
            continue;
        }
        ++result.corrected;
        for (std::size_t k = 0; k < fractions.size(); ++k)
            fractions[k].push_back(replicate->fractions[k]);
        if (replicate->meanEnrichment)
            enrichments.push_back(*replicate->meanEnrichment);
    }
    // Tested again after the loop, since failures may leave fewer samples than the minimum even
    // when enough replicates were asked for.
    if (result.corrected < kMinReplicates)
        throw CalculationError("Only " + std::to_string(result.corrected) + " of " + std::to_string(replicates)
                               + " noisy replicates could be corrected: the noise is too large for this cluster.");
    for (std::size_t k = 0; k < fractions.size(); ++k)
        result.fractions.push_back(summarize(correction.fractions[k], std::move(fractions[k])));
    if (correction.meanEnrichment)
        result.enrichment = summarize(*correction.meanEnrichment, std::move(enrichments));
    return result;
}

std::string UncertaintyText(const Uncertainty& uncertainty, char decimalMark)
{
    return FixedPercentText(uncertainty.value, kValueDecimals, decimalMark) + " % ± "
           + FixedPercentText(uncertainty.sd, kValueDecimals, decimalMark) + " ("
           + FixedPercentText(uncertainty.low, kIntervalDecimals, decimalMark) + " – "
           + FixedPercentText(uncertainty.high, kIntervalDecimals, decimalMark) + ")";
}
