#include "pattern_options.h"

#include "commands.h"
#include "message_text.h"

PatternOptions ParsePatternOptions(const std::vector<std::string>& args)
{
    ScannedWords scanned = ScanWords(args, kPatternKnownOptions);
    PatternOptions options;
    if (scanned.has("--table"))
        options.table = scanned.valueOr("--table", {});
    options.exact = scanned.has("--exact");
    const std::string format = scanned.valueOr("--format", "text");
    if (format == "tsv")
        options.format = OutputFormat::Tsv;
    else if (format != "text")
        throw UsageError{"unknown format " + InputExcerpt(format) + " (text or tsv)"};
    options.positional = std::move(scanned.values);
    return options;
}
