/*
 * Carries checked options through to corrected clusters. ReadCommandLineInputs comes first and
 * loads the isotope table and, for a batch, the measurement tables into one inputs object;
 * CorrectFromInputs then works from that object and hands the clusters to a sink. Whether tables
 * were loaded decides between the batch and the single cluster. Errors are given the name of the
 * file or formula they belong to.
 */
#include "correction_run.h"

#include "calculation_error.h"
#include "commands.h"
#include "formula_batch.h"
#include "input_text.h"
#include "message_text.h"

#include <istream>
#include <optional>
#include <string>

namespace {

// The text of a file named on the command line, standard input for "-"; kind
// ("measurements") names it in messages.
std::string readInput(const std::string& kind, const std::string& path, std::istream& in)
{
    return ReadInputText(path, in, kMaxMeasurementFileBytes, "The " + kind + " file");
}

}  // namespace

CorrectionTables ReadBatchTables(const CorrectionOptions& options, std::istream& in, BatchTexts& texts)
{
    const std::string& measurementsPath = options.positional.front();
    texts.measurements = readInput("measurements", measurementsPath, in);
    if (options.metabolites)
        texts.metabolites = readInput("metabolites", *options.metabolites, in);
    if (options.derivatives)
        texts.derivatives = readInput("derivatives", *options.derivatives, in);
    // The names are filled in here even for standard input, and are empty for a table not given.
    // The two optional tables start as nullopt and are set below only when their text was read, so
    // that "not given" stays distinct from an empty file.
    CorrectionTables tables{texts.measurements, CommandLineInputName(measurementsPath), std::nullopt,
                            options.metabolites ? CommandLineInputName(*options.metabolites) : std::string(),
                            std::nullopt,
                            options.derivatives ? CommandLineInputName(*options.derivatives) : std::string()};
    if (texts.metabolites)
        tables.metabolites = *texts.metabolites;
    if (texts.derivatives)
        tables.derivatives = *texts.derivatives;
    return tables;
}

namespace {

std::size_t correctBatch(const CorrectionOptions& options, const IsotopeTable& table, const CorrectionTables& tables,
                         CorrectionSink& sink, std::string_view purpose, const ProgressReport& progress,
                         WorkerPool* pool)
{
    const std::size_t clusters =
        CorrectBatch(table, options.table.string(), tables, sink, options.model, progress, pool);
    // A batch without clusters is reported as a failure rather than as an empty result; the check
    // can only come after the run, which is what counts them.
    if (clusters == 0)
        throw NothingMeasured(tables.measurementsName, purpose);
    return clusters;
}

// Unlike a batch, the cluster is calculated completely before anything reaches the sink, so a
// failed calculation sends nothing. The molecule is made outside the try block because the handler
// names its formula.
std::size_t correctOne(const CorrectionOptions& options, const IsotopeTable& table, CorrectionSink& sink,
                       const ProgressReport& progress)
{
    const LabeledMolecule molecule = TypedMolecule(options);
    CorrectionBatch batch;
    try {
        batch = CorrectOneCluster(table, options.table.string(), molecule, TypedValues(options), options.model,
                                  progress);
    } catch (const CalculationError& e) {
        throw CalculationError(InputExcerpt(molecule.formula) + ": " + e.what());
    }
    // Outside the try block, so that an error from the sink is not given the formula as its cause.
    SendBatch(batch, sink);
    return batch.clusters.size();
}

}  // namespace

std::string CommandLineInputName(const std::string& path)
{
    return path == kStandardInputWord ? std::string("standard input") : path;
}

void ReadCommandLineInputs(CorrectionOptions& options, const std::optional<std::string>& groupBy, std::istream& in,
                           CorrectionInputTexts& inputs)
{
    BatchTablesReader readBatch;
    // Left unset for one cluster, which has no tables to read. The lambda refers to options and in
    // rather than holding them, so it must not outlive them.
    if (options.batch)
        readBatch = [&options, &in](BatchTexts& texts) { return ReadBatchTables(options, in, texts); };
    ReadCorrectionInputs(options.table, readBatch, groupBy, options.model, inputs);
}

std::size_t CorrectFromInputs(const CorrectionOptions& options, const CorrectionInputTexts& inputs,
                              CorrectionSink& sink, std::string_view purpose, const ProgressReport& progress,
                              WorkerPool* pool)
{
    // The clusters must go to placed, the sink that CorrectWithInputs passes in, not to the outer
    // one: going around it would lose what it adds on the way. Only the batch branch uses the
    // pool.
    return CorrectWithInputs(inputs, sink, [&](CorrectionSink& placed) {
        // A batch's tables were read with the inputs (ReadCommandLineInputs).
        return inputs.tables ? correctBatch(options, inputs.table, *inputs.tables, placed, purpose, progress, pool)
                             : correctOne(options, inputs.table, placed, progress);
    });
}

// Returns the error for the caller to throw. For data.csv and "correct" it reads "data.csv holds a
// header but no measured rows: there is nothing to correct."
CalculationError NothingMeasured(const std::string& measurementsName, std::string_view purpose)
{
    return CalculationError(measurementsName + " holds a header but no measured rows: there is nothing to "
                            + std::string(purpose) + ".");
}
