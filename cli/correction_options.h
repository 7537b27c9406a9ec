#pragma once

#include "correction.h"
#include "isotope_table.h"
#include "pattern_options.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The options of correct and simulate. Options may stand anywhere among the
// words; "--" ends them, so that every later word is positional. A word that
// starts with "--" and is not an option of the command is an error; other
// words (formulas, values such as -3.5, "-" for standard input) stay in order.
struct CorrectionOptions {
    std::filesystem::path table = DefaultIsotopeTablePath();
    std::string tracer = "C=X";
    OutputFormat format = OutputFormat::Text;
    std::optional<std::string> metabolites;
    std::optional<std::string> derivatives;
    std::optional<std::string> derivative;
    std::optional<int> labelable;
    std::optional<int> peaks;
    std::optional<std::string> noise;
    std::optional<int> replicates;
    std::optional<std::uint64_t> seed;
    std::vector<std::string> positional;
};

// Reads the options named in allowed (with their leading "--"). Throws
// UsageError for an option that is not allowed, a missing value, an unknown
// format, and a count or seed that is not a whole number of 0 or more.
CorrectionOptions ParseCorrectionOptions(const std::vector<std::string>& args,
                                         const std::vector<std::string_view>& allowed);

// The --tracer value as a Tracer; throws UsageError with ParseTracer's reason.
Tracer ParseTracerOption(const std::string& text);
