#pragma once

#include "calculation_error.h"
#include "correction.h"
#include "correction_batch.h"
#include "correction_options.h"
#include "isocorrector_inputs.h"
#include "isotope_table.h"

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <istream>
#include <string>
#include <string_view>

// The tables of options' batch (--metabolites FILE and a measurements file, -
// reading it from in) read into texts, named as messages name them. Throws
// CalculationError for a file that cannot be read.
CorrectionTables ReadBatchTables(const CorrectionOptions& options, std::istream& in, BatchTexts& texts);

// correct's clusters from its options, of any number of tracers, handed to
// sink as each is done: the batch of --metabolites FILE and a measurements
// file (- reads it from in), or the one cluster FORMULA VALUE... (NAME=VALUE
// for several tracers). The words are those that CheckCorrectionWords and
// CheckTracerWords let through. Returns the number of clusters; when it is 0
// (a measurements table of only its header) a CalculationError saying there
// is nothing to `purpose` ("correct") is thrown instead. Throws
// CalculationError for the one cluster's failures (its formula first).
// progress hears of the one cluster's patterns and fit, and during a batch's
// long cluster of how many came before it. A batch (its tables in inputs,
// ReadCommandLineInputs) is corrected on pool's threads when one is given
// (CorrectBatch); the tracers' line is noted first and the messages' places
// in IsoCorrectoR's measurements are those of the file.
std::size_t CorrectFromInputs(const CorrectionOptions& options, const CorrectionInputTexts& inputs,
                              CorrectionSink& sink, std::string_view purpose, const ProgressReport& progress = {},
                              WorkerPool* pool = nullptr);

// ReadCorrectionInputs for options' isotope table and, for a batch, its
// tables (standard input from in), setting options.model's tracers from an
// elements file; groupBy is correct's or plot's --group-by.
void ReadCommandLineInputs(CorrectionOptions& options, const std::optional<std::string>& groupBy, std::istream& in,
                           CorrectionInputTexts& inputs);

// The failure of a measurements table of only its header, named as messages
// name it: there is nothing to `purpose` ("correct").
CalculationError NothingMeasured(const std::string& measurementsName, std::string_view purpose);

// What messages call a file named on the command line: "standard input" for "-".
std::string CommandLineInputName(const std::string& path);


