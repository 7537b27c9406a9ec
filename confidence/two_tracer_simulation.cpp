/*
 * Measures one simulated two-tracer cluster many times with noise and sums up how closely the
 * correction recovers its known composition. SimulateTwoTracerReplicates works out the true
 * shares, enrichments and noise-free values, puts them into a SimulatedCluster and lets
 * RunReplicates drive that object through the ReplicateClusters interface. Each replicate passes
 * through AddTwoTracerReplicate, and the object ends up holding a summary or a problem text. The
 * problem has to be looked at before the summary is dereferenced.
 */
#include "two_tracer_simulation.h"

#include "calculation_error.h"
#include "parallel_uncertainty.h"
#include "replicate_summary.h"
#include "two_tracer_correction.h"
#include "two_tracer_uncertainty.h"

namespace {

// The one simulated cluster as the replicate workers see it.
class SimulatedCluster : public ReplicateClusters {
public:
    // centres: the true values, near which the replicates lie.
    SimulatedCluster(const TwoTracerPatterns& patterns, const std::array<std::string, 2>& elements,
                     std::vector<double> clean, ReplicateCentres centres)
        : patterns_(patterns), elements_(elements), clean_(std::move(clean)), measured_(clean_.begin(), clean_.end()),
          centres_(std::move(centres))
    {
    }

    std::size_t size() const override { return 1; }
    // The 0 is the cluster's number in ReplicateSeed(seed, 0, r), so the same seed draws the same
    // replicates.
    std::uint64_t number(std::size_t) const override { return 0; }
    // The fractions passed in are ignored: the values were simulated from the true ones before the
    // run.
    std::vector<double> clean(std::size_t, const std::vector<double>&) const override { return clean_; }
    // The replicates are drawn from the true cluster as it is.
    MatrixColumns columns(std::size_t) const override { return {}; }
    ReplicateCentres centres(std::size_t) const override { return centres_; }
    void addReplicate(std::size_t, const std::vector<double>& noisy, ReplicateValues& values) const override
    {
        AddTwoTracerReplicate(patterns_, elements_, measured_, noisy, values);
    }
    void finish(std::size_t, ReplicateSummary summary) override { summary_.emplace(std::move(summary)); }
    void fail(std::size_t, std::string problem) override { problem_ = std::move(problem); }

    const std::optional<ReplicateSummary>& summary() const { return summary_; }
    const std::string& problem() const { return problem_; }

private:
    // Held by reference, so the patterns must outlive this object.
    const TwoTracerPatterns& patterns_;
    std::array<std::string, 2> elements_;
    // Has to stay declared before measured_, which the constructor fills from this member and not
    // from the argument, already moved from by then.
    std::vector<double> clean_;
    std::vector<std::optional<double>> measured_;  // every peak is measured
    ReplicateCentres centres_;
    std::optional<ReplicateSummary> summary_;
    std::string problem_;
};

Spread spreadOf(const QuantitySummary& replicates) { return {replicates.mean(), replicates.sampleSd()}; }

}  // namespace

TwoTracerPrecision SimulateTwoTracerReplicates(const TwoTracerPatterns& patterns,
                                               const std::array<std::string, 2>& elements,
                                               const std::vector<std::pair<std::string, double>>& fractions,
                                               const MeasurementNoise& noise, int replicates, std::uint64_t seed,
                                               int jobs, const ProgressReport& progress)
{
    // Comes first so that bad settings throw before any cluster is simulated.
    CheckSimulatedReplicates(noise, replicates);
    const std::vector<double> shares = TwoTracerSpeciesShares(patterns, elements, fractions);
    const std::vector<double> clean = SimulateTwoTracerCluster(patterns, elements, fractions);
    TwoTracerPrecision precision;
    // shares has one value per species, the result one per peak, matching what the correction can
    // give for a merged peak.
    precision.trueFractions = TwoTracerPeakShares(patterns, shares);
    ReplicateCentres centres{precision.trueFractions, {}};
    for (std::size_t t = 0; t < 2; ++t) {
        if (patterns.labelable[t] > 0) {
            double labeled = 0;
            // Mean labeled atoms per molecule: with 2 labelable atoms and shares 0.5, 0.3 and 0.2
            // of the species with 0, 1 and 2 labels, labeled is 0.7 and the enrichment 0.35.
            for (std::size_t s = 0; s < shares.size(); ++s)
                labeled += patterns.species[s][t] * shares[s];
            precision.trueEnrichments[t] = labeled / patterns.labelable[t];
        }
        // The 0 only holds the place of a tracer without an enrichment, so that index t means the
        // same tracer in the summary.
        centres.enrichments.push_back(precision.trueEnrichments[t].value_or(0));
    }
    SimulatedCluster run(patterns, elements, clean, centres);
    // The noise-free cluster must correct, so that a failing replicate can
    // only be the noise's doing.
    std::vector<std::pair<std::string, double>> named;
    for (std::size_t p = 0; p < clean.size(); ++p)
        named.emplace_back(patterns.peaks[p].name, clean[p]);
    CorrectTwoTracerCluster(patterns, elements, named);
    RunReplicates(run, noise, replicates, seed, jobs, progress);
    // A text handed to fail is thrown here, ahead of the dereference below, which needs finish to
    // have been called.
    if (!run.problem().empty())
        throw CalculationError(run.problem());
    const ReplicateSummary& summary = *run.summary();
    CheckCorrectedReplicates(summary);

    precision.corrected = summary.corrected;
    precision.uncorrected = summary.uncorrected;
    for (const QuantitySummary& recovered : summary.fractions)
        precision.fractions.push_back(spreadOf(recovered));
    for (std::size_t t = 0; t < 2; ++t) {
        if (!precision.trueEnrichments[t])
            continue;
        const QuantitySummary& recovered = summary.enrichments[t];
        // With 1000 corrected replicates and 990 enrichments this is 10, and the spread is left
        // out: the 990 are no random share of all.
        precision.withoutEnrichment[t] = summary.corrected - static_cast<int>(recovered.count());
        if (precision.withoutEnrichment[t] == 0)
            precision.enrichments[t] = spreadOf(recovered);
    }
    return precision;
}
