#include "commands.h"

#include "calculation_error.h"
#include "command_inputs.h"
#include "correction_options.h"
#include "correction_files.h"
#include "correction_run.h"
#include "cluster_description.h"
#include "cluster_figures.h"
#include "cluster_groups.h"
#include "figure_content.h"
#include "figure_file_names.h"
#include "figure_file.h"
#include "figure_folder.h"
#include "figure_options.h"
#include "figure_session.h"
#include "formula_batch.h"
#include "input_text.h"
#include "labeled_mixture.h"
#include "message_text.h"
#include "number_text.h"
#include "mixture_calculation.h"
#include "pattern_calculator.h"
#include "pattern_options.h"
#include "simulation.h"
#include "species_fractions.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <sstream>
#include <system_error>
#include <utility>

namespace {

constexpr const char* kKinds = "native, mixture, simulate or correct";
constexpr char kDecimalMark = '.';
constexpr double kWholeCluster = 1;
constexpr const char* kSampleTitle = "sample";  // the fraction of the unlabeled species in its own cluster

// A calculation's message with what it was about in front, as the commands print it.
CalculationError about(const std::string& what, const CalculationError& e)
{
    return CalculationError(what + ": " + e.what());
}

// The figures of a calculation, the failures of the parts that have none, and
// warnings that fail nothing.
struct PlotPlan {
    std::vector<NamedFigure> figures;
    std::vector<std::string> failures;
    std::vector<std::string> notes;
    InputFiles inputs;  // what the calculation read, which no figure may be written over
};

// The files that the calculation is to read, once -o FILE is known to be none
// of them; the files of -o DIR/ are checked when their names are known.
InputFiles checkedInputs(const FigureOptions& figure, InputFiles inputs)
{
    if (!figure.toFolder)
        RefuseWritingOverInput("-o " + PathForMessage(figure.output), figure.output, inputs);
    return inputs;
}

PlotPlan oneFigure(const std::string& name, FigureContent content)
{
    PlotPlan plan;
    plan.figures.push_back({SafeFileStem({name}), std::move(content)});
    return plan;
}

// The figure of native or mixture under options, a formula "-" read from in.
PlotPlan patternFigure(bool mixture, PatternCalculation calculation, const PatternOptions& options, std::istream& in)
{
    const FormulaInput input = SingleFormula(options.positional.front(), in);
    PatternCalculator calculator(options.table, calculation == PatternCalculation::Exact);
    try {
        if (!mixture) {
            const PatternCalculator::Result native = calculator.calculate(input.formula);
            return oneFigure(input.formula,
                             NativeFigure(input.formula,
                                          NativeStateOf(native.Pattern, native.AtomCountC, native.AtomCountX,
                                                        kDecimalMark),
                                          calculation));
        }
        const std::string fractions = FractionsColumn(options.positional, 1);
        const MixtureCalculation result = CalculateMixture(calculator, input.formula, fractions);
        const std::vector<std::string> lines(options.positional.begin() + 1, options.positional.end());
        return oneFigure(input.formula,
                         MixtureFigure(input.formula, result.native, result.mixture.values,
                                       LabelFractions(lines, result.native.CarbonCount, kDecimalMark), calculation));
    } catch (const CalculationError& e) {
        throw about(DescribeInput(input), e);
    }
}

// native and mixture: the words of those commands. The exact pattern unless
// --cut asks for the window's calculation.
PlotPlan patternPlan(bool mixture, const FigureOptions& figure, const std::vector<std::string>& words,
                     std::istream& in)
{
    const PatternOptions options = ParsePatternOptions(words);
    const PatternCalculation calculation = figure.cut ? PatternCalculation::Cut : PatternCalculation::Exact;
    if (!mixture && options.positional.size() != 1)
        throw UsageError{"plot native needs one formula (or - to read it from standard input)"};
    if (mixture && options.positional.size() < 2)
        throw UsageError{"plot mixture needs a formula (or -) and at least one fraction"};
    InputFiles inputs = checkedInputs(figure, PatternInputs(options));
    PlotPlan plan = patternFigure(mixture, calculation, options, in);
    plan.inputs = std::move(inputs);
    return plan;
}

// simulate without the precision estimate: the simulated cluster beside the unlabeled one.
PlotPlan simulationPlan(const std::vector<std::string>& words, const FigureOptions& figure)
{
    const CorrectionOptions options = ParseCorrectionOptions(words, kSimulateKnownOptions);
    if (HasSeveralTracers(options))
        throw UsageError{"plot simulate draws the cluster of one tracer"};
    if (options.noise || options.replicates || options.seed)
        throw UsageError{"plot simulate draws the simulated cluster; --noise, --replicates and --seed estimate "
                         "a precision, which simulate prints"};
    if (options.positional.size() < 2)
        throw UsageError{"plot simulate needs a formula and the fractions of the species with 0, 1 ... labeled "
                         "atoms"};
    CheckResolutionWords(options, "plot simulate");
    InputFiles inputs = checkedInputs(figure, CorrectionInputs(options));
    const LabeledMolecule molecule{options.positional.front(), options.derivative.value_or(""), options.labelable};
    try {
        const IsotopeTable table = LoadIsotopeTable(options.table);
        const SpeciesPatterns patterns = BuildModelPatterns(table, options.table.string(), molecule, options.model);
        const std::vector<double> fractions = ParseSpeciesFractions(TypedValues(options), patterns);
        const int peaks = options.peaks.value_or(patterns.tracers.front().labelable);
        PlotPlan plan = oneFigure(molecule.formula,
                                  SimulationFigure(molecule, SimulateCluster(patterns, {kWholeCluster}, peaks),
                                                   SimulateCluster(patterns, fractions, peaks)));
        plan.inputs = std::move(inputs);
        return plan;
    } catch (const CalculationError& e) {
        throw about(InputExcerpt(molecule.formula), e);
    }
}

std::string clusterFailure(const BatchCluster& cluster)
{
    std::string problems;
    for (const std::string& problem : cluster.problems)
        problems += (problems.empty() ? "" : " ") + problem;
    if (problems.empty())
        problems = "it is measured as 0 at every position, so there is no corrected distribution to draw.";
    const std::string place = ClusterDescription(cluster, DescriptionStyle::Names);
    return place.empty() ? problems : place + ": " + problems;
}

// The metabolite and derivative of a cluster or group, which a stacked figure is drawn for.
using MoleculeKey = std::pair<std::string, std::string>;

// The title of a figure of one metabolite (and derivative): its name where it
// is not the formula itself, then the molecule.
std::string metaboliteTitle(const std::string& metabolite, const LabeledMolecule& molecule)
{
    const std::string name = metabolite == molecule.formula ? std::string() : InputExcerpt(metabolite);
    return (name.empty() ? "" : name + ": ") + MoleculeTitle(molecule);
}

// The stacked figures: one per metabolite and derivative, in the order of
// their first bar; bars[i] belongs to keys[i].
void addStackedFigures(PlotPlan& plan, const std::vector<MoleculeKey>& keys,
                       const std::vector<const LabeledMolecule*>& molecules, const std::vector<StackedBar>& bars,
                       const std::optional<std::string>& groupColumn)
{
    std::vector<MoleculeKey> order;
    for (const MoleculeKey& key : keys)
        if (std::find(order.begin(), order.end(), key) == order.end())
            order.push_back(key);
    for (const MoleculeKey& key : order) {
        std::vector<StackedBar> own;
        const LabeledMolecule* molecule = nullptr;
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key) {
                own.push_back(bars[i]);
                molecule = molecules[i];
            }
        FigureContent content = StackedFigure(metaboliteTitle(key.first, *molecule),
                                              groupColumn ? InputExcerpt(*groupColumn) : kSampleTitle, own);
        if (groupColumn)
            content.note = "each bar the mean of its samples";
        plan.figures.push_back({SafeFileStem({key.first, key.second}), std::move(content)});
    }
}

// The clusters of correct's batch, or its one typed cluster, in their order.
// Every cluster of a batch as it is corrected; the rows are not drawn.
struct KeptClusters : CorrectionSink {
    std::vector<BatchCluster> kept;
    std::vector<std::string> notes;
    void cluster(const BatchCluster& done) override { kept.push_back(done); }
    void row(const BatchRow&, const ClusterCorrection*) override {}
    void note(const std::string& line) override { notes.push_back(line); }
};

// The clusters, and the batch's notes added to notes.
std::vector<BatchCluster> correctedClusters(const CorrectionOptions& options, const IsotopeTable& table,
                                            std::istream& in, std::vector<std::string>& notes)
{
    KeptClusters sink;
    CorrectFromOptions(options, table, in, sink, "draw");
    notes.insert(notes.end(), sink.notes.begin(), sink.notes.end());
    return std::move(sink.kept);
}

// The clusters of --sample and --metabolite alone, in their order. Throws
// CalculationError when none is left.
template <typename Cluster>
std::vector<Cluster> chosenClusters(std::vector<Cluster> clusters, const FigureOptions& figure)
{
    std::vector<Cluster> chosen;
    for (Cluster& cluster : clusters)
        if ((!figure.sample || cluster.sample == TrimBlanks(*figure.sample))
            && (!figure.metabolite || cluster.metabolite == TrimBlanks(*figure.metabolite)))
            chosen.push_back(std::move(cluster));
    if (chosen.empty())
        throw CalculationError("The measurements hold no cluster"
                               + (figure.sample ? " of sample " + InputExcerpt(TrimBlanks(*figure.sample)) : std::string())
                               + (figure.metabolite ? " of metabolite " + InputExcerpt(TrimBlanks(*figure.metabolite))
                                                    : std::string())
                               + ".");
    return chosen;
}

// correct, its words checked: what correctionPlan draws.
PlotPlan correctedPlan(const CorrectionOptions& options, const FigureOptions& figure, const IsotopeTable& table,
                       std::istream& in)
{
    // The groups' column is read from the measurements as the correction
    // reads them: standard input is read once and handed on.
    const std::string& measurementsPath = options.positional.front();
    std::string measurements;
    std::istringstream readAgain;
    std::istream& input = figure.groupBy ? ReadMeasurementsAhead(measurementsPath, in, measurements, readAgain) : in;
    if (figure.groupBy)
        CheckGroupColumn(measurements, CommandLineInputName(measurementsPath), *figure.groupBy);
    PlotPlan plan;
    std::vector<BatchCluster> chosen = chosenClusters(correctedClusters(options, table, input, plan.notes), figure);

    for (BatchCluster& cluster : chosen) {
        plan.notes.insert(plan.notes.end(), cluster.warnings.begin(), cluster.warnings.end());
        if (cluster.outcome != ClusterOutcome::Corrected)
            plan.failures.push_back(clusterFailure(cluster));
    }

    if (!figure.groupBy && !figure.stacked) {
        plan.figures = CorrectedClusterFigures(chosen);
        return plan;
    }
    if (!figure.groupBy) {
        std::vector<MoleculeKey> keys;
        std::vector<const LabeledMolecule*> molecules;
        std::vector<StackedBar> bars;
        for (const BatchCluster& cluster : chosen) {
            if (cluster.outcome != ClusterOutcome::Corrected)
                continue;
            keys.emplace_back(cluster.metabolite, cluster.derivative);
            molecules.push_back(&cluster.molecule);
            bars.push_back({cluster.sample, cluster.correction->fractions});
        }
        addStackedFigures(plan, keys, molecules, bars, std::nullopt);
        return plan;
    }

    const std::vector<ClusterGroup> groups =
        GroupClustersByColumn(measurements, CommandLineInputName(measurementsPath), *figure.groupBy, chosen,
                              [&plan](const BatchCluster& cluster, const std::string& problem) {
                                  plan.failures.push_back(ClusterDescription(cluster, DescriptionStyle::Names)
                                                          + ": " + problem);
                              });
    std::vector<MoleculeKey> keys;
    std::vector<const LabeledMolecule*> molecules;
    std::vector<StackedBar> bars;
    for (const ClusterGroup& group : groups) {
        if (!figure.stacked) {
            plan.figures.push_back({SafeFileStem({group.value, group.metabolite, group.derivative}),
                                    GroupFigure(group, chosen)});
            continue;
        }
        keys.emplace_back(group.metabolite, group.derivative);
        molecules.push_back(&group.molecule);
        StackedBar bar{group.value, {}};
        for (const GroupStatistic& fraction : group.fractions)
            bar.fractions.push_back(fraction.mean);
        bars.push_back(std::move(bar));
    }
    addStackedFigures(plan, keys, molecules, bars, figure.groupBy);
    return plan;
}

// correct: a figure per cluster, per group of --group-by, or per metabolite
// with --stacked; the clusters of --sample and --metabolite alone.
PlotPlan correctionPlan(const std::vector<std::string>& words, const FigureOptions& figure, std::istream& in)
{
    const CorrectionOptions options = ParseCorrectionOptions(words, kCorrectKnownOptions);
    CheckTracerWords(options, "plot correct");
    CheckCorrectionWords(options, "plot correct");
    if (HasSeveralTracers(options) && figure.stacked)
        throw UsageError{"plot correct --stacked stacks the species of one tracer; with several tracers it draws a "
                         "figure per cluster, or per group with --group-by"};
    if (options.noise || options.replicates || options.seed || options.explain || options.explainFile)
        throw UsageError{"plot correct draws the corrected fractions; --noise, --replicates, --seed, --explain and "
                         "--explain-file are correct's"};
    if (!options.metabolites && (figure.groupBy || figure.sample || figure.metabolite))
        throw UsageError{"plot correct takes --group-by, --sample and --metabolite for a measurements table "
                         "(--metabolites FILE MEASUREMENTS), not for one typed cluster"};
    InputFiles inputs = checkedInputs(figure, CorrectionInputs(options));
    const IsotopeTable table = LoadIsotopeTable(options.table);
    PlotPlan plan = correctedPlan(options, figure, table, in);
    plan.inputs = std::move(inputs);
    return plan;
}

// What plot can draw: the command whose calculation it shows, that command's
// options, whether --cut may choose the window's calculation for it instead of
// the exact one, whether it draws a batch (and so takes --sample ...), and how
// its words become the figures.
struct PlotKind {
    std::string_view name;
    std::span<const KnownOption> options;
    bool cuts;
    bool batches;
    PlotPlan (*plan)(const std::vector<std::string>& words, const FigureOptions& figure, std::istream& in);
};

const std::array<PlotKind, 4> kPlotKinds = {{
    {"native", kPatternKnownOptions, true, false,
     [](const std::vector<std::string>& words, const FigureOptions& figure, std::istream& in) {
         return patternPlan(false, figure, words, in);
     }},
    {"mixture", kPatternKnownOptions, true, false,
     [](const std::vector<std::string>& words, const FigureOptions& figure, std::istream& in) {
         return patternPlan(true, figure, words, in);
     }},
    {"simulate", kSimulateKnownOptions, false, false,
     [](const std::vector<std::string>& words, const FigureOptions& figure, std::istream&) {
         return simulationPlan(words, figure);
     }},
    {"correct", kCorrectKnownOptions, false, true,
     [](const std::vector<std::string>& words, const FigureOptions& figure, std::istream& in) {
         return correctionPlan(words, figure, in);
     }},
}};

// The figure's options and those of the kind, or of every kind for kind == nullptr.
std::vector<KnownOption> plotOptions(const PlotKind* kind)
{
    std::vector<KnownOption> options(kFigureKnownOptions.begin(), kFigureKnownOptions.end());
    for (const PlotKind& k : kPlotKinds)
        if (kind == nullptr || kind == &k)
            for (const KnownOption& option : k.options)
                if (std::none_of(options.begin(), options.end(),
                                 [&](const KnownOption& o) { return o.name == option.name; }))
                    options.push_back(option);
    return options;
}

// The folder of -o DIR/, made with its parents where it is missing. Throws
// CalculationError when it cannot be made or something else is there.
void makeFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw CalculationError("The folder " + PathForMessage(folder) + " for the figures could not be made: "
                               + error.message() + ".");
    if (!std::filesystem::is_directory(folder, error))
        throw CalculationError("The figures cannot go into " + PathForMessage(folder) + ": it is no folder.");
}

}  // namespace

int RunPlot(const std::vector<std::string>& args, std::istream& in, std::ostream& err)
{
    const std::size_t at = FirstValuePosition(args, plotOptions(nullptr));
    if (at == args.size())
        throw UsageError{std::string("plot needs what to draw: ") + kKinds};
    const auto kind = std::find_if(kPlotKinds.begin(), kPlotKinds.end(),
                                   [&](const PlotKind& k) { return k.name == args[at]; });
    if (kind == kPlotKinds.end())
        throw UsageError{"plot draws " + std::string(kKinds) + ", not " + InputExcerpt(args[at])};
    std::vector<std::string> words(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(at));
    words.insert(words.end(), args.begin() + static_cast<std::ptrdiff_t>(at) + 1, args.end());

    const ScannedWords scanned = ScanWords(words, plotOptions(&*kind));
    if (scanned.has("--format"))
        throw UsageError{"plot takes no --format: the extension of -o FILE chooses SVG or PNG (--image for a "
                         "folder)"};
    const FigureOptions figure = FigureOptionsOf(scanned);
    if (figure.cut && !kind->cuts)
        throw UsageError{"plot " + std::string(kind->name) + " takes no --cut: it always calculates exact "
                         "patterns; --cut draws native and mixture as the window calculates them"};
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
    if (!figure.toFolder && plan.figures.size() + plan.failures.size() > 1)
        throw UsageError{"plot writes one figure into -o FILE, and these measurements make "
                         + std::to_string(plan.figures.size() + plan.failures.size())
                         + "; give -o a folder (ending in /) for one file each, or choose with --sample and "
                           "--metabolite"};
    if (figure.toFolder)
        for (const std::filesystem::path& path : FigureFolderPaths(plan.figures, figure.format, figure.output))
            RefuseWritingOverInput("the figure " + PathForMessage(path) + " of -o " + PathForMessage(figure.output),
                                   path, plan.inputs);
    for (const std::string& note : plan.notes)
        err << kMessagePrefix << note << '\n';
    int exitCode = kExitOk;
    for (const std::string& failure : plan.failures) {
        err << kMessagePrefix << failure << '\n';
        exitCode = kExitCalculationFailed;
    }
    if (plan.figures.empty())
        return exitCode;
    try {
        const FigureSession session;
        if (figure.toFolder)
            makeFolder(figure.output);
        if (figure.title)
            for (NamedFigure& planned : plan.figures)
                planned.content.title = *figure.title;
        std::vector<std::string> failures;
        if (figure.toFolder)
            failures = WriteFigureFolder(plan.figures, figure.size, figure.format, figure.output).failures;
        else
            try {
                WriteFigure(plan.figures.front().content, figure.size, figure.format, figure.output);
            } catch (const CalculationError& e) {
                failures.emplace_back(e.what());
            }
        // The other figures were still drawn.
        for (const std::string& failure : failures) {
            err << kMessagePrefix << failure << '\n';
            exitCode = kExitCalculationFailed;
        }
    } catch (const CalculationError& e) {
        err << kMessagePrefix << e.what() << '\n';
        return kExitCalculationFailed;
    }
    return exitCode;
}
