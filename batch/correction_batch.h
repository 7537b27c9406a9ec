#pragma once

#include "correction.h"
#include "correction_model.h"
#include "isotope_table.h"
#include "pattern.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A batch of measured clusters corrected together. The measurements table has
// the columns sample, metabolite, derivative (optional: none when missing or
// empty), isotopologue (k or M+k for M+k) and area, one row per measured
// isotopologue; the rows of one sample, metabolite and derivative (names
// compared without surrounding blanks) are one cluster; an optional resolution
// column gives the resolving power of a cluster's rows (empty: the model's),
// one for all of them. The metabolites and derivatives tables have the columns
// name and formula; the metabolites table may add labelable (how many atoms of
// the tracer element can carry the label) and charge (the ions' charge at high
// resolution), an empty field leaving the default. Other columns are ignored.

// The texts of the tables and the names that go into messages; derivatives
// is nullopt when no derivatives table was given.
struct CorrectionTables {
    std::string_view measurements;
    std::string measurementsName;
    std::string_view metabolites;
    std::string metabolitesName;
    std::optional<std::string_view> derivatives;
    std::string derivativesName;
};

enum class ClusterOutcome { Corrected, NoResult, Failed };

struct BatchCluster {
    std::string sample;  // the names as compared, blanks removed
    std::string metabolite;
    std::string derivative;
    LabeledMolecule molecule;  // the formulas, where they are known
    int elementCount = 0;      // atoms of the tracer element in the formula, once known
    std::vector<double> measured;  // M+0 .. M+m, once read
    ClusterOutcome outcome = ClusterOutcome::Failed;
    std::optional<ClusterCorrection> correction;  // when Corrected
    std::vector<std::string> problems;  // why there is no correction, each naming file and line
    std::vector<std::string> notes;     // what a report says of the model: resolution, pooling
};

// One measured row: its first five columns as written and where it belongs.
struct BatchRow {
    std::string sample;
    std::string metabolite;
    std::string derivative;
    std::string isotopologue;
    std::string area;
    std::size_t cluster = 0;               // the cluster's number, from 0 in the order of their first rows
    std::optional<std::size_t> position;   // k of M+k, when it could be read
};

// Where a batch's results go as soon as they are known.
class CorrectionSink {
public:
    virtual ~CorrectionSink() = default;
    // Each cluster once it is corrected or has failed, in the order of their
    // first rows, before any of its rows.
    virtual void cluster(const BatchCluster& cluster) = 0;
    // Each measured row, in the order of the measurements, after its cluster,
    // with that cluster's correction (nullptr when it has none).
    virtual void row(const BatchRow& row, const ClusterCorrection* correction) = 0;
    // How many clusters the batch holds, once it knows, before the first
    // cluster; for a progress report.
    virtual void clusterCount(std::size_t /*clusters*/) {}
    // A line of the report on the whole batch (LowResolutionColumnsNote),
    // before the first cluster.
    virtual void note(const std::string& /*line*/) {}
};

// Reads the tables and corrects every cluster, handing each on to sink as soon
// as it and every earlier cluster are complete: a batch whose clusters' rows
// stand together holds one cluster at a time. A bad row or cluster (a field
// that is not a number or position, a position given twice or left out before
// the last one, an unknown or twice-defined name, a formula that fails or is
// too large, too few positions) fails its cluster only, the messages naming
// its own rows; an all-0 cluster is NoResult. Species patterns are built on a
// cluster's first need, after its cheap checks, and kept in a
// SpeciesPatternCache. Returns the number of clusters (0 for a table of only
// its header). Throws CalculationError, before handing anything on, only for a
// table that is not UTF-8 text or lacks its header or a required column.
// model says how the species patterns are built (BuildModelPatterns).
std::size_t CorrectBatch(const IsotopeTable& table, const std::string& tableName, const Tracer& tracer,
                         const CorrectionTables& tables, CorrectionSink& sink, const CorrectionModel& model = {});

// A batch held whole: its rows in the order of the measurements, its clusters
// in the order of their first rows.
struct CorrectionBatch {
    Tracer tracer;
    std::vector<std::string> notes;  // the report's lines on the whole batch
    std::vector<BatchRow> rows;
    std::vector<BatchCluster> clusters;
};

// CorrectBatch's results collected, for batches small enough to hold.
CorrectionBatch CorrectBatch(const IsotopeTable& table, const std::string& tableName, const Tracer& tracer,
                             const CorrectionTables& tables, const CorrectionModel& model = {});

// A sink that keeps everything it is handed in batch, as the whole-batch
// CorrectBatch returns it.
class CollectingSink : public CorrectionSink {
public:
    explicit CollectingSink(CorrectionBatch& batch) : batch_(batch) {}
    void cluster(const BatchCluster& cluster) override;
    void row(const BatchRow& row, const ClusterCorrection* correction) override;
    void note(const std::string& line) override;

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

// One cluster typed as values of M+0, M+1 ...: the rows have the metabolite
// column set to the formula and the derivative column to the derivative's
// formula. Throws CalculationError for more values than kMaxClusterPositions
// (ValueCountProblem, before any is read), a value that is not a number or out
// of range (naming it by its place from 1), for a derivative that fails
// (saying so), and every failure of BuildModelPatterns and CorrectCluster; an
// all-0 cluster is NoResult. progress hears of the fit's steps.
CorrectionBatch CorrectOneCluster(const IsotopeTable& table, const std::string& tableName, const Tracer& tracer,
                                  const LabeledMolecule& molecule, const std::vector<std::string>& values,
                                  const CorrectionModel& model = {}, const ProgressReport& progress = {});

// The isotopologue column's position: "3" and "M+3" give 3 (blanks around are
// allowed); nullopt for anything else or beyond kMaxPatternRows.
std::optional<std::size_t> ReadIsotopologue(std::string_view text);
