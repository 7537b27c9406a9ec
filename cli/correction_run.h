#pragma once

#include "correction.h"
#include "correction_batch.h"
#include "correction_options.h"
#include "isotope_table.h"

#include <iosfwd>

// correct's clusters from its options: the batch of --metabolites FILE and a
// measurements file (- reads it from in), or the one cluster FORMULA VALUE...
// The words are those that CheckCorrectionWords lets through. Throws
// CalculationError for a file that cannot be read and for the one cluster's
// failures (its formula first). progress hears of the one cluster's fit.
CorrectionBatch CorrectFromOptions(const CorrectionOptions& options, const Tracer& tracer, const IsotopeTable& table,
                                   std::istream& in, const ProgressReport& progress = {});
