#include "simulation.h"

#include "calculation_error.h"
#include "normal_deviates.h"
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
    const auto speciesCount = static_cast<std::size_t>(patterns.labelable) + 1;
    if (fractions.size() > speciesCount)
        throw CalculationError(std::to_string(fractions.size()) + " fractions were given, but there are only "
                               + std::to_string(speciesCount) + " species (0 to "
                               + std::to_string(patterns.labelable) + " labeled atoms).");
    double sum = 0;
    for (std::size_t k = 0; k < fractions.size(); ++k) {
        if (!std::isfinite(fractions[k]) || fractions[k] < 0)
            throw CalculationError("The fraction of species " + std::to_string(k) + ", "
                                   + NumberToText(fractions[k], '.') + ", is not a number of 0 or more.");
        sum += fractions[k];
    }
    if (!(sum > 0) || !std::isfinite(sum))
        throw CalculationError(sum > 0 ? "The fractions are too large to be added up."
                                       : "The fractions are all 0: give at least one species a share.");
    std::vector<double> scaled(speciesCount, 0.0);
    for (std::size_t k = 0; k < fractions.size(); ++k)
        scaled[k] = fractions[k] / sum;
    return scaled;
}

std::vector<double> SimulateCluster(const SpeciesPatterns& patterns, const std::vector<double>& fractions, int peaks)
{
    const std::vector<double> species = SpeciesFractions(patterns, fractions);
    if (peaks < 0 || peaks > kMaxPatternRows)
        throw CalculationError("The last peak, M+" + std::to_string(peaks) + ", lies outside M+0 to M+"
                               + std::to_string(kMaxPatternRows) + ".");
    const MatrixColumns matrix = FitMatrix(patterns, static_cast<std::size_t>(peaks) + 1);
    std::vector<double> cluster(static_cast<std::size_t>(peaks) + 1, 0.0);
    for (std::size_t k = 0; k < species.size(); ++k)
        for (std::size_t j = 0; j < matrix[k].size(); ++j)
            cluster[j] += species[k] * matrix[k][j];
    const double sum = std::accumulate(cluster.begin(), cluster.end(), 0.0);
    if (!(sum > 0))
        throw CalculationError("These molecules show no intensity at M+0 to M+" + std::to_string(peaks) + ".");
    for (double& value : cluster)
        value /= sum;
    return cluster;
}

Spread SampleSpread(const std::vector<double>& values)
{
    RunningSpread spread;
    for (double value : values)
        spread.add(value);
    return spread.spread();
}

void CheckSimulatedReplicates(const MeasurementNoise& noise, int replicates)
{
    if (!(noise.sd >= 0 && noise.sd <= kMaxNoise))
        throw CalculationError("The noise's standard deviation, " + NumberToText(noise.sd, '.')
                               + ", is not a number from 0 to " + NumberToText(kMaxNoise, '.') + ".");
    if (replicates < kMinReplicates || replicates > kMaxReplicates)
        throw CalculationError("The number of replicates, " + std::to_string(replicates) + ", lies outside "
                               + std::to_string(kMinReplicates) + " to " + std::to_string(kMaxReplicates) + ".");
}

ReplicatePrecision SimulateReplicates(const SpeciesPatterns& patterns, const std::vector<double>& fractions,
                                      int peaks, const MeasurementNoise& noise, int replicates, std::uint64_t seed,
                                      const ProgressReport& progress)
{
    if (peaks < patterns.labelable)
        throw CalculationError("Correcting the replicates needs the peaks M+0 to M+"
                               + std::to_string(patterns.labelable) + " at least, one per species; M+0 to M+"
                               + std::to_string(peaks) + " were asked for.");
    CheckSimulatedReplicates(noise, replicates);
    const std::vector<double> clean = SimulateCluster(patterns, fractions, peaks);
    // The noise-free cluster must correct, so that a failing replicate can
    // only be the noise's doing (its errors, as species that cannot be told
    // apart, are the user's to see).
    CorrectCluster(patterns, clean);

    ReplicatePrecision precision;
    precision.trueFractions = SpeciesFractions(patterns, fractions);
    if (patterns.labelable > 0) {
        double labeled = 0;
        for (std::size_t k = 0; k < precision.trueFractions.size(); ++k)
            labeled += static_cast<double>(k) * precision.trueFractions[k];
        precision.trueEnrichment = labeled / patterns.labelable;
    }
    std::vector<RunningSpread> fractionSpread(precision.trueFractions.size());
    RunningSpread enrichmentSpread;
    NormalDeviates deviates(seed);
    std::vector<double> noisy(clean.size());
    for (int r = 0; r < replicates; ++r) {
        for (std::size_t j = 0; j < clean.size(); ++j)
            noisy[j] = clean[j] + noise.sd * (noise.absolute ? 1.0 : clean[j]) * deviates.next();
        std::optional<ClusterCorrection> correction;
        try {
            correction = CorrectCluster(patterns, noisy);
        } catch (const CalculationError&) {
            // Noise this large can leave a replicate with nothing to correct;
            // it is counted, not hidden.
        }
        if (correction) {
            ++precision.corrected;
            for (std::size_t k = 0; k < fractionSpread.size(); ++k)
                fractionSpread[k].add(correction->fractions[k]);
            if (correction->meanEnrichment)
                enrichmentSpread.add(*correction->meanEnrichment);
        } else {
            ++precision.uncorrected;
        }
        if (progress)
            progress(static_cast<std::size_t>(r) + 1, static_cast<std::size_t>(replicates));
    }
    if (precision.corrected < kMinReplicates)
        throw CalculationError("Only " + std::to_string(precision.corrected) + " of "
                               + std::to_string(replicates)
                               + " noisy replicates could be corrected: the noise is too large for this "
                                 "cluster.");
    for (const RunningSpread& spread : fractionSpread)
        precision.fractions.push_back(spread.spread());
    if (patterns.labelable > 0)
        precision.enrichment = enrichmentSpread.spread();
    return precision;
}
