#include "pattern_options.h"

#include "commands.h"

#include <istream>

namespace {

constexpr const char* kStandardInputWord = "-";

bool isBlankOrComment(const std::string& line)
{
    const std::size_t first = line.find_first_not_of(" \t\r");
    return first == std::string::npos || line[first] == '#';
}

}  // namespace

OutputFormat ParseOutputFormat(const std::string& word)
{
    if (word == "text")
        return OutputFormat::Text;
    if (word == "tsv")
        return OutputFormat::Tsv;
    throw UsageError{"unknown format " + word + " (text or tsv)"};
}

PatternOptions ParsePatternOptions(const std::vector<std::string>& args)
{
    PatternOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--table") {
            if (i + 1 >= args.size())
                throw UsageError{"--table needs a file name"};
            options.table = args[++i];
        } else if (args[i] == "--exact") {
            options.exact = true;
        } else if (args[i] == "--format") {
            if (i + 1 >= args.size())
                throw UsageError{"--format needs text or tsv"};
            options.format = ParseOutputFormat(args[++i]);
        } else {
            options.positional.push_back(args[i]);
        }
    }
    return options;
}

std::vector<FormulaInput> ReadFormulas(const std::vector<std::string>& words, std::istream& in)
{
    std::vector<FormulaInput> formulas;
    for (const std::string& word : words) {
        if (word != kStandardInputWord) {
            formulas.push_back({word, 0});
            continue;
        }
        std::string line;
        for (std::size_t number = 1; std::getline(in, line); ++number) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!isBlankOrComment(line))
                formulas.push_back({line, number});
        }
    }
    return formulas;
}

std::string DescribeInput(const FormulaInput& input)
{
    if (input.lineNumber == 0)
        return input.formula;
    return "line " + std::to_string(input.lineNumber) + ": " + input.formula;
}
