#pragma once

#include "correction_batch.h"
#include "two_tracer_batch.h"
#include "two_tracer_correction.h"
#include "two_tracer_species.h"

#include <array>
#include <string>
#include <vector>

// What correct and simulate print for a cluster of two tracers; lines end with
// LF, '.' is the decimal mark.

// The heading line (heading: what was corrected, "C3H7NO2"), the notes (resolution, merged peaks), a table of every
// peak (isotopologue, area, corrected area, fraction, residuum in percent;
// "-" where a peak was not measured), the mean enrichment of each tracer and
// the misfit.
std::string TwoTracerCorrectionText(const std::string& heading, const TwoTracerPatterns& patterns,
                                    const std::array<TracerLabel, 2>& tracers, const std::vector<std::string>& notes,
                                    const TwoTracerCorrection& correction);

// The columns of correct's TSV for two tracers: kCorrectionTsvHeader's and a
// mean_enrichment_<element> per tracer.
std::string TwoTracerTsvHeader(const std::array<TracerLabel, 2>& tracers);

// One row of that TSV with its line break: the first five columns as written,
// then the corrected amount and fraction of the species of the row's peak, its
// residuum, mean_enrichment empty and each tracer's (empty where there is
// none); numbers written to read back exactly. correction nullptr: the result
// columns empty. @pre with a correction, row.isotopologue names a peak of patterns
std::string TwoTracerTsvRow(const BatchRow& row, const TwoTracerPatterns* patterns,
                            const std::array<TracerLabel, 2>& tracers, const TwoTracerCorrection* correction);

// The rows of that TSV for every row of batch, in its order (TwoTracerTsvRow).
std::string TwoTracerTsvRows(const TwoTracerBatch& batch, const std::array<TracerLabel, 2>& tracers);

// simulate's cluster: isotopologue (the peak's name) and intensity, one row
// per peak under that header; tsv writes numbers to read back exactly.
std::string TwoTracerSimulationText(const TwoTracerPatterns& patterns, const std::vector<double>& cluster, bool tsv);
