#pragma once

#include "calculation_error.h"
#include "correction.h"
#include "correction_batch.h"
#include "correction_options.h"
#include "isotope_table.h"

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

// The texts of a batch's tables, read by ReadBatchTables.
struct BatchTexts {
    std::string measurements;
    std::optional<std::string> metabolites;
    std::optional<std::string> derivatives;
};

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
// CalculationError for a file that cannot be read and for the one cluster's
// failures (its formula first). progress hears of the one cluster's patterns
// and fit, and during a batch's long cluster of how many came before it. A
// batch whose tables were read ahead is given them in tables; a batch is
// corrected on pool's threads when one is given (CorrectBatch).
std::size_t CorrectFromOptions(const CorrectionOptions& options, const IsotopeTable& table, std::istream& in,
                               CorrectionSink& sink, std::string_view purpose, const ProgressReport& progress = {},
                               const CorrectionTables* tables = nullptr, WorkerPool* pool = nullptr);

// The failure of a measurements table of only its header, named as messages
// name it: there is nothing to `purpose` ("correct").
CalculationError NothingMeasured(const std::string& measurementsName, std::string_view purpose);

// What messages call a file named on the command line: "standard input" for "-".
std::string CommandLineInputName(const std::string& path);

// Reads the measurements file named path (standard input for "-", from in)
// into text for a step after the correction, and returns the stream that the
// correction then reads them from: again, holding text, for standard input,
// which gives its bytes once; in otherwise. Throws CalculationError as
// ReadInputText does.
std::istream& ReadMeasurementsAhead(const std::string& path, std::istream& in, std::string& text,
                                    std::istringstream& again);
