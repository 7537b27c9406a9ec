/*
 * Predicts the peaks that a mixture of labeled species gives and, with a noise level, how
 * precisely replicates recover the species. RunSimulate checks the words first, then builds the
 * patterns, reads the fractions against them, computes the cluster and writes text or TSV. Notes
 * and the progress bar share standard error, so the bar is erased before anything else is written
 * there. A CalculationError ends here as a message, while a UsageError is left to the caller.
 */
#include "commands.h"

#include "calculation_error.h"
#include "correct_extras.h"
#include "correction.h"
#include "correction_options.h"
#include "message_text.h"
#include "option_table.h"
#include "number_text.h"
#include "progress_bar.h"
#include "replicate_precision.h"
#include "simulation.h"
#include "simulation_report.h"
#include "species_fractions.h"
#include "job_count.h"

#include <ostream>

namespace {

// The replicates asked for: none without --noise. Throws UsageError for
// --noise or --replicates alone, --seed without them and a bad noise level.
std::optional<ReplicateSetup> replicateSetup(const CorrectionOptions& options)
{
    const bool replicated = options.noise || options.replicates;
    // With --noise alone, replicated is true but the pair is incomplete, so this throws; with both
    // or neither the check passes.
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
    // The words are checked outside the try block and before the table is loaded, so a wrong
    // option is reported without any calculation.
    const CorrectionOptions options = ParseCorrectionOptions(args, CommandOptions("simulate"));
    CheckTracerWords(options, "simulate");
    if (options.positional.size() < 2)
        throw UsageError{"simulate needs a formula and the fractions of the species with 0, 1 ... labeled atoms"};
    CheckResolutionWords(options, "simulate");
    const std::optional<ReplicateSetup> replicates = replicateSetup(options);

    const std::string& formula = options.positional.front();
    const bool tsv = options.format == OutputFormat::Tsv;
    // One bar for the patterns and the replicates: the run as a whole may be long.
    ProgressBar bar(err, IsTerminalStandardError(err), "simulating");
    try {
        const IsotopeTable table = LoadIsotopeTable(options.table);
        const LabeledMolecule molecule = TypedMolecule(options);
        const SpeciesPatterns patterns
            = BuildModelPatterns(table, options.table.string(), molecule, options.model, bar.report());
        bar.finish();
        // Has to follow the building of the patterns, since the typed names are matched to the
        // species that patterns holds.
        const std::vector<double> fractions = ParseSpeciesFractions(TypedValues(options), patterns);
        const int peaks = SimulatedPeaks(patterns, options.peaks);
        const std::vector<double> cluster = SimulateCluster(patterns, fractions, peaks);
        // Peaks measured as one, and what lies within two limits, are worth a word.
        for (const std::string& note : SimulationNotes(patterns, fractions))
            err << std::string(kMessagePrefix) + InputExcerpt(formula) + ": " + note + "\n";
        if (!replicates) {
            out << (tsv ? SimulatedClusterTsv(patterns, cluster) : SimulatedClusterText(patterns, cluster))
                << std::flush;
            return kExitOk;
        }
        const ReplicateSetup& setup = *replicates;
        // Draws on the bar again after the finish() above, hence the second finish() before the
        // report.
        const ReplicatePrecision precision = SimulateReplicates(patterns, fractions, peaks, setup.noise,
                                                                setup.replicates, setup.seed, bar.report(),
                                                                DefaultJobCount());
        bar.finish();
        const PrecisionReport report = PrecisionReportOf(patterns, precision);
        // The TSV holds the precision table alone; the text puts the simulated cluster above it.
        if (tsv)
            out << PrecisionTsv(report);
        else
            out << SimulatedClusterText(patterns, cluster) << '\n' << PrecisionText(report, setup);
        out << std::flush;
        return kExitOk;
    } catch (const CalculationError& e) {
        // The exception may come while the bar is drawn; without this the message would be
        // appended to its line.
        bar.finish();
        err << kMessagePrefix << InputExcerpt(formula) << ": " << e.what() << '\n';
        return kExitCalculationFailed;
    }
}
