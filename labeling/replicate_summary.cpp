/*
 * Checks the settings of a replicate run, gathers the corrected values of its noisy replicates and
 * reduces them to standard deviations and interval bounds. Values enter a ReplicateValues through
 * add, and append joins collections from separate pieces. Appending has to follow the order of the
 * replicates, because the rounding of floating-point sums depends on it. The summaries move the
 * sample lists out, so a collection can be summarized only once.
 */
#include "replicate_summary.h"

#include "calculation_error.h"
#include "number_text.h"
#include "quantile.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

namespace {

// An empty target takes over the source's buffer without copying. Otherwise the new values go
// behind the existing ones, which keeps the replicate order.
void appendValues(std::vector<double>& to, std::vector<double>&& from)
{
    if (to.empty())
        to = std::move(from);
    else
        to.insert(to.end(), from.begin(), from.end());
}

// The value reported is the original correction's, not the replicates' mean, so it need not lie
// midway between the bounds. At least two samples are needed, as the variance divides by count -
// 1: samples 1, 2, 3, 4 have mean 2.5 and squares 5, so the deviation is sqrt(5 / 3), about 1.29.
Uncertainty summarize(double value, std::vector<double> samples)
{
    const double count = static_cast<double>(samples.size());
    const double mean = std::accumulate(samples.begin(), samples.end(), 0.0) / count;
    double squares = 0;
    for (double sample : samples)
        squares += (sample - mean) * (sample - mean);
    // Sorting waits until both sums are taken in replicate order; SortedQuantile needs ascending
    // values.
    std::sort(samples.begin(), samples.end());
    return {value, std::sqrt(squares / (count - 1)), SortedQuantile(samples, kLowerQuantile),
            SortedQuantile(samples, kUpperQuantile)};
}

}  // namespace

void CheckReplicateSettings(const MeasurementNoise& noise, int replicates)
{
    // The test for finite values also catches NaN, for which sd < 0 is false.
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
    // The single enrichment is passed as a span of one and so becomes tracer 0, the index
    // SummarizeReplicates asks for.
    add(replicate->fractions, std::span(&replicate->meanEnrichment, 1));
}

void ReplicateValues::add(const std::vector<double>& replicateFractions,
                          std::span<const std::optional<double>> meanEnrichments)
{
    ++corrected;
    if (fractions.size() < replicateFractions.size())
        fractions.resize(replicateFractions.size());
    for (std::size_t k = 0; k < replicateFractions.size(); ++k)
        fractions[k].push_back(replicateFractions[k]);
    if (enrichments.size() < meanEnrichments.size())
        enrichments.resize(meanEnrichments.size());
    // A tracer without an enrichment adds nothing, so its list becomes shorter than corrected.
    // SummarizeEnrichment recognizes the gap by that length.
    for (std::size_t t = 0; t < meanEnrichments.size(); ++t)
        if (meanEnrichments[t])
            enrichments[t].push_back(*meanEnrichments[t]);
}

void ReplicateValues::append(ReplicateValues&& later)
{
    if (fractions.size() < later.fractions.size())
        fractions.resize(later.fractions.size());
    for (std::size_t k = 0; k < later.fractions.size(); ++k)
        appendValues(fractions[k], std::move(later.fractions[k]));
    if (enrichments.size() < later.enrichments.size())
        enrichments.resize(later.enrichments.size());
    for (std::size_t t = 0; t < later.enrichments.size(); ++t)
        appendValues(enrichments[t], std::move(later.enrichments[t]));
    corrected += later.corrected;
    uncorrected += later.uncorrected;
}

void CheckCorrectedReplicates(const ReplicateValues& values)
{
    if (values.corrected < kMinReplicates)
        throw CalculationError("Only " + std::to_string(values.corrected) + " of "
                               + std::to_string(values.corrected + values.uncorrected)
                               + " noisy replicates could be corrected: the noise is too large for this cluster.");
}

std::vector<Uncertainty> SummarizeFractions(const std::vector<double>& fractions, ReplicateValues& values)
{
    CheckCorrectedReplicates(values);
    values.fractions.resize(fractions.size());
    std::vector<Uncertainty> result;
    for (std::size_t k = 0; k < fractions.size(); ++k)
        result.push_back(summarize(fractions[k], std::move(values.fractions[k])));
    return result;
}

std::optional<Uncertainty> SummarizeEnrichment(const std::optional<double>& value, ReplicateValues& values,
                                               std::size_t tracer)
{
    // The index is tested before the list is read. With 100 corrected replicates and 98
    // enrichments the lengths differ, and no uncertainty is given.
    if (!value || tracer >= values.enrichments.size()
        || values.enrichments[tracer].size() != static_cast<std::size_t>(values.corrected)
        || values.enrichments[tracer].size() < static_cast<std::size_t>(kMinReplicates))
        return std::nullopt;
    return summarize(*value, std::move(values.enrichments[tracer]));
}

CorrectionUncertainty SummarizeReplicates(const ClusterCorrection& correction, ReplicateValues values)
{
    CorrectionUncertainty result;
    // Runs first because it throws when too few replicates were corrected. It moves only the
    // fraction lists, so the counts and enrichments are still intact below.
    result.fractions = SummarizeFractions(correction.fractions, values);
    result.corrected = values.corrected;
    result.uncorrected = values.uncorrected;
    result.enrichment = SummarizeEnrichment(correction.meanEnrichment, values, 0);
    return result;
}
