#include "correction_batch.h"

#include "calculation_error.h"
#include "cluster_resolution.h"
#include "definitions_table.h"
#include "formula_parser.h"
#include "message_text.h"
#include "number_text.h"
#include "packed_cluster.h"
#include "resolved_species.h"
#include "pattern.h"
#include "species_pattern_cache.h"
#include "tsv_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <unordered_map>
#include <utility>

namespace {

constexpr char kDecimalMark = '.';
constexpr std::string_view kPositionPrefix = "M+";
constexpr std::uint32_t kNoCluster = std::numeric_limits<std::uint32_t>::max();

std::string quotedInput(std::string_view text) { return "\"" + InputExcerpt(text) + "\""; }

// Why text is not a number (with the hint for a decimal comma), or is one
// out of a double's range.
std::string numberProblem(std::string_view text)
{
    if (NumberFault(text, kDecimalMark) != NumberTextFault::NotANumber)
        return NotANumberReason(text, kDecimalMark);
    const std::string hint = DecimalSeparatorHint(text, kDecimalMark);
    return quotedInput(text) + " is not a number." + (hint.empty() ? " Numbers use '.' as the decimal mark." : hint);
}

// Whether text is "k" or "M+k" (blanks around allowed) for a whole number k,
// however large.
bool isWrittenPosition(std::string_view text)
{
    text = TrimBlanks(text);
    if (text.starts_with(kPositionPrefix))
        text.remove_prefix(kPositionPrefix.size());
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Why an isotopologue field gives no position.
std::string isotopologueProblem(std::string_view text)
{
    if (TrimBlanks(text).empty())
        return "the isotopologue is empty: write k or M+k for M+k (0, 1, M+2 ...).";
    if (isWrittenPosition(text))
        return quotedInput(text) + " lies beyond M+" + std::to_string(kMaxPatternRows)
               + ", the last isotopologue a cluster may have.";
    return quotedInput(text) + " is not an isotopologue: write k or M+k for M+k (0, 1, M+2 ...).";
}

// Throws the parser's reason when a derivative's formula cannot be read.
void checkDerivativeFormula(std::string_view formula)
{
    if (TrimBlanks(formula).empty())
        throw CalculationError("the formula is empty.");
    FormulaTerms terms;
    ParseFormulaTerms(formula, terms);
}

// Atoms of element in formula, read term by term (no symbol per atom, so
// that a formula too large to correct costs no more than its text to count).
int elementAtoms(std::string_view formula, const std::string& element)
{
    FormulaTerms terms;
    ParseFormulaTerms(formula, terms);
    int count = 0;
    for (const FormulaTerm& term : terms.terms)
        if (term.symbol == element)
            count += term.count;
    return count;
}

struct MeasurementColumns {
    std::size_t sample;
    std::size_t metabolite;
    std::optional<std::size_t> derivative;
    std::size_t isotopologue;
    std::size_t area;
    std::optional<std::size_t> resolution;
};

// What makes a row's cluster: its names without the blanks around them.
struct ClusterKey {
    std::string_view sample;
    std::string_view metabolite;
    std::string_view derivative;

    bool operator==(const ClusterKey&) const = default;
};

// Which cluster each row belongs to and how many rows each cluster has, found
// in one pass over the measurements before any is corrected. Rows are
// numbered from 0 in the order of the table, clusters in the order of their
// first rows. Kept as 4 bytes a row and 4 a cluster, as the batch may hold
// millions of one-row clusters.
struct ClusterIndex {
    std::vector<std::uint32_t> clusterOfRow;
    std::vector<std::uint32_t> rowCount;
};

// A row as read into its cluster; kept small, as the rows of clusters that
// stand apart wait until their clusters are complete.
struct MeasuredValue {
    std::uint32_t lineNumber;
    std::uint32_t position;  // at most kMaxPatternRows
    double area;
};

// A cluster whose rows are still being read.
struct OpenCluster {
    std::uint32_t firstLine = 0;
    std::uint32_t lastLine = 0;
    std::uint32_t rows = 0;
    std::vector<MeasuredValue> values;  // the rows that could be read
    std::vector<std::string> problems;  // of rows that could not
    ClusterResolution resolution;
};

// A cluster handed on, until its last row has gone too.
struct SentCluster {
    std::optional<ClusterCorrection> correction;  // what its rows need
    std::uint32_t rowsToSend = 0;
};

class BatchCorrector {
public:
    BatchCorrector(const IsotopeTable& table, const std::string& tableName, const Tracer& tracer,
                   const CorrectionTables& tables, CorrectionSink& sink, const CorrectionModel& model)
        : table_(table),
          tableName_(tableName),
          tracer_(tracer),
          model_(model),
          sink_(sink),
          measurements_(tables.measurements, tables.measurementsName),
          columns_{measurements_.column("sample"), measurements_.column("metabolite"),
                   measurements_.findColumn("derivative"), measurements_.column("isotopologue"),
                   measurements_.column("area"), measurements_.findColumn("resolution")},
          metabolites_(tables.metabolites, tables.metabolitesName, "metabolite"),
          metabolitesName_(tables.metabolitesName)
    {
        if (tables.measurements.size() > std::numeric_limits<std::uint32_t>::max())
            throw CalculationError("The measurements " + tables.measurementsName + " are larger than 4 GB.");
        if (tables.derivatives)
            derivatives_.emplace(*tables.derivatives, tables.derivativesName, "derivative");
    }

    std::size_t run()
    {
        index_ = indexClusters();
        if (const std::string note
            = LowResolutionColumnsNote(model_, columns_.resolution.has_value(), measurements_.fileName(),
                                       metabolites_.hasColumn("charge"), metabolitesName_);
            !note.empty())
            sink_.note(note);
        sink_.clusterCount(index_.rowCount.size());
        readCursor_ = sendCursor_ = measurements_.firstRecord();
        TsvRecord record;
        for (std::size_t row = 0; measurements_.next(readCursor_, record); ++row) {
            const std::uint32_t c = index_.clusterOfRow[row];
            OpenCluster& open = open_[c];
            read(record, open);
            if (open.rows == index_.rowCount[c]) {
                finish(c, key(record), std::move(open));
                open_.erase(c);
            }
            rowsRead_ = row + 1;
            send();
        }
        return index_.rowCount.size();
    }

private:
    std::string_view field(const TsvRecord& record, std::optional<std::size_t> column) const
    {
        return column ? measurements_.field(record, *column) : std::string_view();
    }

    ClusterKey key(const TsvRecord& record) const
    {
        return {TrimBlanks(field(record, columns_.sample)), TrimBlanks(field(record, columns_.metabolite)),
                TrimBlanks(field(record, columns_.derivative))};
    }

    static std::size_t hashOf(const ClusterKey& key)
    {
        const std::hash<std::string_view> hash;
        std::size_t h = hash(key.sample);
        for (const std::string_view part : {key.metabolite, key.derivative})
            h = (h ^ hash(part)) * 0x100000001b3ULL;  // combined as FNV-1a combines bytes
        return h;
    }

    // An open-addressing table of cluster numbers whose keys are read again
    // from each cluster's first row: a few bytes a cluster, where a map of
    // copied names would take a hundred.
    ClusterIndex indexClusters() const
    {
        ClusterIndex index;
        std::vector<std::uint32_t> firstOffset;
        std::vector<std::uint32_t> slots(1024, kNoCluster);
        TsvRecord record;
        TsvRecord first;
        const auto keyOfCluster = [&](std::uint32_t c) {
            TsvCursor at{firstOffset[c], 0};
            measurements_.next(at, first);
            return key(first);
        };
        const auto slotOf = [&](const ClusterKey& wanted, std::size_t hash) -> std::uint32_t& {
            for (std::size_t s = hash & (slots.size() - 1);; s = (s + 1) & (slots.size() - 1))
                if (slots[s] == kNoCluster || keyOfCluster(slots[s]) == wanted)
                    return slots[s];
        };
        std::uint32_t previous = kNoCluster;
        ClusterKey previousKey;
        TsvCursor cursor = measurements_.firstRecord();
        while (measurements_.next(cursor, record)) {
            const ClusterKey rowKey = key(record);
            std::uint32_t c = previous;
            if (c == kNoCluster || !(rowKey == previousKey)) {  // rows of a cluster mostly stand together
                std::uint32_t& slot = slotOf(rowKey, hashOf(rowKey));
                if (slot != kNoCluster) {
                    c = slot;
                } else {
                    c = static_cast<std::uint32_t>(index.rowCount.size());
                    slot = c;
                    index.rowCount.push_back(0);
                    firstOffset.push_back(static_cast<std::uint32_t>(record.offset));
                    if (2 * index.rowCount.size() > slots.size())
                        grow(slots, keyOfCluster);
                }
            }
            ++index.rowCount[c];
            index.clusterOfRow.push_back(c);
            previous = c;
            previousKey = rowKey;
        }
        return index;
    }

    template <typename KeyOfCluster>
    static void grow(std::vector<std::uint32_t>& slots, const KeyOfCluster& keyOfCluster)
    {
        std::vector<std::uint32_t> grown(2 * slots.size(), kNoCluster);
        for (const std::uint32_t c : slots) {
            if (c == kNoCluster)
                continue;
            std::size_t s = hashOf(keyOfCluster(c)) & (grown.size() - 1);
            while (grown[s] != kNoCluster)
                s = (s + 1) & (grown.size() - 1);
            grown[s] = c;
        }
        slots.swap(grown);
    }

    void read(const TsvRecord& record, OpenCluster& open) const
    {
        // Line numbers fit: the measurements are below 4 GB.
        const auto line = static_cast<std::uint32_t>(record.lineNumber);
        if (open.rows++ == 0)
            open.firstLine = line;
        open.lastLine = line;
        const std::string_view isotopologue = field(record, columns_.isotopologue);
        const std::string_view area = field(record, columns_.area);
        const std::optional<std::size_t> position = ReadIsotopologue(isotopologue);
        const std::optional<double> value = TextToNumber(area, kDecimalMark);
        if (!position)
            open.problems.push_back(measurements_.place(record, columns_.isotopologue) + ": "
                                    + isotopologueProblem(isotopologue));
        if (!value)
            open.problems.push_back(measurements_.place(record, columns_.area) + ": "
                                    + (TrimBlanks(area).empty() ? std::string("the area is empty.")
                                                                : numberProblem(area)));
        if (position && value)
            open.values.push_back({line, static_cast<std::uint32_t>(*position), *value});
        readResolution(record, open);
    }

    void readResolution(const TsvRecord& record, OpenCluster& open) const
    {
        if (!columns_.resolution)
            return;
        std::string problem = AddResolutionField(field(record, columns_.resolution),
                                                 measurements_.place(record, *columns_.resolution), record.lineNumber,
                                                 open.resolution);
        if (!problem.empty())
            open.problems.push_back(std::move(problem));
    }

    // "m.tsv, lines 2 to 8 (sample S1, metabolite Glc, derivative TBDMS)"
    std::string describe(const BatchCluster& cluster, const OpenCluster& open) const
    {
        std::string text = measurements_.fileName() + ", line";
        if (open.rows == 1)
            text += " " + std::to_string(open.firstLine);
        else
            text += "s " + std::to_string(open.firstLine) + " to " + std::to_string(open.lastLine);
        text += " (sample " + InputExcerpt(cluster.sample) + ", metabolite " + InputExcerpt(cluster.metabolite);
        if (!cluster.derivative.empty())
            text += ", derivative " + InputExcerpt(cluster.derivative);
        return text + ")";
    }

    // The values by position; throws CalculationError for a position given
    // twice or one left out before the last.
    std::vector<double> measuredValues(const BatchCluster& cluster, const OpenCluster& open) const
    {
        std::vector<const MeasuredValue*> byPosition;
        for (const MeasuredValue& value : open.values) {
            if (byPosition.size() <= value.position)
                byPosition.resize(value.position + 1, nullptr);
            const MeasuredValue*& slot = byPosition[value.position];
            if (slot != nullptr)
                throw CalculationError(measurements_.place(value.lineNumber, columns_.isotopologue) + ": M+"
                                       + std::to_string(value.position)
                                       + " is given a second time for this cluster (first on line "
                                       + std::to_string(slot->lineNumber) + ").");
            slot = &value;
        }
        std::vector<double> measured;
        for (std::size_t j = 0; j < byPosition.size(); ++j) {
            if (byPosition[j] == nullptr)
                throw CalculationError(describe(cluster, open) + ": M+" + std::to_string(j)
                                       + " is missing: give every isotopologue from M+0 to the last one measured (M+"
                                       + std::to_string(byPosition.size() - 1) + ").");
            measured.push_back(byPosition[j]->area);
        }
        return measured;
    }

    // Where a cluster's formulas stand in the definitions, written out only
    // for a message.
    struct FormulaPlaces {
        const Definitions& metabolites;
        const TsvRecord& metabolite;
        const Definitions* derivatives = nullptr;
        const TsvRecord* derivative = nullptr;
        std::optional<int> charge;  // the metabolite's, where its table gives one

        std::string formula() const { return metabolites.formulaPlace(metabolite); }
        std::string molecule() const
        {
            return derivative == nullptr ? formula()
                                         : formula() + " with the derivative at " + derivatives->formulaPlace(*derivative);
        }
    };

    // The cluster's formulas from the definitions, and where they stand; throws
    // CalculationError naming the cluster's first row for a name that is
    // unknown or defined twice, and the definition for a derivative that fails.
    FormulaPlaces lookUp(BatchCluster& cluster, const OpenCluster& open) const
    {
        FormulaPlaces places{metabolites_,
                             metabolites_.find(cluster.metabolite, measurements_, open.firstLine, columns_.metabolite),
                             nullptr, nullptr, std::nullopt};
        cluster.molecule.formula = metabolites_.formula(places.metabolite);
        cluster.molecule.labelable = metabolites_.wholeNumber(places.metabolite, "labelable", 0, kMaxLabelableAtoms,
                                                              "a number of labelable atoms");
        places.charge = MetaboliteCharge(metabolites_, places.metabolite);
        if (!cluster.derivative.empty()) {
            if (!derivatives_)
                throw CalculationError(measurements_.place(open.firstLine, *columns_.derivative) + ": the derivative "
                                       + InputExcerpt(cluster.derivative)
                                       + " is named, but no derivatives table was given.");
            places.derivatives = &*derivatives_;
            places.derivative = &derivatives_->find(cluster.derivative, measurements_, open.firstLine, *columns_.derivative);
            cluster.molecule.derivative = derivatives_->formula(*places.derivative);
            try {
                checkDerivativeFormula(cluster.molecule.derivative);
            } catch (const CalculationError& e) {
                throw CalculationError(derivatives_->formulaPlace(*places.derivative) + ": " + e.what());
            }
        }
        if (TrimBlanks(cluster.molecule.formula).empty())
            throw CalculationError(places.formula() + ": the formula is empty.");
        return places;
    }

    // The species patterns of the cluster's molecule, built on first need;
    // what can fail cheaply (the formula's reading, too few positions) is
    // checked before anything is built. nullptr, with the reason added to the
    // cluster's problems, for too few positions.
    const SpeciesPatterns* patternsFor(BatchCluster& cluster, const OpenCluster& open, const FormulaPlaces& places)
    {
        CorrectionModel model;
        try {
            model = ClusterModel(model_, open.resolution, places.charge);
        } catch (const CalculationError& e) {
            throw CalculationError(describe(cluster, open) + ": " + e.what());
        }
        const std::string variant = model.resolution ? ResolutionText(*model.resolution) : std::string();
        const SpeciesPatternCache::Entry* entry = patterns_.find(cluster.molecule, variant);
        int labelable = 0;
        if (entry != nullptr && entry->patterns) {
            labelable = entry->patterns->labelable;
        } else {
            try {
                labelable = elementAtoms(cluster.molecule.formula, tracer_.element);
            } catch (const CalculationError& e) {
                throw CalculationError(places.formula() + ": " + e.what());
            }
            // Labelable atoms beyond the formula's are the patterns' to refuse.
            labelable = std::min(labelable, cluster.molecule.labelable.value_or(labelable));
        }
        if (std::string problem = PositionCountProblem(labelable, cluster.measured.size()); !problem.empty()) {
            cluster.problems.push_back(describe(cluster, open) + ": " + problem);
            return nullptr;
        }
        if ((entry == nullptr || !entry->patterns) && model.resolution && open.resolution.power) {
            // A resolving power of the rows too low to resolve the peaks is
            // the field's to answer for, not the formula's.
            try {
                ResolvedCorrectionLimit(table_, tableName_, cluster.molecule, tracer_, model.tracerOptions,
                                        *model.resolution);
            } catch (const CalculationError& e) {
                throw CalculationError(measurements_.place(open.resolution.line, *columns_.resolution) + ": "
                                       + e.what());
            }
        }
        if (entry == nullptr) {
            SpeciesPatternCache::Entry built;
            try {
                ModelPatterns modelled = BuildModelPatterns(table_, tableName_, cluster.molecule, tracer_, model);
                built.patterns = std::move(modelled.patterns);
                built.poolingNote = std::move(modelled.poolingNote);
            } catch (const CalculationError& e) {
                built.problem = e.what();
            }
            entry = &patterns_.insert(cluster.molecule, std::move(built), variant);
        }
        if (!entry->patterns)
            throw CalculationError(places.molecule() + ": " + entry->problem);
        cluster.notes = ModelNotes(model, entry->poolingNote);
        return &*entry->patterns;
    }

    BatchCluster correct(const ClusterKey& key, const OpenCluster& open)
    {
        BatchCluster cluster;
        cluster.sample = key.sample;
        cluster.metabolite = key.metabolite;
        cluster.derivative = key.derivative;
        cluster.problems = open.problems;
        if (cluster.metabolite.empty())
            cluster.problems.push_back(measurements_.place(open.firstLine, columns_.metabolite)
                                       + ": the metabolite is not named.");
        if (!cluster.problems.empty())
            return cluster;
        try {
            cluster.measured = measuredValues(cluster, open);
            const FormulaPlaces places = lookUp(cluster, open);
            const SpeciesPatterns* patterns = patternsFor(cluster, open, places);
            if (patterns == nullptr)
                return cluster;
            cluster.elementCount = patterns->elementCount;
            try {
                cluster.correction = CorrectCluster(*patterns, cluster.measured);
            } catch (const CalculationError& e) {
                throw CalculationError(describe(cluster, open) + ": " + e.what());
            }
            if (cluster.correction) {
                cluster.outcome = ClusterOutcome::Corrected;
            } else {
                cluster.outcome = ClusterOutcome::NoResult;
                cluster.problems.push_back(describe(cluster, open)
                                           + ": every measured value is 0, so there is no result.");
            }
        } catch (const CalculationError& e) {
            cluster.problems.push_back(e.what());
        }
        return cluster;
    }

    void finish(std::uint32_t c, const ClusterKey& key, OpenCluster open)
    {
        BatchCluster cluster = correct(key, open);
        if (index_.clusterOfRow[rowsSent_] == c) {  // every earlier row has gone: so does the cluster
            sendCluster(c, cluster);
            return;
        }
        std::string& packed = waiting_[c];
        packed = PackCluster(cluster);
        packed.shrink_to_fit();
    }

    void sendCluster(std::uint32_t c, BatchCluster& cluster)
    {
        sink_.cluster(cluster);
        sent_.emplace(c, SentCluster{std::move(cluster.correction), index_.rowCount[c]});
    }

    // Hands on every row read whose cluster is finished, in order, stopping
    // at the first whose cluster is not: each cluster before its first row.
    void send()
    {
        TsvRecord record;
        while (rowsSent_ < rowsRead_) {
            const std::uint32_t c = index_.clusterOfRow[rowsSent_];
            auto found = sent_.find(c);
            if (found == sent_.end()) {
                const auto waiting = waiting_.find(c);
                if (waiting == waiting_.end())
                    return;
                BatchCluster cluster = UnpackCluster(waiting->second);
                waiting_.erase(waiting);
                sendCluster(c, cluster);
                found = sent_.find(c);
            }
            SentCluster& sent = found->second;
            measurements_.next(sendCursor_, record);
            const BatchRow row{std::string(field(record, columns_.sample)),
                               std::string(field(record, columns_.metabolite)),
                               std::string(field(record, columns_.derivative)),
                               std::string(field(record, columns_.isotopologue)),
                               std::string(field(record, columns_.area)),
                               c,
                               ReadIsotopologue(field(record, columns_.isotopologue))};
            sink_.row(row, sent.correction ? &*sent.correction : nullptr);
            ++rowsSent_;
            if (--sent.rowsToSend == 0)
                sent_.erase(found);
        }
    }

    const IsotopeTable& table_;
    const std::string& tableName_;
    const Tracer& tracer_;
    const CorrectionModel& model_;
    CorrectionSink& sink_;
    TsvTable measurements_;
    MeasurementColumns columns_;
    Definitions metabolites_;
    std::string metabolitesName_;
    std::optional<Definitions> derivatives_;

    ClusterIndex index_;
    SpeciesPatternCache patterns_;
    std::unordered_map<std::uint32_t, OpenCluster> open_;          // clusters with rows still to read
    std::unordered_map<std::uint32_t, std::string> waiting_;  // corrected, packed, waiting for an earlier cluster
    std::unordered_map<std::uint32_t, SentCluster> sent_;      // handed on, rows still to send
    TsvCursor readCursor_;
    TsvCursor sendCursor_;
    std::size_t rowsRead_ = 0;
    std::size_t rowsSent_ = 0;
};

// Keeps everything a batch hands on.
}  // namespace

void CollectingSink::cluster(const BatchCluster& cluster)
{
    batch_.clusters.push_back(cluster);
}

void CollectingSink::row(const BatchRow& row, const ClusterCorrection*)
{
    batch_.rows.push_back(row);
}

void CollectingSink::note(const std::string& line)
{
    batch_.notes.push_back(line);
}

std::optional<std::size_t> ReadIsotopologue(std::string_view text)
{
    text = TrimBlanks(text);
    if (text.substr(0, kPositionPrefix.size()) == kPositionPrefix)
        text.remove_prefix(kPositionPrefix.size());
    std::size_t position = 0;
    const char* last = text.data() + text.size();
    const auto result = std::from_chars(text.data(), last, position);
    if (text.empty() || result.ec != std::errc() || result.ptr != last
        || position > static_cast<std::size_t>(kMaxPatternRows))
        return std::nullopt;
    return position;
}

std::string ValueCountProblem(std::size_t values)
{
    if (values <= kMaxClusterPositions)
        return {};
    return std::to_string(values) + " values were given, more than the " + std::to_string(kMaxClusterPositions)
           + " (M+0 to M+" + std::to_string(kMaxPatternRows) + ") a cluster may have.";
}

std::size_t CorrectBatch(const IsotopeTable& table, const std::string& tableName, const Tracer& tracer,
                         const CorrectionTables& tables, CorrectionSink& sink, const CorrectionModel& model)
{
    return BatchCorrector(table, tableName, tracer, tables, sink, model).run();
}

CorrectionBatch CorrectBatch(const IsotopeTable& table, const std::string& tableName, const Tracer& tracer,
                             const CorrectionTables& tables, const CorrectionModel& model)
{
    CorrectionBatch batch;
    batch.tracer = tracer;
    CollectingSink sink(batch);
    CorrectBatch(table, tableName, tracer, tables, sink, model);
    return batch;
}

void SendBatch(const CorrectionBatch& batch, CorrectionSink& sink)
{
    for (const std::string& line : batch.notes)
        sink.note(line);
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

CorrectionBatch CorrectOneCluster(const IsotopeTable& table, const std::string& tableName, const Tracer& tracer,
                                  const LabeledMolecule& molecule, const std::vector<std::string>& values,
                                  const CorrectionModel& model, const ProgressReport& progress)
{
    if (const std::string problem = ValueCountProblem(values.size()); !problem.empty())
        throw CalculationError(problem);
    BatchCluster cluster;
    cluster.metabolite = molecule.formula;
    cluster.derivative = molecule.derivative;
    cluster.molecule = molecule;
    CorrectionBatch batch;
    batch.tracer = tracer;
    if (!molecule.derivative.empty()) {
        try {
            checkDerivativeFormula(molecule.derivative);
        } catch (const CalculationError& e) {
            throw CalculationError("the derivative " + InputExcerpt(molecule.derivative) + ": " + e.what());
        }
    }
    for (std::size_t j = 0; j < values.size(); ++j) {
        const std::optional<double> value = TextToNumber(values[j], kDecimalMark);
        if (!value)
            throw CalculationError("Value " + std::to_string(j + 1) + " (M+" + std::to_string(j)
                                   + "): " + numberProblem(values[j]));
        cluster.measured.push_back(*value);
        batch.rows.push_back({"", molecule.formula, molecule.derivative, std::to_string(j), values[j], 0, j});
    }
    const ModelPatterns modelled = BuildModelPatterns(table, tableName, molecule, tracer, model);
    const SpeciesPatterns& patterns = modelled.patterns;
    cluster.notes = ModelNotes(model, modelled.poolingNote);
    cluster.elementCount = patterns.elementCount;
    cluster.correction = CorrectCluster(patterns, cluster.measured, progress);
    cluster.outcome = cluster.correction ? ClusterOutcome::Corrected : ClusterOutcome::NoResult;
    if (!cluster.correction)
        cluster.problems.push_back("Every measured value is 0, so there is no result.");
    batch.clusters.push_back(std::move(cluster));
    return batch;
}
