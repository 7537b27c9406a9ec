/*
 * Runs the correct and simulate commands for two tracers, whose values are typed as NAME=VALUE
 * words or, for correct, read from batch tables. CheckTwoTracerWords comes first, because the
 * other functions rely on its checks for the form of the words. Both commands then load the
 * isotope table, build the patterns, calculate, and write results to out and warnings to err.
 * Replicates for the confidence or precision follow only when a noise level is set. Each progress
 * bar is finished before other text goes to err, and a CalculationError ends as a message with
 * kExitCalculationFailed.
 */
#include "two_tracer_commands.h"

#include "calculation_error.h"
#include "commands.h"
#include "correct_extras.h"
#include "correction_model.h"
#include "job_count.h"
#include "message_text.h"
#include "number_text.h"
#include "progress_bar.h"
#include "correction_run.h"
#include "two_tracer_batch.h"
#include "two_tracer_correction.h"
#include "two_tracer_report.h"
#include "two_tracer_simulation.h"
#include "two_tracer_uncertainty.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <utility>

namespace {

constexpr char kDecimalMark = '.';
constexpr char kNameSeparator = '=';

// The calculations take the bare elements, in the same order as labels, while the reports take the
// labels themselves.
std::array<std::string, 2> elementsOf(const std::array<TracerLabel, 2>& labels)
{
    return {labels[0].tracer.element, labels[1].tracer.element};
}

// The NAME=VALUE words after the formula, split; the values as written.
std::vector<std::pair<std::string, std::string>> namedWords(const CorrectionOptions& options)
{
    std::vector<std::pair<std::string, std::string>> named;
    // Starts at 1 because word 0 is the formula.
    for (std::size_t i = 1; i < options.positional.size(); ++i) {
        const std::string& word = options.positional[i];
        const std::size_t separator = word.find(kNameSeparator);
        // Splits at the first separator: in "C1N0=3" it is at position 4, giving "C1N0" and "3". A
        // separator must be there, as CheckTwoTracerWords demands; without one, npos + 1 wraps to
        // 0 and the whole word would become both name and value.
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
        // One unreadable value fails the whole list, so the result has as many entries as words,
        // in the same order, duplicates included.
        if (!value)
            throw CalculationError("The " + kind + " of " + InputExcerpt(name) + ", \"" + InputExcerpt(text)
                                   + "\", is not a number." + DecimalSeparatorHint(text, kDecimalMark));
        numbers.emplace_back(name, *value);
    }
    return numbers;
}

// Needs at least the formula among the positional words. A derivative that was not given is passed
// as an empty string.
TwoTracerPatterns buildPatterns(const CorrectionOptions& options, const std::array<TracerLabel, 2>& labels,
                                const IsotopeTable& table, const ProgressReport& progress)
{
    const LabeledMolecule molecule{options.positional.front(), options.derivative.value_or(""), std::nullopt};
    return BuildTwoTracerPatterns(table, options.table.string(), molecule, labels, options.model.resolution,
                                  progress);
}

// The confidence of each corrected cluster; nullopt without a noise level.
std::optional<std::vector<TwoTracerClusterUncertainty>> confidence(const CorrectionOptions& options,
                                                                   const std::array<TracerLabel, 2>& labels,
                                                                   const std::optional<ReplicateSetup>& setup,
                                                                   std::span<const TwoTracerCluster> clusters,
                                                                   std::ostream& err)
{
    if (!setup)
        return std::nullopt;
    // This bar draws on the same stream as the caller's, so the caller has to finish its own
    // before calling.
    ProgressBar bar(err, IsTerminalStandardError(err), "confidence");
    // The estimates are matched to the clusters by position, so their order must be that of
    // clusters.
    std::optional<std::vector<TwoTracerClusterUncertainty>> estimates =
        EstimateTwoTracerUncertainties(clusters, elementsOf(labels), setup->noise, setup->replicates, setup->seed,
                                       options.jobs.value_or(DefaultJobCount()), bar.report());
    bar.finish();
    return estimates;
}

// The confidence lines of one corrected cluster for the text report, and
// (naming the cluster by heading) for standard error why it has none.
std::string confidenceText(const TwoTracerCluster& cluster, const std::array<TracerLabel, 2>& labels,
                           const ReplicateSetup& setup, const TwoTracerClusterUncertainty& estimate,
                           const std::string& heading, std::ostream& err)
{
    // Reads through cluster.patterns and cluster.correction, so callers must pass a cluster that
    // has a correction.
    if (estimate.uncertainty)
        return TwoTracerConfidenceText(*cluster.patterns, labels, *cluster.correction, *estimate.uncertainty, setup);
    // The reason goes to err under the heading and is also returned without it, to stand below the
    // cluster in the text report. In TSV output the returned text is not printed, so err is where
    // the reader learns of it.
    const std::string problem = "no confidence: " + estimate.problem;
    err << std::string(kMessagePrefix) + heading + ": " + problem + "\n";
    return problem + "\n";
}

// The TSV's header: with a noise level, the confidence columns too.
std::string tsvHeader(const std::array<TracerLabel, 2>& labels, bool replicated)
{
    std::string header = TwoTracerTsvHeader(labels);
    if (replicated) {
        // Relies on the header ending in a line break: "a\n" becomes "a", then the confidence
        // columns and a new line break follow. A header without one would lose its last character.
        header.pop_back();  // the line break, to append the columns before it
        header += TwoTracerConfidenceTsvColumns(labels) + "\n";
    }
    return header;
}

}  // namespace

// Reads tracers[0] and tracers[1] unchecked, so HasTwoTracers must hold. The order typed is kept
// and decides which tracer comes first in the patterns and reports.
std::array<TracerLabel, 2> TwoTracerLabels(const CorrectionOptions& options)
{
    std::array<TracerLabel, 2> labels;
    for (std::size_t t = 0; t < 2; ++t)
        labels[t] = {ParseTracerOption(options.tracers[t]), std::nullopt, options.model.tracerOptions};
    return labels;
}

TwoTracerCluster CorrectTypedTwoTracerCluster(const CorrectionOptions& options,
                                              const std::array<TracerLabel, 2>& labels, const IsotopeTable& table,
                                              const ProgressReport& progress)
{
    const std::string& formula = options.positional.front();
    TwoTracerCluster cluster;
    cluster.metabolite = formula;
    cluster.derivative = options.derivative.value_or("");
    cluster.molecule = {formula, cluster.derivative, std::nullopt};
    cluster.resolution = options.model.resolution;
    // Read before the patterns are built, so that a value that is not a number fails before the
    // long calculation.
    cluster.measured = namedNumbers(namedWords(options), "value");
    // The cluster shares ownership of the patterns, because the confidence and the reports read
    // them through cluster.patterns after this function has returned.
    const auto patterns = std::make_shared<const TwoTracerPatterns>(buildPatterns(options, labels, table, progress));
    cluster.patterns = patterns;
    cluster.correction = CorrectTwoTracerCluster(*patterns, elementsOf(labels), cluster.measured, progress);
    // A peak measured as one is a warning, not a failure: its species are fitted as one.
    for (const std::string& note : TwoTracerPeakNotes(*patterns, cluster.correction))
        cluster.warnings.push_back(InputExcerpt(formula) + ": " + note);
    // A missing correction is recorded as a problem instead of thrown, so the caller still gets
    // the cluster with its patterns and measured values and decides what to print.
    if (!cluster.correction)
        cluster.problems.push_back(InputExcerpt(formula) + ": Every measured value is 0, so there is no result.");
    return cluster;
}

bool HasTwoTracers(const CorrectionOptions& options) { return options.tracers.size() == 2; }

// Refuses what two tracers cannot take, from general to particular: first the pair itself and the
// options for one tracer alone, which apply to batches too, then the rules for a single typed
// cluster. Throws UsageError at the first fault found.
void CheckTwoTracerWords(const CorrectionOptions& options, const std::string& command)
{
    const std::array<TracerLabel, 2> labels = TwoTracerLabels(options);
    if (const std::string problem = TwoTracerPairProblem(labels[0].tracer, labels[1].tracer); !problem.empty())
        throw UsageError{command + " --tracer: " + problem};
    if (options.groupBy || options.explain || options.explainFile)
        throw UsageError{command + " with two tracers reports the corrected species alone; --group-by, --explain "
                                   "and --explain-file are for one tracer"};
    // A batch returns here, since the checks below concern a formula and values typed on the
    // command line.
    if (options.metabolites) {
        CheckCorrectionWords(options, command);  // a batch may take its resolving power from its rows
        return;
    }
    if (options.derivatives)
        throw UsageError{"--derivatives FILE goes with --metabolites FILE; for one cluster use --derivative "
                         "FORMULA"};
    if (options.labelable)
        throw UsageError{"--labelable is for one tracer; with two, every atom of each tracer element can carry "
                         "its label"};
    if (options.peaks)
        throw UsageError{command + " with two tracers prints the cluster of every peak; --peaks is for one tracer"};
    if (options.positional.size() < 2)
        throw UsageError{command + " with two tracers needs a formula and NAME=VALUE words, such as C0N0=100 "
                                   "C1N0=3"};
    for (std::size_t i = 1; i < options.positional.size(); ++i) {
        const std::string& word = options.positional[i];
        const std::size_t separator = word.find(kNameSeparator);
        // Refuses three forms: "C0N0" has no separator, "=100" has no name (separator at 0), and
        // "C0N0=" has no value (separator 4, and 4 + 1 is the length 5). Whether the value is a
        // number is found later, in namedNumbers.
        if (separator == std::string::npos || separator == 0 || separator + 1 == word.size())
            throw UsageError{command + " with two tracers names each value by its label counts, NAME=VALUE (C0N0=100), "
                                       "not \"" + InputExcerpt(word) + "\""};
    }
    CheckResolutionWords(options, command);
}

// The counterpart for one tracer, where values go by position: a separator in any word after the
// formula shows that named peaks of two tracers were meant.
void CheckNoNamedValues(const CorrectionOptions& options, const std::string& command)
{
    for (std::size_t i = 1; i < options.positional.size(); ++i)
        if (options.positional[i].find(kNameSeparator) != std::string::npos)
            throw UsageError{command + ": \"" + InputExcerpt(options.positional[i])
                             + "\" names a peak of two tracers, but one tracer is given: give --tracer twice, or "
                               "the values in order"};
}

// Has two separate paths. With --metabolites a whole batch is corrected and then reported, and
// clusters without a result do not stop the others; otherwise the single cluster typed on the
// command line is corrected and reported.
int CorrectTwoTracers(const CorrectionOptions& options, std::istream& in, std::ostream& out, std::ostream& err)
{
    const std::array<TracerLabel, 2> labels = TwoTracerLabels(options);
    const bool tsv = options.format == OutputFormat::Tsv;
    const std::optional<ReplicateSetup> setup = CorrectReplicateSetup(options);
    // Collects the lines shown with a corrected cluster's text: the resolution and its correction
    // limit if there is one, then the peak notes. The resolution is an argument because in a batch
    // it is the cluster's own, while a typed cluster takes it from the options.
    const auto limitNote = [&](const TwoTracerCluster& cluster, const std::optional<Resolution>& resolution) {
        std::vector<std::string> all;
        if (resolution)
            all = {"High resolution: " + ResolutionText(*resolution) + ".",
                   "Correction limit " + CorrectionLimitText(cluster.patterns->limit) + "."};
        const std::vector<std::string> notes = TwoTracerPeakNotes(*cluster.patterns, cluster.correction);
        all.insert(all.end(), notes.begin(), notes.end());
        return all;
    };
    if (options.metabolites) {
        // Declared outside the try block because the report below it uses them; the block covers
        // the reading and calculating, so a failure there leaves no partial report.
        TwoTracerBatch batch;
        std::optional<std::vector<TwoTracerClusterUncertainty>> estimates;
        // The batch is reported once it is whole; the bar is erased before.
        ProgressBar bar(err, IsTerminalStandardError(err), "correcting");
        try {
            const IsotopeTable table = LoadIsotopeTable(options.table);
            BatchTexts texts;
            const CorrectionTables tables = ReadBatchTables(options, in, texts);
            batch = CorrectTwoTracerBatch(table, options.table.string(), labels, tables, options.model, bar.report());
            // Erased here because confidence draws a bar of its own on the same terminal line.
            bar.finish();
            if (batch.clusters.empty())
                throw NothingMeasured(tables.measurementsName, "correct");
            estimates = confidence(options, labels, setup, batch.clusters, err);
        } catch (const CalculationError& e) {
            bar.finish();
            // Flushed first so that output and message keep their order when both streams go to
            // the same place.
            out << std::flush;
            err << kMessagePrefix << e.what() << '\n';
            return kExitCalculationFailed;
        }
        // In TSV the notes go to err so that out holds nothing but the table; in text they open
        // the report.
        for (const std::string& line : batch.notes) {
            if (tsv)
                err << std::string(kMessagePrefix) + line + "\n";
            else
                out << line << '\n';
        }
        // The header is written before the loop and the rows after it. In TSV the loop itself
        // sends messages to err and works out the exit code.
        if (tsv)
            out << tsvHeader(labels, setup.has_value());
        bool failed = false;
        for (const TwoTracerCluster& cluster : batch.clusters) {
            for (const std::string& line : cluster.warnings)
                err << std::string(kMessagePrefix) + line + "\n";
            for (const std::string& line : cluster.problems)
                err << std::string(kMessagePrefix) + line + "\n";
            // One cluster without a correction makes the exit code a failure, though the rest are
            // still reported. The check below also guards the later uses of *cluster.correction.
            failed = failed || !cluster.correction;
            if (!cluster.correction)
                continue;
            // For sample A, metabolite X and formula C5H9NO4 this gives "sample A, metabolite X
            // (C5H9NO4)"; the sample and derivative parts drop out when empty.
            std::string heading = (cluster.sample.empty() ? "" : "sample " + InputExcerpt(cluster.sample) + ", ")
                                  + "metabolite " + InputExcerpt(cluster.metabolite) + " ("
                                  + InputExcerpt(cluster.molecule.formula) + ")";
            if (!cluster.derivative.empty())
                heading += ", derivative " + InputExcerpt(cluster.derivative) + " ("
                           + InputExcerpt(cluster.molecule.derivative) + ")";
            // The cluster's index is its address minus the start of the vector, which works
            // because the loop variable is a reference; with a copy the index would be
            // meaningless. The call is made for TSV too, so that the reason for a missing
            // confidence reaches err.
            const std::string notes =
                estimates ? confidenceText(cluster, labels, *setup,
                                           (*estimates)[static_cast<std::size_t>(&cluster - batch.clusters.data())],
                                           heading, err)
                          : std::string();
            if (tsv)
                continue;
            // An empty line separates the blocks; the batch's first cluster gets one only when
            // notes stand above it.
            out << (&cluster == &batch.clusters.front() && batch.notes.empty() ? "" : "\n")
                << TwoTracerCorrectionText(heading, *cluster.patterns, labels, limitNote(cluster, cluster.resolution),
                                           *cluster.correction)
                << notes;
        }
        // A null pointer stands for no noise level, in step with tsvHeader, which adds the
        // confidence columns only with one.
        if (tsv)
            ForEachTwoTracerTsvRow(batch, labels, estimates ? &*estimates : nullptr,
                                   [&out](const std::string& row) { out << row; });
        out << std::flush;
        return failed ? kExitCalculationFailed : kExitOk;
    }

    const std::string& formula = options.positional.front();
    ProgressBar bar(err, IsTerminalStandardError(err), "correcting");
    try {
        const IsotopeTable table = LoadIsotopeTable(options.table);
        const TwoTracerCluster cluster = CorrectTypedTwoTracerCluster(options, labels, table, bar.report());
        bar.finish();
        for (const std::string& line : cluster.warnings)
            err << std::string(kMessagePrefix) + line + "\n";
        for (const std::string& line : cluster.problems)
            err << std::string(kMessagePrefix) + line + "\n";
        // Null when there is no correction: the TSV rows are still written and take the null,
        // while the text report is left out.
        const TwoTracerCorrection* correction = cluster.correction ? &*cluster.correction : nullptr;
        // The single cluster is passed as a span of one, so its estimate is the front element.
        const std::optional<std::vector<TwoTracerClusterUncertainty>> estimates =
            confidence(options, labels, setup, std::span(&cluster, 1), err);
        std::string notes;
        // Tells apart an estimate that was not looked at (no value) from one that gave no
        // confidence (null pointer).
        std::optional<const TwoTracerUncertainty*> confidenceFields;
        if (estimates && correction) {
            notes = confidenceText(cluster, labels, *setup, estimates->front(), InputExcerpt(formula), err);
            confidenceFields = estimates->front().uncertainty ? &*estimates->front().uncertainty : nullptr;
        }
        if (tsv) {
            out << tsvHeader(labels, setup.has_value());
            // Writes each value as it was typed, not the number parsed from it. The last argument
            // has three states: no value without a noise level, a null pointer with a noise level
            // but no confidence, and otherwise a pointer to the estimate. The first two must stay
            // distinct, because the header has confidence columns as soon as a noise level is set.
            for (const auto& [name, value] : namedWords(options))
                out << TwoTracerTsvRow({"", formula, cluster.derivative, name, value, 0, std::nullopt},
                                       cluster.patterns.get(), labels, correction,
                                       setup ? std::optional(confidenceFields.value_or(nullptr)) : std::nullopt);
        } else if (correction) {
            out << TwoTracerCorrectionText(InputExcerpt(formula), *cluster.patterns, labels,
                                           limitNote(cluster, options.model.resolution), *correction)
                << notes;
        }
    } catch (const CalculationError& e) {
        bar.finish();
        out << std::flush;
        err << kMessagePrefix << InputExcerpt(formula) << ": " << e.what() << '\n';
        return kExitCalculationFailed;
    }
    out << std::flush;
    return kExitOk;
}

// Expects checked words and a setup already drawn from the options; without a setup the cluster
// alone is printed.
int SimulateTwoTracers(const CorrectionOptions& options, const std::optional<ReplicateSetup>& setup,
                       std::ostream& out, std::ostream& err)
{
    const std::array<TracerLabel, 2> labels = TwoTracerLabels(options);
    const std::string& formula = options.positional.front();
    const bool tsv = options.format == OutputFormat::Tsv;
    // One bar for the patterns and the replicates: the run as a whole may be long.
    ProgressBar bar(err, IsTerminalStandardError(err), "simulating");
    try {
        const IsotopeTable table = LoadIsotopeTable(options.table);
        // Numbers are checked before the patterns are built, so a bad fraction fails early; the
        // names are used afterwards, together with the patterns.
        const std::vector<std::pair<std::string, double>> fractions = namedNumbers(namedWords(options), "fraction");
        const TwoTracerPatterns patterns = buildPatterns(options, labels, table, bar.report());
        bar.finish();
        const std::vector<double> cluster = SimulateTwoTracerCluster(patterns, elementsOf(labels), fractions);
        // The fractions typed by name are first turned into shares for the patterns' species, the
        // form in which the note about shared peaks takes them.
        const std::string shared =
            SharedIsotopologueNote(patterns, TwoTracerSpeciesShares(patterns, elementsOf(labels), fractions));
        for (const std::string& merged : patterns.mergedNotes)
            err << std::string(kMessagePrefix) + InputExcerpt(formula) + ": " + merged + "\n";
        if (!shared.empty())
            err << std::string(kMessagePrefix) + InputExcerpt(formula) + ": " + shared + "\n";
        if (!setup) {
            out << TwoTracerSimulationText(patterns, cluster, tsv) << std::flush;
            return kExitOk;
        }
        // Starts again from the patterns and typed fractions, not from the cluster above, which
        // serves the text report. It also takes up the bar once more, so finish() is needed a
        // second time.
        const TwoTracerPrecision precision =
            SimulateTwoTracerReplicates(patterns, elementsOf(labels), fractions, setup->noise, setup->replicates,
                                        setup->seed, DefaultJobCount(), bar.report());
        bar.finish();
        const PrecisionReport report = TwoTracerPrecisionReport(patterns, labels, precision);
        if (tsv)
            out << PrecisionTsv(report);
        else
            out << TwoTracerSimulationText(patterns, cluster, false) << '\n' << PrecisionText(report, *setup);
        out << std::flush;
    } catch (const CalculationError& e) {
        // Erases a bar left by the step that threw, so that the message starts on a clean line.
        bar.finish();
        err << kMessagePrefix << InputExcerpt(formula) << ": " << e.what() << '\n';
        return kExitCalculationFailed;
    }
    return kExitOk;
}
