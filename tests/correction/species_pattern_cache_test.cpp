#include "species_pattern_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An entry whose patterns hold doubles numbers, or a failure when 0.
SpeciesPatternCache::Entry entryOf(std::size_t doubles)
{
    SpeciesPatternCache::Entry entry;
    if (doubles == 0)
        entry.problem = "fails";
    else
        entry.patterns = std::make_shared<const ModelledPatterns>(
            ModelledPatterns{{}, SpeciesPatterns{{}, {}, {std::vector<double>(doubles, 0.0)}, {}, {}, {}, {}, 0}});
    return entry;
}

LabeledMolecule molecule(int i) { return {"C" + std::to_string(i + 1), "", std::nullopt}; }

TEST(SpeciesPatternCache, TellsMoleculesApartByFormulaDerivativeAndLabelableAtoms)
{
    SpeciesPatternCache cache;
    const std::vector<LabeledMolecule> molecules = {
        {"CH4", "", std::nullopt},
        {"CH4", "", 1},   // labelable set
        {"CH4", "", 0},
        {"C", "H4", std::nullopt},  // the same atoms split otherwise
        {"CH4", "C", std::nullopt},
    };
    for (std::size_t i = 0; i < molecules.size(); ++i)
        cache.insert(molecules[i], entryOf(i + 1));
    for (std::size_t i = 0; i < molecules.size(); ++i) {
        SCOPED_TRACE(i);
        const SpeciesPatternCache::Entry* entry = cache.find(molecules[i]);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->patterns->patterns.species.front().size(), i + 1);
    }
    EXPECT_EQ(cache.find({"CH4O", "", std::nullopt}), nullptr);
}

TEST(SpeciesPatternCache, DropsTheLeastRecentlyUsedBeyondItsBounds)
{
    SpeciesPatternCache cache;
    for (int i = 0; i < static_cast<int>(kMaxCachedPatterns); ++i)
        cache.insert(molecule(i), entryOf(0));
    ASSERT_NE(cache.find(molecule(0)), nullptr);  // now the most recently used
    cache.insert(molecule(-1), entryOf(0));
    EXPECT_EQ(cache.size(), kMaxCachedPatterns);
    EXPECT_NE(cache.find(molecule(0)), nullptr);
    EXPECT_EQ(cache.find(molecule(1)), nullptr) << "the least recently used goes first";
    EXPECT_NE(cache.find(molecule(2)), nullptr);

    // Patterns larger than half the bytes: each new one pushes the last out,
    // and one larger than all the bytes is still kept alone.
    const std::size_t half = kMaxCachedPatternBytes / sizeof(double) / 2 + 1;
    cache.insert(molecule(0), entryOf(half));
    cache.insert(molecule(1), entryOf(half));
    EXPECT_EQ(cache.find(molecule(0)), nullptr);
    EXPECT_LE(cache.bytes(), kMaxCachedPatternBytes);
    const SpeciesPatternCache::Entry& kept = cache.insert(molecule(3), entryOf(2 * half));
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(kept.patterns->patterns.species.front().size(), 2 * half);
}

}  // namespace
