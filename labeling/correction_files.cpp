#include "correction_files.h"

#include "calculation_error.h"
#include "cluster_notes.h"
#include "isotope_table.h"
#include "job_count.h"
#include "message_text.h"
#include "species_pattern_cache.h"
#include "text_file.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

// The text of one table; kind ("measurements") names it in messages.
std::string readTable(const std::string& kind, const std::filesystem::path& path)
{
    return ReadTextFile(path, kMaxMeasurementFileBytes, "The " + kind + " file " + PathForMessage(path));
}

// Collects the batch with each cluster's fit warnings, reports how many
// clusters are done, and ends the correction, between two clusters, once stop
// is requested.
class CheckingCollector : public CollectingSink {
public:
    struct Stopped {};

    CheckingCollector(CheckedBatch& checked, const IsotopeTable& table, std::string tableName,
                      const CorrectionModel& model, const std::optional<ReplicateSetup>& replicates,
                      std::stop_token stop, const ProgressReport& progress)
        : CollectingSink(checked.batch), checked_(checked), table_(table), tableName_(tableName), model_(model),
          stop_(std::move(stop)), progress_(progress),
          noise_(replicates ? std::optional<MeasurementNoise>(replicates->noise) : std::nullopt)
    {
        if (replicates)
            confidence_.emplace(table, std::move(tableName), checked.batch.tracer, model,
                                NoteRequest{replicates, false}, DefaultJobCount());
    }

    void clusterCount(std::size_t clusters) override { total_ = clusters; }

    void cluster(const BatchCluster& cluster) override
    {
        if (stop_.stop_requested())
            throw Stopped{};
        CollectingSink::cluster(cluster);
        if (confidence_)
            checked_.uncertainties.push_back(confidence_->notes(cluster, checked_.warnings.size()).uncertainty);
        checked_.warnings.push_back(warningsOf(cluster));
        ++done_;
        if (progress_)
            progress_(done_, std::max(total_, done_));
    }

private:
    // The batch keeps no species patterns; they are built again, once per
    // molecule while it stays in the cache, to point at the misfit positions.
    std::vector<FitWarning> warningsOf(const BatchCluster& cluster)
    {
        if (!cluster.correction || !MayWarn(*cluster.correction, noise_))
            return {};
        const SpeciesPatternCache::Entry* entry = patterns_.find(cluster.molecule);
        if (entry == nullptr) {
            SpeciesPatternCache::Entry built;
            try {
                ModelPatterns model = BuildModelPatterns(table_, tableName_, cluster.molecule, checked_.batch.tracer,
                                                         model_);
                built.patterns = std::move(model.patterns);
                built.poolingNote = std::move(model.poolingNote);
            } catch (const CalculationError& e) {
                built.problem = e.what();  // cannot happen for a molecule just corrected; no warnings then
            }
            entry = &patterns_.insert(cluster.molecule, std::move(built));
        }
        // A resolution or charge column gives a cluster a model of its own,
        // its notes then not the run's; its fit is not checked against the run's patterns.
        if (!entry->patterns || cluster.notes != ModelNotes(model_, entry->poolingNote))
            return {};
        const ScaledCluster scaled = ScaleCluster(cluster.measured, *cluster.correction);
        return FitWarnings(*entry->patterns, scaled.measured, scaled.correction, noise_);
    }

    CheckedBatch& checked_;
    const IsotopeTable& table_;
    std::string tableName_;
    const CorrectionModel& model_;
    std::stop_token stop_;
    const ProgressReport& progress_;
    SpeciesPatternCache patterns_;
    // The replicates' noise, the warnings' limit as correct --noise takes it; none without replicates.
    std::optional<MeasurementNoise> noise_;
    std::optional<ClusterNoteMaker> confidence_;
    std::size_t total_ = 0;
    std::size_t done_ = 0;
};

}  // namespace

namespace {

// The isotope table and the three tables' texts, read whole.
struct ReadFiles {
    IsotopeTable table;
    std::string measurements;
    std::string metabolites;
    std::optional<std::string> derivatives;
};

// Reads files; nullopt once stop is requested, checked before each file.
std::optional<ReadFiles> readFiles(const CorrectionFiles& files, const std::stop_token& stop)
{
    if (stop.stop_requested())
        return std::nullopt;
    ReadFiles read{LoadIsotopeTable(files.table), {}, {}, std::nullopt};
    if (stop.stop_requested())
        return std::nullopt;
    read.measurements = readTable("measurements", files.measurements);
    if (stop.stop_requested())
        return std::nullopt;
    read.metabolites = readTable("metabolites", files.metabolites);
    if (files.derivatives) {
        if (stop.stop_requested())
            return std::nullopt;
        read.derivatives = readTable("derivatives", *files.derivatives);
    }
    return read;
}

// The tables of what read holds; they point into it.
CorrectionTables tablesOf(const CorrectionFiles& files, const ReadFiles& read)
{
    CorrectionTables tables{read.measurements, files.measurements.string(), read.metabolites,
                            files.metabolites.string(), std::nullopt,
                            files.derivatives ? files.derivatives->string() : std::string()};
    if (read.derivatives)
        tables.derivatives = *read.derivatives;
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

std::optional<CheckedBatch> CorrectFiles(const CorrectionFiles& files, const Tracer& tracer,
                                         const CorrectionModel& model,
                                         const std::optional<ReplicateSetup>& replicates, std::stop_token stop,
                                         const ProgressReport& progress)
{
    const std::optional<ReadFiles> read = readFiles(files, stop);
    if (!read)
        return std::nullopt;
    const IsotopeTable& table = read->table;
    const CorrectionTables tables = tablesOf(files, *read);
    CheckedBatch checked;
    checked.batch.tracer = tracer;
    CheckingCollector collector(checked, table, files.table.string(), model, replicates, stop, progress);
    try {
        CorrectBatch(table, files.table.string(), tracer, tables, collector, model);
    } catch (const CheckingCollector::Stopped&) {
        return std::nullopt;
    }
    return checked;
}

std::optional<CheckedTwoTracerBatch> CorrectTwoTracerFiles(const CorrectionFiles& files,
                                                           const std::array<TracerLabel, 2>& tracers,
                                                           const CorrectionModel& model,
                                                           const std::optional<ReplicateSetup>& replicates,
                                                           std::stop_token stop, const ProgressReport& progress)
{
    const std::optional<ReadFiles> read = readFiles(files, stop);
    if (!read)
        return std::nullopt;
    // Each step reported as a share of one phase: half of all with replicates.
    const std::size_t phases = replicates ? 2 : 1;
    const auto phaseReport = [&](std::size_t phase) {
        return [&, phase](std::size_t done, std::size_t total) {
            if (progress && total > 0)
                progress(phase * total + done, phases * total);
        };
    };
    // The batch hears of each cluster done; a stop ends it there, before the next.
    struct Stopped {};
    const auto clustersDone = phaseReport(0);
    const ProgressReport reportOrStop = [&](std::size_t done, std::size_t total) {
        clustersDone(done, total);
        if (stop.stop_requested())
            throw Stopped{};
    };
    CheckedTwoTracerBatch checked;
    try {
        checked.batch = CorrectTwoTracerBatch(read->table, files.table.string(), tracers, tablesOf(files, *read),
                                              model, reportOrStop);
    } catch (const Stopped&) {
        return std::nullopt;
    }
    if (!replicates)
        return checked;
    std::optional<std::vector<TwoTracerClusterUncertainty>> uncertainties = EstimateTwoTracerUncertainties(
        checked.batch.clusters, {tracers[0].tracer.element, tracers[1].tracer.element}, replicates->noise,
        replicates->replicates, replicates->seed, DefaultJobCount(), phaseReport(1), stop);
    if (!uncertainties)
        return std::nullopt;
    checked.uncertainties = std::move(*uncertainties);
    return checked;
}
