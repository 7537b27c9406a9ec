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
#include "job_count.h"
#include "worker_pool.h"
#include "message_text.h"
#include "number_text.h"
#include "option_table.h"
#include "peak_note_tally.h"
#include "problem_tally.h"

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>
#include <utility>

namespace {

constexpr const char* kSampleTitle = "sample";  // the fraction of the unlabeled species in its own cluster

// told: the cluster's problems to tell (ProblemTally's first of each cause).
std::string clusterFailure(const BatchCluster& cluster, const std::vector<std::string>& told)
{
    std::string problems;
    for (const std::string& problem : told)
        problems += (problems.empty() ? "" : " ") + problem;
    if (problems.empty())
        problems = "it is measured as 0 at every position, so there is no corrected distribution to draw.";
    const std::string place = ClusterDescription(cluster, DescriptionStyle::Names);
    return place.empty() ? problems : place + ": " + problems;
}

// One bar of a stacked figure and what it is of: the metabolite and
// derivative of its cluster or group, its molecule and the patterns that name
// its species.
struct StackedEntry {
    std::string metabolite;
    std::string derivative;
    const LabeledMolecule* molecule = nullptr;
    const ModelledPatterns* modelled = nullptr;
    StackedBar bar;
};

// The title of a figure of one metabolite (and derivative): its name where it
// is not the formula itself, then the molecule.
std::string metaboliteTitle(const std::string& metabolite, const LabeledMolecule& molecule)
{
    const std::string name = metabolite == molecule.formula ? std::string() : InputExcerpt(metabolite);
    return (name.empty() ? "" : name + ": ") + MoleculeTitle(molecule);
}

// The stacked figures: one per metabolite and derivative, and for several
// tracers per set of peaks its clusters were measured in (a resolving power
// of a cluster's own can merge others), in the order of their first bar.
void addStackedFigures(PlotPlan& plan, const std::vector<StackedEntry>& entries,
                       const std::optional<std::string>& groupColumn)
{
    using FigureKey = std::tuple<std::string, std::string, std::string>;
    const auto keyOf = [](const StackedEntry& entry) {
        return FigureKey{entry.metabolite, entry.derivative, PeakLayout(entry.modelled)};
    };
    std::vector<FigureKey> order;
    for (const StackedEntry& entry : entries)
        if (std::find(order.begin(), order.end(), keyOf(entry)) == order.end())
            order.push_back(keyOf(entry));
    for (const FigureKey& key : order) {
        std::vector<StackedBar> own;
        const StackedEntry* last = nullptr;
        for (const StackedEntry& entry : entries)
            if (keyOf(entry) == key) {
                own.push_back(entry.bar);
                last = &entry;
            }
        FigureContent content = StackedFigure(metaboliteTitle(last->metabolite, *last->molecule),
                                              groupColumn ? InputExcerpt(*groupColumn) : kSampleTitle, own,
                                              SeveralTracerPatterns(last->modelled));
        if (groupColumn)
            content.note = "each bar the mean of its samples";
        plan.figures.push_back({SafeFileStem({last->metabolite, last->derivative}), std::move(content)});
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
                                            std::vector<std::string>& notes)
{
    KeptClusters sink;
    // --jobs as correct takes it: a batch is corrected on a pool of that many threads.
    WorkerPool pool(options.jobs.value_or(DefaultJobCount()));
    CorrectFromInputs(options, read, sink, "draw", {}, &pool);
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
PlotPlan correctedPlan(const CorrectionOptions& options, const FigureOptions& figure, const CorrectionInputTexts& read)
{
    // The groups' column is read from the measurements as the correction
    // reads them: a batch's tables are read ahead.
    const std::string& measurementsPath = options.positional.front();
    const std::string& measurements = read.texts.measurements;
    if (figure.groupBy)
        CheckGroupColumn(measurements, CommandLineInputName(measurementsPath), *figure.groupBy);
    PlotPlan plan;
    std::vector<BatchCluster> chosen = chosenClusters(correctedClusters(options, read, plan.notes), figure);

    // Each cause told once, as correct tells it; a cluster whose causes were
    // all told before is counted in the lines after the others.
    ProblemTally problems;
    PeakNoteTally peakNotes;
    for (BatchCluster& cluster : chosen) {
        for (std::string& warning : peakNotes.add(cluster))
            plan.notes.push_back(std::move(warning));
        if (cluster.outcome == ClusterOutcome::Corrected)
            continue;
        const std::vector<std::string> told = problems.add(cluster);
        if (!told.empty() || cluster.problems.empty())
            plan.failures.push_back(clusterFailure(cluster, told));
    }
    for (std::string& line : peakNotes.summary())
        plan.notes.push_back(std::move(line));
    for (std::string& line : problems.summary())
        plan.failures.push_back(std::move(line));

    if (figure.heatMap) {
        // A cluster of one stage has no species (i, j) to draw: its own failure, not the others'.
        std::vector<BatchCluster> tandem;
        for (BatchCluster& cluster : chosen) {
            if (cluster.outcome == ClusterOutcome::Corrected && !cluster.modelled->patterns.productLabelable)
                plan.failures.push_back(ClusterDescription(cluster, DescriptionStyle::Names)
                                        + ": --heat-map draws the species (i, j) of an MS/MS cluster; this one is of "
                                          "one stage.");
            else
                tandem.push_back(std::move(cluster));
        }
        plan.figures = CorrectedClusterFigures(tandem, TandemHeatMapFigure);
        return plan;
    }
    if (!figure.groupBy && !figure.stacked) {
        plan.figures = CorrectedClusterFigures(chosen);
        return plan;
    }
    // A stacked bar's species are named M+0, M+1 ...: an MS/MS species would be misnamed.
    for (const BatchCluster& cluster : chosen)
        if (figure.stacked && cluster.modelled && cluster.modelled->patterns.productLabelable)
            throw CalculationError("The metabolites table gives MS/MS molecules (fragment and neutral_loss): "
                                   "--stacked is for one stage; draw a figure per cluster or per group.");
    if (!figure.groupBy) {
        std::vector<StackedEntry> entries;
        for (const BatchCluster& cluster : chosen)
            if (cluster.outcome == ClusterOutcome::Corrected)
                entries.push_back({cluster.metabolite, cluster.derivative, &cluster.molecule, cluster.modelled.get(),
                                   {cluster.sample, cluster.correction->fractions}});
        addStackedFigures(plan, entries, std::nullopt);
        return plan;
    }

    const std::vector<ClusterGroup> groups =
        GroupClustersByColumn(measurements, CommandLineInputName(measurementsPath), *figure.groupBy, chosen,
                              [&plan](const BatchCluster& cluster, const std::string& problem) {
                                  plan.failures.push_back(ClusterDescription(cluster, DescriptionStyle::Names)
                                                          + ": " + problem);
                              });
    std::vector<StackedEntry> entries;
    for (const ClusterGroup& group : groups) {
        if (!figure.stacked) {
            plan.figures.push_back({SafeFileStem({group.value, group.metabolite, group.derivative}),
                                    GroupFigure(group, chosen)});
            continue;
        }
        StackedEntry& entry = entries.emplace_back(
            StackedEntry{group.metabolite, group.derivative, &group.molecule, group.modelled.get(), {group.value, {}}});
        for (const GroupStatistic& fraction : group.fractions)
            entry.bar.fractions.push_back(fraction.mean);
    }
    addStackedFigures(plan, entries, figure.groupBy);
    return plan;
}

}  // namespace

// correct: a figure per cluster, per group of --group-by, or per metabolite
// with --stacked; the clusters of --sample and --metabolite alone.
PlotPlan CorrectionPlan(const std::vector<std::string>& words, const FigureOptions& figure, std::istream& in)
{
    CorrectionOptions options = ParseCorrectionOptions(words, CommandOptions("correct"));
    CheckTracerWords(options, "plot correct");
    CheckCorrectionWords(options, "plot correct");
    if (figure.heatMap && (figure.stacked || figure.groupBy))
        throw UsageError{"plot correct --heat-map draws a figure per MS/MS cluster; --stacked and --group-by draw "
                         "bars"};
    if (figure.heatMap && !options.batch && !options.model.tandem)
        throw UsageError{"plot correct --heat-map draws the species of an MS/MS cluster: give --fragment FORMULA "
                         "(and --neutral-loss FORMULA)"};
    if (options.model.tandem && figure.stacked)
        throw UsageError{"plot correct of an MS/MS cluster draws its figure per cluster or per group; --stacked is "
                         "for one stage"};
    if (options.noise || options.replicates || options.seed || options.explain || options.explainFile)
        throw UsageError{"plot correct draws the corrected fractions; --noise, --replicates, --seed, --explain and "
                         "--explain-file are correct's"};
    if (!options.batch && (figure.groupBy || figure.sample || figure.metabolite))
        throw UsageError{"plot correct takes --group-by, --sample and --metabolite for a measurements table "
                         "(--metabolites FILE MEASUREMENTS), not for one typed cluster"};
    InputFiles inputs = CheckedPlotInputs(figure, CorrectionInputs(options));
    // IsoCorrectoR's files are told by their headers and may set the tracers.
    CorrectionInputTexts read;
    ReadCommandLineInputs(options, figure.groupBy, in, read);
    PlotPlan plan = correctedPlan(options, figure, read);
    plan.inputs = std::move(inputs);
    return plan;
}
