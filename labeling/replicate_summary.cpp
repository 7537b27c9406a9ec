#include "replicate_summary.h"

#include "calculation_error.h"
#include "number_text.h"
#include "quantile.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

namespace {

Uncertainty summarize(double value, std::vector<double> samples)
{
    const double count = static_cast<double>(samples.size());
    const double mean = std::accumulate(samples.begin(), samples.end(), 0.0) / count;
    double squares = 0;
    for (double sample : samples)
        squares += (sample - mean) * (sample - mean);
    std::sort(samples.begin(), samples.end());
    return {value, std::sqrt(squares / (count - 1)), SortedQuantile(samples, kLowerQuantile),
            SortedQuantile(samples, kUpperQuantile)};
}

void appendValues(std::vector<double>& to, std::vector<double>&& from)
{
    if (to.empty())
        to = std::move(from);
    else
        to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

void CheckReplicateSettings(const MeasurementNoise& noise, int replicates)
{
    if (!std::isfinite(noise.sd) || noise.sd < 0)
        throw CalculationError("The noise's standard deviation, " + NumberToText(noise.sd, '.')
                               + ", is not a number of 0 or more.");
    if (replicates < kMinReplicates || replicates > kMaxReplicates)
        throw CalculationError("The number of replicates, " + std::to_string(replicates) + ", lies outside "
                               + std::to_string(kMinReplicates) + " to " + std::to_string(kMaxReplicates)
                               + ".");
}

std::vector<double> FittedCluster(const SpeciesPatterns& patterns, const ClusterCorrection& correction)
{
    const int peaks = static_cast<int>(correction.residua.size()) - 1;
    return SimulateCluster(patterns, correction.fractions, peaks);
}

void ReplicateValues::add(const std::optional<ClusterCorrection>& replicate)
{
    if (!replicate) {
        ++uncorrected;
        return;
    }
    ++corrected;
    if (fractions.size() < replicate->fractions.size())
        fractions.resize(replicate->fractions.size());
    for (std::size_t k = 0; k < replicate->fractions.size(); ++k)
        fractions[k].push_back(replicate->fractions[k]);
    if (replicate->meanEnrichment)
        enrichments.push_back(*replicate->meanEnrichment);
}

void ReplicateValues::append(ReplicateValues&& later)
{
    if (fractions.size() < later.fractions.size())
        fractions.resize(later.fractions.size());
    for (std::size_t k = 0; k < later.fractions.size(); ++k)
        appendValues(fractions[k], std::move(later.fractions[k]));
    appendValues(enrichments, std::move(later.enrichments));
    corrected += later.corrected;
    uncorrected += later.uncorrected;
}

CorrectionUncertainty SummarizeReplicates(const ClusterCorrection& correction, ReplicateValues values)
{
    if (values.corrected < kMinReplicates)
        throw CalculationError("Only " + std::to_string(values.corrected) + " of "
                               + std::to_string(values.corrected + values.uncorrected)
                               + " noisy replicates could be corrected: the noise is too large for this cluster.");
    CorrectionUncertainty result;
    result.corrected = values.corrected;
    result.uncorrected = values.uncorrected;
    values.fractions.resize(correction.fractions.size());
    for (std::size_t k = 0; k < correction.fractions.size(); ++k)
        result.fractions.push_back(summarize(correction.fractions[k], std::move(values.fractions[k])));
    if (correction.meanEnrichment)
        result.enrichment = summarize(*correction.meanEnrichment, std::move(values.enrichments));
    return result;
}
