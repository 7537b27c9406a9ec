#pragma once

#include "isotope_table.h"
#include "option_scanner.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

enum class OutputFormat { Text, Tsv };

// Options that more than one command takes.
inline constexpr KnownOption kTableOption{"--table", "FILE"};
inline constexpr KnownOption kFormatOption{"--format", "text|tsv"};

// The options of native and mixture.
inline constexpr std::array<KnownOption, 3> kPatternKnownOptions = {{kTableOption, {"--exact", ""}, kFormatOption}};

// The options that native and mixture share, taken from anywhere among the
// words: --table FILE, --exact, --format text|tsv. The values stay in order.
struct PatternOptions {
    std::filesystem::path table = DefaultIsotopeTablePath();
    bool exact = false;
    OutputFormat format = OutputFormat::Text;
    std::vector<std::string> positional;
};

// "text" or "tsv" as an OutputFormat; throws UsageError for another word.
OutputFormat ParseOutputFormat(const std::string& word);

// Throws UsageError as ScanWords does, and for an unknown format.
PatternOptions ParsePatternOptions(const std::vector<std::string>& args);
