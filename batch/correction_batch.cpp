#include "correction_batch.h"

#include "calculation_error.h"
#include "cluster_corrector.h"
#include "cluster_resolution.h"
#include "isotopologue_names.h"
#include "label_grid.h"
#include "measured_rows.h"
#include "measurement_table.h"
#include "message_text.h"
#include "packed_cluster.h"
#include "pattern.h"
#include "worker_pool.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

// How long a cluster is worked on before progress hears that it goes on, and
// how many of its steps pass between two looks at the clock (a quick
// cluster's fit has a few dozen).
constexpr std::chrono::milliseconds kGoingOnAfter{250};
constexpr std::size_t kStepsBetweenClockReads = 16;
// On a pool, the clusters go to its threads this many per thread at a time:
// enough that a block's slowest cluster seldom holds the others up, few
// enough that a block in flight adds little to the batch's memory.
constexpr std::size_t kClustersPerWorker = 128;
// How often the calling thread looks at a block in flight, for progress and a stop.
constexpr std::chrono::milliseconds kBlockLookInterval{100};

// A cluster whose rows are all read, waiting in a block for the pool.
struct CompleteCluster {
    std::uint32_t number = 0;
    std::string sample;  // its key's names, which may lie in a record that is read again
    std::string metabolite;
    std::string derivative;
    std::uint32_t group = 0;      // its key's
    std::uint32_t peakGroup = 0;  // its group's number, for the corrector
    OpenCluster open;
    BatchCluster corrected;
};

// A corrected cluster waiting for an earlier one, packed, and its patterns,
// held for it among the waiting clusters' patterns.
struct WaitingCluster {
    std::string packed;
    const ModelledPatterns* modelled = nullptr;
};

// Patterns held for the clusters waiting with them: once, however many wait.
struct HeldPatterns {
    std::shared_ptr<const ModelledPatterns> patterns;
    std::size_t clusters = 0;
};

class BatchCorrector {
public:
    BatchCorrector(const IsotopeTable& table, const std::string& tableName, const CorrectionTables& tables,
                   CorrectionSink& sink, const CorrectionModel& model, const ProgressReport& progress,
                   WorkerPool* pool)
        : model_(model),
          sink_(sink),
          progress_(progress),
          measurements_(tables.measurements, tables.measurementsName, model.tracers),
          corrector_(table, tableName, measurements_, tables, model_),
          metabolitesName_(tables.metabolitesName),
          pool_(pool)
    {
        model_.tandem = model_.tandem || corrector_.tandemColumns();
    }

    std::size_t run()
    {
        index_ = measurements_.index();
        if (const std::string note
            = LowResolutionColumnsNote(model_, measurements_.columns().resolution.has_value(),
                                       measurements_.table().fileName(), corrector_.chargeColumn(), metabolitesName_);
            !note.empty())
            sink_.note(note);
        if (const std::string note = measurements_.readingNote(); !note.empty())
            sink_.note(note);
        if (model_.tandem)
            sink_.tandem();
        sink_.clusterCount(index_.rowCount.size());
        // A large cluster's patterns and fit take long: progress hears of them
        // as the clusters done so far, so that a terminal's bar shows up
        // meanwhile; a quick one's steps go unheard, as they would cost more
        // than the cluster.
        const ProgressReport goingOn = [this](std::size_t, std::size_t) {
            if (++stepsOfCluster_ % kStepsBetweenClockReads == 0
                && std::chrono::steady_clock::now() - clusterStart_ >= kGoingOnAfter)
                progress_(clustersDone_, index_.rowCount.size());
        };
        const ProgressReport unheard;
        const ProgressReport& heard = progress_ ? goingOn : unheard;
        readCursor_ = sendCursor_ = measurements_.firstValue();
        if (pool_ == nullptr) {
            readRows([&](std::uint32_t c, OpenCluster& open) {
                clusterStart_ = std::chrono::steady_clock::now();
                stepsOfCluster_ = 0;
                BatchCluster cluster = corrector_.correct(
                    measurements_.key(readCursor_.record, readCursor_.value, groupOf(c)), groupNumber(c), open, heard);
                open_.erase(c);
                const NumberedCluster numbered{c, &cluster};
                sink_.prepare(std::span(&numbered, 1));
                finish(c, std::move(cluster));
                ++clustersDone_;
                return true;
            });
            return index_.rowCount.size();
        }
        // Three blocks at once: while the pool corrects one, the calling
        // thread hands on the one before it and reads the one after it.
        std::vector<CompleteCluster> filling;
        std::vector<CompleteCluster> corrected;
        std::vector<CompleteCluster> ready;
        const std::size_t blockSize = pool_->threads() * kClustersPerWorker;
        for (std::vector<CompleteCluster>* block : {&filling, &corrected, &ready})
            block->reserve(blockSize);
        const auto complete = [&](std::uint32_t c, OpenCluster& open) {
            const ClusterKey key = measurements_.key(readCursor_.record, readCursor_.value, groupOf(c));
            filling.push_back({c, std::string(key.sample), std::string(key.metabolite), std::string(key.derivative),
                               key.group, groupNumber(c), std::move(open), {}});
            open_.erase(c);
            return filling.size() < blockSize;
        };
        readRows(complete);
        while (!filling.empty()) {
            std::swap(corrected, filling);
            // A cluster handed on or read at a time, between the pool's runs
            // over the block: its correction, replicates and notes.
            std::size_t handed = 0;
            pool_->beside([&] {
                if (handed < ready.size()) {
                    handOn(ready[handed++]);
                    return true;
                }
                bool full = false;
                const bool more = readRows([&](std::uint32_t c, OpenCluster& open) {
                    full = !complete(c, open);
                    return false;
                });
                return more && !full;
            });
            correctBlock(corrected);
            pool_->finishBeside();
            ready.clear();
            std::swap(ready, corrected);
        }
        for (CompleteCluster& cluster : ready)
            handOn(cluster);
        return index_.rowCount.size();
    }

private:
    // Reads the measurements on from where it stopped, handing each cluster
    // whose values are all read to complete (readCursor_ at its last value),
    // until complete returns false (then true) or the table ends.
    bool readRows(const std::function<bool(std::uint32_t, OpenCluster&)>& complete)
    {
        bool more = true;
        while (more && !readEnded_) {
            if (!measurements_.next(readCursor_)) {
                readEnded_ = true;
                break;
            }
            const std::size_t row = rowsRead_;
            const std::uint32_t c = index_.clusterOfRow[row];
            OpenCluster& open = open_[c];
            ReadMeasuredValue(measurements_, readCursor_.record, readCursor_.value, model_.tracers, model_.tandem, open);
            if (open.rows == index_.rowCount[c])
                more = complete(c, open);
            rowsRead_ = row + 1;
            send();
        }
        return !more;
    }

    // Corrects the block's clusters on the pool's threads, each thread taking
    // the next cluster not yet taken; then the sink prepares them.
    void correctBlock(std::vector<CompleteCluster>& block)
    {
        std::atomic<std::size_t> corrected{0};
        const ProgressReport unheard;
        const auto start = std::chrono::steady_clock::now();
        pool_->forEach(
            block.size(),
            [&](std::size_t i) {
                CompleteCluster& complete = block[i];
                complete.corrected = corrector_.correct(
                    ClusterKey{complete.sample, complete.metabolite, complete.derivative, complete.group},
                    complete.peakGroup, complete.open, unheard);
                corrected.fetch_add(1, std::memory_order_relaxed);
            },
            kBlockLookInterval,
            [&] {
                if (progress_ && std::chrono::steady_clock::now() - start >= kGoingOnAfter)
                    progress_(clustersDone_ + corrected.load(std::memory_order_relaxed), index_.rowCount.size());
            });
        std::vector<NumberedCluster> numbered;
        numbered.reserve(block.size());
        for (const CompleteCluster& complete : block)
            numbered.push_back({complete.number, &complete.corrected});
        sink_.prepare(numbered);
    }

    // Hands on a corrected cluster, as one at a time would.
    void handOn(CompleteCluster& complete)
    {
        finish(complete.number, std::move(complete.corrected));
        ++clustersDone_;
        send();
    }
    // Whether the rows name their peaks (several tracers, MS/MS), found once their patterns are known.
    bool namesPeaks() const { return model_.tracers.size() > 1 || model_.tandem; }
    std::uint32_t groupOf(std::uint32_t c) const { return c < index_.groupOfCluster.size() ? index_.groupOfCluster[c] : 0; }
    std::uint32_t groupNumber(std::uint32_t c) const { return c < index_.groupNumber.size() ? index_.groupNumber[c] : 0; }

    void finish(std::uint32_t c, BatchCluster cluster)
    {
        if (index_.clusterOfRow[rowsSent_] == c) {  // every earlier row has gone: so does the cluster
            sendCluster(c, cluster);
            return;
        }
        WaitingCluster& waiting = waiting_[c];
        waiting.packed = PackCluster(cluster);
        waiting.packed.shrink_to_fit();
        if (cluster.modelled) {
            waiting.modelled = cluster.modelled.get();
            HeldPatterns& held = held_[waiting.modelled];
            held.patterns = std::move(cluster.modelled);
            ++held.clusters;
        }
    }

    // The patterns a waiting cluster kept, let go when no other waits with them.
    std::shared_ptr<const ModelledPatterns> release(const ModelledPatterns* modelled)
    {
        const auto found = held_.find(modelled);
        if (found == held_.end())
            return nullptr;
        std::shared_ptr<const ModelledPatterns> patterns = found->second.patterns;
        if (--found->second.clusters == 0)
            held_.erase(found);
        return patterns;
    }

    void sendCluster(std::uint32_t c, BatchCluster& cluster)
    {
        sink_.cluster(cluster);
        // One tracer's rows read their positions without patterns: a batch
        // whose rows stand apart keeps a sent cluster for each of them.
        if (namesPeaks() && cluster.correction)
            sentPatterns_.emplace(c, std::move(cluster.modelled));
        // A copy made here, not the correction a worker made: what a batch
        // keeps long lies together in this thread's memory, not in holes
        // between the workers' passing allocations.
        if (cluster.correction)
            sent_.emplace(c, ClusterCorrection(*cluster.correction));
        else
            sentUncorrected_.insert(c);
    }

    // The peak a row stands for: its position for one tracer, the peak it
    // names for several (known once its cluster is corrected).
    std::optional<std::size_t> positionOf(std::string_view isotopologue, std::uint32_t c) const
    {
        if (!namesPeaks())
            return TracerPosition(isotopologue, model_.tracers.front());
        const auto found = sentPatterns_.find(c);
        if (found == sentPatterns_.end() || !found->second)
            return std::nullopt;
        return PeakIndex(found->second->patterns, PeakNameOf(isotopologue, model_.tracers));
    }

    // Hands on every value read whose cluster is finished, in order, stopping
    // at the first whose cluster is not: each cluster before its first value.
    void send()
    {
        const MeasurementColumns& columns = measurements_.columns();
        while (rowsSent_ < rowsRead_) {
            const std::uint32_t c = index_.clusterOfRow[rowsSent_];
            auto found = sent_.find(c);
            if (found == sent_.end() && !sentUncorrected_.contains(c)) {
                const auto waiting = waiting_.find(c);
                if (waiting == waiting_.end())
                    return;
                BatchCluster cluster = UnpackCluster(waiting->second.packed);
                cluster.modelled = release(waiting->second.modelled);
                waiting_.erase(waiting);
                sendCluster(c, cluster);
                found = sent_.find(c);
            }
            measurements_.next(sendCursor_);
            const TsvRecord& record = sendCursor_.record;
            const std::size_t v = sendCursor_.value;
            const std::string_view isotopologue = measurements_.isotopologue(record, v);
            const BatchRow row{std::string(measurements_.sample(record, v)),
                               std::string(measurements_.field(record, columns.metabolite)),
                               std::string(measurements_.field(record, columns.derivative)),
                               std::string(isotopologue),
                               std::string(measurements_.area(record, v)),
                               c,
                               positionOf(isotopologue, c)};
            sink_.row(row, found != sent_.end() ? &found->second : nullptr);
            ++rowsSent_;
            if (--index_.rowCount[c] == 0) {
                if (found != sent_.end())
                    sent_.erase(found);
                sentUncorrected_.erase(c);
                sentPatterns_.erase(c);
            }
        }
    }

    CorrectionModel model_;  // the run's, MS/MS where the metabolites give product ions
    CorrectionSink& sink_;
    const ProgressReport& progress_;
    MeasurementTable measurements_;
    ClusterCorrector corrector_;
    std::string metabolitesName_;

    ClusterIndex index_;
    std::unordered_map<std::uint32_t, OpenCluster> open_;        // clusters with rows still to read
    std::unordered_map<std::uint32_t, WaitingCluster> waiting_;  // corrected, waiting for an earlier cluster
    std::unordered_map<const ModelledPatterns*, HeldPatterns> held_;  // the waiting clusters' patterns
    // Handed on with rows still to send (index_.rowCount counts them down
    // from a cluster's sending on): the corrected with what their rows need.
    std::unordered_map<std::uint32_t, ClusterCorrection> sent_;
    std::unordered_set<std::uint32_t> sentUncorrected_;
    // Several tracers: the patterns of the corrected ones, for the peaks their rows name.
    std::unordered_map<std::uint32_t, std::shared_ptr<const ModelledPatterns>> sentPatterns_;
    ValueCursor readCursor_;
    ValueCursor sendCursor_;
    std::size_t rowsRead_ = 0;
    bool readEnded_ = false;  // the cursor has passed the last value, where it must not be moved on
    std::size_t rowsSent_ = 0;
    std::size_t clustersDone_ = 0;
    std::chrono::steady_clock::time_point clusterStart_;
    std::size_t stepsOfCluster_ = 0;
    WorkerPool* pool_;
};

}  // namespace

void CollectingSink::cluster(const BatchCluster& cluster)
{
    batch_.clusters.push_back(cluster);
}

void CollectingSink::row(const BatchRow& row, const ClusterCorrection*)
{
    batch_.rows.push_back(row);
}

void CollectingSink::tandem()
{
    batch_.model.tandem = true;
}

void CollectingSink::note(const std::string& line)
{
    batch_.notes.push_back(line);
}

void AddProblem(std::vector<std::string>& messages, std::vector<ProblemOrigin>& origins, const std::string& where,
                const std::string& cause, std::uint32_t line)
{
    origins.resize(messages.size());
    messages.push_back(where + ": " + cause);
    origins.push_back({static_cast<std::uint32_t>(where.size() + 2), line});
}

void AddProblem(std::vector<std::string>& messages, std::vector<ProblemOrigin>& origins,
                const CalculationError& error)
{
    origins.resize(messages.size());
    messages.emplace_back(error.what());
    origins.push_back({static_cast<std::uint32_t>(error.causeAt()), 0});
}

std::string ValueCountProblem(std::size_t values)
{
    if (values <= kMaxClusterPositions)
        return {};
    return std::to_string(values) + " values were given, more than the " + std::to_string(kMaxClusterPositions)
           + " (M+0 to M+" + std::to_string(kMaxPatternRows) + ") a cluster may have.";
}

std::size_t CorrectBatch(const IsotopeTable& table, const std::string& tableName, const CorrectionTables& tables,
                         CorrectionSink& sink, const CorrectionModel& model, const ProgressReport& progress,
                         WorkerPool* pool)
{
    return BatchCorrector(table, tableName, tables, sink, model, progress, pool).run();
}

CorrectionBatch CorrectBatch(const IsotopeTable& table, const std::string& tableName, const CorrectionTables& tables,
                             const CorrectionModel& model)
{
    CorrectionBatch batch;
    batch.model = model;
    CollectingSink sink(batch);
    CorrectBatch(table, tableName, tables, sink, model);
    return batch;
}

void SendBatch(const CorrectionBatch& batch, CorrectionSink& sink)
{
    for (const std::string& line : batch.notes)
        sink.note(line);
    if (batch.model.tandem)
        sink.tandem();
    std::size_t sent = 0;
    for (const BatchRow& row : batch.rows) {
        for (; sent <= row.cluster && sent < batch.clusters.size(); ++sent)
            sink.cluster(batch.clusters[sent]);
        const std::optional<ClusterCorrection>& correction = batch.clusters[row.cluster].correction;
        sink.row(row, correction ? &*correction : nullptr);
    }
    for (; sent < batch.clusters.size(); ++sent)
        sink.cluster(batch.clusters[sent]);
}

