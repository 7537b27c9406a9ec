#include "plot_correction.h"

#include "cluster_description.h"
#include "cluster_figures.h"
#include "cluster_groups.h"
#include "command_inputs.h"
#include "commands.h"
#include "correction_files.h"
#include "correction_options.h"
#include "correction_run.h"
#include "figure_content.h"
#include "figure_file_names.h"
#include "input_text.h"
#include "isocorrector_inputs.h"
#include "message_text.h"
#include "number_text.h"
#include "option_table.h"

#include <algorithm>
#include <array>
#include <optional>
#include <sstream>
#include <utility>

namespace {

constexpr const char* kSampleTitle = "sample";  // the fraction of the unlabeled species in its own cluster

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
std::vector<BatchCluster> correctedClusters(const CorrectionOptions& options, const CorrectionInputTexts& read,
                                            std::istream& in, std::vector<std::string>& notes)
{
    KeptClusters sink;
    CorrectFromInputs(options, read, in, sink, "draw");
    notes.insert(notes.end(), sink.notes.begin(), sink.notes.end());
    return std::move(sink.kept);
}

// The clusters of --sample and --metabolite alone, in their order. Throws
// CalculationError when none is left.
std::vector<BatchCluster> chosenClusters(std::vector<BatchCluster> clusters, const FigureOptions& figure)
{
    std::vector<BatchCluster> chosen;
    for (BatchCluster& cluster : clusters)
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

// correct, its words checked: what CorrectionPlan draws.
PlotPlan correctedPlan(const CorrectionOptions& options, const FigureOptions& figure, const CorrectionInputTexts& read,
                       std::istream& in)
{
    // The groups' column is read from the measurements as the correction
    // reads them: a batch's tables are read ahead.
    const std::string& measurementsPath = options.positional.front();
    const std::string& measurements = read.texts.measurements;
    std::istream& input = in;
    if (figure.groupBy)
        CheckGroupColumn(measurements, CommandLineInputName(measurementsPath), *figure.groupBy);
    PlotPlan plan;
    std::vector<BatchCluster> chosen = chosenClusters(correctedClusters(options, read, input, plan.notes), figure);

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

}  // namespace

// correct: a figure per cluster, per group of --group-by, or per metabolite
// with --stacked (one tracer); the clusters of --sample and --metabolite alone.
PlotPlan CorrectionPlan(const std::vector<std::string>& words, const FigureOptions& figure, std::istream& in)
{
    CorrectionOptions options = ParseCorrectionOptions(words, CommandOptions("correct"));
    CheckTracerWords(options, "plot correct");
    CheckCorrectionWords(options, "plot correct");
    if (HasSeveralTracers(options) && figure.stacked)
        throw UsageError{"plot correct with " + TracerCountWord(options.model.tracers.size())
                         + " tracers draws a figure per cluster or per group; --stacked is for one tracer"};
    if (options.noise || options.replicates || options.seed || options.explain || options.explainFile)
        throw UsageError{"plot correct draws the corrected fractions; --noise, --replicates, --seed, --explain and "
                         "--explain-file are correct's"};
    if (!options.metabolites && (figure.groupBy || figure.sample || figure.metabolite))
        throw UsageError{"plot correct takes --group-by, --sample and --metabolite for a measurements table "
                         "(--metabolites FILE MEASUREMENTS), not for one typed cluster"};
    InputFiles inputs = CheckedPlotInputs(figure, CorrectionInputs(options));
    // IsoCorrectoR's files are told by their headers and may set the tracers.
    CorrectionInputTexts read;
    ReadCorrectionInputs(options, figure.groupBy, in, read);
    PlotPlan plan = correctedPlan(options, figure, read, in);
    plan.inputs = std::move(inputs);
    return plan;
}
