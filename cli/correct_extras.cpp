/*
 * Handles correct's noise options, explanation file and grouped report. RunCorrect first checks
 * the words, then builds the replicate setup and opens the ExplanationFile before any calculation.
 * The file gets rows cluster by cluster and is finished after the last one. WriteGroups comes at
 * the end, because it needs all the corrected clusters together.
 */
#include "correct_extras.h"

#include "calculation_error.h"
#include "commands.h"
#include "cluster_description.h"
#include "cluster_groups.h"
#include "correction_report.h"
#include "explain_report.h"
#include "group_report.h"
#include "message_text.h"
#include "model_checks.h"
#include "whole_file.h"

#include <algorithm>
#include <ostream>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view kDecimalMarks = ".";

}  // namespace

MeasurementNoise ParseNoiseOption(const std::string& text)
{
    const SettingCheck<MeasurementNoise> noise = CheckNoise(text, kDecimalMarks);
    if (!noise.value)
        throw UsageError{"--noise " + noise.needs};
    return *noise.value;
}

void CheckCorrectExtraWords(const CorrectionOptions& options)
{
    // CorrectReplicateSetup returns nullopt without a noise level, so "--seed 7" alone would
    // otherwise be dropped silently.
    if (!options.noise && (options.replicates || options.seed))
        throw UsageError{"--replicates R and --seed S go with --noise SD"};
    // RunCorrect takes the first positional word as the measurements' name, but for a typed
    // cluster that word is the formula.
    if (options.groupBy && !options.batch)
        throw UsageError{"--group-by COLUMN groups the samples of a measurements table (--metabolites FILE "
                         "MEASUREMENTS), not one typed cluster"};
    if (options.explain && options.format == OutputFormat::Tsv)
        throw UsageError{"--explain adds the explanation to the text report; for TSV give --explain-file FILE"};
    // Called only for its throw; CorrectReplicateSetup parses the same text again for the value.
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

ExplanationFile::ExplanationFile(const std::string& path) : path_(path)
{
    // failed() reads path_, which is already set here because it is declared before writer_.
    if (const std::optional<FileWriteFailure> failure = writer_.open(path))
        throw failed(*failure);
    // A header that cannot be written does not throw here but surfaces in finish(), like a failed
    // row.
    add(std::string(kExplanationTsvHeader) + "\n");
}

void ExplanationFile::add(std::string_view rows) { writer_.append(rows); }

void ExplanationFile::finish()
{
    if (const std::optional<FileWriteFailure> failure = writer_.commit())
        throw failed(*failure);
}

CalculationError ExplanationFile::failed(const FileWriteFailure& failure) const
{
    return CalculationError("The explanation file " + PathForMessage(path_)
                            + " could not be written: " + FileWriteFailureText(failure) + ".");
}

bool WriteGroups(std::string_view measurements, const std::string& measurementsName, const std::string& column,
                 std::vector<BatchCluster> clusters, const std::vector<Tracer>& tracers, OutputFormat format,
                 std::ostream& out, std::ostream& err)
{
    // Set by the callback while the clusters are grouped. A disputed cluster does not stop the
    // run: the remaining groups are still written, and the true result makes RunCorrect exit with
    // kExitCalculationFailed.
    bool disputed = false;
    const std::vector<ClusterGroup> groups = GroupClustersByColumn(
        measurements, measurementsName, column, clusters, [&](const BatchCluster& cluster, const std::string& problem) {
            err << std::string(kMessagePrefix) + ClusterDescription(cluster, DescriptionStyle::Heading) + ": "
                       + problem + '\n';
            disputed = true;
        });
    out << (format == OutputFormat::Tsv ? GroupTsv(groups, tracers) : GroupText(groups, column));
    return disputed;
}
