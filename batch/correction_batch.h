#pragma once

#include "calculation_error.h"
#include "correction.h"
#include "correction_model.h"
#include "isotope_table.h"
#include "pattern.h"
#include "progress.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class WorkerPool;

// A batch of measured clusters corrected together. The measurements table is
// in one of the layouts MeasurementTable reads (long: the columns sample,
// metabolite, derivative (optional: none when missing or empty), isotopologue
// and area, one row per measured isotopologue; wide: a row per cluster and a
// column per isotopologue; El-MAVEN's and AccuCor's: a row per compound and
// isotope label, a column per sample); the values of one sample, metabolite
// and derivative (names compared without surrounding blanks; and El-MAVEN's
// peak group) are one cluster. The isotopologue is named as IsotopologueNames
// reads it: k, M+k, Mk or an El-MAVEN label with one tracer, the peak's name
// (C2N1, PeakIndex) or an El-MAVEN label with several. An area that was not
// measured (IsMissingValue) is left out of the fit; an isotopologue that
// El-MAVEN's or AccuCor's layout leaves out is measured as 0, and the
// cluster's notes say so. An optional resolution column gives the resolving
// power of a cluster's rows (empty: the model's), one for all of them. The
// metabolites and derivatives tables have the columns name and formula; the
// metabolites table may add labelable (how many atoms of the tracer element
// can carry the label, one tracer only) and charge (the ions' charge at high
// resolution), an empty field leaving the default, and fragment and
// neutral_loss, the formulas of an MS/MS molecule's product ion and neutral
// loss: with either column every cluster is MS/MS (CorrectionModel::tandem)
// and its isotopologues are named x.y or M+x.y (TandemSpeciesIndex). A formula column of the
// measurements gives the formula of a metabolite the metabolites table (which
// may then be left out) does not name. Other columns are ignored.

// The texts of the tables and the names that go into messages; metabolites
// and derivatives are nullopt when no such table was given.
struct CorrectionTables {
    std::string_view measurements;
    std::string measurementsName;
    std::optional<std::string_view> metabolites;
    std::string metabolitesName;
    std::optional<std::string_view> derivatives;
    std::string derivativesName;
};

enum class ClusterOutcome { Corrected, NoResult, Failed };

// Where a problem's cause starts in its message (after "m.tsv, line 4,
// column 5 (area): "), and the measurements' line of the value it is about
// (0 for a problem of the whole cluster): one cause met by many clusters or
// rows is told once.
struct ProblemOrigin {
    std::uint32_t causeAt = 0;
    std::uint32_t line = 0;
};

// Adds "where: cause" to messages and its origin to origins (kept one per message).
void AddProblem(std::vector<std::string>& messages, std::vector<ProblemOrigin>& origins, const std::string& where,
                const std::string& cause, std::uint32_t line = 0);
// The same for error, its place and cause as CalculationError::causeAt divides them.
void AddProblem(std::vector<std::string>& messages, std::vector<ProblemOrigin>& origins,
                const CalculationError& error);

struct BatchCluster {
    std::string sample;  // the names as compared, blanks removed
    std::string metabolite;
    std::string derivative;
    // Labels layout: the compound's peak group, from 1 where it has several; 0 otherwise.
    std::uint32_t peakGroup = 0;
    LabeledMolecule molecule;  // the formulas, where they are known
    // Per peak, once read: one tracer M+0 .. M+m, several every peak in the
    // order of the patterns' peaks.
    std::vector<double> measured;
    ClusterOutcome outcome = ClusterOutcome::Failed;
    std::optional<ClusterCorrection> correction;  // when Corrected
    std::vector<std::string> problems;  // why there is no correction, each naming file and line
    std::vector<ProblemOrigin> problemOrigins;  // one per problem where known
    // What a report says of the model and the peaks: resolution, pooling,
    // peaks measured as one, isotopologues within two limits.
    std::vector<std::string> notes;
    // What standard error says of a corrected cluster's peaks, each naming the
    // cluster: peaks measured as one, isotopologues within two limits.
    std::vector<std::string> warnings;
    // The model and patterns it was corrected with, once built; a report's
    // notes on its fit, confidence and explanation are worked out from them.
    std::shared_ptr<const ModelledPatterns> modelled;
};

// One measured row: its first five columns as written and where it belongs.
struct BatchRow {
    std::string sample;
    std::string metabolite;
    std::string derivative;
    std::string isotopologue;
    std::string area;
    std::size_t cluster = 0;  // the cluster's number, from 0 in the order of their first rows
    // Its peak, when it could be read: k of M+k for one tracer; for several
    // the index of the peak it names, once its cluster has patterns.
    std::optional<std::size_t> position;
};

// A cluster and its number, from 0 in the order of the batch's first rows (BatchRow's cluster).
struct NumberedCluster {
    std::size_t number = 0;
    const BatchCluster* cluster = nullptr;
};

// Where a batch's results go as soon as they are known.
class CorrectionSink {
public:
    virtual ~CorrectionSink() = default;
    // Each cluster once it is corrected or has failed, in the order of their
    // first rows, before any of its rows.
    virtual void cluster(const BatchCluster& cluster) = 0;
    // Work of the sink's own on clusters just corrected (their replicates),
    // on the batch's thread before any of them reaches cluster(), which gets
    // them in the order of their first rows; they come in the order their
    // last rows were read, a block of them at a time when the batch runs on a
    // pool (which the sink may use for them too), one at a time otherwise.
    virtual void prepare(std::span<const NumberedCluster> /*clusters*/) {}
    // Each measured row, in the order of the measurements, after its cluster,
    // with that cluster's correction (nullptr when it has none).
    virtual void row(const BatchRow& row, const ClusterCorrection* correction) = 0;
    // How many clusters the batch holds, once it knows, before the first
    // cluster; for a progress report.
    virtual void clusterCount(std::size_t /*clusters*/) {}
    // A line of the report on the whole batch (LowResolutionColumnsNote),
    // before the first cluster.
    virtual void note(const std::string& /*line*/) {}
    // Before the first cluster, when the metabolites table gives MS/MS
    // molecules (its fragment and neutral_loss columns).
    virtual void tandem() {}
};

// Reads the tables and corrects every cluster, handing each on to sink as soon
// as it and every earlier cluster are complete: a batch whose clusters' rows
// stand together holds one cluster at a time, whatever the number of tracers,
// or with pool three blocks of clusters (one read, one on the pool, one
// handed on): they are then corrected on its threads (calling ThrowIfStopped
// and honouring the calling thread's StopScope there), the sink's prepare
// too, and handed on as they would be one at a time.
// A bad row or cluster (a field that is not a number or position, a position
// or peak given twice or left out, an unknown or twice-defined name, a formula
// or derivative that fails or is too large, too few positions, a labelable
// count with several tracers) fails its cluster only, the messages naming its
// own rows; an all-0 cluster is NoResult. Species patterns are built on a
// cluster's first need, after its cheap checks, and kept in a
// SpeciesPatternCache. Returns the number of clusters (0 for a table of only
// its header). ThrowIfStopped is called before each cluster is corrected and
// within its patterns and fit; progress hears, during a cluster's patterns
// and fit once they take longer than a quarter of a second, again and again,
// how many clusters were done before it. Throws
// CalculationError, before handing anything on, only for a table that is not
// UTF-8 text or lacks its header, a layout or a required column, holds a
// quoted field never closed, for measurements without a formula column and no
// metabolites table, and what sink and progress throw. model says how the species patterns are built
// (BuildModelPatterns). On a pool, progress hears from the calling thread
// instead, every so often during a block that takes longer than a quarter of
// a second, of the clusters done.
std::size_t CorrectBatch(const IsotopeTable& table, const std::string& tableName, const CorrectionTables& tables,
                         CorrectionSink& sink, const CorrectionModel& model = {}, const ProgressReport& progress = {},
                         WorkerPool* pool = nullptr);

// A batch held whole: its rows in the order of the measurements, its clusters
// in the order of their first rows.
struct CorrectionBatch {
    CorrectionModel model;           // the run's
    std::vector<std::string> notes;  // the report's lines on the whole batch
    std::vector<BatchRow> rows;
    std::vector<BatchCluster> clusters;
};

// CorrectBatch's results collected, for batches small enough to hold.
CorrectionBatch CorrectBatch(const IsotopeTable& table, const std::string& tableName, const CorrectionTables& tables,
                             const CorrectionModel& model = {});

// A sink that keeps everything it is handed in batch, as the whole-batch
// CorrectBatch returns it.
class CollectingSink : public CorrectionSink {
public:
    explicit CollectingSink(CorrectionBatch& batch) : batch_(batch) {}
    void cluster(const BatchCluster& cluster) override;
    void row(const BatchRow& row, const ClusterCorrection* correction) override;
    void note(const std::string& line) override;
    void tandem() override;  // sets batch.model.tandem

private:
    CorrectionBatch& batch_;
};

// Hands the clusters and rows of batch to sink, in CorrectBatch's order.
void SendBatch(const CorrectionBatch& batch, CorrectionSink& sink);

// The positions a cluster may have, M+0 to M+kMaxPatternRows, typed or in a batch.
inline constexpr std::size_t kMaxClusterPositions = static_cast<std::size_t>(kMaxPatternRows) + 1;

// Why `values` measured values are more than a cluster may have, naming the
// limit; "" when they are not.
std::string ValueCountProblem(std::size_t values);

// One value of a typed cluster: the isotopologue it was measured at, as a
// batch's column names it ("3" for M+3, "C2N1"), and the value as written.
struct TypedValue {
    std::string isotopologue;
    std::string value;
};

// The values of M+0, M+1 ... as one tracer's typed cluster has them.
std::vector<TypedValue> PositionalValues(const std::vector<std::string>& values);

// One cluster typed on the command line: the rows have the metabolite column
// set to the formula and the derivative column to the derivative's formula,
// the peaks measured as one and what lies within two limits in its warnings
// (naming the formula). Throws CalculationError for more values than
// kMaxClusterPositions (ValueCountProblem, before any is read), a value that
// is not a number or out of range (naming it by its place from 1 and its
// isotopologue), for a derivative that fails (saying so), and every failure
// of BuildModelPatterns, NamedPeakValues and CorrectCluster; an all-0 cluster
// is NoResult. progress hears of the patterns' species, then of the fit's steps.
CorrectionBatch CorrectOneCluster(const IsotopeTable& table, const std::string& tableName,
                                  const LabeledMolecule& molecule, const std::vector<TypedValue>& values,
                                  const CorrectionModel& model = {}, const ProgressReport& progress = {});

