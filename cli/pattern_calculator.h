#pragma once

#include "engine.h"
#include "exact_pattern.h"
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

    // Pattern is the calculator's own, valid until the next calculate.
    struct Result {
        const std::vector<PatternRow>& Pattern;
        std::int16_t AtomCountC = 0;
        std::int16_t AtomCountX = 0;
        // Whether the exact pattern may print otherwise (Engine::CutMayChangePattern);
        // false in the exact mode.
        bool cutMayChange = false;
    };

    // Throws CalculationError.
    Result calculate(const std::string& formula);

    // The rows of the last pattern that calculate gave, before the rounding to
    // one decimal: 33.33333333333333 where Pattern has 33.3. Made when asked for.
    std::vector<PatternRow> unroundedPattern() const;

    // The window's note on what the 1e-6 cut changes in listed, the pattern that
    // calculate has just given for formula with cutMayChange; nothing in the exact
    // mode and nothing when the cut changes no printed value (the exact pattern is
    // computed only where cutMayChange says it may). Never throws CalculationError.
    std::optional<std::string> cutNote(const std::string& formula, const std::vector<PatternRow>& listed,
                                       bool cutMayChange);

private:
    std::filesystem::path tablePath_;
    bool exact_;
    Engine engine_;
    std::optional<IsotopeTable> table_;  // exact mode, once loaded
    ExactPatternMaker exactPatterns_;       // exact mode: the last pattern and its abundances
    ExactPatternMaker notePatterns_;        // the cut notes' exact patterns
    std::string engineFormula_;             // whose atoms the engine's Runs are, after a calculation
};
