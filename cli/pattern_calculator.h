#pragma once

#include "engine.h"
#include "isotope_table.h"
#include "pattern.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The pattern of one formula at a time: the window's calculation (the table read
// again for every formula, branches cut at 1e-6), or with exact set the exact
// pattern from the table read once.
class PatternCalculator {
public:
    PatternCalculator(std::filesystem::path table, bool exact);

    struct Result {
        std::vector<PatternRow> Pattern;
        std::int16_t AtomCountC = 0;
        std::int16_t AtomCountX = 0;
    };

    // Throws CalculationError.
    Result calculate(const std::string& formula);

private:
    std::filesystem::path tablePath_;
    bool exact_;
    Engine engine_;
    std::optional<IsotopeTable> table_;  // exact mode, once loaded
};
