#include "correction_files.h"

#include "calculation_error.h"
#include "calculation_stop.h"
#include "cluster_notes.h"
#include "isocorrector_inputs.h"
#include "isotope_table.h"
#include "job_count.h"
#include "message_text.h"
#include "species_pattern_cache.h"
#include "text_file.h"
#include "worker_pool.h"

#include <algorithm>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

// The text of one table; kind ("measurements") names it in messages.
std::string readTable(const std::string& kind, const std::filesystem::path& path)
{
    return ReadTextFile(path, kMaxMeasurementFileBytes, "The " + kind + " file " + PathForMessage(path));
}

// Collects the batch with each cluster's fit warnings and reports how far it
// has come: a cluster counts as one step, and with replicates as one more for
// each replicate, so that the report moves during a large cluster's
// replicates too.
class CheckingCollector : public CollectingSink {
public:
    CheckingCollector(CheckedBatch& checked, const IsotopeTable& table, std::string tableName,
                      const std::optional<ReplicateSetup>& replicates, WorkerPool& pool,
                      const ProgressReport& progress)
        : CollectingSink(checked.batch), checked_(checked), pool_(pool), progress_(progress),
          replicates_(replicates ? static_cast<std::size_t>(replicates->replicates) : 0)
    {
        if (replicates)
            confidence_.emplace(table, std::move(tableName), NoteRequest{replicates, false}, pool);
    }

    void clusterCount(std::size_t clusters) override { total_ = clusters; }

    // The block's fit warnings, and its replicates with a noise level, on the pool.
    void prepare(std::span<const NumberedCluster> clusters) override
    {
        if (!confidence_) {
            std::vector<std::vector<FitWarning>> warnings(clusters.size());
            pool_.forEach(clusters.size(), [&](std::size_t i) { warnings[i] = warningsOf(*clusters[i].cluster); });
            for (std::size_t i = 0; i < clusters.size(); ++i)
                warnings_.insert_or_assign(clusters[i].number, std::move(warnings[i]));
            return;
        }
        const ProgressReport replicatesDone = [this](std::size_t done, std::size_t) { report(done); };
        confidence_->prepare(clusters, replicatesDone);
        for (const NumberedCluster& numbered : clusters)
            if (replicated(*numbered.cluster))
                preparedAhead_ += replicates_;
    }

    void cluster(const BatchCluster& cluster) override
    {
        ThrowIfStopped();
        CollectingSink::cluster(cluster);
        const std::size_t number = checked_.warnings.size();
        if (confidence_) {
            ClusterNotes notes = confidence_->notes(cluster, number);
            checked_.uncertainties.push_back(std::move(notes.uncertainty));
            checked_.warnings.push_back(std::move(notes.warnings));
            if (replicated(cluster))
                preparedAhead_ -= replicates_;
        } else {
            const auto found = warnings_.find(number);
            checked_.warnings.push_back(found != warnings_.end() ? std::move(found->second) : warningsOf(cluster));
            if (found != warnings_.end())
                warnings_.erase(found);
        }
        ++done_;
        report(0);
    }

    // Tells progress of the clusters done, the replicates drawn for those
    // not yet handed on, and `steps` more replicates.
    void report(std::size_t steps) const
    {
        const std::size_t stepsPerCluster = replicates_ + 1;
        const std::size_t clusters = std::max(total_, done_ + (steps > 0 ? 1 : 0));
        if (progress_)
            progress_(done_ * stepsPerCluster + preparedAhead_ + steps, clusters * stepsPerCluster);
    }

private:
    // Whether the confidence draws replicates of the cluster.
    static bool replicated(const BatchCluster& cluster)
    {
        return cluster.outcome == ClusterOutcome::Corrected && cluster.modelled;
    }

    // The cluster's fit against the patterns it was corrected with, without a noise level.
    static std::vector<FitWarning> warningsOf(const BatchCluster& cluster)
    {
        if (!cluster.correction || !cluster.modelled || !MayWarn(*cluster.correction, std::nullopt))
            return {};
        const ScaledCluster scaled = ScaleCluster(cluster.measured, *cluster.correction);
        return FitWarnings(cluster.modelled->patterns, scaled.measured, scaled.correction);
    }

    CheckedBatch& checked_;
    WorkerPool& pool_;
    const ProgressReport& progress_;
    // The fit warnings prepare worked out without a noise level, by the cluster's number, until it is handed on.
    std::unordered_map<std::size_t, std::vector<FitWarning>> warnings_;
    std::size_t replicates_;  // of each corrected cluster, 0 without a noise level
    std::optional<ClusterNoteMaker> confidence_;
    std::size_t total_ = 0;
    std::size_t done_ = 0;
    std::size_t preparedAhead_ = 0;  // replicates drawn for clusters not yet handed on
};

}  // namespace

namespace {

// Reads files' tables into texts, calling ThrowIfStopped before each.
CorrectionTables readTables(const CorrectionFiles& files, BatchTexts& texts)
{
    ThrowIfStopped();
    texts.measurements = readTable("measurements", files.measurements);
    ThrowIfStopped();
    texts.metabolites = readTable("metabolites", files.metabolites);
    if (files.derivatives) {
        ThrowIfStopped();
        texts.derivatives = readTable("derivatives", *files.derivatives);
    }
    CorrectionTables tables{texts.measurements, files.measurements.string(), *texts.metabolites,
                            files.metabolites.string(), std::nullopt,
                            files.derivatives ? files.derivatives->string() : std::string()};
    if (texts.derivatives)
        tables.derivatives = *texts.derivatives;
    return tables;
}

}  // namespace

void AddCorrectionInputs(const CorrectionFiles& files, InputFiles& inputs)
{
    inputs.add(kIsotopeTableRole, files.table);
    inputs.add(kMeasurementsRole, files.measurements);
    inputs.add(kMetabolitesRole, files.metabolites);
    if (files.derivatives)
        inputs.add(kDerivativesRole, *files.derivatives);
}

std::optional<CheckedBatch> CorrectFiles(const CorrectionFiles& files, const CorrectionModel& model,
                                         const std::optional<ReplicateSetup>& replicates, std::stop_token stop,
                                         const ProgressReport& progress)
{
    const StopScope scope(std::move(stop));
    try {
        ThrowIfStopped();
        // IsoCorrectoR's files are told by their headers and may set the tracers.
        CorrectionInputTexts read;
        CorrectionModel runModel = model;
        ReadCorrectionInputs(
            files.table, [&files](BatchTexts& texts) { return readTables(files, texts); }, std::nullopt, runModel,
            read);
        CheckedBatch checked;
        checked.batch.model = runModel;
        // One pool for the whole batch, as correct has: the clusters and
        // their replicates on every processor.
        WorkerPool pool(DefaultJobCount());
        CheckingCollector collector(checked, read.table, files.table.string(), replicates, pool, progress);
        CorrectWithInputs(read, collector, [&](CorrectionSink& sink) {
            return CorrectBatch(read.table, files.table.string(), *read.tables, sink, runModel,
                                [&collector](std::size_t, std::size_t) { collector.report(0); }, &pool);
        });
        return checked;
    } catch (const CalculationStopped&) {
        return std::nullopt;
    }
}
