#include "commands.h"

#include "calculation_error.h"
#include "correct_extras.h"
#include "correction.h"
#include "correction_options.h"
#include "message_text.h"
#include "option_table.h"
#include "number_text.h"
#include "progress_bar.h"
#include "simulation.h"
#include "simulation_report.h"
#include "species_fractions.h"
#include "two_tracer_commands.h"

#include <ostream>

namespace {

// The replicates asked for: none without --noise. Throws UsageError for
// --noise or --replicates alone, --seed without them and a bad noise level.
std::optional<ReplicateSetup> replicateSetup(const CorrectionOptions& options)
{
    const bool replicated = options.noise || options.replicates;
    if (replicated && !(options.noise && options.replicates))
        throw UsageError{"--noise SD and --replicates R go together"};
    if (options.seed && !replicated)
        throw UsageError{"--seed goes with --noise SD and --replicates R"};
    if (!replicated)
        return std::nullopt;
    return ReplicateSetup{ParseNoiseOption(*options.noise), *options.replicates, options.seed.value_or(kDefaultSeed)};
}

}  // namespace

int RunSimulate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const CorrectionOptions options = ParseCorrectionOptions(args, CommandOptions("simulate"));
    const Tracer tracer = ParseTracerOption(options.tracer);
    if (HasTwoTracers(options)) {
        CheckTwoTracerWords(options, "simulate");
        return SimulateTwoTracers(options, replicateSetup(options), out, err);
    }
    CheckNoNamedValues(options, "simulate");
    if (options.positional.size() < 2)
        throw UsageError{"simulate needs a formula and the fractions of the species with 0, 1 ... labeled atoms"};
    CheckResolutionWords(options, "simulate");
    const std::optional<ReplicateSetup> replicates = replicateSetup(options);

    const std::string& formula = options.positional.front();
    try {
        const IsotopeTable table = LoadIsotopeTable(options.table);
        const LabeledMolecule molecule{formula, options.derivative.value_or(""), options.labelable};
        const SpeciesPatterns patterns
            = BuildModelPatterns(table, options.table.string(), molecule, tracer, options.model).patterns;
        const std::vector<double> fractions = ParseSpeciesFractions(options.positional);
        const int peaks = options.peaks.value_or(patterns.labelable);
        const std::vector<double> cluster = SimulateCluster(patterns, fractions, peaks);
        if (!replicates) {
            out << (options.format == OutputFormat::Tsv ? SimulatedClusterTsv(cluster) : SimulatedClusterText(cluster))
                << std::flush;
            return kExitOk;
        }
        const ReplicateSetup& setup = *replicates;
        ProgressBar bar(err, IsTerminalStandardError(err), "simulating");
        const ReplicatePrecision precision =
            SimulateReplicates(patterns, fractions, peaks, setup.noise, setup.replicates, setup.seed, bar.report());
        bar.finish();
        if (options.format == OutputFormat::Tsv)
            out << PrecisionTsv(precision);
        else
            out << SimulatedClusterText(cluster) << '\n' << PrecisionText(precision, setup);
        out << std::flush;
        return kExitOk;
    } catch (const CalculationError& e) {
        err << kMessagePrefix << InputExcerpt(formula) << ": " << e.what() << '\n';
        return kExitCalculationFailed;
    }
}
