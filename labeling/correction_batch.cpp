/*
 * Corrects a table of measurements cluster by cluster, a cluster being the rows that share sample,
 * metabolite and derivative. All rows are read and grouped first; then the values of each cluster
 * are put in order of position, matched with the species patterns of its molecule and corrected.
 * Patterns are kept by molecule, so samples of the same molecule share them. A CalculationError
 * met while correcting a cluster becomes a problem of that cluster, and the others go on. A single
 * cluster can also be corrected from typed values, and there the error goes to the caller.
 */
#include "correction_batch.h"

#include "calculation_error.h"
#include "formula_parser.h"
#include "message_text.h"
#include "number_text.h"
#include "pattern.h"
#include "tsv_table.h"

#include <charconv>
#include <map>
#include <tuple>
#include <utility>

namespace {

constexpr char kDecimalMark = '.';
constexpr std::string_view kPositionPrefix = "M+";

std::string quotedInput(std::string_view text) { return "\"" + InputExcerpt(text) + "\""; }

// Why text is not a number, with the hint for a decimal comma.
std::string notANumber(std::string_view text)
{
    const std::string hint = DecimalSeparatorHint(text, kDecimalMark);
    return quotedInput(text) + " is not a number." + (hint.empty() ? " Numbers use '.' as the decimal mark." : hint);
}

// A name-and-formula table (metabolites or derivatives) by name.
class Definitions {
public:
    Definitions(const TsvTable& table, std::string kind)
        : table_(table), kind_(std::move(kind)), name_(table.column("name")), formula_(table.column("formula"))
    {
        // Keeps every record of a name, so a repeated name is refused only when a cluster asks for
        // it, not for the table as a whole. The keys are trimmed, so find needs a trimmed name as
        // well.
        for (const TsvRecord& record : table.records())
            byName_[std::string(TrimBlanks(table.field(record, name_)))].push_back(&record);
    }

    // The record that defines name; throws CalculationError (where names the
    // field that asks for it) when none or more than one does.
    const TsvRecord& find(const std::string& name, const std::string& where) const
    {
        const auto found = byName_.find(name);
        if (found == byName_.end())
            throw CalculationError(where + ": the " + kind_ + " " + InputExcerpt(name) + " is not in "
                                   + table_.fileName() + ".");
        const std::vector<const TsvRecord*>& records = found->second;
        if (records.size() > 1)
            throw CalculationError(where + ": the " + kind_ + " " + InputExcerpt(name) + " is defined more than once in "
                                   + table_.fileName() + ", on lines " + std::to_string(records[0]->lineNumber)
                                   + " and " + std::to_string(records[1]->lineNumber) + ".");
        return *records.front();
    }

    std::string formula(const TsvRecord& record) const { return std::string(table_.field(record, formula_)); }
    std::string formulaPlace(const TsvRecord& record) const { return table_.place(record, formula_); }

private:
    // Held by reference, with byName_ pointing at its records, so the table must outlive this
    // object and stay where it is.
    const TsvTable& table_;
    std::string kind_;
    std::size_t name_;
    std::size_t formula_;
    std::map<std::string, std::vector<const TsvRecord*>, std::less<>> byName_;
};

// Only the derivative column may be absent; field then gives an empty text, which counts as no
// derivative.
struct MeasurementColumns {
    std::size_t sample;
    std::size_t metabolite;
    std::optional<std::size_t> derivative;
    std::size_t isotopologue;
    std::size_t area;
};

// A row as read into its cluster.
struct MeasuredValue {
    // Points into the measurements table and serves to name the line when a position is given
    // twice.
    const TsvRecord* record;
    std::size_t position;
    double area;
};

// The species patterns of one metabolite and derivative, or why there are none.
struct CachedPatterns {
    // Filled step by step, so after a failure it holds the formulas read up to then. Either
    // patterns has a value or problem says why it has none.
    LabeledMolecule molecule;
    std::optional<SpeciesPatterns> patterns;
    std::string problem;
};

// Serves for one run, which moves the result out. The arguments are held by reference and must
// live until run returns. One cluster index is good for batch_.clusters, values_ and records_
// alike.
class BatchCorrector {
public:
    BatchCorrector(const IsotopeTable& table, const std::string& tableName, const Tracer& tracer,
                   const CorrectionTables& tables)
        : table_(table),
          tableName_(tableName),
          tracer_(tracer),
          measurements_(tables.measurements, tables.measurementsName),
          columns_{measurements_.column("sample"), measurements_.column("metabolite"),
                   measurements_.findColumn("derivative"), measurements_.column("isotopologue"),
                   measurements_.column("area")},
          metabolitesTable_(tables.metabolites, tables.metabolitesName),
          metabolites_(metabolitesTable_, "metabolite")
    {
        if (tables.derivatives) {
            // The table has to be in its final place before the definitions are made, since they
            // keep a reference to it.
            derivativesTable_.emplace(*tables.derivatives, tables.derivativesName);
            derivatives_.emplace(*derivativesTable_, "derivative");
        }
    }

    CorrectionBatch run()
    {
        batch_.tracer = tracer_;
        // No cluster is corrected before the last row is read, because the rows of a cluster need
        // not be next to each other.
        readRows();
        for (std::size_t c = 0; c < batch_.clusters.size(); ++c)
            correct(c);
        return std::move(batch_);
    }

private:
    std::string field(const TsvRecord& record, std::optional<std::size_t> column) const
    {
        return column ? std::string(measurements_.field(record, *column)) : std::string();
    }

    // Groups the rows and notes each unreadable cell as a problem of its cluster instead of
    // throwing, so one pass finds them all. Clusters are numbered by first appearance: rows of S1,
    // S2 and S1 with the same metabolite and derivative go to clusters 0, 1 and 0.
    void readRows()
    {
        std::map<std::tuple<std::string, std::string, std::string>, std::size_t> clusterOf;
        for (const TsvRecord& record : measurements_.records()) {
            BatchRow row{field(record, columns_.sample),       field(record, columns_.metabolite),
                         field(record, columns_.derivative),   field(record, columns_.isotopologue),
                         field(record, columns_.area),         0,
                         std::nullopt};
            // Only the key is trimmed; the row keeps its cells as written. "S1 " and "S1" thus
            // share a cluster.
            auto key = std::make_tuple(std::string(TrimBlanks(row.sample)), std::string(TrimBlanks(row.metabolite)),
                                       std::string(TrimBlanks(row.derivative)));
            // The number offered is the index the cluster pushed below will get; for a known key
            // it is ignored and the stored one comes back. The key is copied into the map, so it
            // can still be moved from afterwards.
            const auto [found, isNew] = clusterOf.try_emplace(key, batch_.clusters.size());
            if (isNew) {
                BatchCluster cluster;
                std::tie(cluster.sample, cluster.metabolite, cluster.derivative) = std::move(key);
                batch_.clusters.push_back(std::move(cluster));
                // Must grow together with batch_.clusters, or the shared index would run past the
                // end.
                values_.emplace_back();
                records_.emplace_back();
            }
            row.cluster = found->second;
            BatchCluster& cluster = batch_.clusters[row.cluster];
            // Unreadable rows are recorded too, so the list of a cluster is never empty and its
            // front can be used without a check.
            records_[row.cluster].push_back(&record);
            row.position = ReadIsotopologue(row.isotopologue);
            const std::optional<double> area = TextToNumber(row.area, kDecimalMark);
            if (!row.position)
                cluster.problems.push_back(measurements_.place(record, columns_.isotopologue) + ": "
                                           + (TrimBlanks(row.isotopologue).empty()
                                                  ? std::string("the isotopologue is empty")
                                                  : quotedInput(row.isotopologue) + " is not an isotopologue")
                                           + ": write k or M+k for M+k (0, 1, M+2 ...).");
            if (!area)
                cluster.problems.push_back(measurements_.place(record, columns_.area) + ": "
                                           + (TrimBlanks(row.area).empty()
                                                  ? std::string("the area is empty.")
                                                  : notANumber(row.area)));
            // A row with an unreadable cell is left out, but by now its cluster has a problem, so
            // correct stops before the gap could be taken for a missing position.
            if (row.position && area)
                values_[row.cluster].push_back({&record, *row.position, *area});
            batch_.rows.push_back(std::move(row));
        }
    }

    // "m.tsv, lines 2 to 8 (sample S1, metabolite Glc, derivative TBDMS)"
    std::string describe(std::size_t c) const
    {
        const BatchCluster& cluster = batch_.clusters[c];
        const std::vector<const TsvRecord*>& records = records_[c];
        std::string text = measurements_.fileName() + ", line";
        // Only the first and the last row are named; the lines between them may belong to other
        // clusters.
        if (records.size() == 1)
            text += " " + std::to_string(records.front()->lineNumber);
        else
            text += "s " + std::to_string(records.front()->lineNumber) + " to "
                    + std::to_string(records.back()->lineNumber);
        text += " (sample " + InputExcerpt(cluster.sample) + ", metabolite " + InputExcerpt(cluster.metabolite);
        if (!cluster.derivative.empty())
            text += ", derivative " + InputExcerpt(cluster.derivative);
        return text + ")";
    }

    // The values by position; throws CalculationError for a position given
    // twice or one left out before the last.
    std::vector<double> measuredValues(std::size_t c, const std::vector<MeasuredValue>& values) const
    {
        // One slot for each position, so rows may come in any order: positions 2, 0 and 1 are
        // returned as 0, 1 and 2, while 0 and 2 alone leave slot 1 null, reported as M+1 missing.
        std::vector<const MeasuredValue*> byPosition;
        for (const MeasuredValue& value : values) {
            // The size stays bounded because ReadIsotopologue refuses positions above
            // kMaxPatternRows.
            if (byPosition.size() <= value.position)
                byPosition.resize(value.position + 1, nullptr);
            // Taken after the resize, which may move the slots and would leave an earlier
            // reference dangling.
            const MeasuredValue*& slot = byPosition[value.position];
            if (slot != nullptr)
                throw CalculationError(measurements_.place(*value.record, columns_.isotopologue) + ": M+"
                                       + std::to_string(value.position)
                                       + " is given a second time for this cluster (first on line "
                                       + std::to_string(slot->record->lineNumber) + ").");
            slot = &value;
        }
        std::vector<double> measured;
        for (std::size_t j = 0; j < byPosition.size(); ++j) {
            if (byPosition[j] == nullptr)
                throw CalculationError(describe(c) + ": M+" + std::to_string(j)
                                       + " is missing: give every isotopologue from M+0 to the last one measured (M+"
                                       + std::to_string(byPosition.size() - 1) + ").");
            measured.push_back(byPosition[j]->area);
        }
        return measured;
    }

    // Finds the patterns by metabolite and derivative, leaving out the sample, or builds them on
    // first request. Failures are cached as well, so a molecule that cannot be used is tried once,
    // and its later clusters get the stored problem.
    const CachedPatterns& patternsFor(std::size_t c)
    {
        const BatchCluster& cluster = batch_.clusters[c];
        const auto key = std::make_pair(cluster.metabolite, cluster.derivative);
        const auto cached = cache_.find(key);
        if (cached != cache_.end())
            return cached->second;
        CachedPatterns entry;
        const TsvRecord& first = *records_[c].front();
        try {
            const TsvRecord& metabolite =
                metabolites_.find(cluster.metabolite, measurements_.place(first, columns_.metabolite));
            entry.molecule.formula = metabolites_.formula(metabolite);
            std::string where = metabolites_.formulaPlace(metabolite);
            if (!cluster.derivative.empty()) {
                // The column exists here, since a derivative that is not empty can only have come
                // from it.
                const std::string asked = measurements_.place(first, *columns_.derivative);
                if (!derivatives_)
                    throw CalculationError(asked + ": the derivative " + InputExcerpt(cluster.derivative)
                                           + " is named, but no derivatives table was given.");
                const TsvRecord& derivative = derivatives_->find(cluster.derivative, asked);
                entry.molecule.derivative = derivatives_->formula(derivative);
                const std::string derivativeWhere = derivatives_->formulaPlace(derivative);
                if (TrimBlanks(entry.molecule.derivative).empty())
                    throw CalculationError(derivativeWhere + ": the formula is empty.");
                // Parsed on its own and the result dropped, so that an error in the derivative is
                // reported at its own place. BuildSpeciesPatterns sees both formulas together, and
                // its errors are therefore given with both places.
                try {
                    ParseFormula(entry.molecule.derivative);
                } catch (const CalculationError& e) {
                    throw CalculationError(derivativeWhere + ": " + e.what());
                }
                where += " with the derivative at " + derivativeWhere;
            }
            if (TrimBlanks(entry.molecule.formula).empty())
                throw CalculationError(metabolites_.formulaPlace(metabolite) + ": the formula is empty.");
            try {
                entry.patterns = BuildSpeciesPatterns(table_, tableName_, entry.molecule, tracer_);
            } catch (const CalculationError& e) {
                throw CalculationError(where + ": " + e.what());
            }
        } catch (const CalculationError& e) {
            // The lookups, the empty formulas and the rethrown errors all end here as text that
            // already carries its place; patterns stays empty, which is how correct recognises the
            // failure.
            entry.problem = e.what();
        }
        // The reference stays valid while later molecules are added, because a std::map does not
        // move its elements.
        return cache_.emplace(key, std::move(entry)).first->second;
    }

    // Leaves the cluster with a correction, with NoResult, or with its initial outcome and at
    // least one problem. Only CalculationError is kept within the cluster; other exceptions end
    // the batch.
    void correct(std::size_t c)
    {
        BatchCluster& cluster = batch_.clusters[c];
        if (cluster.metabolite.empty())
            cluster.problems.push_back(measurements_.place(*records_[c].front(), columns_.metabolite)
                                       + ": the metabolite is not named.");
        // Going on with unreadable cells would make measuredValues report positions as missing
        // although their rows are there.
        if (!cluster.problems.empty())
            return;
        try {
            // Stored before the patterns are looked up, so a cluster whose molecule is refused
            // still has its measured values.
            cluster.measured = measuredValues(c, values_[c]);
            const CachedPatterns& cached = patternsFor(c);
            // Copied ahead of the check, so that the formulas read so far are kept even when there
            // are no patterns.
            cluster.molecule = cached.molecule;
            if (!cached.patterns)
                throw CalculationError(cached.problem);
            cluster.elementCount = cached.patterns->elementCount;
            try {
                cluster.correction = CorrectCluster(*cached.patterns, cluster.measured);
            } catch (const CalculationError& e) {
                // Only errors from CorrectCluster get the description of the cluster in front;
                // those from the other steps already name a place.
                throw CalculationError(describe(c) + ": " + e.what());
            }
            if (cluster.correction) {
                cluster.outcome = ClusterOutcome::Corrected;
            } else {
                cluster.outcome = ClusterOutcome::NoResult;
                cluster.problems.push_back(describe(c) + ": every measured value is 0, so there is no result.");
            }
        } catch (const CalculationError& e) {
            cluster.problems.push_back(e.what());
        }
    }

    const IsotopeTable& table_;
    const std::string& tableName_;
    const Tracer& tracer_;
    // Members are initialised in the order declared here, whatever the constructor's list says:
    // measurements_ has to come before columns_, and metabolitesTable_ before metabolites_, which
    // are made from them.
    TsvTable measurements_;
    MeasurementColumns columns_;
    TsvTable metabolitesTable_;
    Definitions metabolites_;
    std::optional<TsvTable> derivativesTable_;
    std::optional<Definitions> derivatives_;

    CorrectionBatch batch_;
    std::vector<std::vector<MeasuredValue>> values_;        // per cluster, the rows that could be read
    std::vector<std::vector<const TsvRecord*>> records_;    // per cluster, all its rows
    // Keyed by the trimmed names and not by the formulas, so two metabolites with the same formula
    // have an entry each.
    std::map<std::pair<std::string, std::string>, CachedPatterns> cache_;
};

}  // namespace

// Takes "2", "M+2" and " M+2 " as 2 and gives nullopt for "M+", "m+2", "-1" and "2.0". The prefix
// is matched by case, and a position equal to kMaxPatternRows is still accepted.
std::optional<std::size_t> ReadIsotopologue(std::string_view text)
{
    text = TrimBlanks(text);
    if (text.substr(0, kPositionPrefix.size()) == kPositionPrefix)
        text.remove_prefix(kPositionPrefix.size());
    std::size_t position = 0;
    const char* last = text.data() + text.size();
    // from_chars takes no sign or blank for an unsigned number and stops at the first character
    // that is no digit. "2a" would therefore read as 2, and comparing the end pointer with last is
    // what refuses it; a number too large for the type comes back as an error code.
    const auto result = std::from_chars(text.data(), last, position);
    if (text.empty() || result.ec != std::errc() || result.ptr != last
        || position > static_cast<std::size_t>(kMaxPatternRows))
        return std::nullopt;
    return position;
}

CorrectionBatch CorrectBatch(const IsotopeTable& table, const std::string& tableName, const Tracer& tracer,
                             const CorrectionTables& tables)
{
    return BatchCorrector(table, tableName, tracer, tables).run();
}

// Gives the same kind of batch as CorrectBatch, with one cluster whose values are placed by their
// index. Nothing is caught here: an unreadable value or an error in the formula or the correction
// reaches the caller, and no batch is returned.
CorrectionBatch CorrectOneCluster(const IsotopeTable& table, const std::string& tableName, const Tracer& tracer,
                                  const LabeledMolecule& molecule, const std::vector<std::string>& values,
                                  const ProgressReport& progress)
{
    BatchCluster cluster;
    cluster.metabolite = molecule.formula;
    cluster.derivative = molecule.derivative;
    cluster.molecule = molecule;
    CorrectionBatch batch;
    batch.tracer = tracer;
    for (std::size_t j = 0; j < values.size(); ++j) {
        const std::optional<double> value = TextToNumber(values[j], kDecimalMark);
        // The message counts values from 1 and positions from 0, so values[2] is called value 3
        // (M+2).
        if (!value)
            throw CalculationError("Value " + std::to_string(j + 1) + " (M+" + std::to_string(j)
                                   + "): " + notANumber(values[j]));
        cluster.measured.push_back(*value);
        // There is no sample, and the formulas stand where a table would give names. The 0 is the
        // index the only cluster gets when it is pushed at the end.
        batch.rows.push_back({"", molecule.formula, molecule.derivative, std::to_string(j), values[j], 0, j});
    }
    // Built after all values are read, so a mistyped number is reported before an error in the
    // formula, and without the work of building patterns.
    const SpeciesPatterns patterns = BuildSpeciesPatterns(table, tableName, molecule, tracer);
    cluster.elementCount = patterns.elementCount;
    cluster.correction = CorrectCluster(patterns, cluster.measured, progress);
    cluster.outcome = cluster.correction ? ClusterOutcome::Corrected : ClusterOutcome::NoResult;
    if (!cluster.correction)
        cluster.problems.push_back("Every measured value is 0, so there is no result.");
    batch.clusters.push_back(std::move(cluster));
    return batch;
}
