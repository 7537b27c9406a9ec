#include "commands.h"

#include "calculation_error.h"
#include "correction_options.h"
#include "correction_report.h"
#include "correction_run.h"
#include "progress_bar.h"

#include <ostream>

int RunCorrect(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    const CorrectionOptions options = ParseCorrectionOptions(args, kCorrectKnownOptions);
    const Tracer tracer = ParseTracerOption(options.tracer);
    CheckCorrectionWords(options, "correct");
    CorrectionBatch batch;
    try {
        const IsotopeTable table = LoadIsotopeTable(options.table);
        ProgressBar bar(err, IsTerminalStandardError(err), "correcting");
        batch = CorrectFromOptions(options, tracer, table, in, bar.report());
        bar.finish();
    } catch (const CalculationError& e) {
        err << kMessagePrefix << e.what() << '\n';
        return kExitCalculationFailed;
    }
    int exitCode = kExitOk;
    for (const BatchCluster& cluster : batch.clusters) {
        for (const std::string& problem : cluster.problems)
            err << kMessagePrefix << problem << '\n';
        if (cluster.outcome == ClusterOutcome::Failed)
            exitCode = kExitCalculationFailed;
    }
    out << (options.format == OutputFormat::Tsv ? CorrectionTsv(batch) : CorrectionText(batch)) << std::flush;
    return exitCode;
}
