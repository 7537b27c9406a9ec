#include "commands.h"

#include "calculation_error.h"
#include "checked_output.h"
#include "correction_options.h"
#include "correction_report.h"
#include "correction_run.h"

#include <ostream>

namespace {

// Writes each cluster's report as soon as the batch hands it on: its
// problems to err, the text or the TSV rows to out. Throws OutputFailed once
// out has failed, so that the batch stops; out is not flushed per cluster,
// which would cost a write for each of millions of one-row clusters.
class ReportWriter : public CorrectionSink {
public:
    ReportWriter(OutputFormat format, const Tracer& tracer, std::ostream& out, std::ostream& err)
        : format_(format), tracer_(tracer), out_(out), err_(err)
    {
    }

    void cluster(const BatchCluster& cluster) override
    {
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
    bool first_ = true;
    bool failed_ = false;
};

}  // namespace

int RunCorrect(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    const CorrectionOptions options = ParseCorrectionOptions(args, kCorrectKnownOptions);
    const Tracer tracer = ParseTracerOption(options.tracer);
    if (options.positional.empty())
        throw UsageError{"correct needs a formula and measured values, or --metabolites FILE and a measurements file"};
    ReportWriter writer(options.format, tracer, out, err);
    try {
        const IsotopeTable table = LoadIsotopeTable(options.table);
        CorrectFromOptions(options, tracer, table, in, writer, "correct");
    } catch (const CalculationError& e) {
        out << std::flush;
        err << kMessagePrefix << e.what() << '\n';
        return kExitCalculationFailed;
    }
    out << std::flush;
    return writer.failed() ? kExitCalculationFailed : kExitOk;
}
