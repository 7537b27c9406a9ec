#pragma once

#include "isotope_table.h"

#include <filesystem>
#include <string>
#include <vector>

enum class OutputFormat { Text, Tsv };

// The options that native and mixture share (CommandOptions), taken from
// anywhere among the words: --table FILE, --exact, --format text|tsv. The
// values stay in order.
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
