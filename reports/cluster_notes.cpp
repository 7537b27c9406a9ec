#include "cluster_notes.h"

#include "confidence_report.h"
#include "explain_report.h"
#include "fit_warnings.h"
#include "parallel_uncertainty.h"
#include "residual_noise.h"

#include <span>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view kWarningStart = "warning: ";

constexpr const char* kOtherModelNote =
    "no confidence, fit warnings or explanation: the tables give this cluster a resolving power or charge of its "
    "own, and these are worked out under the command's options only";

}  // namespace

ClusterNoteMaker::ClusterNoteMaker(const IsotopeTable& table, std::string tableName, Tracer tracer,
                                   CorrectionModel model, NoteRequest request, int jobs)
    : table_(table), tableName_(std::move(tableName)), tracer_(std::move(tracer)), model_(std::move(model)),
      request_(std::move(request)), jobs_(jobs)
{
}

const SpeciesSources& ClusterNoteMaker::sources(const LabeledMolecule& molecule)
{
    const std::string key = molecule.formula + '\0' + molecule.derivative + '\0'
                            + (molecule.labelable ? std::to_string(*molecule.labelable) : std::string());
    if (const auto found = sources_.find(key); found != sources_.end())
        return found->second;
    if (sources_.size() >= kMaxCachedPatterns)
        sources_.clear();
    return sources_.emplace(key, BuildSpeciesSources(table_, tableName_, molecule, tracer_)).first->second;
}

const SpeciesPatternCache::Entry& ClusterNoteMaker::entry(const LabeledMolecule& molecule)
{
    if (const SpeciesPatternCache::Entry* found = cache_.find(molecule))
        return *found;
    // The correction built the same patterns already, so this does not throw.
    ModelPatterns built = BuildModelPatterns(table_, tableName_, molecule, tracer_, model_);
    return cache_.insert(molecule, {std::move(built.patterns), {}, std::move(built.poolingNote)});
}

bool ClusterNoteMaker::underRunModel(const BatchCluster& cluster)
{
    // A resolution column, or a charge column of the metabolites, gives a
    // cluster a model of its own; its notes then name another resolution,
    // charge or correction limit than the run's.
    if (!model_.resolution && cluster.notes.empty())
        return true;
    if (model_.resolution && model_.resolution->resolvingPower > 0)
        return cluster.notes == ModelNotes(model_, entry(cluster.molecule).poolingNote);
    return false;
}

ClusterNotes ClusterNoteMaker::notes(const BatchCluster& cluster, std::size_t number,
                                     const ProgressReport& replicatesDone)
{
    ClusterNotes notes;
    if (cluster.outcome != ClusterOutcome::Corrected)
        return notes;
    const ClusterCorrection& correction = *cluster.correction;
    const std::optional<ReplicateSetup>& replicates = request_.replicates;
    const std::optional<MeasurementNoise> noise =
        replicates ? std::optional<MeasurementNoise>(replicates->noise) : std::nullopt;
    if (!replicates && request_.text)
        notes.text += NoiseEstimateText(EstimateNoise(correction), correction) + "\n";
    const bool explain = request_.explainText || request_.explainTsv;
    // The rest needs the cluster's patterns, which most clusters are spared.
    if (!replicates && !explain && !MayWarn(correction, noise))
        return finished(std::move(notes));
    if (!underRunModel(cluster)) {
        // Worked out under the run's model, these notes would speak of
        // patterns that this cluster was not corrected with.
        notes.text += std::string(kOtherModelNote) + "\n";
        notes.problems.push_back(kOtherModelNote);
        return finished(std::move(notes));
    }
    if (replicates) {
        // The replicates of one cluster on jobs_ threads: the same figures for any number of them.
        const UncertaintyCluster one{&patterns(cluster.molecule), &correction, number};
        const ClusterUncertainty estimate =
            EstimateUncertainties(std::span(&one, 1), replicates->noise, replicates->replicates, replicates->seed,
                                  jobs_, replicatesDone)
                ->front();
        if (estimate.uncertainty) {
            notes.uncertainty = estimate.uncertainty;
            notes.text += ConfidenceText(*notes.uncertainty, *replicates);
        } else {
            const std::string problem = "no confidence: " + estimate.problem;
            notes.text += problem + "\n";
            notes.problems.push_back(problem);
        }
    }
    if (MayWarn(correction, noise)) {
        const ScaledCluster scaled = ScaleCluster(cluster.measured, correction);
        for (const FitWarning& warning : FitWarnings(patterns(cluster.molecule), scaled.measured, scaled.correction,
                                                     noise)) {
            const std::string line = std::string(kWarningStart) + warning.message;
            notes.text += line + "\n";
            notes.problems.push_back(line);
        }
    }
    if (explain) {
        const ClusterExplanation explanation =
            ExplainCluster(patterns(cluster.molecule), sources(cluster.molecule), correction);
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
