/*
 * Draws what the words after plot ask for and returns an exit code. RunPlot finds the kind of
 * figure among the words and hands the rest, less the figure's own options, to that kind's entry
 * in kPlotKinds, which returns a PlotPlan of figures, notes, failures and input files. The
 * calculation is finished before a figure is written: the plan is checked against the output, then
 * reportAndWrite prints its messages and writes its figures. Words that do not go together are
 * thrown to the caller as UsageError, while a CalculationError becomes a message on err and
 * kExitCalculationFailed.
 */
#include "commands.h"

#include "calculation_error.h"
#include "command_inputs.h"
#include "correction_options.h"
#include "correction_run.h"
#include "figure_content.h"
#include "figure_file.h"
#include "figure_folder.h"
#include "figure_options.h"
#include "figure_session.h"
#include "formula_batch.h"
#include "input_text.h"
#include "labeled_mixture.h"
#include "message_text.h"
#include "mixture_calculation.h"
#include "option_table.h"
#include "pattern_calculator.h"
#include "pattern_options.h"
#include "plot_correction.h"
#include "plot_plan.h"
#include "simulation.h"
#include "species_fractions.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <ostream>
#include <span>
#include <system_error>
#include <utility>

namespace {

// The kinds as the usage messages list them. Nothing derives this from kPlotKinds, so a new entry
// there needs its name here too.
constexpr const char* kKinds = "native, mixture, simulate or correct";
constexpr char kDecimalMark = '.';
// As the one-entry fractions {1} it puts the whole cluster into the species with 0 labeled atoms,
// which gives the unlabeled cluster to compare with.
constexpr double kWholeCluster = 1;

// The figure of native or mixture under options, a formula "-" read from in.
PlotPlan patternFigure(bool mixture, PatternCalculation calculation, const PatternOptions& options, std::istream& in)
{
    // front() relies on patternPlan having counted the positional words first.
    const FormulaInput input = SingleFormula(options.positional.front(), in);
    // calculation sets the calculator's mode here and is passed on to the figure below, so both
    // must come from the same value.
    PatternCalculator calculator(options.table, calculation == PatternCalculation::Exact);
    try {
        if (!mixture) {
            const PatternCalculator::Result native = calculator.calculate(input.formula);
            return OneFigure(input.formula,
                             NativeFigure(input.formula,
                                          NativeStateOf(native.Pattern, native.AtomCountC, native.AtomCountX,
                                                        kDecimalMark),
                                          calculation));
        }
        // The 1 skips the formula: of the words "C6H12O6 0.7 0.3" the fractions are 0.7 and 0.3.
        const std::string fractions = FractionsColumn(options.positional, 1);
        const MixtureCalculation result = CalculateMixture(calculator, input.formula, fractions);
        // The same fractions as they were typed, one word each, for the figure's labels; they must
        // start at the same word as the column above.
        const std::vector<std::string> lines(options.positional.begin() + 1, options.positional.end());
        return OneFigure(input.formula,
                         MixtureFigure(input.formula, result.native, result.mixture.values,
                                       LabelFractions(lines, result.native.CarbonCount, kDecimalMark), calculation));
    } catch (const CalculationError& e) {
        throw AboutInput(DescribeInput(input), e);
    }
}

// native and mixture: the words of those commands. The exact pattern unless
// --cut asks for the window's calculation.
PlotPlan patternPlan(bool mixture, const FigureOptions& figure, const std::vector<std::string>& words,
                     std::istream& in)
{
    const PatternOptions options = ParsePatternOptions(words);
    const PatternCalculation calculation = figure.cut ? PatternCalculation::Cut : PatternCalculation::Exact;
    // Exactly one, since the native branch of patternFigure reads the first word alone and would
    // drop others silently.
    if (!mixture && options.positional.size() != 1)
        throw UsageError{"plot native needs one formula (or - to read it from standard input)"};
    if (mixture && options.positional.size() < 2)
        throw UsageError{"plot mixture needs a formula (or -) and at least one fraction"};
    // Checked before patternFigure, so that an -o FILE naming an input is refused before standard
    // input is read or anything is calculated.
    InputFiles inputs = CheckedPlotInputs(figure, PatternInputs(options));
    PlotPlan plan = patternFigure(mixture, calculation, options, in);
    // OneFigure leaves inputs empty. RunPlot needs them to check the files of a folder.
    plan.inputs = std::move(inputs);
    return plan;
}

// simulate without the precision estimate: the simulated cluster beside the unlabeled one.
PlotPlan simulationPlan(const std::vector<std::string>& words, const FigureOptions& figure)
{
    const CorrectionOptions options = ParseCorrectionOptions(words, CommandOptions("simulate"));
    CheckTracerWords(options, "plot simulate");
    // Its slots are M+0, M+1 ...: an MS/MS cluster's positions would be misnamed.
    if (options.model.tandem)
        throw UsageError{"plot simulate draws one stage's cluster; simulate --fragment prints an MS/MS cluster's "
                         "positions, which plot correct draws once corrected"};
    // simulate's parser accepts these options, so they are refused here rather than silently left
    // without effect.
    if (options.noise || options.replicates || options.seed)
        throw UsageError{"plot simulate draws the simulated cluster; --noise, --replicates and --seed estimate "
                         "a precision, which simulate prints"};
    if (options.positional.size() < 2)
        throw UsageError{"plot simulate needs a formula and the fractions of the species with 0, 1 ... labeled "
                         "atoms"};
    CheckResolutionWords(options, "plot simulate");
    InputFiles inputs = CheckedPlotInputs(figure, CorrectionInputs(options));
    const LabeledMolecule molecule = TypedMolecule(options);
    try {
        const IsotopeTable table = LoadIsotopeTable(options.table);
        const SpeciesPatterns patterns = BuildModelPatterns(table, options.table.string(), molecule, options.model);
        const std::vector<double> fractions = ParseSpeciesFractions(TypedValues(options), patterns);
        // One number of peaks for both clusters, so that their bars stand at the same positions.
        const int peaks = SimulatedPeaks(patterns, options.peaks);
        // The first cluster is the unlabeled one, the second that of the typed fractions. The
        // patterns go along only where they list peaks; otherwise the figure gets a null pointer.
        PlotPlan plan = OneFigure(molecule.formula,
                                  SimulationFigure(molecule, SimulateCluster(patterns, {kWholeCluster}, peaks),
                                                   SimulateCluster(patterns, fractions, peaks),
                                                   patterns.peaks.empty() ? nullptr : &patterns));
        for (const std::string& note : SimulationNotes(patterns, fractions))
            plan.notes.push_back(InputExcerpt(molecule.formula) + ": " + note);
        plan.inputs = std::move(inputs);
        return plan;
    } catch (const CalculationError& e) {
        throw AboutInput(InputExcerpt(molecule.formula), e);
    }
}

// What plot can draw: the command whose calculation it shows (and whose
// options it takes), whether --cut may choose the window's calculation for it instead of
// the exact one, whether it draws a batch (and so takes --sample ...), and how
// its words become the figures.
struct PlotKind {
    // Both the word typed after plot and the command name given to CommandOptions, so it must be
    // the name of a command.
    std::string_view name;
    bool cuts;
    bool batches;
    // A plain function pointer, so the lambdas of the table cannot capture anything; what they
    // need comes in as arguments.
    PlotPlan (*plan)(const std::vector<std::string>& words, const FigureOptions& figure, std::istream& in);
};

const std::array<PlotKind, 4> kPlotKinds = {{
    {"native", true, false,
     [](const std::vector<std::string>& words, const FigureOptions& figure, std::istream& in) {
         return patternPlan(false, figure, words, in);
     }},
    {"mixture", true, false,
     [](const std::vector<std::string>& words, const FigureOptions& figure, std::istream& in) {
         return patternPlan(true, figure, words, in);
     }},
    {"simulate", false, false,
     [](const std::vector<std::string>& words, const FigureOptions& figure, std::istream&) {
         return simulationPlan(words, figure);
     }},
    {"correct", false, true,
     [](const std::vector<std::string>& words, const FigureOptions& figure, std::istream& in) {
         return CorrectionPlan(words, figure, in);
     }},
}};

// The figure's options and those of the kind, or of every kind for kind == nullptr.
std::vector<KnownOption> plotOptions(const PlotKind* kind)
{
    // The figure's options come first and a name already present is not added again, so an option
    // that two kinds share is listed once, as first met.
    const std::span<const KnownOption> figureOptions = CommandOptions("plot");
    std::vector<KnownOption> options(figureOptions.begin(), figureOptions.end());
    // kind is compared by address: it must point into kPlotKinds itself, as a copy of an entry
    // would match none and add no options.
    for (const PlotKind& k : kPlotKinds)
        if (kind == nullptr || kind == &k)
            for (const KnownOption& option : CommandOptions(k.name))
                if (std::none_of(options.begin(), options.end(),
                                 [&](const KnownOption& o) { return o.name == option.name; }))
                    options.push_back(option);
    return options;
}

// The folder of -o DIR/, made with its parents where it is missing. Throws
// CalculationError when it cannot be made or something else is there.
void makeFolder(const std::filesystem::path& folder)
{
    // The overloads with an error_code report a failure here instead of throwing filesystem_error,
    // which the callers do not catch.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw CalculationError("The folder " + PathForMessage(folder) + " for the figures could not be made: "
                               + error.message() + ".");
    // Catches a path that exists as something else where create_directories reported no error.
    if (!std::filesystem::is_directory(folder, error))
        throw CalculationError("The figures cannot go into " + PathForMessage(folder) + ": it is no folder.");
}

// Writes the figures of plan as figure says: the message of each that failed,
// the others still drawn. Throws CalculationError when the folder cannot be
// made.
std::vector<std::string> writeFigures(const PlotPlan& plan, const FigureOptions& figure)
{
    if (figure.toFolder) {
        makeFolder(figure.output);
        return WriteFigureFolder(plan.figures, figure.size, figure.format, figure.output).failures;
    }
    try {
        // front() needs a figure: reportAndWrite returns earlier for an empty plan, and RunPlot
        // refuses more than one for a file.
        WriteFigure(plan.figures.front().content, figure.size, figure.format, figure.output);
    } catch (const CalculationError& e) {
        // Returned as a list of one, so that the caller treats a failed file like a failed figure
        // in a folder.
        return {e.what()};
    }
    return {};
}

// plan's notes and failures on err, then its figures written as figure says;
// the exit code.
int reportAndWrite(PlotPlan& plan, const FigureOptions& figure, std::ostream& err)
{
    // Notes leave the exit code as it is; a failure below changes it, even when other figures are
    // drawn.
    for (const std::string& note : plan.notes)
        err << kMessagePrefix << note << '\n';
    int exitCode = kExitOk;
    for (const std::string& failure : plan.failures) {
        err << kMessagePrefix << failure << '\n';
        exitCode = kExitCalculationFailed;
    }
    if (plan.figures.empty())
        return exitCode;
    // One --title replaces the title of every figure in the plan.
    if (figure.title)
        for (NamedFigure& planned : plan.figures)
            planned.content.title = *figure.title;
    try {
        // Must stay a named object: a temporary would end at once, while this one lasts until the
        // figures are written.
        const FigureSession session;
        // The other figures were still drawn.
        for (const std::string& failure : writeFigures(plan, figure)) {
            err << kMessagePrefix << failure << '\n';
            exitCode = kExitCalculationFailed;
        }
    } catch (const CalculationError& e) {
        err << kMessagePrefix << e.what() << '\n';
        return kExitCalculationFailed;
    }
    return exitCode;
}

}  // namespace

int RunPlot(const std::vector<std::string>& args, std::istream& in, std::ostream& err)
{
    // The kind is not known yet, so the options of all kinds are needed to tell an option's value
    // from the kind. In "-o out.svg native C6H12O6" out.svg belongs to -o, so at is 2.
    const std::size_t at = FirstValuePosition(args, plotOptions(nullptr));
    if (at == args.size())
        throw UsageError{std::string("plot needs what to draw: ") + kKinds};
    const auto kind = std::find_if(kPlotKinds.begin(), kPlotKinds.end(),
                                   [&](const PlotKind& k) { return k.name == args[at]; });
    if (kind == kPlotKinds.end())
        throw UsageError{"plot draws " + std::string(kKinds) + ", not " + InputExcerpt(args[at])};
    // Cuts the kind out and keeps the order of the rest: the example above leaves "-o out.svg
    // C6H12O6".
    std::vector<std::string> words(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(at));
    words.insert(words.end(), args.begin() + static_cast<std::ptrdiff_t>(at) + 1, args.end());

    // Scanned again, now with the options of this kind alone. &*kind gives the address inside
    // kPlotKinds that plotOptions compares.
    const ScannedWords scanned = ScanWords(words, plotOptions(&*kind));
    if (scanned.has("--format"))
        throw UsageError{"plot takes no --format: the extension of -o FILE chooses SVG or PNG (--image for a "
                         "folder)"};
    const FigureOptions figure = FigureOptionsOf(scanned);
    if (figure.cut && !kind->cuts)
        throw UsageError{"plot " + std::string(kind->name) + " takes no --cut: it always calculates exact "
                         "patterns; --cut draws native and mixture as the window calculates them"};
    // Refused by name, since a kind without a batch would otherwise ignore them.
    if (!kind->batches)
        for (const std::string_view option : kBatchFigureOptions)
            if (scanned.has(option))
                throw UsageError{"plot " + std::string(kind->name) + " takes no " + std::string(option)
                                 + ": it chooses what plot correct draws of a measurements table"};

    PlotPlan plan;
    try {
        plan = kind->plan(WordsWithoutFigureOptions(scanned), figure, in);
    } catch (const CalculationError& e) {
        err << kMessagePrefix << e.what() << '\n';
        return kExitCalculationFailed;
    }
    // Failures count as well: one figure and two failures make 3, so a file is refused although
    // one figure could be drawn. This comes before any of the plan's messages is printed.
    if (!figure.toFolder && plan.figures.size() + plan.failures.size() > 1)
        throw UsageError{"plot writes one figure into -o FILE, and these measurements make "
                         + std::to_string(plan.figures.size() + plan.failures.size())
                         + "; give -o a folder (ending in /) for one file each, or choose with --sample and "
                           "--metabolite"};
    // The file names follow from the plan's figures, so this check has to wait for the
    // calculation. It covers all paths before the first figure is written.
    if (figure.toFolder)
        for (const std::filesystem::path& path : FigureFolderPaths(plan.figures, figure.format, figure.output))
            RefuseWritingOverInput("the figure " + PathForMessage(path) + " of -o " + PathForMessage(figure.output),
                                   path, plan.inputs);
    return reportAndWrite(plan, figure, err);
}
