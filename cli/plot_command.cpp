#include "commands.h"

#include "calculation_error.h"
#include "correction_options.h"
#include "correction_run.h"
#include "figure_content.h"
#include "figure_file.h"
#include "figure_options.h"
#include "figure_session.h"
#include "formula_batch.h"
#include "message_text.h"
#include "mixture_calculation.h"
#include "pattern_calculator.h"
#include "pattern_options.h"
#include "simulation.h"
#include "species_fractions.h"

#include <algorithm>
#include <array>
#include <optional>
#include <ostream>
#include <span>

namespace {

constexpr const char* kKinds = "native, mixture, simulate or correct";
constexpr char kDecimalMark = '.';
constexpr double kWholeCluster = 1;  // the fraction of the unlabeled species in its own cluster

// A calculation's message with what it was about in front, as the commands print it.
CalculationError about(const std::string& what, const CalculationError& e)
{
    return CalculationError(what + ": " + e.what());
}

// native and mixture: the words of those commands. The exact pattern unless
// cut asks for the window's calculation.
FigureContent patternContent(bool mixture, bool cut, const std::vector<std::string>& words, std::istream& in)
{
    const PatternOptions options = ParsePatternOptions(words);
    const PatternCalculation calculation = cut ? PatternCalculation::Cut : PatternCalculation::Exact;
    if (!mixture && options.positional.size() != 1)
        throw UsageError{"plot native needs one formula (or - to read it from standard input)"};
    if (mixture && options.positional.size() < 2)
        throw UsageError{"plot mixture needs a formula (or -) and at least one fraction"};
    const FormulaInput input = SingleFormula(options.positional.front(), in);
    PatternCalculator calculator(options.table, calculation == PatternCalculation::Exact);
    try {
        if (!mixture) {
            const PatternCalculator::Result native = calculator.calculate(input.formula);
            return NativeFigure(input.formula,
                                NativeStateOf(native.Pattern, native.AtomCountC, native.AtomCountX, kDecimalMark),
                                calculation);
        }
        const MixtureCalculation result =
            CalculateMixture(calculator, input.formula, FractionsColumn(options.positional, 1));
        return MixtureFigure(input.formula, result.native, result.mixture.values, calculation);
    } catch (const CalculationError& e) {
        throw about(DescribeInput(input), e);
    }
}

// simulate without the precision estimate: the simulated cluster beside the unlabeled one.
FigureContent simulationContent(const std::vector<std::string>& words, std::istream&)
{
    const CorrectionOptions options = ParseCorrectionOptions(words, kSimulateKnownOptions);
    const Tracer tracer = ParseTracerOption(options.tracer);
    if (options.tracers.size() > 1)
        throw UsageError{"plot simulate draws the cluster of one tracer"};
    if (options.noise || options.replicates || options.seed)
        throw UsageError{"plot simulate draws the simulated cluster; --noise, --replicates and --seed estimate "
                         "a precision, which simulate prints"};
    if (options.positional.size() < 2)
        throw UsageError{"plot simulate needs a formula and the fractions of the species with 0, 1 ... labeled "
                         "atoms"};
    CheckResolutionWords(options, "plot simulate");
    const LabeledMolecule molecule{options.positional.front(), options.derivative.value_or(""), options.labelable};
    try {
        const IsotopeTable table = LoadIsotopeTable(options.table);
        const SpeciesPatterns patterns
            = BuildModelPatterns(table, options.table.string(), molecule, tracer, options.model).patterns;
        const std::vector<double> fractions = ParseSpeciesFractions(options.positional);
        const int peaks = options.peaks.value_or(patterns.labelable);
        return SimulationFigure(molecule, SimulateCluster(patterns, {kWholeCluster}, peaks),
                                SimulateCluster(patterns, fractions, peaks));
    } catch (const CalculationError& e) {
        throw about(InputExcerpt(molecule.formula), e);
    }
}

// The first cluster of a batch, the only one that plot can draw.
struct FirstCluster : CorrectionSink {
    std::optional<BatchCluster> kept;
    void cluster(const BatchCluster& done) override
    {
        if (!kept)
            kept = done;
    }
    void row(const BatchRow&, const ClusterCorrection*) override {}
};

// correct: one cluster, typed or the only one of a batch.
FigureContent correctionContent(const std::vector<std::string>& words, std::istream& in)
{
    const CorrectionOptions options = ParseCorrectionOptions(words, kCorrectKnownOptions);
    const Tracer tracer = ParseTracerOption(options.tracer);
    if (options.tracers.size() > 1)
        throw UsageError{"plot correct draws the correction of one tracer"};
    CheckCorrectionWords(options, "plot correct");
    const IsotopeTable table = LoadIsotopeTable(options.table);
    FirstCluster first;
    const std::size_t clusters = CorrectFromOptions(options, tracer, table, in, first, "draw");
    if (clusters != 1)
        throw UsageError{"plot draws one cluster per figure, and the measurements hold " + std::to_string(clusters)
                         + "; give each its own file"};
    const BatchCluster& cluster = *first.kept;
    if (cluster.outcome != ClusterOutcome::Corrected) {
        std::string problems;
        for (const std::string& problem : cluster.problems)
            problems += (problems.empty() ? "" : " ") + problem;
        throw CalculationError(problems);
    }
    return CorrectionFigure(cluster);
}

// What plot can draw: the command whose calculation it shows, that command's
// options, whether --cut may choose the window's calculation for it instead of
// the exact one, and how its words become the figure's content.
struct PlotKind {
    std::string_view name;
    std::span<const KnownOption> options;
    bool cuts;
    FigureContent (*content)(const std::vector<std::string>& words, bool cut, std::istream& in);
};

const std::array<PlotKind, 4> kPlotKinds = {{
    {"native", kPatternKnownOptions, true,
     [](const std::vector<std::string>& words, bool cut, std::istream& in) {
         return patternContent(false, cut, words, in);
     }},
    {"mixture", kPatternKnownOptions, true,
     [](const std::vector<std::string>& words, bool cut, std::istream& in) {
         return patternContent(true, cut, words, in);
     }},
    {"simulate", kSimulateKnownOptions, false,
     [](const std::vector<std::string>& words, bool, std::istream& in) { return simulationContent(words, in); }},
    {"correct", kCorrectKnownOptions, false,
     [](const std::vector<std::string>& words, bool, std::istream& in) { return correctionContent(words, in); }},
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
        throw UsageError{"plot takes no --format: the extension of -o FILE chooses SVG or PNG"};
    const FigureOptions figure = FigureOptionsOf(scanned);
    if (figure.cut && !kind->cuts)
        throw UsageError{"plot " + std::string(kind->name) + " takes no --cut: it always calculates exact "
                         "patterns; --cut draws native and mixture as the window calculates them"};

    FigureContent content;
    try {
        content = kind->content(WordsWithoutFigureOptions(scanned), figure.cut, in);
    } catch (const CalculationError& e) {
        err << kMessagePrefix << e.what() << '\n';
        return kExitCalculationFailed;
    }
    try {
        const FigureSession session;
        WriteFigure(content, figure.size, figure.format, figure.output);
    } catch (const CalculationError& e) {
        err << kMessagePrefix << e.what() << '\n';
        return kExitCalculationFailed;
    }
    return kExitOk;
}
