/*
 * Turns species fractions into the peak intensities that such a mixture shows, and checks the
 * settings for noisy replicates of it. SimulateCluster first passes the caller's fractions through
 * SpeciesFractions, which gives one weight per species with a sum of 1, then adds up the species'
 * patterns by those weights and rescales the peaks asked for. CheckSimulatedReplicates stands
 * apart and only validates. No state is kept between calls, and rejected input ends in a
 * CalculationError.
 */
#include "simulation.h"

#include "calculation_error.h"
#include "label_grid.h"
#include "number_text.h"
#include "pattern.h"
#include "running_moments.h"

#include <cmath>
#include <numeric>
#include <string>

namespace {

// The spread of one quantity over the corrected replicates.
class RunningSpread : public RunningMoments {
public:
    Spread spread() const { return {mean(), sampleSd()}; }
};

}  // namespace

std::vector<double> SpeciesFractions(const SpeciesPatterns& patterns, const std::vector<double>& fractions)
{
    const std::size_t speciesCount = patterns.species.size();
    if (fractions.size() > speciesCount)
        throw CalculationError(std::to_string(fractions.size()) + " fractions were given, but there are only "
                               + std::to_string(speciesCount) + " species"
                               + (patterns.peaks.empty()
                                      ? " (0 to " + std::to_string(patterns.tracers.front().labelable) + " labeled atoms)"
                                      : std::string())
                               + ".");
    double sum = 0;
    for (std::size_t k = 0; k < fractions.size(); ++k) {
        // The finiteness test is needed besides the sign test: NaN < 0 is false, so NaN would
        // otherwise pass.
        if (!std::isfinite(fractions[k]) || fractions[k] < 0)
            throw CalculationError("The fraction of species " + LabelCountsName(patterns, k) + ", "
                                   + NumberToText(fractions[k], '.') + ", is not a number of 0 or more.");
        sum += fractions[k];
    }
    // An empty list also ends here with sum 0. Finite fractions can still overflow, as two of
    // 1e308 do, and dividing by infinity would turn them all into 0.
    if (!(sum > 0) || !std::isfinite(sum))
        throw CalculationError(sum > 0 ? "The fractions are too large to be added up."
                                       : "The fractions are all 0: give at least one species a share.");
    // Sized by species, not by input: {1, 3} for four species becomes {0.25, 0.75, 0, 0}.
    std::vector<double> scaled(speciesCount, 0.0);
    for (std::size_t k = 0; k < fractions.size(); ++k)
        scaled[k] = fractions[k] / sum;
    return scaled;
}

std::vector<double> SimulateCluster(const SpeciesPatterns& patterns, const std::vector<double>& fractions, int peaks)
{
    const std::vector<double> species = SpeciesFractions(patterns, fractions);
    // Checked before the cast to an unsigned size, where -2 would wrap to a huge count.
    if (peaks < 0 || peaks > kMaxPatternRows)
        throw CalculationError("The last peak, M+" + std::to_string(peaks) + ", lies outside M+0 to M+"
                               + std::to_string(kMaxPatternRows) + ".");
    const auto positions = static_cast<std::size_t>(peaks) + 1;
    std::vector<double> cluster(positions, 0.0);
    // Patterns may differ in length, so j stops at the shorter of pattern and requested range.
    for (std::size_t k = 0; k < species.size(); ++k)
        for (std::size_t j = 0; j < positions && j < patterns.species[k].size(); ++j)
            cluster[j] += species[k] * patterns.species[k][j];
    const double sum = std::accumulate(cluster.begin(), cluster.end(), 0.0);
    if (!(sum > 0))
        throw CalculationError("These molecules show no intensity at " + PeakName(patterns, 0) + " to "
                               + PeakName(patterns, positions - 1) + ".");
    // Peaks cut off by the range leave a sum below 1: 0.6 and 0.3 become 0.667 and 0.333.
    for (double& value : cluster)
        value /= sum;
    return cluster;
}

void CheckSimulatedReplicates(const MeasurementNoise& noise, int replicates)
{
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
    if (!(noise.sd >= 0 && noise.sd <= kMaxNoise))
        throw CalculationError("The noise's standard deviation, " + NumberToText(noise.sd, '.')
                               + ", is not a number from 0 to " + NumberToText(kMaxNoise, '.') + ".");
    if (replicates < kMinReplicates || replicates > kMaxReplicates)
        throw CalculationError("The number of replicates, " + std::to_string(replicates) + ", lies outside "
                               + std::to_string(kMinReplicates) + " to " + std::to_string(kMaxReplicates) + ".");
}

