/*
 * Estimates how sure corrected two-tracer clusters are by drawing noisy replicates around each
 * fitted cluster and correcting them again. EstimateTwoTracerUncertainties wraps the input in a
 * TwoTracerClusters object, which supplies RunReplicates with noise-free values, centres and fit
 * columns and takes back noisy values, summaries and problems. The run's index c counts only
 * clusters with a correction and patterns, so each access goes through corrected_ to reach the
 * input cluster and its result. AddTwoTracerReplicate holds the step for one noisy measurement,
 * which the simulation uses too.
 */
#include "two_tracer_uncertainty.h"

#include "calculation_error.h"
#include "parallel_uncertainty.h"
#include "replicate_summary.h"
#include "two_tracer_correction.h"

#include <utility>

namespace {

class TwoTracerClusters : public ReplicateClusters {
public:
    TwoTracerClusters(std::span<const TwoTracerCluster> clusters, const std::array<std::string, 2>& elements)
        : clusters_(clusters), elements_(elements), results_(clusters.size())
    {
        // Only corrected clusters are drawn; the others keep an empty result.
        for (std::size_t c = 0; c < clusters.size(); ++c)
            if (clusters[c].correction && clusters[c].patterns)
                corrected_.push_back(c);
    }

    std::size_t size() const override { return corrected_.size(); }
    // Gives the place in the input, not c itself, so skipped clusters do not shift the random
    // numbers of later ones: with clusters 0 and 2 corrected, c = 1 gives 2.
    std::uint64_t number(std::size_t c) const override { return corrected_[c]; }
    std::vector<double> clean(std::size_t c, const std::vector<double>& fractions) const override
    {
        const TwoTracerCluster& cluster = clusters_[corrected_[c]];
        // A copy, because the fractions asked for replace the correction's own while its other
        // fields go along unchanged.
        TwoTracerCorrection shares = *cluster.correction;
        shares.fractions = fractions;
        return FittedTwoTracerCluster(*cluster.patterns, shares);
    }
    MatrixColumns columns(std::size_t c) const override
    {
        return TwoTracerFitColumns(*clusters_[corrected_[c]].patterns);
    }

    void addReplicate(std::size_t c, const std::vector<double>& noisy, ReplicateValues& values) const override
    {
        const TwoTracerCluster& cluster = clusters_[corrected_[c]];
        AddTwoTracerReplicate(*cluster.patterns, elements_, cluster.correction->measured, noisy, values);
    }

    ReplicateCentres centres(std::size_t c) const override
    {
        const TwoTracerCorrection& correction = *clusters_[corrected_[c]].correction;
        ReplicateCentres centres{correction.fractions, {}};
        // A missing enrichment becomes 0 to keep each tracer at its own index; finish passes the
        // optional itself on, so the 0 is not reported as a value.
        for (const std::optional<double>& enrichment : correction.meanEnrichment)
            centres.enrichments.push_back(enrichment.value_or(0));
        return centres;
    }

    void finish(std::size_t c, ReplicateSummary summary) override
    {
        const TwoTracerCorrection& correction = *clusters_[corrected_[c]].correction;
        TwoTracerUncertainty result;
        result.fractions = SummarizeFractions(correction.fractions, summary);
        result.corrected = summary.corrected;
        result.uncorrected = summary.uncorrected;
        for (std::size_t t = 0; t < correction.meanEnrichment.size(); ++t)
            result.enrichments[t] = SummarizeEnrichment(correction.meanEnrichment[t], summary, t);
        // Written to the slot of the input cluster, in a vector sized by the constructor, so
        // results keep the input's order with gaps for clusters not drawn.
        results_[corrected_[c]].uncertainty = std::move(result);
    }

    void fail(std::size_t c, std::string problem) override { results_[corrected_[c]].problem = std::move(problem); }

    // Moves the results out, so it is for one call after the run has ended.
    std::vector<TwoTracerClusterUncertainty> takeResults() { return std::move(results_); }

private:
    // A view only: the caller's clusters must outlive this object.
    std::span<const TwoTracerCluster> clusters_;
    std::array<std::string, 2> elements_;
    std::vector<std::size_t> corrected_;  // the place in clusters_ of each cluster drawn
    std::vector<TwoTracerClusterUncertainty> results_;
};

}  // namespace

void AddTwoTracerReplicate(const TwoTracerPatterns& patterns, const std::array<std::string, 2>& elements,
                           const std::vector<std::optional<double>>& measured, const std::vector<double>& noisy,
                           ReplicateValues& values)
{
    std::vector<std::pair<std::string, double>> named;
    // Peaks the cluster itself lacks are left out, so a replicate is corrected from the same peaks
    // as the original. measured is indexed like noisy and must be at least as long.
    for (std::size_t p = 0; p < noisy.size(); ++p)
        if (measured[p])
            named.emplace_back(patterns.peaks[p].name, noisy[p]);
    std::optional<TwoTracerCorrection> replicate;
    try {
        replicate = CorrectTwoTracerCluster(patterns, elements, named);
    } catch (const CalculationError&) {
        // Noise can leave nothing to correct; counted below.
    }
    // An exception and an empty result both leave replicate empty, and both count as uncorrected.
    // Exceptions other than CalculationError pass on to the caller.
    if (replicate)
        values.add(replicate->fractions, replicate->meanEnrichment);
    else
        ++values.uncorrected;
}

std::optional<std::vector<TwoTracerClusterUncertainty>> EstimateTwoTracerUncertainties(
    std::span<const TwoTracerCluster> clusters, const std::array<std::string, 2>& elements,
    const MeasurementNoise& noise, int replicates, std::uint64_t seed, int jobs, const ProgressReport& progress,
    std::stop_token stop)
{
    TwoTracerClusters run(clusters, elements);
    // A stopped run returns nothing at all: results already gathered are dropped with run.
    if (!RunReplicates(run, noise, replicates, seed, jobs, progress, stop))
        return std::nullopt;
    return run.takeResults();
}
