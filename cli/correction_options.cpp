/*
 * Turns the words of a command line into CorrectionOptions and refuses combinations that make no
 * sense, with a UsageError for the user to read. ParseCorrectionOptions scans the words once,
 * checks each option's own value and builds the model; it leaves most rules between options to the
 * Check functions, which read only the filled struct and open no file. TypedValues and
 * TypedMolecule then turn the positional words into the input of one cluster's calculation. They
 * test nothing themselves, so CheckCorrectionWords and CheckTracerWords have to come before them.
 */
#include "correction_options.h"

#include "calculation_error.h"
#include "commands.h"
#include "correction_batch.h"
#include "formula_batch.h"
#include "formula_parser.h"
#include "job_count.h"
#include "message_text.h"
#include "model_checks.h"
#include "pattern.h"
#include "simulation.h"
#include "tracer_species.h"

#include <algorithm>

namespace {

constexpr std::string_view kDecimalMarks = ".";

// The value that check reads in the text of option, nullopt when the option
// is not given; throws UsageError saying what the option needs otherwise.
template <typename Check>
auto checkedOption(const ScannedWords& scanned, std::string_view option, Check check)
    -> decltype(check(std::string_view()).value)
{
    // The return type is that of the check's value member, itself an optional, so one nullopt can
    // stand for an option not given while a refused text leaves by the throw below.
    const std::optional<std::string> text = scanned.value(option);
    if (!text)
        return std::nullopt;
    auto checked = check(*text);
    if (!checked.value)
        throw UsageError{std::string(option) + " " + checked.needs};
    return checked.value;
}

// The number that check reads in the text of option, '.' as its decimal mark, as checkedOption gives it.
std::optional<double> numberOption(const ScannedWords& scanned, std::string_view option,
                                   SettingCheck<double> (*check)(std::string_view, std::string_view))
{
    // The lambda fixes the decimal marks, which turns a check of two arguments into the
    // one-argument check that checkedOption calls.
    return checkedOption(scanned, option, [check](std::string_view text) { return check(text, kDecimalMarks); });
}

constexpr std::string_view kUltraResolution = "ultra";
constexpr std::string_view kTracerOptionName = "--tracer";
constexpr char kNameSeparator = '=';

// The --tracer options as tracers, C=X without one. Throws UsageError as
// ParseTracerOption does, and for tracers that cannot label one molecule together.
std::vector<Tracer> parseTracers(const ScannedWords& scanned)
{
    std::vector<Tracer> tracers;
    for (const std::string& text : scanned.every(kTracerOptionName))
        tracers.push_back(ParseTracerOption(text));
    if (tracers.empty())
        tracers.emplace_back();
    // Runs after the default tracer is added, so the list is never empty here; an empty string
    // means that the tracers go together.
    if (const std::string problem = TracersProblem(tracers); !problem.empty())
        throw UsageError{std::string(kTracerOptionName) + ": " + problem};
    return tracers;
}

// Builds the model in two branches. The word "ultra" is looked for first and returns early,
// because further down the value of --resolution is read as a number and "ultra" would be refused
// there. Without any resolution option or charge, model.resolution stays empty.
CorrectionModel parseModel(const ScannedWords& scanned)
{
    CorrectionModel model;
    model.tracers = parseTracers(scanned);
    model.tracerOptions.purity = numberOption(scanned, "--tracer-purity", CheckTracerPurity);
    model.tracerOptions.tracerNaturalAbundance = !scanned.has("--no-tracer-natural-abundance");
    // Either option sets it, so that a lone --neutral-loss still reaches checkTandemWords, which
    // refuses it for want of --fragment.
    model.tandem = scanned.has("--fragment") || scanned.has("--neutral-loss");
    if (scanned.value("--resolution") == kUltraResolution) {
        for (const std::string_view option : {"--resolution-at", "--resolution-formula", "--charge"})
            if (scanned.has(option))
                throw UsageError{std::string(option) + " describes a resolving power; --resolution ultra "
                                                       "resolves every isotopologue whatever it is"};
        model.ultraResolution = true;
        return model;
    }
    const std::optional<double> power = numberOption(scanned, "--resolution", CheckResolvingPower);
    const std::optional<double> at = numberOption(scanned, "--resolution-at", CheckResolutionMz);
    const std::optional<std::string> formula = scanned.value("--resolution-formula");
    // The range runs through 0, so a charge of 0 is not stopped here but by CheckCharge below,
    // which has its own words for it.
    const std::optional<int> charge = WholeNumberOption(scanned, "--charge", -kMaxCharge, kMaxCharge);
    if (!power && !at && !formula && !charge)
        return model;
    Resolution& resolution = model.resolution.emplace();
    // Collects the options as typed, one space between them: --resolution 70000 with
    // --resolution-at 200 gives "--resolution 70000 --resolution-at 200". --charge is left out on
    // purpose of this list: a charge alone leaves askedBy empty, and CheckCorrectionWords
    // recognises that case by it.
    for (const std::string_view option : {"--resolution", "--resolution-at", "--resolution-formula"})
        if (const std::optional<std::string> text = scanned.value(option))
            resolution.askedBy += (resolution.askedBy.empty() ? "" : " ") + std::string(option) + " "
                                  + InputExcerpt(*text);
    // A resolving power of 0 means that none was given. CheckResolvingPower refuses a typed value
    // that is not above 0, so the mark cannot be confused with one; CheckResolutionWords looks for
    // it later.
    resolution.resolvingPower = power.value_or(0);
    resolution.referenceMz = at.value_or(resolution.referenceMz);
    if (formula) {
        try {
            resolution.formula = ParseResolutionFormula(*formula);
        } catch (const CalculationError& e) {
            throw UsageError{std::string("--resolution-formula: ") + e.what()};
        }
    }
    if (charge) {
        const SettingCheck<int> checked = CheckCharge(*charge);
        if (!checked.value)
            throw UsageError{"--charge " + checked.needs};
        resolution.charge = *checked.value;
    }
    return model;
}

// Whether a lone word of correct names a measurements file rather than a
// formula whose values were left out.
bool namesMeasurementsFile(const std::string& word)
{
    // With an error_code the test answers false instead of throwing for a path that cannot be
    // examined, and the word is then taken for a formula.
    std::error_code error;
    return word == kStandardInputWord || std::filesystem::is_regular_file(word, error);
}

}  // namespace

CorrectionOptions ParseCorrectionOptions(const std::vector<std::string>& args, std::span<const KnownOption> allowed)
{
    ScannedWords scanned = ScanWords(args, allowed);
    CorrectionOptions options;
    if (const std::optional<std::string> table = scanned.value("--table"))
        options.table = *table;
    options.format = ParseOutputFormat(scanned.valueOr("--format", "text"));
    options.metabolites = scanned.value("--metabolites");
    options.derivatives = scanned.value("--derivatives");
    options.derivative = scanned.value("--derivative");
    options.labelable = WholeNumberOption(scanned, "--labelable", 0, kMaxAtoms);
    options.fragment = scanned.value("--fragment");
    options.neutralLoss = scanned.value("--neutral-loss");
    options.peaks = WholeNumberOption(scanned, "--peaks", 0, kMaxPatternRows);
    options.noise = scanned.value("--noise");
    options.replicates = WholeNumberOption(scanned, "--replicates", kMinReplicates, kMaxReplicates);
    options.jobs = WholeNumberOption(scanned, "--jobs", kMinJobs, kMaxJobs);
    options.seed = checkedOption(scanned, "--seed", CheckSeed);
    options.model = parseModel(scanned);
    options.groupBy = scanned.value("--group-by");
    options.explain = scanned.has("--explain");
    options.explainFile = scanned.value("--explain-file");
    // Moved only after the options are read, and before the batch test, which looks at
    // options.positional.
    options.positional = std::move(scanned.values);
    // A lone "-" or the name of an existing file makes a batch, while a lone C6H12O6 with no such
    // file is a formula without values, which CheckCorrectionWords refuses. With --metabolites it
    // is a batch however many words there are; their count is checked there too.
    options.batch = options.metabolites
                    || (options.positional.size() == 1 && namesMeasurementsFile(options.positional.front()));
    return options;
}

void CheckCorrectionWords(const CorrectionOptions& options, const std::string& command)
{
    if (options.positional.empty())
        throw UsageError{command + " needs a formula and measured values, or --metabolites FILE and a measurements "
                                   "file"};
    if (!options.batch) {
        if (options.positional.size() < 2)
            throw UsageError{command + " needs a formula and the measured values of M+0, M+1 ..., or --metabolites "
                                       "FILE and a measurements file"};
        if (options.derivatives)
            throw UsageError{"--derivatives FILE goes with --metabolites FILE; for one cluster use --derivative "
                             "FORMULA"};
        // The first word is the formula, so the rest are values; at least two words are present by
        // now and the subtraction cannot wrap below 0.
        if (const std::string problem = ValueCountProblem(options.positional.size() - 1); !problem.empty())
            throw UsageError{command + ": " + problem};
        CheckResolutionWords(options, command);
        return;
    }
    // Only --metabolites can bring a batch here with another count, since without it a batch is
    // recognised by its single word.
    if (options.positional.size() != 1)
        throw UsageError{command + " --metabolites FILE needs one measurements file (or - for standard input)"};
    if (options.derivative || options.labelable)
        throw UsageError{"--derivative and --labelable are for one cluster; a batch names its derivatives in "
                         "the measurements and --derivatives FILE"};
    // An empty askedBy beside a set resolution means that --charge came alone. A missing resolving
    // power is allowed for a batch, whose measurements may give it in a column.
    if (options.model.resolution && options.model.resolution->askedBy.empty())
        throw UsageError{command + ": --charge gives the ions' charge at high resolution, which --resolution, "
                                   "--resolution-at or --resolution-formula asks for"};
    // Standard input can be read to its end only once, so at most one of the three may be "-"; a
    // table not given is null and is not counted.
    const std::string* const inputs[] = {&options.positional.front(),
                                         options.metabolites ? &*options.metabolites : nullptr,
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

void CheckResolutionWords(const CorrectionOptions& options, const std::string& command)
{
    // Catches the 0 that parseModel leaves when --resolution is missing; written as a negation, it
    // would refuse a NaN as well.
    if (options.model.resolution && !(options.model.resolution->resolvingPower > 0))
        throw UsageError{command + ": --resolution-at, --resolution-formula and --charge describe high resolution "
                                   "and go with --resolution R"};
}

bool HasSeveralTracers(const CorrectionOptions& options) { return options.model.tracers.size() > 1; }

// Picks one of three readings: plain MS/MS values get an empty name, one tracer's values go to
// PositionalValues, and the rest are split at "=". Needs at least the formula among the positional
// words, since it starts from the second.
std::vector<TypedValue> TypedValues(const CorrectionOptions& options)
{
    const std::vector<std::string> values(options.positional.begin() + 1, options.positional.end());
    const bool anyNamed = std::any_of(values.begin(), values.end(), [](const std::string& word) {
        return word.find(kNameSeparator) != std::string::npos;
    });
    if (options.model.tandem && !anyNamed) {
        std::vector<TypedValue> plain;
        for (const std::string& value : values)
            plain.push_back({"", value});
        return plain;
    }
    if (!HasSeveralTracers(options) && !options.model.tandem)
        return PositionalValues(values);
    std::vector<TypedValue> named;
    for (const std::string& word : values) {
        const std::size_t separator = word.find(kNameSeparator);
        // "C1N0=3" becomes the name C1N0 and the value 3. A word without "=" would come out whole
        // as both name and value, because npos + 1 wraps to 0; CheckTracerWords has to refuse such
        // words first.
        named.push_back({word.substr(0, separator), word.substr(separator + 1)});
    }
    return named;
}

// A part that was not given becomes an empty string, while the labelable count stays optional, so
// that a typed 0 differs from none.
LabeledMolecule TypedMolecule(const CorrectionOptions& options)
{
    return {options.positional.front(), options.derivative.value_or(""), options.labelable,
            options.fragment.value_or(""), options.neutralLoss.value_or("")};
}

namespace {

void checkTandemWords(const CorrectionOptions& options, const std::string& command)
{
    if (!options.fragment)
        throw UsageError{command + ": --neutral-loss FORMULA goes with --fragment FORMULA, the product ion"};
    if (options.batch)
        throw UsageError{command + ": --fragment and --neutral-loss are for one cluster; a batch gives them in the "
                                   "metabolites table's fragment and neutral_loss columns"};
    if (const std::string problem = TandemModelProblem(options.model); !problem.empty())
        throw UsageError{command + ": " + problem};
    if (options.explain || options.explainFile)
        throw UsageError{command + " of an MS/MS cluster reports no explanation; --explain and --explain-file are "
                                   "for one stage"};
    if (options.peaks)
        throw UsageError{command + " of an MS/MS cluster prints every position of its species; --peaks is for one "
                                   "stage"};
    std::size_t named = 0;
    for (std::size_t i = 1; i < options.positional.size(); ++i)
        named += options.positional[i].find(kNameSeparator) != std::string::npos ? 1 : 0;
    // The 1 stands for the formula. With a formula and four values there are five words: four
    // named values give 4 + 1 = 5 and pass, two give 3 and are refused, and none named passes as
    // the plain form.
    if (named != 0 && named + 1 != options.positional.size())
        throw UsageError{command + ": give every MS/MS value in the order 0.0, 1.0, 1.1, 2.0 ..., or every one "
                                   "named by its position, as M+2.1=VALUE, not some of each"};
}

}  // namespace

void CheckTracerWords(const CorrectionOptions& options, const std::string& command)
{
    // MS/MS comes first because its values may be named even with one tracer, which the next
    // branch would refuse.
    if (options.model.tandem) {
        checkTandemWords(options, command);
        return;
    }
    if (!HasSeveralTracers(options)) {
        // For a batch the loop does not run: its one word is a file, and a file name may contain
        // "=".
        for (std::size_t i = 1; i < options.positional.size() && !options.batch; ++i)
            if (options.positional[i].find(kNameSeparator) != std::string::npos)
                throw UsageError{command + ": \"" + InputExcerpt(options.positional[i])
                                 + "\" names a peak of several tracers, but one tracer is given: give --tracer for "
                                   "each, or the values in order"};
        return;
    }
    const std::string count = TracerCountWord(options.model.tracers.size());
    const std::string several = "with " + count + " tracers";
    if (options.labelable)
        throw UsageError{"--labelable is for one tracer; with " + count
                         + ", every atom of each tracer element can carry its label"};
    // Placed after the --labelable test, which holds for batches too; what follows concerns values
    // typed on the command line, and a batch has none.
    if (options.batch)
        return;
    if (options.peaks)
        throw UsageError{command + " " + several + " prints the cluster of every peak; --peaks is for one tracer"};
    if (options.positional.size() < 2)
        throw UsageError{command + " " + several + " needs a formula and NAME=VALUE words, such as C0N0=100 C1N0=3"};
    for (std::size_t i = 1; i < options.positional.size(); ++i) {
        const std::string& word = options.positional[i];
        const std::size_t separator = word.find(kNameSeparator);
        // Refuses "100" (no separator), "=100" (nothing before it) and "C0N0=" (separator at 4,
        // size 5). Only the shape is tested here, not whether the name or number makes sense;
        // TypedValues relies on it when it splits.
        if (separator == std::string::npos || separator == 0 || separator + 1 == word.size())
            throw UsageError{command + " " + several + " names each value by its label counts, NAME=VALUE (C0N0=100), "
                                                       "not \"" + InputExcerpt(word) + "\""};
    }
}
