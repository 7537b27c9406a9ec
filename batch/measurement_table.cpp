/*
 * Recognises one of three table layouts from the header and presents them alike, as a stream of
 * values that each belong to a cluster. The constructor settles layout and decimal mark; the
 * accessors then hide whether a sample or isotopologue name comes from a field or from the header.
 * next walks the rows and, within each, the value columns, and index numbers the clusters along
 * the same walk, so entry n of clusterOfRow belongs to the n-th value that next yields. Long and
 * wide tables are grouped by hashed keys, labels tables by PeakGroups.
 */
#include "measurement_table.h"

#include "calculation_error.h"
#include "isotopologue_names.h"
#include "message_text.h"
#include "number_text.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <map>
#include <unordered_map>

namespace {

constexpr std::uint32_t kNoCluster = std::numeric_limits<std::uint32_t>::max();
// Must be a power of two: slots are found by masking a hash with the size minus one, and grow
// doubles the size, which keeps that true.
constexpr std::size_t kFirstSlots = 1024;
constexpr char kDecimalComma = ',';

// The columns of El-MAVEN's isotope export that hold no sample's values, and
// the m/z and retention time columns that sheets written for AccuCor add.
constexpr std::array<std::string_view, 20> kElMavenColumns = {
    "label",  "metaGroupId", "groupId",        "goodPeakCount", "medMz",   "medRt",  "maxQuality", "adductName",
    "isotopeLabel", "compound", "compoundId", "formula", "expectedRtDiff", "ppmDiff", "parent",
    "mz", "m/z", "rt", "retentionTime", "retention time"};

// The texts of a value that was not measured, compared without regard to case.
constexpr std::array<std::string_view, 6> kMissingValues = {"", "NA", "N/A", "#N/A", "ND", "n.d."};

bool isElMavenColumn(std::string_view name)
{
    return std::any_of(kElMavenColumns.begin(), kElMavenColumns.end(),
                       [&](std::string_view own) { return SameColumnName(own, name); });
}

std::size_t hashOf(const ClusterKey& key)
{
    const std::hash<std::string_view> hash;
    std::size_t h = hash(key.sample);
    for (const std::string_view part : {key.metabolite, key.derivative})
        h = (h ^ hash(part)) * 0x100000001b3ULL;  // combined as FNV-1a combines bytes
    return (h ^ key.group) * 0x100000001b3ULL;
}

// Doubles the hash table and enters each cluster anew, since one more bit of its hash now counts.
// References into slots are stale afterwards.
template <typename KeyOfCluster>
void grow(std::vector<std::uint32_t>& slots, const KeyOfCluster& keyOfCluster)
{
    std::vector<std::uint32_t> grown(2 * slots.size(), kNoCluster);
    for (const std::uint32_t c : slots) {
        if (c == kNoCluster)
            continue;
        // The table holds cluster numbers without their hashes, so the key is fetched again. When
        // 1024 slots grow to 2048, a hash of 1500 moves from slot 476 to slot 1500, if both are
        // free.
        std::size_t s = hashOf(keyOfCluster(c)) & (grown.size() - 1);
        while (grown[s] != kNoCluster)
            s = (s + 1) & (grown.size() - 1);
        grown[s] = c;
    }
    slots.swap(grown);
}

std::string_view checkedSize(std::string_view text, const std::string& name)
{
    // The index and the clusters keep row offsets and line numbers in 32 bits, so a longer text
    // could not be addressed.
    if (text.size() > std::numeric_limits<std::uint32_t>::max())
        throw CalculationError("The measurements " + name + " are larger than 4 GB.");
    return text;
}

// Whether a wide table's header name names an isotopologue: for one tracer
// "M+k", "Mk" or an El-MAVEN label (a bare number names none: too many
// tables have columns of numbers); for several their label counts or an
// El-MAVEN label.
bool namesIsotopologue(std::string_view name, const std::vector<Tracer>& tracers)
{
    if (tracers.size() == 1) {
        const bool number = !name.empty() && name.front() >= '0' && name.front() <= '9';
        return !number && TracerPosition(name, tracers.front()).has_value();
    }
    return NamesPeak(name, tracers);
}

// The peak groups of a labels table: a compound's rows belong to one peak
// group while El-MAVEN's metaGroupId stays the same and no isotope label comes
// twice; a label met again opens the compound's next group, as El-MAVEN writes
// its groups one after the other (and older versions give every row
// metaGroupId 0).
class PeakGroups {
public:
    // Each metaGroupId of a compound has its own open group, so rows of two ids may alternate. In
    // a new table, rows of one id with the labels A, B, A, B give groups 0, 0, 1, 1: the second A
    // is already in the open group and starts another. An empty label counts like any other.
    std::uint32_t groupOf(std::string_view compound, std::string_view metaGroup, std::string_view label)
    {
        Compound& found = compounds_[std::string(compound)];
        const auto current = found.current.find(std::string(metaGroup));
        std::uint32_t g = 0;
        if (current != found.current.end()
            && std::find(labels_[current->second].begin(), labels_[current->second].end(), label)
                   == labels_[current->second].end()) {
            g = current->second;
        } else {
            // Group numbers run over the whole table without gaps, in the order the groups open;
            // labelsIndex relies on this to notice a new one.
            g = static_cast<std::uint32_t>(labels_.size());
            labels_.emplace_back();
            numbers_.push_back(found.groups++);
            compoundOf_.push_back(&found);
            found.current[std::string(metaGroup)] = g;
        }
        labels_[g].emplace_back(label);
        return g;
    }

    // The number reports give group g: from 1 among its compound's, 0 for a
    // compound of one group.
    std::uint32_t number(std::uint32_t g) const { return compoundOf_[g]->groups > 1 ? numbers_[g] + 1 : 0; }

private:
    struct Compound {
        std::uint32_t groups = 0;
        std::unordered_map<std::string, std::uint32_t> current;  // by metaGroupId
    };
    std::unordered_map<std::string, Compound> compounds_;  // nodes stay where they are
    // labels_, numbers_ and compoundOf_ run in parallel, one entry per group, and have to be
    // extended together.
    std::vector<std::vector<std::string>> labels_;
    std::vector<std::uint32_t> numbers_;
    std::vector<const Compound*> compoundOf_;
};

}  // namespace

bool IsMissingValue(std::string_view text)
{
    // The empty entry of kMissingValues matches a field of nothing but blanks too, since these are
    // trimmed first.
    text = TrimBlanks(text);
    return std::any_of(kMissingValues.begin(), kMissingValues.end(),
                       [&](std::string_view missing) { return SameColumnName(missing, text); });
}

MeasurementTable::MeasurementTable(std::string_view text, std::string name, const std::vector<Tracer>& tracers)
    : table_(checkedSize(text, name), std::move(name))
{
    findLayout(tracers);
    if (table_.separator() != ';')
        return;
    // A semicolon table comes from a spreadsheet of a country that writes
    // decimal commas where any of its values holds a comma.
    TsvRecord record;
    // Reads rows until the first comma in a value or resolution field; a single one, as in "1,5",
    // sets the mark for the whole table.
    for (TsvCursor cursor = table_.firstRecord(); table_.next(cursor, record) && decimalMark_ != kDecimalComma;) {
        std::vector<std::optional<std::size_t>> read(columns_.values.begin(), columns_.values.end());
        read.push_back(columns_.resolution);
        for (const std::optional<std::size_t> column : read)
            if (const std::string_view value = field(record, column);
                value.find(kDecimalComma) != std::string_view::npos && decimalMark_ != kDecimalComma) {
                decimalMark_ = kDecimalComma;
                decimalCommaExample_ = value;
                decimalCommaLine_ = record.lineNumber;
            }
    }
}

// Tries the labels layout first, then the long, then the wide, and the first whose telling columns
// are there wins. Either isotopologue or area is enough to choose long, so a table that lacks one
// of them is not taken for a wide one.
void MeasurementTable::findLayout(const std::vector<Tracer>& tracers)
{
    const TsvTable& t = table_;
    columns_.formula = t.findColumn("formula");
    const std::optional<std::size_t> label = t.findColumn("isotopeLabel");
    const std::optional<std::size_t> compound = t.findColumn("compound");
    if (label && compound) {
        // sample, derivative and resolution stay unset in this layout: the sample's name is a
        // header, and the other two read as empty.
        columns_.layout = MeasurementLayout::Labels;
        columns_.metabolite = *compound;
        columns_.isotopologue = label;
        columns_.metaGroup = t.findColumn("metaGroupId");
        const std::optional<std::size_t> parent = t.findColumn("parent");
        // After a column parent at index 14 the samples start at 15; without it the whole header
        // is searched. Known columns are skipped either way, so a sample named like one of them is
        // not read.
        for (std::size_t c = parent ? *parent + 1 : 0; c < t.header().size(); ++c)
            if (!isElMavenColumn(t.header()[c]))
                columns_.values.push_back(c);
        if (columns_.values.empty())
            throw CalculationError(t.headerPlace() + ": the header has the columns compound and isotopeLabel of "
                                   + "El-MAVEN's export, but no column of a sample's values"
                                   + (parent ? " after its column parent" : "") + ". " + t.headerSeen());
        return;
    }
    if (t.findColumn("isotopologue") || t.findColumn("area")) {
        columns_.sample = t.column("sample");
        columns_.metabolite = t.column("metabolite");
        columns_.derivative = t.findColumn("derivative");
        columns_.isotopologue = t.column("isotopologue");
        columns_.values = {t.column("area")};
        columns_.resolution = t.findColumn("resolution");
        return;
    }
    columns_.layout = MeasurementLayout::Wide;
    std::map<std::string, std::size_t> byPeak;
    for (std::size_t c = 0; c < t.header().size(); ++c) {
        const std::string& name = t.header()[c];
        if (!namesIsotopologue(name, tracers))
            continue;
        // Different spellings are brought to one key: for a single tracer, M+1, M1 and its own
        // El-MAVEN label with count 1 all become "1", and the second such column is refused.
        const std::string peak = tracers.size() == 1
                                     ? std::to_string(*TracerPosition(name, tracers.front()))
                                     : PeakNameOf(name, tracers);
        if (const auto [at, added] = byPeak.emplace(peak, c); !added)
            throw CalculationError(t.headerPlace() + ": columns " + std::to_string(at->second + 1) + " ("
                                   + InputExcerpt(t.header()[at->second]) + ") and " + std::to_string(c + 1) + " ("
                                   + InputExcerpt(name) + ") name the same isotopologue.");
        columns_.values.push_back(c);
        columnPositions_.push_back(tracers.size() == 1 ? TracerPosition(name, tracers.front()) : std::nullopt);
    }
    columns_.sample = t.findColumn("sample");
    const std::optional<std::size_t> metabolite = t.findColumn("metabolite");
    if (!columns_.sample || !metabolite || columns_.values.empty())
        throw CalculationError(
            t.headerPlace()
            + ": the header names no layout of measurements. The long layout has the columns sample, metabolite, "
              "isotopologue and area; the wide one sample, metabolite and a column per isotopologue (M+0, M+1 "
              "...); El-MAVEN's export and AccuCor's sheet compound, isotopeLabel and a column per sample. "
            + t.headerSeen());
    columns_.metabolite = *metabolite;
    columns_.derivative = t.findColumn("derivative");
    columns_.resolution = t.findColumn("resolution");
}

std::string MeasurementTable::readingNote() const
{
    std::string note;
    if (layout() == MeasurementLayout::Labels) {
        const bool elMaven = table_.findColumn("parent") || columns_.metaGroup;
        note = table_.fileName() + " is read as " + (elMaven ? "El-MAVEN's isotope export" : "AccuCor's sheet")
               + ": a cluster per compound and sample, " + std::to_string(columns_.values.size())
               + (columns_.values.size() == 1 ? " sample (" : " samples (")
               + InputExcerpt(table_.header()[columns_.values.front()])
               + (columns_.values.size() > 1 ? " to " + InputExcerpt(table_.header()[columns_.values.back()]) : "")
               + "); an isotopologue it leaves out is measured as 0.";
    } else if (layout() == MeasurementLayout::Wide) {
        note = table_.fileName() + " is read as a wide table: a cluster per row, " + std::to_string(columns_.values.size())
               + " columns of isotopologues.";
    }
    if (decimalMark_ == kDecimalComma)
        note += std::string(note.empty() ? "" : " ") + (note.empty() ? table_.fileName() + ": its" : "Its")
                + " values are written with decimal commas, as its fields are separated by semicolons: line "
                + std::to_string(decimalCommaLine_) + "'s " + InputExcerpt(decimalCommaExample_) + " is read as "
                + InputExcerpt(std::string(decimalCommaExample_).replace(decimalCommaExample_.find(kDecimalComma), 1, "."))
                + ".";
    return note;
}

std::string_view MeasurementTable::field(const TsvRecord& record, std::optional<std::size_t> column) const
{
    return column ? table_.field(record, *column) : std::string_view();
}

std::string_view MeasurementTable::sample(const TsvRecord& record, std::size_t v) const
{
    return layout() == MeasurementLayout::Labels ? std::string_view(table_.header()[columns_.values[v]])
                                                 : field(record, columns_.sample);
}

std::string_view MeasurementTable::isotopologue(const TsvRecord& record, std::size_t v) const
{
    return layout() == MeasurementLayout::Wide ? std::string_view(table_.header()[columns_.values[v]])
                                               : field(record, columns_.isotopologue);
}

std::string_view MeasurementTable::area(const TsvRecord& record, std::size_t v) const
{
    return table_.field(record, columns_.values[v]);
}

std::string MeasurementTable::isotopologuePlace(std::size_t line, std::size_t v) const
{
    // In a wide table the name stands in the header, so the value's column is given; the other
    // layouts have one isotopologue column, whatever v is.
    return table_.place(line, layout() == MeasurementLayout::Wide ? columns_.values[v] : *columns_.isotopologue);
}

std::string MeasurementTable::areaPlace(std::size_t line, std::size_t v) const
{
    return table_.place(line, columns_.values[v]);
}

std::optional<std::size_t> MeasurementTable::columnPosition(std::size_t v) const
{
    // Filled for the wide layout alone; elsewhere the vector is empty and any v gives nullopt.
    return v < columnPositions_.size() ? columnPositions_[v] : std::nullopt;
}

ClusterKey MeasurementTable::key(const TsvRecord& record, std::size_t v, std::uint32_t group) const
{
    // The key's texts are views into the table or the record, so whoever keeps a key must also
    // keep what they point to.
    return {TrimBlanks(sample(record, v)), TrimBlanks(field(record, columns_.metabolite)),
            TrimBlanks(field(record, columns_.derivative)), group};
}

bool MeasurementTable::next(ValueCursor& cursor) const
{
    // With three value columns cursor.value runs 0, 1, 2 within a record; the increment to 3 fails
    // the test and the next record is read. started keeps the first call from stepping past value
    // 0 before a record is loaded.
    if (cursor.started && ++cursor.value < columns_.values.size())
        return true;
    cursor.started = true;
    cursor.value = 0;
    return table_.next(cursor.next, cursor.record);
}

ClusterIndex MeasurementTable::index() const
{
    if (layout() == MeasurementLayout::Labels)
        return labelsIndex();
    ClusterIndex index;
    std::vector<std::uint32_t> firstOffset;
    std::vector<std::uint32_t> slots(kFirstSlots, kNoCluster);
    TsvRecord first;
    // Keys are not stored but read again from the cluster's first row. All calls share first, so a
    // key is good until the next call.
    const auto keyOfCluster = [&](std::uint32_t c) {
        TsvCursor at{firstOffset[c], 0};
        table_.next(at, first);
        return key(first, 0, 0);
    };
    // Gives the slot that holds the wanted cluster, or else the free one where it belongs. Probing
    // ends because at least half of the slots stay free.
    const auto slotOf = [&](const ClusterKey& wanted, std::size_t hash) -> std::uint32_t& {
        for (std::size_t s = hash & (slots.size() - 1);; s = (s + 1) & (slots.size() - 1))
            if (slots[s] == kNoCluster || keyOfCluster(slots[s]) == wanted)
                return slots[s];
    };
    std::uint32_t previous = kNoCluster;
    ClusterKey previousKey;
    std::vector<std::shared_ptr<const std::string>> previousStorage;  // what previousKey may view
    for (ValueCursor cursor = firstValue(); next(cursor);) {
        const TsvRecord& record = cursor.record;
        const ClusterKey rowKey = key(record, cursor.value, 0);
        std::uint32_t c = previous;
        if (c == kNoCluster || !(rowKey == previousKey)) {  // values of a cluster mostly stand together
            std::uint32_t& slot = slotOf(rowKey, hashOf(rowKey));
            if (slot != kNoCluster) {
                c = slot;
            } else {
                c = static_cast<std::uint32_t>(index.rowCount.size());
                slot = c;
                index.rowCount.push_back(0);
                firstOffset.push_back(static_cast<std::uint32_t>(record.offset));
                // Up to 512 clusters fit the first 1024 slots; the 513th doubles them. The new
                // cluster's offset has to be recorded before this, since grow reads its key too,
                // and slot must not be used afterwards.
                if (2 * index.rowCount.size() > slots.size())
                    grow(slots, keyOfCluster);
            }
        }
        // Counts values, not lines: one row of a wide table with four isotopologue columns adds 4.
        ++index.rowCount[c];
        index.clusterOfRow.push_back(c);
        previous = c;
        previousKey = rowKey;
        // The next step of the cursor overwrites record, so storage its views may point to is
        // shared here to outlive it; the test spares the assignment when there is none on either
        // side.
        if (!record.storage.empty() || !previousStorage.empty())
            previousStorage = record.storage;
    }
    return index;
}

// A labels table's clusters are its peak groups' samples: each group's
// clusters open at its first row, one per sample column, in their order.
ClusterIndex MeasurementTable::labelsIndex() const
{
    ClusterIndex index;
    PeakGroups groups;
    std::vector<std::uint32_t> firstCluster;  // per peak group, its first sample's cluster
    const std::size_t samples = columns_.values.size();
    TsvRecord record;
    for (TsvCursor cursor = table_.firstRecord(); table_.next(cursor, record);) {
        const std::uint32_t group = groups.groupOf(TrimBlanks(field(record, columns_.metabolite)),
                                                   TrimBlanks(field(record, columns_.metaGroup)),
                                                   TrimBlanks(field(record, columns_.isotopologue)));
        // A new group's number equals the count of groups so far. With three samples, group 0 gets
        // clusters 0 to 2 and group 1 clusters 3 to 5, so value 1 of group 1 goes to cluster 4.
        if (group == firstCluster.size()) {
            firstCluster.push_back(static_cast<std::uint32_t>(index.rowCount.size()));
            index.rowCount.resize(index.rowCount.size() + samples, 0);
            index.groupOfCluster.resize(index.rowCount.size(), group);
        }
        for (std::size_t v = 0; v < samples; ++v) {
            const auto c = static_cast<std::uint32_t>(firstCluster[group] + v);
            ++index.rowCount[c];
            index.clusterOfRow.push_back(c);
        }
    }
    // Numbers are asked for after the last row, because a compound's count of groups, which
    // decides between 0 and a number from 1, is final just then. The second of two groups gets 2.
    for (const std::uint32_t g : index.groupOfCluster)
        index.groupNumber.push_back(groups.number(g));
    return index;
}
