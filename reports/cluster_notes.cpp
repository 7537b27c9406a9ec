#include "cluster_notes.h"

#include "confidence_report.h"
#include "explain_report.h"
#include "fit_warnings.h"
#include "parallel_uncertainty.h"
#include "residual_noise.h"
#include "species_pattern_cache.h"

#include <span>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view kWarningStart = "warning: ";

}  // namespace

ClusterNoteMaker::ClusterNoteMaker(const IsotopeTable& table, std::string tableName, NoteRequest request,
                                   WorkerPool& pool)
    : table_(table), tableName_(std::move(tableName)), request_(std::move(request)), pool_(pool)
{
}

void ClusterNoteMaker::prepare(std::span<const NumberedCluster> clusters, const ProgressReport& replicatesDone)
{
    std::vector<ClusterUncertainty> estimates(clusters.size());
    if (const std::optional<ReplicateSetup>& replicates = request_.replicates) {
        std::vector<UncertaintyCluster> corrected;
        std::vector<std::size_t> places;
        for (std::size_t i = 0; i < clusters.size(); ++i) {
            const BatchCluster& cluster = *clusters[i].cluster;
            if (cluster.outcome == ClusterOutcome::Corrected && cluster.modelled) {
                corrected.push_back({&cluster.modelled->patterns, &*cluster.correction, clusters[i].number});
                places.push_back(i);
            }
        }
        std::vector<ClusterUncertainty> drawn =
            *EstimateUncertainties(corrected, replicates->noise, replicates->replicates, replicates->seed, pool_,
                                   replicatesDone);
        for (std::size_t k = 0; k < places.size(); ++k)
            estimates[places[k]] = std::move(drawn[k]);
    }
    // The warnings and the confidence's text cost more than the rest of a
    // cluster's report: they are worked out on the pool too.
    std::vector<ClusterNotes> notes(clusters.size());
    pool_.forEach(clusters.size(),
                  [&](std::size_t i) { notes[i] = finished(fitNotes(*clusters[i].cluster, estimates[i])); });
    for (std::size_t i = 0; i < clusters.size(); ++i)
        prepared_.insert_or_assign(clusters[i].number, std::move(notes[i]));
}

const SpeciesSources& ClusterNoteMaker::sources(const LabeledMolecule& molecule, const Tracer& tracer)
{
    const std::string key = molecule.formula + '\0' + molecule.derivative + '\0'
                            + (molecule.labelable ? std::to_string(*molecule.labelable) : std::string()) + '\0'
                            + tracer.element + '=' + tracer.labelSymbol;
    if (const auto found = sources_.find(key); found != sources_.end())
        return found->second;
    if (sources_.size() >= kMaxCachedPatterns)
        sources_.clear();
    return sources_.emplace(key, BuildSpeciesSources(table_, tableName_, molecule, tracer)).first->second;
}

ClusterNotes ClusterNoteMaker::fitNotes(const BatchCluster& cluster, const ClusterUncertainty& estimate) const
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
    if (replicates) {
        if (estimate.uncertainty) {
            notes.uncertainty = estimate.uncertainty;
            if (request_.text)
                notes.text += ConfidenceText(patterns, correction, *notes.uncertainty, *replicates);
        } else {
            const std::string problem = "no confidence: " + estimate.problem;
            notes.text += problem + "\n";
            notes.problems.push_back(problem);
        }
    }
    if (MayWarn(correction, noise)) {
        const ScaledCluster scaled = ScaleCluster(cluster.measured, correction);
        for (const FitWarning& warning : FitWarnings(patterns, scaled.measured, scaled.correction, noise)) {
            const std::string line = std::string(kWarningStart) + warning.message;
            notes.text += line + "\n";
            notes.problems.push_back(line);
        }
    }
    return notes;
}

ClusterNotes ClusterNoteMaker::notes(const BatchCluster& cluster, std::size_t number,
                                     const ProgressReport& replicatesDone)
{
    ClusterNotes notes;
    if (const auto found = prepared_.find(number); found != prepared_.end()) {
        notes = std::move(found->second);
        prepared_.erase(found);
    } else {
        const NumberedCluster one{number, &cluster};
        prepare(std::span(&one, 1), replicatesDone);
        return this->notes(cluster, number);
    }
    if (cluster.outcome != ClusterOutcome::Corrected || !cluster.modelled)
        return notes;
    const SpeciesPatterns& patterns = cluster.modelled->patterns;
    if ((request_.explainText || request_.explainTsv) && patterns.tracers.size() == 1) {
        const Tracer tracer = PatternTracers(patterns).front();
        const ClusterExplanation explanation =
            ExplainCluster(patterns, sources(cluster.molecule, tracer), *cluster.correction);
        if (request_.explainText && request_.text)
            notes.text += ExplanationText(explanation);
        if (request_.explainTsv)
            notes.explanationTsv = ExplanationTsvRows(cluster, explanation);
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
