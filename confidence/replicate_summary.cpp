/*
 * Condenses the corrected values of noisy replicates into standard deviations and 95 % intervals
 * without keeping all the values. Workers collect a few replicates in a ReplicateValues,
 * ReplicateSummary::add takes them over into one QuantitySummary per quantity, and
 * SummarizeReplicates turns the finished summary into the uncertainty of a correction. Fractions
 * and enrichments are matched by index all the way, so their order must be the same in the
 * centres, the values and the correction.
 */
#include "replicate_summary.h"

#include "calculation_error.h"
#include "fit_warnings.h"
#include "number_text.h"
#include "peak_values.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr double kBytesPerMegabyte = 1 << 20;
constexpr int kMegabyteDigits = 3;

std::vector<QuantitySummary> summaries(const std::vector<double>& centres, std::size_t tail)
{
    std::vector<QuantitySummary> result;
    result.reserve(centres.size());
    for (double centre : centres)
        result.emplace_back(centre, tail);
    return result;
}

// The interval of Uncertainty (correction_uncertainty.h says how and why it is built).
Uncertainty summarize(double value, double reference, const QuantitySummary& replicates)
{
    // The replicates' deviations from their reference are mirrored about the value. With a value
    // of 0.30, a reference of 0.28 and quantiles of 0.24 and 0.33, the interval runs from 0.25 to
    // 0.34.
    const double lowest = replicates.quantile(kLowerQuantile);
    const double highest = replicates.quantile(kUpperQuantile);
    const double basicLow = value - (highest - reference);
    const double basicHigh = value - (lowest - reference);
    double low = basicLow;
    double high = basicHigh;
    // Fractions cut off at 0 make the downward deviations too short, and mirrored they would make
    // the upper end too low. With a value of 0.02, a reference of 0.01 and quantiles of 0 and
    // 0.05, the mirrored end is 0.03, and the unmirrored deviation raises it to 0.06.
    if (lowest <= 0 || basicLow < 0)
        high = std::max(high, value + (highest - reference));
    // The same at the upper bound of 1, where the lower end would come out too high.
    if (highest >= 1 || basicHigh > 1)
        low = std::min(low, value + (lowest - reference));
    // Where all the replicates' quantiles lie on one side of the reference, the mirrored interval
    // can miss the value, so it is widened to include it before being cut to 0 .. 1.
    return {value, replicates.sampleSd(), std::clamp(std::min(low, value), 0.0, 1.0),
            std::clamp(std::max(high, value), 0.0, 1.0)};
}

std::string megabytes(std::size_t bytes)
{
    return NumberToText(static_cast<double>(bytes) / kBytesPerMegabyte, '.', kMegabyteDigits) + " MB";
}

}  // namespace

void CheckReplicateSettings(const MeasurementNoise& noise, int replicates)
{
    // The test for a finite number is needed for NaN, which is not below 0 in a comparison. An sd
    // of 0 is accepted.
    if (!std::isfinite(noise.sd) || noise.sd < 0)
        throw CalculationError("The noise's standard deviation, " + NumberToText(noise.sd, '.')
                               + ", is not a number of 0 or more.");
    if (replicates < kMinReplicates || replicates > kMaxReplicates)
        throw CalculationError("The number of replicates, " + std::to_string(replicates) + ", lies outside "
                               + std::to_string(kMinReplicates) + " to " + std::to_string(kMaxReplicates)
                               + ".");
}

// The fractions come apart from the correction, so that a changed composition can be simulated
// over the same positions as the correction's residua.
std::vector<double> FittedCluster(const SpeciesPatterns& patterns, const ClusterCorrection& correction,
                                  const std::vector<double>& fractions)
{
    const int peaks = static_cast<int>(correction.residua.size()) - 1;
    std::vector<double> fitted = SimulateCluster(patterns, CorrectedSpeciesShares(patterns, fractions), peaks);
    for (std::size_t j = 0; j < fitted.size() && j < correction.residua.size(); ++j)
        if (IsUnmeasured(correction.residua[j]))
            fitted[j] = correction.residua[j];  // not measured in any replicate either
    return fitted;
}

void ReplicateValues::add(const std::optional<ClusterCorrection>& replicate)
{
    if (!replicate) {
        ++uncorrected;
        return;
    }
    add(replicate->fractions, ReportedEnrichments(*replicate));
}

void ReplicateValues::add(const std::vector<double>& replicateFractions, const TracerValues& meanEnrichments)
{
    ++corrected;
    if (fractions.size() < replicateFractions.size())
        fractions.resize(replicateFractions.size());
    for (std::size_t k = 0; k < replicateFractions.size(); ++k)
        fractions[k].push_back(replicateFractions[k]);
    if (enrichments.size() < meanEnrichments.size())
        enrichments.resize(meanEnrichments.size());
    // A missing enrichment is left out, so this list can be shorter than corrected;
    // SummarizeEnrichment finds that by comparing the counts.
    for (std::size_t t = 0; t < meanEnrichments.size(); ++t)
        if (meanEnrichments[t])
            enrichments[t].push_back(*meanEnrichments[t]);
}

// To be called once a summary has taken the values, or the next add would count them again. The
// inner vectors are emptied but not removed, so their memory serves the next replicates.
void ReplicateValues::clear()
{
    for (std::vector<double>& values : fractions)
        values.clear();
    for (std::vector<double>& values : enrichments)
        values.clear();
    largestResidua.clear();
    corrected = 0;
    uncorrected = 0;
}

// The tails are sized for the replicates asked for, since the number that will correct is not yet
// known.
ReplicateSummary::ReplicateSummary(const ReplicateCentres& centres, int replicates, bool checksFit)
    : fractions(summaries(centres.fractions, ReplicateTailSize(replicates, kLowerQuantile))),
      enrichments(summaries(centres.enrichments, ReplicateTailSize(replicates, kLowerQuantile))), references(centres)
{
    // The rank does not fall as the count grows, so a tail for all replicates also covers the rank
    // read when fewer were corrected.
    if (checksFit)
        largestResidua.emplace(0.0, ReplicateWarningRank(replicates));
}

// Takes no lock, so two threads must not add to one summary at once. A batch in which nothing was
// corrected may have no lists at all; the smaller size is used and its counts still go in.
void ReplicateSummary::add(const ReplicateValues& values)
{
    for (std::size_t k = 0; k < std::min(fractions.size(), values.fractions.size()); ++k)
        for (double value : values.fractions[k])
            fractions[k].add(value);
    for (std::size_t t = 0; t < std::min(enrichments.size(), values.enrichments.size()); ++t)
        for (double value : values.enrichments[t])
            enrichments[t].add(value);
    if (largestResidua)
        for (double value : values.largestResidua)
            largestResidua->add(value);
    corrected += values.corrected;
    uncorrected += values.uncorrected;
}

// Mirrors what the constructor sets up, with the same tail sizes; a change to one needs the same
// change in the other, or the memory limit no longer holds.
std::size_t ReplicateSummaryBytes(std::size_t quantities, int replicates, bool checksFit)
{
    // Per quantity its summary and its reference.
    return sizeof(ReplicateSummary)
           + quantities * (QuantitySummary::BytesFor(ReplicateTailSize(replicates, kLowerQuantile)) + sizeof(double))
           + (checksFit ? QuantitySummary::BytesFor(ReplicateWarningRank(replicates)) : 0);
}

void CheckReplicateSummaryMemory(std::size_t quantities, int replicates, std::size_t limit, bool checksFit)
{
    const std::size_t bytes = ReplicateSummaryBytes(quantities, replicates, checksFit);
    if (bytes <= limit)
        return;
    // The most replicates that stay within the limit, by bisection on the count.
    int fits = kMinReplicates - 1;
    // Throughout, fails is a count known to need too much, and fits is one that stays within the
    // limit or, at its start, one below the smallest allowed. This relies on the bytes not falling
    // as replicates are added.
    int fails = replicates;
    while (fails - fits > 1) {
        // Lies strictly between the two while they are more than 1 apart, so the loop ends. From 1
        // and 1000 the first middle is 500; if that fits, the next is 750.
        const int middle = fits + (fails - fits) / 2;
        (ReplicateSummaryBytes(quantities, middle, checksFit) <= limit ? fits : fails) = middle;
    }
    // Where fits never rose to kMinReplicates, no number of replicates would do, and the message
    // suggests none.
    throw CalculationError("The 95 % intervals of " + std::to_string(replicates) + " replicates of this cluster's "
                           + std::to_string(quantities) + " values need " + megabytes(bytes)
                           + " to keep the replicates' smallest and largest values, more than the "
                           + megabytes(limit) + " a run may use for them"
                           + (fits >= kMinReplicates ? ": give at most " + std::to_string(fits) + " replicates."
                                                     : "."));
}

std::size_t ReplicateWarningRank(int corrected)
{
    // The fraction is cut off: with a share of 0.01, say, 500 replicates give 5.01 and so rank 5,
    // while 50 give 0.51, which is raised to 1, the largest value.
    const auto rank = static_cast<std::size_t>(kFalseWarningShare * (static_cast<double>(corrected) + 1));
    return std::max<std::size_t>(rank, 1);
}

void CheckCorrectedReplicates(const ReplicateSummary& summary)
{
    if (summary.corrected < kMinReplicates)
        throw CalculationError("Only " + std::to_string(summary.corrected) + " of "
                               + std::to_string(summary.corrected + summary.uncorrected)
                               + " noisy replicates could be corrected: the noise is too large for this cluster.");
}

std::vector<Uncertainty> SummarizeFractions(const std::vector<double>& fractions, const ReplicateSummary& summary)
{
    CheckCorrectedReplicates(summary);
    std::vector<Uncertainty> result;
    // at() makes a summary with fewer quantities than the correction throw instead of being read
    // past its end.
    for (std::size_t k = 0; k < fractions.size(); ++k)
        result.push_back(summarize(fractions[k], summary.references.fractions.at(k), summary.fractions.at(k)));
    return result;
}

std::optional<Uncertainty> SummarizeEnrichment(const std::optional<double>& value, const ReplicateSummary& summary,
                                               std::size_t tracer)
{
    // The last condition matters when nothing was corrected: both counts are then 0 and equal, yet
    // there is nothing to summarize.
    if (!value || tracer >= summary.enrichments.size()
        || summary.enrichments[tracer].count() != static_cast<std::size_t>(summary.corrected)
        || summary.enrichments[tracer].count() < static_cast<std::size_t>(kMinReplicates))
        return std::nullopt;
    return summarize(*value, summary.references.enrichments.at(tracer), summary.enrichments[tracer]);
}

CorrectionUncertainty SummarizeReplicates(const ClusterCorrection& correction, const ReplicateSummary& summary)
{
    CorrectionUncertainty result;
    // Comes first because it throws when too few replicates were corrected, before any other
    // figure is read.
    result.fractions = SummarizeFractions(correction.fractions, summary);
    result.corrected = summary.corrected;
    result.uncorrected = summary.uncorrected;
    if (summary.largestResidua && summary.largestResidua->count() > 0) {
        const QuantitySummary& largest = *summary.largestResidua;
        // The rank follows from the residua actually kept, not from the replicates asked for, as
        // uncorrected ones give none.
        result.warningSds = largest.largest(ReplicateWarningRank(static_cast<int>(largest.count())));
    }
    const TracerValues enrichments = ReportedEnrichments(correction);
    for (std::size_t t = 0; t < enrichments.size(); ++t)
        result.enrichments.push_back(SummarizeEnrichment(enrichments[t], summary, t));
    return result;
}

ReplicateCentres CorrectionCentres(const ClusterCorrection& correction)
{
    ReplicateCentres centres{correction.fractions, {}};
    const TracerValues enrichments = ReportedEnrichments(correction);
    // The 0 for a missing enrichment keeps the indices aligned; SummarizeEnrichment gives no
    // interval for a missing value, so it does not show in the result.
    for (std::size_t t = 0; t < enrichments.size(); ++t)
        centres.enrichments.push_back(enrichments[t].value_or(0));
    return centres;
}
