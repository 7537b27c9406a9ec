#pragma once

#include "correction_batch.h"
#include "two_tracer_batch.h"
#include "two_tracer_correction.h"
#include "two_tracer_simulation.h"
#include "two_tracer_species.h"
#include "two_tracer_uncertainty.h"

#include "simulation_report.h"

#include <array>
#include <functional>
#include <optional>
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

// The columns that follow those with a noise level: kFractionConfidenceTsvColumns
// and mean_enrichment_<element>_sd, _low and _high per tracer, each after a tab, no line break.
std::string TwoTracerConfidenceTsvColumns(const std::array<TracerLabel, 2>& tracers);

// One row of that TSV with its line break: the first five columns as written,
// then the corrected amount and fraction of the species of the row's peak, its
// residuum, mean_enrichment empty and each tracer's (empty where there is
// none); numbers written to read back exactly. correction nullptr: the result
// columns empty. With confidence, the fields of TwoTracerConfidenceTsvColumns
// follow: the sd, low and high of the row's peak's fraction and of each
// tracer's mean enrichment, empty where the uncertainty (null: none) has none.
// @pre with a correction, row.isotopologue names a peak of patterns
std::string TwoTracerTsvRow(const BatchRow& row, const TwoTracerPatterns* patterns,
                            const std::array<TracerLabel, 2>& tracers, const TwoTracerCorrection* correction,
                            std::optional<const TwoTracerUncertainty*> confidence = std::nullopt);

// The rows of that TSV for every row of batch, in its order (TwoTracerTsvRow);
// with uncertainties (one per cluster) their confidence fields.
std::string TwoTracerTsvRows(const TwoTracerBatch& batch, const std::array<TracerLabel, 2>& tracers,
                             const std::vector<TwoTracerClusterUncertainty>* uncertainties = nullptr);

// The same rows handed to take one by one, so that a large batch's TSV need
// not be held whole.
void ForEachTwoTracerTsvRow(const TwoTracerBatch& batch, const std::array<TracerLabel, 2>& tracers,
                            const std::vector<TwoTracerClusterUncertainty>* uncertainties,
                            const std::function<void(const std::string&)>& take);

// The text report's confidence lines, each ending with LF: ConfidenceHeading,
// then the peak's name and UncertaintyText per peak, then "mean enrichment
// <element>" and its UncertaintyText per tracer with a mean enrichment (where
// some replicates have none, a line that says so).
std::string TwoTracerConfidenceText(const TwoTracerPatterns& patterns, const std::array<TracerLabel, 2>& tracers,
                                    const TwoTracerCorrection& correction, const TwoTracerUncertainty& uncertainty,
                                    const ReplicateSetup& setup);

// simulate's cluster: isotopologue (the peak's name) and intensity, one row
// per peak under that header; tsv writes numbers to read back exactly.
std::string TwoTracerSimulationText(const TwoTracerPatterns& patterns, const std::vector<double>& cluster, bool tsv);

// simulate's precision estimate as PrecisionText and PrecisionTsv write it: a
// row per peak (its name; fraction_<name> in the TSV), then "mean enrichment
// <element>" (mean_enrichment_<element>) per tracer with a labelable atom,
// which says why it has no mean and sd where some replicates have none.
PrecisionReport TwoTracerPrecisionReport(const TwoTracerPatterns& patterns, const std::array<TracerLabel, 2>& tracers,
                                         const TwoTracerPrecision& precision);
