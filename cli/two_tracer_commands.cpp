#include "two_tracer_commands.h"

#include "calculation_error.h"
#include "commands.h"
#include "correction_model.h"
#include "message_text.h"
#include "number_text.h"
#include "two_tracer_correction.h"
#include "two_tracer_report.h"

#include <algorithm>
#include <ostream>
#include <utility>

namespace {

constexpr char kDecimalMark = '.';
constexpr char kNameSeparator = '=';

std::array<TracerLabel, 2> tracerLabels(const CorrectionOptions& options)
{
    std::array<TracerLabel, 2> labels;
    for (std::size_t t = 0; t < 2; ++t)
        labels[t] = {ParseTracerOption(options.tracers[t]), std::nullopt, options.model.tracerOptions};
    return labels;
}

std::array<std::string, 2> elementsOf(const std::array<TracerLabel, 2>& labels)
{
    return {labels[0].tracer.element, labels[1].tracer.element};
}

// The NAME=VALUE words after the formula, split; the values as written.
std::vector<std::pair<std::string, std::string>> namedWords(const CorrectionOptions& options)
{
    std::vector<std::pair<std::string, std::string>> named;
    for (std::size_t i = 1; i < options.positional.size(); ++i) {
        const std::string& word = options.positional[i];
        const std::size_t separator = word.find(kNameSeparator);
        named.emplace_back(word.substr(0, separator), word.substr(separator + 1));
    }
    return named;
}

// The named values as numbers; kind ("value", "fraction") names them in messages.
std::vector<std::pair<std::string, double>> namedNumbers(const std::vector<std::pair<std::string, std::string>>& words,
                                                         const std::string& kind)
{
    std::vector<std::pair<std::string, double>> numbers;
    for (const auto& [name, text] : words) {
        const std::optional<double> value = TextToNumber(text, kDecimalMark);
        if (!value)
            throw CalculationError("The " + kind + " of " + InputExcerpt(name) + ", \"" + InputExcerpt(text)
                                   + "\", is not a number." + DecimalSeparatorHint(text, kDecimalMark));
        numbers.emplace_back(name, *value);
    }
    return numbers;
}

TwoTracerPatterns buildPatterns(const CorrectionOptions& options, const std::array<TracerLabel, 2>& labels,
                                const IsotopeTable& table)
{
    const LabeledMolecule molecule{options.positional.front(), options.derivative.value_or(""), std::nullopt};
    return BuildTwoTracerPatterns(table, options.table.string(), molecule, labels, options.model.resolution);
}

}  // namespace

bool HasTwoTracers(const CorrectionOptions& options) { return options.tracers.size() == 2; }

void CheckTwoTracerWords(const CorrectionOptions& options, const std::string& command)
{
    if (options.metabolites || options.derivatives)
        throw UsageError{command + " with two tracers corrects one cluster: FORMULA NAME=VALUE... (C0N0=100 "
                                   "C1N0=3 ...), without --metabolites or --derivatives"};
    if (options.labelable)
        throw UsageError{"--labelable is for one tracer; with two, every atom of each tracer element can carry "
                         "its label"};
    if (options.peaks || options.noise || options.replicates || options.seed)
        throw UsageError{command + " with two tracers prints the cluster of every peak; --peaks, --noise, "
                                   "--replicates and --seed are for one tracer"};
    if (options.positional.size() < 2)
        throw UsageError{command + " with two tracers needs a formula and NAME=VALUE words, such as C0N0=100 "
                                   "C1N0=3"};
    for (std::size_t i = 1; i < options.positional.size(); ++i) {
        const std::string& word = options.positional[i];
        const std::size_t separator = word.find(kNameSeparator);
        if (separator == std::string::npos || separator == 0 || separator + 1 == word.size())
            throw UsageError{command + " with two tracers names each value by its label counts, NAME=VALUE (C0N0=100), "
                                       "not \"" + InputExcerpt(word) + "\""};
    }
    CheckResolutionWords(options, command);
}

void CheckNoNamedValues(const CorrectionOptions& options, const std::string& command)
{
    for (std::size_t i = 1; i < options.positional.size(); ++i)
        if (options.positional[i].find(kNameSeparator) != std::string::npos)
            throw UsageError{command + ": \"" + InputExcerpt(options.positional[i])
                             + "\" names a peak of two tracers, but one tracer is given: give --tracer twice, or "
                               "the values in order"};
}

int CorrectTwoTracers(const CorrectionOptions& options, std::ostream& out, std::ostream& err)
{
    const std::array<TracerLabel, 2> labels = tracerLabels(options);
    const std::string& formula = options.positional.front();
    try {
        const IsotopeTable table = LoadIsotopeTable(options.table);
        const TwoTracerPatterns patterns = buildPatterns(options, labels, table);
        const std::vector<std::pair<std::string, std::string>> words = namedWords(options);
        const std::optional<TwoTracerCorrection> correction
            = CorrectTwoTracerCluster(patterns, elementsOf(labels), namedNumbers(words, "value"));
        // A peak measured as one is a warning, not a failure: its species are fitted as one.
        for (const std::string& merged : patterns.mergedNotes)
            err << std::string(kMessagePrefix) + InputExcerpt(formula) + ": " + merged + "\n";
        if (!correction)
            err << std::string(kMessagePrefix) + InputExcerpt(formula)
                       + ": Every measured value is 0, so there is no result.\n";
        if (options.format == OutputFormat::Tsv) {
            out << TwoTracerCorrectionTsv(formula, options.derivative.value_or(""), patterns, labels, words,
                                          correction ? &*correction : nullptr);
        } else if (correction) {
            std::vector<std::string> notes;
            if (options.model.resolution)
                notes = {"High resolution: " + ResolutionText(*options.model.resolution) + ".",
                         "Correction limit " + CorrectionLimitText(patterns.limit) + "."};
            notes.insert(notes.end(), patterns.mergedNotes.begin(), patterns.mergedNotes.end());
            out << TwoTracerCorrectionText(InputExcerpt(formula), patterns, labels, notes, *correction);
        }
    } catch (const CalculationError& e) {
        out << std::flush;
        err << kMessagePrefix << InputExcerpt(formula) << ": " << e.what() << '\n';
        return kExitCalculationFailed;
    }
    out << std::flush;
    return kExitOk;
}

int SimulateTwoTracers(const CorrectionOptions& options, std::ostream& out, std::ostream& err)
{
    const std::array<TracerLabel, 2> labels = tracerLabels(options);
    const std::string& formula = options.positional.front();
    try {
        const IsotopeTable table = LoadIsotopeTable(options.table);
        const TwoTracerPatterns patterns = buildPatterns(options, labels, table);
        const std::vector<double> cluster
            = SimulateTwoTracerCluster(patterns, elementsOf(labels), namedNumbers(namedWords(options), "fraction"));
        for (const std::string& merged : patterns.mergedNotes)
            err << std::string(kMessagePrefix) + InputExcerpt(formula) + ": " + merged + "\n";
        out << TwoTracerSimulationText(patterns, cluster, options.format == OutputFormat::Tsv) << std::flush;
    } catch (const CalculationError& e) {
        err << kMessagePrefix << InputExcerpt(formula) << ": " << e.what() << '\n';
        return kExitCalculationFailed;
    }
    return kExitOk;
}
