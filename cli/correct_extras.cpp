#include "correct_extras.h"

#include "calculation_error.h"
#include "commands.h"
#include "cluster_groups.h"
#include "confidence_report.h"
#include "correction_report.h"
#include "fit_warnings.h"
#include "group_report.h"
#include "message_text.h"
#include "number_text.h"
#include "residual_noise.h"

#include <ostream>
#include <string_view>
#include <utility>

namespace {

constexpr char kDecimalMark = '.';
constexpr std::string_view kAbsoluteSuffix = "abs";
constexpr std::string_view kWarningStart = "warning: ";

}  // namespace

MeasurementNoise ParseNoiseOption(const std::string& text)
{
    MeasurementNoise noise;
    std::string_view number = text;
    if (number.size() >= kAbsoluteSuffix.size()
        && number.substr(number.size() - kAbsoluteSuffix.size()) == kAbsoluteSuffix) {
        noise.absolute = true;
        number.remove_suffix(kAbsoluteSuffix.size());
    }
    const std::optional<double> sd = TextToNumber(number, kDecimalMark);
    if (!sd || *sd < 0)
        throw UsageError{"--noise needs a standard deviation of 0 or more, relative to each value (0.02 for 2 %) "
                         "or absolute with the suffix abs (0.001abs), not \"" + InputExcerpt(text) + "\""};
    noise.sd = *sd;
    return noise;
}

void CheckCorrectExtraWords(const CorrectionOptions& options)
{
    if (!options.noise && (options.replicates || options.seed))
        throw UsageError{"--replicates R and --seed S go with --noise SD"};
    if (options.groupBy && !options.metabolites)
        throw UsageError{"--group-by COLUMN groups the samples of a measurements table (--metabolites FILE "
                         "MEASUREMENTS), not one typed cluster"};
    if (options.noise)
        ParseNoiseOption(*options.noise);
}

std::optional<ReplicateSetup> CorrectReplicateSetup(const CorrectionOptions& options)
{
    if (!options.noise)
        return std::nullopt;
    return ReplicateSetup{ParseNoiseOption(*options.noise), options.replicates.value_or(kDefaultCorrectReplicates),
                          options.seed.value_or(kDefaultSeed)};
}

ClusterNoteMaker::ClusterNoteMaker(const IsotopeTable& table, std::string tableName, Tracer tracer,
                                   std::optional<ReplicateSetup> replicates, int jobs)
    : table_(table), tableName_(std::move(tableName)), tracer_(std::move(tracer)), replicates_(replicates), jobs_(jobs)
{
}

const SpeciesPatterns& ClusterNoteMaker::patterns(const LabeledMolecule& molecule)
{
    if (const SpeciesPatternCache::Entry* entry = cache_.find(molecule))
        return *entry->patterns;
    // The correction built the same patterns already, so this does not throw.
    return *cache_.insert(molecule, {BuildSpeciesPatterns(table_, tableName_, molecule, tracer_), {}}).patterns;
}

ClusterNotes ClusterNoteMaker::notes(const BatchCluster& cluster, std::size_t number)
{
    ClusterNotes notes;
    if (cluster.outcome != ClusterOutcome::Corrected)
        return notes;
    const ClusterCorrection& correction = *cluster.correction;
    const SpeciesPatterns& species = patterns(cluster.molecule);
    if (!replicates_) {
        notes.text += NoiseEstimateText(EstimateNoise(correction), correction) + "\n";
    } else {
        try {
            notes.uncertainty = EstimateUncertainty(species, correction, replicates_->noise, replicates_->replicates,
                                                    replicates_->seed, number);
            notes.text += ConfidenceText(*notes.uncertainty, *replicates_);
        } catch (const CalculationError& e) {
            const std::string problem = std::string("no confidence: ") + e.what();
            notes.text += problem + "\n";
            notes.problems.push_back(problem);
        }
    }
    const std::optional<MeasurementNoise> noise =
        replicates_ ? std::optional<MeasurementNoise>(replicates_->noise) : std::nullopt;
    for (const FitWarning& warning : FitWarnings(species, cluster.measured, correction, noise)) {
        const std::string line = std::string(kWarningStart) + warning.message;
        notes.text += line + "\n";
        notes.problems.push_back(line);
    }
    return notes;
}

bool WriteGroups(std::string_view measurements, const std::string& measurementsName, const std::string& column,
                 std::vector<BatchCluster> clusters, OutputFormat format, std::ostream& out, std::ostream& err)
{
    const std::vector<ClusterColumnValue> columnValues =
        ClusterColumnValues(measurements, measurementsName, column, clusters);
    std::vector<std::string> values;
    bool disputed = false;
    for (std::size_t c = 0; c < clusters.size(); ++c) {
        values.push_back(columnValues[c].value);
        if (!columnValues[c].problem.empty() && clusters[c].outcome == ClusterOutcome::Corrected) {
            clusters[c].outcome = ClusterOutcome::Failed;  // left out of every group
            err << std::string(kMessagePrefix) + ClusterHeading(clusters[c]) + ": " + columnValues[c].problem + '\n';
            disputed = true;
        }
    }
    const std::vector<ClusterGroup> groups = GroupClusters(clusters, values);
    out << (format == OutputFormat::Tsv ? GroupTsv(groups) : GroupText(groups, column));
    return disputed;
}
