#pragma once

#include "correction.h"
#include "correction_model.h"

#include <cstddef>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// The species patterns of the molecules a batch meets, or why they could not
// be built, kept by formula, derivative, labelable atoms and a variant (what
// else the patterns depend on, such as the resolution; "" for none). The least
// recently used go once the patterns held pass kMaxCachedPatternBytes or the
// entries kMaxCachedPatterns, so a batch of ever new molecules stays bounded.
inline constexpr std::size_t kMaxCachedPatternBytes = 64 * 1024 * 1024;
inline constexpr std::size_t kMaxCachedPatterns = 512;

class SpeciesPatternCache {
public:
    struct Entry {
        // Shared with the clusters corrected with them, which keep them after the cache lets them go.
        std::shared_ptr<const ModelledPatterns> patterns;
        std::string problem;  // when there are no patterns: the message, without where the formula stands
    };

    // The entry of molecule, now the most recently used; nullptr when none.
    // Valid until the next insert.
    const Entry* find(const LabeledMolecule& molecule, std::string_view variant = {});

    // Keeps entry as molecule's, dropping the least recently used others
    // beyond the bounds; the entry itself always stays.
    const Entry& insert(const LabeledMolecule& molecule, Entry entry, std::string_view variant = {});

    std::size_t size() const { return entries_.size(); }
    // What tells molecule's entry from every other's.
    static std::string key(const LabeledMolecule& molecule, std::string_view variant = {});
    std::size_t bytes() const { return bytes_; }

private:
    struct Kept {
        std::string key;
        Entry entry;
        std::size_t bytes;
    };

    std::list<Kept> entries_;  // the most recently used first
    std::unordered_map<std::string_view, std::list<Kept>::iterator> byKey_;  // views of the keys in entries_
    std::size_t bytes_ = 0;
};
