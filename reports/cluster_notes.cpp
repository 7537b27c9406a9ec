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
    const std::optional<ReplicateSetup>& replicates = request_.replicates;
    if (!replicates)
        return;
    std::vector<UncertaintyCluster> corrected;
    for (const NumberedCluster& numbered : clusters) {
        const BatchCluster& cluster = *numbered.cluster;
        if (cluster.outcome == ClusterOutcome::Corrected && cluster.modelled)
            corrected.push_back({&cluster.modelled->patterns, &*cluster.correction, numbered.number});
    }
    std::vector<ClusterUncertainty> estimates =
        *EstimateUncertainties(corrected, replicates->noise, replicates->replicates, replicates->seed, pool_,
                               replicatesDone);
    for (std::size_t i = 0; i < corrected.size(); ++i)
        prepared_.insert_or_assign(corrected[i].cluster, std::move(estimates[i]));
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

ClusterNotes ClusterNoteMaker::notes(const BatchCluster& cluster, std::size_t number,
                                     const ProgressReport& replicatesDone)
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
    const bool explain = (request_.explainText || request_.explainTsv) && patterns.tracers.size() == 1;
    if (replicates) {
        // The replicates of one cluster on the pool: the same figures for any number of threads.
        ClusterUncertainty estimate;
        if (const auto found = prepared_.find(number); found != prepared_.end()) {
            estimate = std::move(found->second);
            prepared_.erase(found);
        } else {
            const UncertaintyCluster one{&patterns, &correction, number};
            estimate = EstimateUncertainties(std::span(&one, 1), replicates->noise, replicates->replicates,
                                             replicates->seed, pool_, replicatesDone)
                           ->front();
        }
        if (estimate.uncertainty) {
            notes.uncertainty = estimate.uncertainty;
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
    if (explain) {
        const Tracer tracer = PatternTracers(patterns).front();
        const ClusterExplanation explanation =
            ExplainCluster(patterns, sources(cluster.molecule, tracer), correction);
        if (request_.explainText)
            notes.text += ExplanationText(explanation);
        if (request_.explainTsv)
            notes.explanationTsv = ExplanationTsvRows(cluster, explanation);
    }
    return finished(std::move(notes));
}

ClusterNotes ClusterNoteMaker::finished(ClusterNotes notes) const
{
    // Only a text report shows the notes' text; the problems go to every report.
    if (!request_.text)
        notes.text.clear();
    return notes;
}
