#pragma once

#include "isotope_table.h"

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

enum class OutputFormat { Text, Tsv };

// The options that native and mixture share, taken from anywhere among the
// words: --table FILE, --exact, --format text|tsv. The other words stay in order.
struct PatternOptions {
    std::filesystem::path table = DefaultIsotopeTablePath();
    bool exact = false;
    OutputFormat format = OutputFormat::Text;
    std::vector<std::string> positional;
};

// "text" or "tsv" as an OutputFormat; throws UsageError for another word.
OutputFormat ParseOutputFormat(const std::string& word);

// Throws UsageError for a missing file name or an unknown format.
PatternOptions ParsePatternOptions(const std::vector<std::string>& args);

// A formula to calculate and where it came from: lineNumber counts the lines of
// standard input from 1, and is 0 for a formula given on the command line.
struct FormulaInput {
    std::string formula;
    std::size_t lineNumber = 0;
};

// The formulas of words in order; the word "-" stands for one formula per line
// of in (LF or CR LF), where blank lines and lines starting with '#' (after
// blanks) are skipped.
std::vector<FormulaInput> ReadFormulas(const std::vector<std::string>& words, std::istream& in);

// "C6H12O6", or "line 3: C6H12O6" for a formula read from standard input.
std::string DescribeInput(const FormulaInput& input);
