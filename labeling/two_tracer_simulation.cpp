/*
 * Estimates by repeated simulation how closely noisy peaks of a two-tracer cluster give back the
 * species they came from. The clean cluster is computed from the given fractions, corrected once
 * without noise, and then handed to RunReplicates through a ReplicateClusters adapter that holds a
 * single cluster. Each noisy copy is corrected by AddTwoTracerReplicate; finish leaves the
 * gathered values in the adapter, fail leaves a message. The message has to be looked at before
 * the values, which are then summarized beside the true fractions and enrichments.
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
    // measured_ is copied from clean_, so clean_ must stay declared before it: members are
    // initialized in the order of declaration. patterns is held by reference and must outlive the
    // object.
    SimulatedCluster(const TwoTracerPatterns& patterns, const std::array<std::string, 2>& elements,
                     std::vector<double> clean)
        : patterns_(patterns), elements_(elements), clean_(std::move(clean)), measured_(clean_.begin(), clean_.end())
    {
    }

    std::size_t size() const override { return 1; }
    std::uint64_t number(std::size_t) const override { return 0; }
    std::vector<double> clean(std::size_t) const override { return clean_; }
    // measured_ only tells AddTwoTracerReplicate which peaks exist; the amounts it corrects come
    // from noisy.
    void addReplicate(std::size_t, const std::vector<double>& noisy, ReplicateValues& values) const override
    {
        AddTwoTracerReplicate(patterns_, elements_, measured_, noisy, values);
    }
    void finish(std::size_t, ReplicateValues values) override { values_ = std::move(values); }
    void fail(std::size_t, std::string problem) override { problem_ = std::move(problem); }

    ReplicateValues& values() { return values_; }
    const std::string& problem() const { return problem_; }

private:
    const TwoTracerPatterns& patterns_;
    std::array<std::string, 2> elements_;
    std::vector<double> clean_;
    std::vector<std::optional<double>> measured_;  // every peak is measured
    ReplicateValues values_;
    std::string problem_;
};

}  // namespace

TwoTracerPrecision SimulateTwoTracerReplicates(const TwoTracerPatterns& patterns,
                                               const std::array<std::string, 2>& elements,
                                               const std::vector<std::pair<std::string, double>>& fractions,
                                               const MeasurementNoise& noise, int replicates, std::uint64_t seed,
                                               int jobs, const ProgressReport& progress)
{
    CheckSimulatedReplicates(noise, replicates);
    // One share per species, whereas clean has one amount per peak; the two differ in length as
    // soon as peaks are merged.
    const std::vector<double> shares = TwoTracerSpeciesShares(patterns, elements, fractions);
    const std::vector<double> clean = SimulateTwoTracerCluster(patterns, elements, fractions);
    SimulatedCluster run(patterns, elements, clean);
    // The noise-free cluster must correct, so that a failing replicate can
    // only be the noise's doing.
    std::vector<std::pair<std::string, double>> named;
    for (std::size_t p = 0; p < clean.size(); ++p)
        named.emplace_back(patterns.peaks[p].name, clean[p]);
    CorrectTwoTracerCluster(patterns, elements, named);
    RunReplicates(run, noise, replicates, seed, jobs, progress);
    // After fail, values_ is still empty, so the message must be thrown before anything reads it.
    if (!run.problem().empty())
        throw CalculationError(run.problem());
    ReplicateValues& values = run.values();
    CheckCorrectedReplicates(values);

    TwoTracerPrecision precision;
    precision.trueFractions = TwoTracerPeakShares(patterns, shares);
    precision.corrected = values.corrected;
    precision.uncorrected = values.uncorrected;
    values.fractions.resize(clean.size());
    for (const std::vector<double>& recovered : values.fractions)
        precision.fractions.push_back(SampleSpread(recovered));
    for (std::size_t t = 0; t < 2; ++t) {
        // A tracer without a labelable atom would divide by zero below; its enrichments stay unset
        // and its count of replicates without one stays 0.
        if (patterns.labelable[t] == 0)
            continue;
        // The mean label count over the labelable atoms: with 3 of them and shares of 0.5 each on
        // counts 0 and 3, labeled is 1.5 and the enrichment 0.5.
        double labeled = 0;
        for (std::size_t s = 0; s < shares.size(); ++s)
            labeled += patterns.species[s][t] * shares[s];
        precision.trueEnrichments[t] = labeled / patterns.labelable[t];
        // The list for this tracer may not exist, which counts as no values. With 100 corrected
        // replicates and 95 enrichments, 5 are without one and no spread is given, since it would
        // describe only a part of the replicates.
        const std::size_t with = t < values.enrichments.size() ? values.enrichments[t].size() : 0;
        precision.withoutEnrichment[t] = values.corrected - static_cast<int>(with);
        if (precision.withoutEnrichment[t] == 0)
            precision.enrichments[t] = SampleSpread(values.enrichments[t]);
    }
    return precision;
}
