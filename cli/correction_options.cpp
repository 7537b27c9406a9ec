#include "correction_options.h"

#include "calculation_error.h"
#include "commands.h"
#include "message_text.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr std::string_view kOptionPrefix = "--";
constexpr std::string_view kEndOfOptions = "--";

template <typename Whole>
Whole wholeNumber(const std::string& option, const std::string& text)
{
    Whole value{};
    const char* last = text.data() + text.size();
    const auto result = std::from_chars(text.data(), last, value);
    if (text.empty() || text.front() == '-' || result.ec != std::errc() || result.ptr != last)
        throw UsageError{option + " needs a whole number of 0 or more, not \"" + InputExcerpt(text) + "\""};
    return value;
}

}  // namespace

CorrectionOptions ParseCorrectionOptions(const std::vector<std::string>& args,
                                         const std::vector<std::string_view>& allowed)
{
    CorrectionOptions options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (optionsEnded || word.rfind(kOptionPrefix, 0) != 0) {
            options.positional.push_back(word);
            continue;
        }
        if (word == kEndOfOptions) {
            optionsEnded = true;
            continue;
        }
        if (std::find(allowed.begin(), allowed.end(), word) == allowed.end())
            throw UsageError{"unknown option " + InputExcerpt(word) + " for this command"};
        if (i + 1 >= args.size())
            throw UsageError{word + " needs a value"};
        const std::string& value = args[++i];
        if (word == "--table")
            options.table = value;
        else if (word == "--tracer")
            options.tracer = value;
        else if (word == "--format")
            options.format = ParseOutputFormat(value);
        else if (word == "--metabolites")
            options.metabolites = value;
        else if (word == "--derivatives")
            options.derivatives = value;
        else if (word == "--derivative")
            options.derivative = value;
        else if (word == "--labelable")
            options.labelable = wholeNumber<int>(word, value);
        else if (word == "--peaks")
            options.peaks = wholeNumber<int>(word, value);
        else if (word == "--noise")
            options.noise = value;
        else if (word == "--replicates")
            options.replicates = wholeNumber<int>(word, value);
        else if (word == "--seed")
            options.seed = wholeNumber<std::uint64_t>(word, value);
    }
    return options;
}

Tracer ParseTracerOption(const std::string& text)
{
    try {
        return ParseTracer(text);
    } catch (const CalculationError& e) {
        throw UsageError{std::string("--tracer: ") + e.what()};
    }
}
