#include "commands.h"

#include "calculation_error.h"
#include "checked_output.h"
#include "correction_options.h"
#include "correction_report.h"
#include "correction_run.h"
#include "progress_bar.h"
#include "two_tracer_commands.h"

#include <ostream>

namespace {

// Writes each cluster's report as soon as the batch hands it on: its
// problems to err, the text or the TSV rows to out. Throws OutputFailed once
// out has failed, so that the batch stops; out is not flushed per cluster,
// which would cost a write for each of millions of one-row clusters.
class ReportWriter : public CorrectionSink {
public:
    ReportWriter(OutputFormat format, const Tracer& tracer, std::ostream& out, std::ostream& err,
                 ProgressBar& bar)
        : format_(format), tracer_(tracer), out_(out), err_(err), bar_(bar)
    {
    }

    void clusterCount(std::size_t clusters) override { clusters_ = clusters; }

    void cluster(const BatchCluster& cluster) override
    {
        // A message starts on a line of its own, not after the bar.
        if (!cluster.problems.empty())
            bar_.finish();
        // One write per message: the error stream is unbuffered.
        for (const std::string& problem : cluster.problems)
            err_ << std::string(kMessagePrefix) + problem + '\n';
        if (cluster.outcome == ClusterOutcome::Failed)
            failed_ = true;
        if (format_ == OutputFormat::Tsv) {
            if (first_)
                out_ << kCorrectionTsvHeader << '\n';
        } else {
            if (!first_)
                out_ << '\n';
            out_ << CorrectionTextBlock(cluster, tracer_);
        }
        first_ = false;
        if (!out_)
            throw OutputFailed{};
        if (clusters_ > 0)
            bar_.update(++written_, clusters_);
    }

    void row(const BatchRow& row, const ClusterCorrection* correction) override
    {
        if (format_ == OutputFormat::Tsv)
            out_ << CorrectionTsvRow(row, correction);
        if (!out_)
            throw OutputFailed{};
    }

    bool failed() const { return failed_; }

private:
    OutputFormat format_;
    const Tracer& tracer_;
    std::ostream& out_;
    std::ostream& err_;
    ProgressBar& bar_;
    std::size_t clusters_ = 0;  // 0 until the batch has counted them
    std::size_t written_ = 0;
    bool first_ = true;
    bool failed_ = false;
};

}  // namespace

int RunCorrect(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    const CorrectionOptions options = ParseCorrectionOptions(args, kCorrectKnownOptions);
    const Tracer tracer = ParseTracerOption(options.tracer);
    if (HasTwoTracers(options)) {
        CheckTwoTracerWords(options, "correct");
        return CorrectTwoTracers(options, in, out, err);
    }
    CheckCorrectionWords(options, "correct");
    CheckNoNamedValues(options, "correct");
    ProgressBar bar(err, IsTerminalStandardError(err), "correcting");
    ReportWriter writer(options.format, tracer, out, err, bar);
    try {
        const IsotopeTable table = LoadIsotopeTable(options.table);
        CorrectFromOptions(options, tracer, table, in, writer, "correct", bar.report());
        bar.finish();
    } catch (const CalculationError& e) {
        out << std::flush;
        err << kMessagePrefix << e.what() << '\n';
        return kExitCalculationFailed;
    }
    out << std::flush;
    return writer.failed() ? kExitCalculationFailed : kExitOk;
}
