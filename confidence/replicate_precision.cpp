/*
 * Measures how well noisy copies of a cluster of known composition give that composition back.
 * SimulateReplicates builds the noise-free cluster, makes sure that it corrects, and lets truth
 * fill in the true fractions and enrichments. The same ReplicatePrecision then goes to
 * drawInOneStream for one tracer or to drawInParallel for several, which add the counts, means and
 * standard deviations. Both size and index their results by the vectors that truth has filled, so
 * truth must run first.
 */
#include "replicate_precision.h"

#include "calculation_error.h"
#include "correction_uncertainty.h"
#include "normal_deviates.h"
#include "parallel_uncertainty.h"
#include "replicate_summary.h"
#include "running_moments.h"

#include <optional>
#include <string>
#include <utility>

namespace {

// The spread of one quantity over the corrected replicates.
class RunningSpread : public RunningMoments {
public:
    Spread spread() const { return {mean(), sampleSd()}; }
};

}  // namespace

namespace {

// The true values of the species shares (per species, summing to 1): the
// fraction of each fit species and the mean enrichment of each tracer.
ReplicatePrecision truth(const SpeciesPatterns& patterns, const std::vector<double>& shares)
{
    ReplicatePrecision precision;
    // A fit species can stand for several species, so its true fraction is the sum of its members'
    // shares: members of 0.2 and 0.3 give 0.5.
    precision.trueFractions.assign(FitSpeciesCount(patterns), 0.0);
    for (std::size_t g = 0; g < precision.trueFractions.size(); ++g)
        for (const std::size_t s : FitSpeciesMembers(patterns, g))
            precision.trueFractions[g] += shares[s];
    // Every tracer gets an entry, an empty one where it has nothing to label, so that index t
    // means the same tracer here and in a correction's enrichments. Skipping such a tracer also
    // avoids a division by 0.
    for (std::size_t t = 0; t < patterns.tracers.size(); ++t) {
        std::optional<double>& enrichment = precision.trueEnrichments.emplace_back();
        if (patterns.tracers[t].labelable == 0)
            continue;
        double labeled = 0;
        for (std::size_t s = 0; s < shares.size(); ++s)
            labeled += patterns.labels[s][t] * shares[s];
        // With 6 labelable positions, a share of 0.75 without label and 0.25 with all 6 labeled,
        // labeled is 1.5 and the enrichment 0.25.
        enrichment = labeled / patterns.tracers[t].labelable;
    }
    // MS/MS: the product ion's after the precursor's, as ReportedEnrichments orders them.
    if (patterns.productLabelable && *patterns.productLabelable > 0) {
        double labeled = 0;
        for (std::size_t s = 0; s < shares.size(); ++s)
            labeled += patterns.labels[s][1] * shares[s];
        precision.trueEnrichments.emplace_back(labeled / *patterns.productLabelable);
    }
    // Sized last, when the product ion's entry is in too, because the drawing functions index it
    // by the same t as trueEnrichments.
    precision.withoutEnrichment.assign(precision.trueEnrichments.size(), 0);
    return precision;
}

// One tracer's replicates, drawn one after the other from one stream of deviates.
void drawInOneStream(const SpeciesPatterns& patterns, const std::vector<double>& clean, const MeasurementNoise& noise,
                     int replicates, std::uint64_t seed, const ProgressReport& progress, ReplicatePrecision& precision)
{
    std::vector<RunningSpread> fractionSpread(precision.trueFractions.size());
    std::vector<RunningSpread> enrichmentSpread(precision.trueEnrichments.size());
    // One generator serves all replicates, so the figures depend on the order of the draws: this
    // loop cannot be split over threads or reordered without changing the result of a seed.
    NormalDeviates deviates(seed);
    std::vector<double> noisy(clean.size());
    for (int r = 0; r < replicates; ++r) {
        // With an sd of 0.01, a value of 0.5 and a deviate of 2, relative noise gives 0.51 and
        // absolute noise 0.52. A value of 0 stays 0 under relative noise but still uses up a
        // deviate, as does a replicate that later fails to correct, so the replicates after it
        // keep their noise.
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
            for (std::size_t t = 0; t < enrichmentSpread.size(); ++t) {
                // A corrected replicate can still lack an enrichment. It is counted where a true
                // one exists, and a single such replicate is enough to leave out the tracer's
                // spread below.
                if (correction->meanEnrichments[t])
                    enrichmentSpread[t].add(*correction->meanEnrichments[t]);
                else if (precision.trueEnrichments[t])
                    ++precision.withoutEnrichment[t];
            }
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
    // A spread over just the replicates that had an enrichment would describe a selected part of
    // them, so an empty entry is given instead.
    for (std::size_t t = 0; t < enrichmentSpread.size(); ++t)
        precision.enrichments.push_back(precision.trueEnrichments[t] && precision.withoutEnrichment[t] == 0
                                            ? std::optional(enrichmentSpread[t].spread())
                                            : std::nullopt);
}

// The one simulated cluster as the replicate workers see it.
class SimulatedCluster : public ReplicateClusters {
public:
    // Keeps a reference to patterns, which must outlive the object; clean and centres are its own
    // copies.
    SimulatedCluster(const SpeciesPatterns& patterns, std::vector<double> clean, ReplicateCentres centres)
        : patterns_(patterns), clean_(std::move(clean)), centres_(std::move(centres))
    {
    }

    std::size_t size() const override { return 1; }
    // With number 0, replicate r draws its noise from ReplicateSeed(seed, 0, r), whichever thread
    // works on it.
    std::uint64_t number(std::size_t) const override { return 0; }
    // The fractions are ignored: the noise goes onto the true cluster, not onto one rebuilt from
    // fitted fractions.
    std::vector<double> clean(std::size_t, const std::vector<double>&) const override { return clean_; }
    // The replicates are drawn from the true cluster as it is.
    MatrixColumns columns(std::size_t) const override { return {}; }
    ReplicateCentres centres(std::size_t) const override { return centres_; }
    void addReplicate(std::size_t, const std::vector<double>& noisy, ReplicateValues& values) const override
    {
        // Called from several threads at once: it reads members that stay unchanged during the run
        // and writes to the caller's values alone. A replicate without a correction is counted
        // there as uncorrected.
        values.add(CorrectNoisyReplicate(patterns_, noisy));
    }
    void finish(std::size_t, ReplicateSummary summary) override { summary_.emplace(std::move(summary)); }
    void fail(std::size_t, std::string problem) override { problem_ = std::move(problem); }

    const std::optional<ReplicateSummary>& summary() const { return summary_; }
    const std::string& problem() const { return problem_; }

private:
    const SpeciesPatterns& patterns_;
    std::vector<double> clean_;
    ReplicateCentres centres_;
    std::optional<ReplicateSummary> summary_;
    // Empty unless the cluster failed; drawInParallel takes an empty text to mean that summary_ is
    // set.
    std::string problem_;
};

// Several tracers' replicates, each from a seed of its own, on `jobs` threads.
void drawInParallel(const SpeciesPatterns& patterns, const std::vector<double>& clean, const MeasurementNoise& noise,
                    int replicates, std::uint64_t seed, int jobs, const ProgressReport& progress,
                    ReplicatePrecision& precision)
{
    ReplicateCentres centres{precision.trueFractions, {}};
    // The 0 for a tracer without a true enrichment keeps the indices aligned; it reaches no
    // result, as that tracer is skipped when the spreads are filled.
    for (const std::optional<double>& enrichment : precision.trueEnrichments)
        centres.enrichments.push_back(enrichment.value_or(0));
    SimulatedCluster run(patterns, clean, centres);
    // No stop token is passed, so the run finishes, fails through problem() or throws, and the
    // returned bool tells nothing more.
    RunReplicates(run, noise, replicates, seed, jobs, progress);
    if (!run.problem().empty())
        throw CalculationError(run.problem());
    const ReplicateSummary& summary = *run.summary();
    CheckCorrectedReplicates(summary);
    precision.corrected = summary.corrected;
    precision.uncorrected = summary.uncorrected;
    for (const QuantitySummary& recovered : summary.fractions)
        precision.fractions.push_back({recovered.mean(), recovered.sampleSd()});
    for (std::size_t t = 0; t < precision.trueEnrichments.size(); ++t) {
        // The empty entry comes before the check, so that a skipped tracer still takes its place
        // in the order.
        std::optional<Spread>& spread = precision.enrichments.emplace_back();
        if (!precision.trueEnrichments[t])
            continue;
        const QuantitySummary& recovered = summary.enrichments[t];
        // The summary counts the values it was given, so the difference is the corrected
        // replicates without an enrichment: 200 corrected and 197 values give 3, and no spread.
        precision.withoutEnrichment[t] = summary.corrected - static_cast<int>(recovered.count());
        if (precision.withoutEnrichment[t] == 0)
            spread = Spread{recovered.mean(), recovered.sampleSd()};
    }
}

}  // namespace

ReplicatePrecision SimulateReplicates(const SpeciesPatterns& patterns, const std::vector<double>& fractions,
                                      int peaks, const MeasurementNoise& noise, int replicates, std::uint64_t seed,
                                      const ProgressReport& progress, int jobs)
{
    // The last peak the correction needs. One tracer with 6 labelable positions needs peaks up to
    // 6 and takes more; a list of 12 peaks needs exactly 11, the index of its last one.
    const int needed = patterns.peaks.empty() ? patterns.tracers.front().labelable
                                              : static_cast<int>(patterns.peaks.size()) - 1;
    if (peaks < needed || (!patterns.peaks.empty() && peaks != needed))
        throw CalculationError("Correcting the replicates needs the peaks " + PeakName(patterns, 0) + " to "
                               + PeakName(patterns, static_cast<std::size_t>(needed))
                               + " at least, one per species; " + PeakName(patterns, 0) + " to M+"
                               + std::to_string(peaks) + " were asked for.");
    CheckSimulatedReplicates(noise, replicates);
    const std::vector<double> clean = SimulateCluster(patterns, fractions, peaks);
    // The noise-free cluster must correct, so that a failing replicate can
    // only be the noise's doing (its errors, as species that cannot be told
    // apart, are the user's to see).
    CorrectCluster(patterns, clean);

    ReplicatePrecision precision = truth(patterns, SpeciesFractions(patterns, fractions));
    // jobs matters for several tracers only; one tracer's replicates are drawn on the calling
    // thread.
    if (patterns.peaks.empty())
        drawInOneStream(patterns, clean, noise, replicates, seed, progress, precision);
    else
        drawInParallel(patterns, clean, noise, replicates, seed, jobs, progress, precision);
    return precision;
}
