/*
 * Works out what each corrected cluster adds to the report: confidence figures from noisy
 * replicates, fit warnings and, on request, an explanation of the shares. prepare handles many
 * clusters at once on the pool and stores their notes by cluster number; notes then takes them
 * out, or prepares the one cluster itself if none are stored. The explanation is added last, in
 * notes, since it goes through a cache of pattern splits that has no lock. Both calls must use the
 * same number for a cluster.
 */
#include "cluster_notes.h"

#include "confidence_report.h"
#include "explain_report.h"
#include "fit_warnings.h"
#include "number_text.h"
#include "parallel_uncertainty.h"
#include "residual_noise.h"
#include "worker_pool.h"
#include "species_pattern_cache.h"
#include "tracer_shares.h"

#include <span>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view kWarningStart = "warning: ";

// The memory of a molecule's split, its fractions' doubles.
std::size_t sourceBytes(const SpeciesSources& sources)
{
    // Counts the doubles alone, so the vectors' own headers and spare capacity come on top.
    std::size_t values = 0;
    for (const auto& species : sources.fractions)
        for (const std::vector<double>& position : species)
            values += position.size();
    return values * sizeof(double);
}

}  // namespace

// table and pool are held by reference, so both must outlive this object.
ClusterNoteMaker::ClusterNoteMaker(const IsotopeTable& table, std::string tableName, NoteRequest request,
                                   WorkerPool& pool)
    : table_(table), tableName_(std::move(tableName)), request_(std::move(request)), pool_(pool)
{
}

// Works in stages: scale the clusters, draw all replicates jointly, then write the notes. Clusters
// are reached through pointers throughout, so they must stay in place until the call returns.
void ClusterNoteMaker::prepare(std::span<const NumberedCluster> clusters, const ProgressReport& replicatesDone)
{
    const std::optional<ReplicateSetup>& replicates = request_.replicates;
    const std::optional<MeasurementNoise> noise =
        replicates ? std::optional<MeasurementNoise>(replicates->noise) : std::nullopt;
    const auto corrected = [&](std::size_t i) {
        const BatchCluster& cluster = *clusters[i].cluster;
        return cluster.outcome == ClusterOutcome::Corrected && cluster.modelled;
    };
    // The fit is checked on the values the fit worked on; with a noise level
    // always, the replicates' limit of the warnings taken from their scales.
    std::vector<std::optional<ScaledCluster>> scaled(clusters.size());
    std::vector<std::vector<double>> scales(clusters.size());
    // Each task writes only the slots of its own index in vectors sized beforehand, so the threads
    // need no lock.
    pool_.forEach(clusters.size(), [&](std::size_t i) {
        const BatchCluster& cluster = *clusters[i].cluster;
        if (!corrected(i) || !MayWarn(*cluster.correction, noise))
            return;
        scaled[i] = ScaleCluster(cluster.measured, *cluster.correction);
        if (replicates)
            scales[i] = ReplicateResiduumScales(cluster.modelled->patterns, scaled[i]->measured, scaled[i]->correction,
                                                replicates->noise);
    });
    std::vector<ClusterUncertainty> estimates(clusters.size());
    // The estimator gets the corrected clusters alone, closely packed, and places leads back: with
    // clusters 0 and 2 corrected, places is {0, 2} and drawn[1] lands in estimates[2]. The others
    // keep a default estimate, which fitNotes does not read.
    if (replicates) {
        std::vector<UncertaintyCluster> drawnFor;
        std::vector<std::size_t> places;
        for (std::size_t i = 0; i < clusters.size(); ++i) {
            if (!corrected(i))
                continue;
            const BatchCluster& cluster = *clusters[i].cluster;
            drawnFor.push_back({&cluster.modelled->patterns, &*cluster.correction, clusters[i].number,
                                std::move(scales[i])});
            places.push_back(i);
        }
        std::vector<ClusterUncertainty> drawn =
            *EstimateUncertainties(drawnFor, replicates->noise, replicates->replicates, replicates->seed, pool_,
                                   replicatesDone);
        for (std::size_t k = 0; k < places.size(); ++k)
            estimates[places[k]] = std::move(drawn[k]);
    }
    // The warnings and the confidence's text cost more than the rest of a
    // cluster's report: they are worked out on the pool too.
    std::vector<ClusterNotes> notes(clusters.size());
    pool_.forEach(clusters.size(), [&](std::size_t i) {
        notes[i] = finished(fitNotes(*clusters[i].cluster, scaled[i], estimates[i]));
    });
    // Filled on the calling thread, since concurrent inserts into the map would race. Preparing a
    // number again replaces its older notes.
    for (std::size_t i = 0; i < clusters.size(); ++i)
        prepared_.insert_or_assign(clusters[i].number, std::move(notes[i]));
}

// The reference lasts until a later call empties the cache, so it is to be used at once; merely
// adding entries to a std::map does not move the others.
const SpeciesSources& ClusterNoteMaker::sources(const LabeledMolecule& molecule, const CorrectionModel& model)
{
    std::string key = molecule.formula + '\0' + molecule.derivative + '\0'
                      + (molecule.labelable ? std::to_string(*molecule.labelable) : std::string()) + '\0'
                      + ModelVariant(model) + (model.ultraResolution ? "\0ultra" : "") + '\0'
                      + (model.tracerOptions.purity ? RoundTripNumberText(*model.tracerOptions.purity) : std::string())
                      + (model.tracerOptions.tracerNaturalAbundance ? "" : "\0light");
    for (const Tracer& tracer : model.tracers)
        key += '\0' + tracer.element + '=' + tracer.labelSymbol;
    if (const auto found = sources_.find(key); found != sources_.end())
        return found->second;
    SpeciesSources built = BuildModelSources(table_, tableName_, molecule, model);
    const std::size_t bytes = sourceBytes(built);
    // At either limit all entries are dropped at once, which needs no record of their use; the
    // byte count must return to zero with them.
    if (sources_.size() >= kMaxCachedPatterns || sourcesBytes_ + bytes > kMaxCachedPatternBytes) {
        sources_.clear();
        sourcesBytes_ = 0;
    }
    sourcesBytes_ += bytes;
    return sources_.emplace(key, std::move(built)).first->second;
}

// Runs on the pool's threads for several clusters at a time, so it only reads shared members and
// leaves the sources_ cache alone. Text is appended in report order: noise or confidence,
// warnings, then the MS/MS refusal.
ClusterNotes ClusterNoteMaker::fitNotes(const BatchCluster& cluster, const std::optional<ScaledCluster>& scaled,
                                        const ClusterUncertainty& estimate) const
{
    ClusterNotes notes;
    if (cluster.outcome != ClusterOutcome::Corrected || !cluster.modelled)
        return notes;
    const ClusterCorrection& correction = *cluster.correction;
    const SpeciesPatterns& patterns = cluster.modelled->patterns;
    const std::optional<ReplicateSetup>& replicates = request_.replicates;
    const std::optional<MeasurementNoise> noise =
        replicates ? std::optional<MeasurementNoise>(replicates->noise) : std::nullopt;
    // Several tracers fit as many species as peaks: their residua are never
    // enough to tell the noise.
    if (!replicates && request_.text && patterns.peaks.empty())
        notes.text += NoiseEstimateText(EstimateNoise(correction), correction) + "\n";
    // Stays empty when no replicates are asked for or they gave no uncertainty; FitWarnings then
    // gets no limit from them.
    std::optional<double> replicateSds;
    if (replicates) {
        if (estimate.uncertainty) {
            notes.uncertainty = estimate.uncertainty;
            replicateSds = notes.uncertainty->warningSds;
            if (request_.text)
                notes.text += ConfidenceText(patterns, correction, *notes.uncertainty, *replicates);
        } else {
            const std::string problem = "no confidence: " + estimate.problem;
            notes.text += problem + "\n";
            notes.problems.push_back(problem);
        }
    }
    if (scaled)
        notes.warnings = FitWarnings(patterns, scaled->measured, scaled->correction, noise, replicateSds);
    for (const FitWarning& warning : notes.warnings) {
        const std::string line = std::string(kWarningStart) + warning.message;
        notes.text += line + "\n";
        notes.problems.push_back(line);
    }
    // notes skips the explanation on the same productLabelable test, so an MS/MS cluster gets this
    // line in its place.
    if ((request_.explainText || request_.explainTsv) && patterns.productLabelable) {
        const std::string problem = "no explanation: the explanation of each share is for one stage, not MS/MS";
        notes.text += problem + "\n";
        notes.problems.push_back(problem);
    }
    return notes;
}

// Prepared notes are handed over once: they are moved out and erased, and asking again works them
// out afresh.
ClusterNotes ClusterNoteMaker::notes(const BatchCluster& cluster, std::size_t number,
                                     const ProgressReport& replicatesDone)
{
    const auto found = prepared_.find(number);
    // prepare stores an entry even for a cluster that was not corrected, so the second call finds
    // it and the recursion ends after one step.
    if (found == prepared_.end()) {
        const NumberedCluster one{number, &cluster};
        prepare(std::span(&one, 1), replicatesDone);
        return notes(cluster, number);
    }
    ClusterNotes notes = std::move(found->second);
    prepared_.erase(found);
    if (cluster.outcome != ClusterOutcome::Corrected || !cluster.modelled)
        return notes;
    const SpeciesPatterns& patterns = cluster.modelled->patterns;
    if ((request_.explainText || request_.explainTsv) && !patterns.productLabelable) {
        const ClusterExplanation explanation
            = ExplainCluster(patterns, sources(cluster.molecule, cluster.modelled->model), *cluster.correction);
        // finished ran before this point and cleared unwanted text, so request_.text is tested
        // again here to keep it empty.
        if (request_.explainText && request_.text)
            notes.text += ExplanationText(patterns, explanation);
        if (request_.explainTsv)
            notes.explanationTsv = ExplanationTsvRows(cluster, patterns, explanation);
    }
    return notes;
}

ClusterNotes ClusterNoteMaker::finished(ClusterNotes notes) const
{
    // Only a text report shows the notes' text; the problems go to every report.
    if (!request_.text)
        notes.text.clear();
    return notes;
}
