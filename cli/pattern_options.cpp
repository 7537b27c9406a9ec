/*
 * Turns the words of native or mixture into PatternOptions.
 */
#include "pattern_options.h"

#include "commands.h"
#include "message_text.h"
#include "option_table.h"

OutputFormat ParseOutputFormat(const std::string& word)
{
    if (word == "text")
        return OutputFormat::Text;
    if (word == "tsv")
        return OutputFormat::Tsv;
    throw UsageError{"unknown format " + InputExcerpt(word) + " (text or tsv)"};
}

PatternOptions ParsePatternOptions(const std::vector<std::string>& args)
{
    // Stands for mixture too, so both lists in option_table.cpp must name the same options.
    ScannedWords scanned = ScanWords(args, CommandOptions("native"));
    PatternOptions options;
    // Without --table the default path from PatternOptions stays.
    if (scanned.has("--table"))
        options.table = scanned.valueOr("--table", {});
    options.exact = scanned.has("--exact");
    options.format = ParseOutputFormat(scanned.valueOr("--format", "text"));
    options.positional = std::move(scanned.values);
    return options;
}
