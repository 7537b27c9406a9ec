#pragma once

#include "enumeration.h"
#include "isotope_table.h"
#include "pattern.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The isotope pattern engine: its tables and the one calculation entry. The
// program makes one Engine for its run; tests make their own. Every calculation
// replaces the tables; they keep its contents until the next one.
class Engine {
public:
    explicit Engine(std::filesystem::path tablePath = DefaultIsotopeTablePath());

    // Loads the table file again, parses formula (the caller's text is not
    // changed), enumerates, sorts and bins. On return Pattern holds the normalized
    // nominal-mass pattern and AtomCountC / AtomCountX the formula's counts.
    // Throws CalculationError with the user's message; Pattern is then empty.
    void CalculateIsotopePattern(const std::string& formula);

    const std::filesystem::path& tablePath() const { return tablePath_; }
    std::int32_t LeafCount() const { return static_cast<std::int32_t>(Leaves.size()); }

    std::vector<ElementRow> ElementInfo;
    std::vector<IsotopeRow> IsotopeData;
    std::vector<LeafRow> Leaves;        // sorted by mass after a calculation
    std::vector<LeafRow> SortedLeaves;
    std::vector<PatternRow> Pattern;
    std::int16_t AtomCountC = 0;
    std::int16_t AtomCountX = 0;

    // Lets the caller's pending events run; called once a pattern is complete.
    std::function<void()> PumpEvents;
    EnumerationLimits limits;

private:
    void ComputePattern(const std::string& formula);

    std::filesystem::path tablePath_;
    bool calculating_ = false;
};
