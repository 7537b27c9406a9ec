/*
 * Keeps built patterns in a list ordered by last use, with a hash map from key to list node for
 * the lookup. find moves a hit to the front, and insert puts new entries there and drops from the
 * back. The map's keys are views into the list's strings, so the two must change together.
 */
#include "species_pattern_cache.h"

namespace {

// Formulas hold no NUL byte that could run one part into the next.
std::string keyOf(const LabeledMolecule& molecule, std::string_view variant)
{
    std::string key = molecule.formula;
    key += '\0';
    key += molecule.derivative;
    key += '\0';
    // No stated number leaves this part empty, which keeps it apart from a stated 0.
    if (molecule.labelable)
        key += std::to_string(*molecule.labelable);
    key += '\0';
    key += molecule.fragment;
    key += '\0';
    key += molecule.neutralLoss;
    key += '\0';
    key += variant;
    return key;
}

// An estimate from the main contents: 3 columns of 4 doubles add 96 bytes at 8 bytes each.
std::size_t bytesOf(const std::string& key, const SpeciesPatternCache::Entry& entry)
{
    std::size_t bytes = key.size() + entry.problem.size();
    if (entry.patterns) {
        const SpeciesPatterns& patterns = entry.patterns->patterns;
        bytes += patterns.limitNote.size();
        for (const std::vector<double>& column : patterns.species)
            bytes += column.size() * sizeof(double);
        for (const std::vector<int>& counts : patterns.labels)
            bytes += counts.size() * sizeof(int);
    }
    return bytes;
}

}  // namespace

std::string SpeciesPatternCache::key(const LabeledMolecule& molecule, std::string_view variant)
{
    return keyOf(molecule, variant);
}

const SpeciesPatternCache::Entry* SpeciesPatternCache::find(const LabeledMolecule& molecule, std::string_view variant)
{
    const auto found = byKey_.find(keyOf(molecule, variant));
    if (found == byKey_.end())
        return nullptr;
    // splice relinks the node without copying it, so the iterator in byKey_ stays valid.
    entries_.splice(entries_.begin(), entries_, found->second);
    return &found->second->entry;
}

const SpeciesPatternCache::Entry& SpeciesPatternCache::insert(const LabeledMolecule& molecule, Entry entry,
                                                            std::string_view variant)
{
    std::string key = keyOf(molecule, variant);
    if (const auto found = byKey_.find(key); found != byKey_.end()) {
        bytes_ -= found->second->bytes;
        entries_.erase(found->second);
        byKey_.erase(found);
    }
    // Measured before the next line moves key and entry away.
    const std::size_t bytes = bytesOf(key, entry);
    entries_.push_front({std::move(key), std::move(entry), bytes});
    byKey_.emplace(entries_.front().key, entries_.begin());
    bytes_ += bytes;
    while (entries_.size() > 1 && (bytes_ > kMaxCachedPatternBytes || entries_.size() > kMaxCachedPatterns)) {
        // The map entry goes first, while the string it views still exists.
        byKey_.erase(entries_.back().key);
        bytes_ -= entries_.back().bytes;
        entries_.pop_back();
    }
    return entries_.front().entry;
}
