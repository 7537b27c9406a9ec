#include "cluster_notes.h"

#include "confidence_report.h"
#include "explain_report.h"
#include "fit_warnings.h"
#include "number_text.h"
#include "parallel_uncertainty.h"
#include "residual_noise.h"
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
    std::size_t values = 0;
    for (const auto& species : sources.fractions)
        for (const std::vector<double>& position : species)
            values += position.size();
    return values * sizeof(double);
}

}  // namespace

ClusterNoteMaker::ClusterNoteMaker(const IsotopeTable& table, std::string tableName, NoteRequest request, int jobs)
    : table_(table), tableName_(std::move(tableName)), request_(std::move(request)), jobs_(jobs)
{
}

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
    if (sources_.size() >= kMaxCachedPatterns || sourcesBytes_ + bytes > kMaxCachedPatternBytes) {
        sources_.clear();
        sourcesBytes_ = 0;
    }
    sourcesBytes_ += bytes;
    return sources_.emplace(key, std::move(built)).first->second;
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
    const bool explain = (request_.explainText || request_.explainTsv) && !patterns.productLabelable;
    // The fit is checked on the values the fit worked on; with a noise level always.
    std::optional<ScaledCluster> scaled;
    if (MayWarn(correction, noise))
        scaled = ScaleCluster(cluster.measured, correction);
    std::optional<double> replicateSds;
    if (replicates) {
        // The replicates of one cluster on jobs_ threads: the same figures for any number of them.
        const UncertaintyCluster one{
            &patterns, &correction, number,
            ReplicateResiduumScales(patterns, scaled->measured, scaled->correction, replicates->noise)};
        const ClusterUncertainty estimate =
            EstimateUncertainties(std::span(&one, 1), replicates->noise, replicates->replicates, replicates->seed,
                                  jobs_, replicatesDone)
                ->front();
        if (estimate.uncertainty) {
            notes.uncertainty = estimate.uncertainty;
            replicateSds = notes.uncertainty->warningSds;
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
    if ((request_.explainText || request_.explainTsv) && patterns.productLabelable) {
        const std::string problem = "no explanation: the explanation of each share is for one stage, not MS/MS";
        notes.text += problem + "\n";
        notes.problems.push_back(problem);
    }
    if (explain) {
        const ClusterExplanation explanation
            = ExplainCluster(patterns, sources(cluster.molecule, cluster.modelled->model), correction);
        if (request_.explainText)
            notes.text += ExplanationText(patterns, explanation);
        if (request_.explainTsv)
            notes.explanationTsv = ExplanationTsvRows(cluster, patterns, explanation);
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
