#pragma once

#include "correction.h"
#include "correction_batch.h"
#include "correction_model.h"
#include "correction_uncertainty.h"
#include "fit_warnings.h"
#include "isotope_table.h"
#include "progress.h"
#include "simulation_report.h"
#include "parallel_uncertainty.h"
#include "share_attribution.h"
#include "worker_pool.h"

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

// What one corrected cluster adds to the report.
struct ClusterNotes {
    std::optional<CorrectionUncertainty> uncertainty;  // with a noise level
    // The text report's lines after the cluster's table: the confidence, or
    // without a noise level the noise that the residua show; then a
    // "warning: " line per position that the fit cannot follow (FitWarnings),
    // and with explaining for the text the table of ExplanationText.
    std::string text;
    // For standard error, without the cluster's name: the warnings, and why
    // there is no confidence where the replicates could not give one.
    std::vector<std::string> problems;
    // The fit warnings (FitWarnings, with a noise level under the limit its
    // replicates give, where they give one).
    std::vector<FitWarning> warnings;
    // With explaining for the TSV, the cluster's rows of ExplanationTsvRows.
    std::string explanationTsv;
};

// What the notes hold beside the noise line and the warnings, which are always there.
struct NoteRequest {
    std::optional<ReplicateSetup> replicates;
    bool text = true;          // the notes' text is wanted (not for TSV)
    bool explainText = false;  // the text report gets each cluster's explanation
    bool explainTsv = false;   // each cluster's rows of ExplanationTsvRows are made
};

// The notes of each cluster of a correction, worked out from the model and
// patterns it was corrected with: a cluster that its tables gave another
// resolution or charge than the run's gets its own.
class ClusterNoteMaker {
public:
    // The replicates are drawn on pool's threads; the figures are the same
    // for any number of them.
    ClusterNoteMaker(const IsotopeTable& table, std::string tableName, NoteRequest request, WorkerPool& pool);

    // Works out the notes of clusters together on the pool, for notes to
    // take: the replicates of the corrected ones drawn together (the figures
    // are those each would get alone), their confidence and their warnings;
    // the explanation is left to notes. replicatesDone hears of the
    // replicates as EstimateUncertainties reports them.
    void prepare(std::span<const NumberedCluster> clusters, const ProgressReport& replicatesDone = {});

    // The notes of the cluster numbered `number` (from 0, in the order of the
    // batch's clusters: the replicates' seeds depend on it); none for a
    // cluster that was not corrected. replicatesDone hears of its replicates
    // as EstimateUncertainties reports them.
    ClusterNotes notes(const BatchCluster& cluster, std::size_t number, const ProgressReport& replicatesDone = {});

    bool replicated() const { return request_.replicates.has_value(); }

private:
    ClusterNotes finished(ClusterNotes notes) const;
    // The notes but the explanation, from the values the fit worked on (where
    // it may warn) and the cluster's estimate (unused without a noise level).
    ClusterNotes fitNotes(const BatchCluster& cluster, const std::optional<ScaledCluster>& scaled,
                          const ClusterUncertainty& estimate) const;
    // The split of molecule's patterns under model (BuildModelSources), kept.
    const SpeciesSources& sources(const LabeledMolecule& molecule, const CorrectionModel& model);

    const IsotopeTable& table_;
    std::string tableName_;
    NoteRequest request_;
    WorkerPool& pool_;
    // What prepare worked out, by the cluster's number, until notes takes it.
    std::unordered_map<std::size_t, ClusterNotes> prepared_;
    // The sources of the molecules met, by formula, derivative, labelable
    // atoms and model; emptied before it holds more than kMaxCachedPatterns of
    // them or kMaxCachedPatternBytes of their fractions.
    std::map<std::string, SpeciesSources> sources_;
    std::size_t sourcesBytes_ = 0;
};
