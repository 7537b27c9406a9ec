#include "measurement_table.h"

#include "calculation_error.h"
#include "message_text.h"
#include "number_text.h"

#include <functional>
#include <limits>

namespace {

constexpr std::uint32_t kNoCluster = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kFirstSlots = 1024;

std::size_t hashOf(const ClusterKey& key)
{
    const std::hash<std::string_view> hash;
    std::size_t h = hash(key.sample);
    for (const std::string_view part : {key.metabolite, key.derivative})
        h = (h ^ hash(part)) * 0x100000001b3ULL;  // combined as FNV-1a combines bytes
    return h;
}

template <typename KeyOfCluster>
void grow(std::vector<std::uint32_t>& slots, const KeyOfCluster& keyOfCluster)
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

std::string_view checkedSize(std::string_view text, const std::string& name)
{
    if (text.size() > std::numeric_limits<std::uint32_t>::max())
        throw CalculationError("The measurements " + name + " are larger than 4 GB.");
    return text;
}

}  // namespace

MeasurementTable::MeasurementTable(std::string_view text, std::string name)
    : table_(checkedSize(text, name), std::move(name)),
      columns_{table_.column("sample"),       table_.column("metabolite"), table_.findColumn("derivative"),
               table_.column("isotopologue"), table_.column("area"),       table_.findColumn("resolution")}
{
}

std::string_view MeasurementTable::field(const TsvRecord& record, std::optional<std::size_t> column) const
{
    return column ? table_.field(record, *column) : std::string_view();
}

ClusterKey MeasurementTable::key(const TsvRecord& record) const
{
    return {TrimBlanks(field(record, columns_.sample)), TrimBlanks(field(record, columns_.metabolite)),
            TrimBlanks(field(record, columns_.derivative))};
}

ClusterIndex MeasurementTable::index() const
{
    ClusterIndex index;
    std::vector<std::uint32_t> firstOffset;
    std::vector<std::uint32_t> slots(kFirstSlots, kNoCluster);
    TsvRecord record;
    TsvRecord first;
    const auto keyOfCluster = [&](std::uint32_t c) {
        TsvCursor at{firstOffset[c], 0};
        table_.next(at, first);
        return key(first);
    };
    const auto slotOf = [&](const ClusterKey& wanted, std::size_t hash) -> std::uint32_t& {
        for (std::size_t s = hash & (slots.size() - 1);; s = (s + 1) & (slots.size() - 1))
            if (slots[s] == kNoCluster || keyOfCluster(slots[s]) == wanted)
                return slots[s];
    };
    std::uint32_t previous = kNoCluster;
    ClusterKey previousKey;
    TsvCursor cursor = table_.firstRecord();
    while (table_.next(cursor, record)) {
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
