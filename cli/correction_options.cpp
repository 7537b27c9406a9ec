#include "correction_options.h"

#include "calculation_error.h"
#include "commands.h"
#include "message_text.h"

#include <charconv>

namespace {

template <typename Whole>
std::optional<Whole> wholeNumber(const ScannedWords& scanned, std::string_view option)
{
    const std::optional<std::string> text = scanned.value(option);
    if (!text)
        return std::nullopt;
    Whole value{};
    const char* last = text->data() + text->size();
    const auto result = std::from_chars(text->data(), last, value);
    if (text->front() == '-' || result.ec != std::errc() || result.ptr != last)
        throw UsageError{std::string(option) + " needs a whole number of 0 or more, not \"" + InputExcerpt(*text)
                         + "\""};
    return value;
}

}  // namespace

CorrectionOptions ParseCorrectionOptions(const std::vector<std::string>& args, std::span<const KnownOption> allowed)
{
    ScannedWords scanned = ScanWords(args, allowed);
    CorrectionOptions options;
    if (const std::optional<std::string> table = scanned.value("--table"))
        options.table = *table;
    options.tracer = scanned.valueOr("--tracer", options.tracer);
    options.format = ParseOutputFormat(scanned.valueOr("--format", "text"));
    options.metabolites = scanned.value("--metabolites");
    options.derivatives = scanned.value("--derivatives");
    options.derivative = scanned.value("--derivative");
    options.labelable = wholeNumber<int>(scanned, "--labelable");
    options.peaks = wholeNumber<int>(scanned, "--peaks");
    options.noise = scanned.value("--noise");
    options.replicates = wholeNumber<int>(scanned, "--replicates");
    options.seed = wholeNumber<std::uint64_t>(scanned, "--seed");
    options.positional = std::move(scanned.values);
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
