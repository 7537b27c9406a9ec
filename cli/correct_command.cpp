#include "commands.h"

#include "calculation_error.h"
#include "checked_output.h"
#include "cluster_description.h"
#include "cluster_groups.h"
#include "command_inputs.h"
#include "confidence_report.h"
#include "correct_extras.h"
#include "correction_options.h"
#include "correction_report.h"
#include "correction_run.h"
#include "job_count.h"
#include "message_text.h"
#include "option_table.h"
#include "peak_note_tally.h"
#include "problem_tally.h"
#include "progress_bar.h"
#include "worker_pool.h"

#include <map>
#include <optional>
#include <ostream>
#include <span>

namespace {

// Writes each cluster's report as soon as the batch hands it on: its
// problems to err, the text or the TSV rows to out. Throws OutputFailed once
// out has failed, so that the batch stops; out is not flushed per cluster,
// which would cost a write for each of millions of one-row clusters.
class ReportWriter : public CorrectionSink {
public:
    // explanation, when given, gets each cluster's explanation rows.
    ReportWriter(OutputFormat format, const CorrectionModel& model, ClusterNoteMaker& notes,
                 ExplanationFile* explanation, std::ostream& out, std::ostream& err, ProgressBar& bar)
        : format_(format), tracers_(model.tracers), tandem_(model.tandem), notes_(notes), explanation_(explanation), out_(out), err_(err), bar_(bar)
    {
    }

    // Keeps every cluster for groups; with the TSV format it then writes no
    // clusters, the groups being the table.
    void keepClusters() { kept_.emplace(); }
    std::vector<BatchCluster> takeClusters() { return std::move(*kept_); }

    void clusterCount(std::size_t clusters) override { clusters_ = clusters; }
    void tandem() override { tandem_ = true; }

    void prepare(std::span<const NumberedCluster> clusters) override { notes_.prepare(clusters); }

    // The text report opens with the line; the TSV, a table alone, leaves it
    // to standard error.
    void note(const std::string& line) override
    {
        if (format_ == OutputFormat::Text) {
            out_ << line << '\n';
            first_ = false;
        } else {
            err_ << std::string(kMessagePrefix) + line + '\n';
        }
    }

    void cluster(const BatchCluster& cluster) override
    {
        // A message starts on a line of its own, not after the bar.
        if (!cluster.problems.empty() || !cluster.warnings.empty())
            bar_.finish();
        // One write per message: the error stream is unbuffered.
        for (const std::string& line : peakNotes_.add(cluster))
            err_ << std::string(kMessagePrefix) + line + '\n';
        for (const std::string& line : problems_.add(cluster))
            err_ << std::string(kMessagePrefix) + line + '\n';
        if (cluster.outcome == ClusterOutcome::Failed)
            failed_ = true;
        ClusterNotes notes = notes_.notes(cluster, number_++);
        if (explanation_ != nullptr && !notes.explanationTsv.empty())
            explanation_->add(notes.explanationTsv);
        if (kept_)
            kept_->push_back(cluster);
        if (!notes.problems.empty())
            bar_.finish();
        for (const std::string& problem : notes.problems)
            err_ << std::string(kMessagePrefix) + ClusterDescription(cluster, DescriptionStyle::Heading) + ": "
                        + problem + '\n';
        if (format_ == OutputFormat::Text) {
            if (!first_)
                out_ << '\n';
            out_ << CorrectionTextBlock(cluster) << notes.text;
        } else if (!kept_) {
            if (first_)
                out_ << CorrectionTsvHeader(tracers_, tandem_)
                     << (notes_.replicated() ? "\t" + ConfidenceTsvColumns(tracers_, tandem_) : std::string()) << '\n';
            if (notes.uncertainty)
                uncertainties_.emplace(number_ - 1, Kept{std::move(*notes.uncertainty), cluster.measured.size()});
        }
        first_ = false;
        if (!out_)
            throw OutputFailed{};
        if (clusters_ > 0)
            bar_.update(++written_, clusters_);
    }

    void row(const BatchRow& row, const ClusterCorrection* correction) override
    {
        if (format_ == OutputFormat::Tsv && !kept_) {
            std::string line = CorrectionTsvRow(row, correction, tracers_.size(), tandem_);
            if (notes_.replicated()) {
                const auto found = uncertainties_.find(row.cluster);
                line.pop_back();  // the line break, to append the columns before it
                line += ConfidenceTsvFields(found == uncertainties_.end() ? nullptr : &found->second.uncertainty,
                                            row.position, tracers_.size(), tandem_);
                line += '\n';
                if (found != uncertainties_.end() && --found->second.rows == 0)
                    uncertainties_.erase(found);
            }
            out_ << line;
        }
        if (!out_)
            throw OutputFailed{};
    }

    bool failed() const { return failed_; }

    // Each problem cause met more than once, and the peak notes left out for
    // later clusters, summed up after the batch.
    void tellRepeatedProblems()
    {
        std::vector<std::string> lines = peakNotes_.summary();
        for (std::string& line : problems_.summary())
            lines.push_back(std::move(line));
        if (!lines.empty())
            bar_.finish();
        for (const std::string& line : lines)
            err_ << std::string(kMessagePrefix) + line + '\n';
    }

private:
    OutputFormat format_;
    const std::vector<Tracer>& tracers_;
    bool tandem_;  // MS/MS: the TSV adds kTandemTsvColumns
    ClusterNoteMaker& notes_;
    ExplanationFile* explanation_;
    // A corrected cluster's figures until its last row is written (its rows
    // need not stand together): it has one row per measured position.
    struct Kept {
        CorrectionUncertainty uncertainty;
        std::size_t rows = 0;  // still to come
    };
    std::map<std::size_t, Kept> uncertainties_;
    std::size_t number_ = 0;  // the next cluster's number
    std::optional<std::vector<BatchCluster>> kept_;
    std::ostream& out_;
    std::ostream& err_;
    ProgressBar& bar_;
    std::size_t clusters_ = 0;  // 0 until the batch has counted them
    std::size_t written_ = 0;
    bool first_ = true;
    bool failed_ = false;
    ProblemTally problems_;
    PeakNoteTally peakNotes_;
};

}  // namespace

int RunCorrect(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    CorrectionOptions options = ParseCorrectionOptions(args, CommandOptions("correct"));
    CheckTracerWords(options, "correct");
    CheckCorrectionWords(options, "correct");
    CheckCorrectExtraWords(options);
    if (options.explainFile)
        RefuseWritingOverInput("--explain-file " + PathForMessage(*options.explainFile), *options.explainFile,
                               CorrectionInputs(options));
    const std::optional<ReplicateSetup> replicates = CorrectReplicateSetup(options);
    ProgressBar bar(err, IsTerminalStandardError(err), "correcting");
    bool failed = false;
    try {
        // Opened first: a place that cannot take the file is told before any work.
        std::optional<ExplanationFile> explanation;
        if (options.explainFile)
            explanation.emplace(*options.explainFile);
        // IsoCorrectoR's files are told by their headers and may set the tracers.
        CorrectionInputTexts inputs;
        ReadCommandLineInputs(options, options.groupBy, in, inputs);
        const IsotopeTable& table = inputs.table;
        // One pool for the whole run: the clusters are corrected, and their
        // replicates drawn, on its threads, a block of clusters at a time.
        WorkerPool pool(options.jobs.value_or(DefaultJobCount()));
        ClusterNoteMaker notes(table, options.table.string(),
                               {replicates, options.format == OutputFormat::Text, options.explain,
                                options.explainFile.has_value()},
                               pool);
        ReportWriter writer(options.format, options.model, notes, explanation ? &*explanation : nullptr, out,
                            err, bar);
        // The groups' column is read from the measurements as the correction
        // read them (a batch's tables are read with the inputs).
        const std::string& measurementsPath = options.positional.front();
        const std::string& measurements = inputs.texts.measurements;
        if (options.groupBy)
            writer.keepClusters();
        // A column that is not there fails the run before any cluster is reported.
        if (options.groupBy)
            CheckGroupColumn(measurements, CommandLineInputName(measurementsPath), *options.groupBy);
        CorrectFromInputs(options, inputs, writer, "correct", bar.report(), &pool);
        writer.tellRepeatedProblems();
        bar.finish();
        failed = writer.failed();
        if (explanation)
            explanation->finish();
        if (options.groupBy) {
            if (options.format == OutputFormat::Text)
                out << '\n';
            failed = WriteGroups(measurements, CommandLineInputName(measurementsPath), *options.groupBy,
                                 writer.takeClusters(), options.model.tracers, options.format, out, err)
                     || failed;
        }
    } catch (const CalculationError& e) {
        out << std::flush;
        err << kMessagePrefix << e.what() << '\n';
        return kExitCalculationFailed;
    }
    out << std::flush;
    return failed ? kExitCalculationFailed : kExitOk;
}
