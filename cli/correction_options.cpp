#include "correction_options.h"

#include "calculation_error.h"
#include "commands.h"
#include "formula_batch.h"
#include "formula_parser.h"
#include "pattern.h"
#include "simulation.h"

#include <algorithm>
#include <limits>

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
    options.labelable = WholeNumberOption(scanned, "--labelable", 0, kMaxAtoms);
    options.peaks = WholeNumberOption(scanned, "--peaks", 0, kMaxPatternRows);
    options.noise = scanned.value("--noise");
    options.replicates = WholeNumberOption(scanned, "--replicates", kMinReplicates, kMaxReplicates);
    options.seed = WholeNumberOption(scanned, "--seed", std::uint64_t{0}, std::numeric_limits<std::uint64_t>::max());
    options.groupBy = scanned.value("--group-by");
    options.explain = scanned.has("--explain");
    options.explainFile = scanned.value("--explain-file");
    options.positional = std::move(scanned.values);
    return options;
}

void CheckCorrectionWords(const CorrectionOptions& options, const std::string& command)
{
    if (options.positional.empty())
        throw UsageError{command + " needs a formula and measured values, or --metabolites FILE and a measurements "
                                   "file"};
    if (!options.metabolites) {
        if (options.positional.size() < 2)
            throw UsageError{command + " needs a formula and the measured values of M+0, M+1 ..., or --metabolites "
                                       "FILE and a measurements file"};
        if (options.derivatives)
            throw UsageError{"--derivatives FILE goes with --metabolites FILE; for one cluster use --derivative "
                             "FORMULA"};
        return;
    }
    if (options.positional.size() != 1)
        throw UsageError{command + " --metabolites FILE needs one measurements file (or - for standard input)"};
    if (options.derivative || options.labelable)
        throw UsageError{"--derivative and --labelable are for one cluster; a batch names its derivatives in "
                         "the measurements and --derivatives FILE"};
    const std::string* const inputs[] = {&options.positional.front(), &*options.metabolites,
                                         options.derivatives ? &*options.derivatives : nullptr};
    if (std::count_if(std::begin(inputs), std::end(inputs),
                      [](const std::string* word) { return word != nullptr && *word == kStandardInputWord; })
        > 1)
        throw UsageError{"standard input (-) holds one table: give the others as files"};
}

Tracer ParseTracerOption(const std::string& text)
{
    try {
        return ParseTracer(text);
    } catch (const CalculationError& e) {
        throw UsageError{std::string("--tracer: ") + e.what()};
    }
}
