#pragma once

#include "correction_batch.h"

#include <cstddef>
#include <string>
#include <vector>

// The correction report, for reading and as tab-separated rows, of any
// number of tracers; lines end with LF, '.' is the decimal mark.

// The columns of the tab-separated correction report, in this order; several
// tracers add a mean_enrichment_<element> per tracer (CorrectionTsvHeader).
inline constexpr const char* kCorrectionTsvHeader =
    "sample\tmetabolite\tderivative\tisotopologue\tarea\tcorrected_area\tisotopologue_fraction\tresiduum\t"
    "mean_enrichment";

// The two mean enrichments of an MS/MS cluster as reports name them.
inline constexpr const char* kPrecursorEnrichmentName = "mean enrichment of the precursor";
inline constexpr const char* kProductEnrichmentName = "mean enrichment of the product ion";

// "mean enrichment" of one tracer, "mean enrichment C" of tracer t of several.
std::string EnrichmentName(const std::vector<Tracer>& tracers, std::size_t t);
// The same as a TSV column: "mean_enrichment", "mean_enrichment_C".
std::string EnrichmentColumn(const std::vector<Tracer>& tracers, std::size_t t);

// The columns an MS/MS run adds, after every other: the product ion's shift y
// of the row's position x.y, and the product ion's mean enrichment
// (mean_enrichment is then the precursor's).
inline constexpr const char* kTandemTsvColumns = "\tproduct_isotopologue\tproduct_mean_enrichment";
inline constexpr const char* kProductEnrichmentColumn = "product_mean_enrichment";

// The header of the TSV of tracers, without its line break:
// kCorrectionTsvHeader, for several tracers a mean_enrichment_<element>
// per tracer, for MS/MS (tandem) kTandemTsvColumns.
std::string CorrectionTsvHeader(const std::vector<Tracer>& tracers, bool tandem = false);

// The batch as tab-separated rows under CorrectionTsvHeader, one per measured
// row in the order given, lines ending with LF. The first five columns are as
// written (a tab or line break inside becomes a blank); corrected_area and
// isotopologue_fraction belong to the fit species whose own peak the row is
// (one tracer: species k on the row of M+k, empty past n); residuum is that
// peak's share of the measured sum, empty for a peak not measured;
// mean_enrichment is one tracer's, several tracers' mean_enrichment_<element>
// follow it, mean_enrichment empty; numbers
// written so they read back exactly. A cluster without a result has its
// result columns empty.
std::string CorrectionTsv(const CorrectionBatch& batch);

// The first five columns of a row as written, tab-separated (a tab or line
// break inside becomes a blank), without a tab after them.
std::string MeasuredTsvFields(const BatchRow& row);

// One row of CorrectionTsv, its line break included: row as written, with
// the results of its cluster's correction (empty for nullptr) for tracerCount
// tracers, with kTandemTsvColumns' fields for MS/MS (tandem).
std::string CorrectionTsvRow(const BatchRow& row, const ClusterCorrection* correction, std::size_t tracerCount = 1,
                             bool tandem = false);

// The batch for reading: per cluster what was corrected and its notes (at high
// resolution the resolution model and what each peak pools; peaks measured as
// one), a table of its peaks (one tracer: M+0 .. M+m) with area ("not
// measured" for a peak left out of the fit, its residuum "-"), corrected
// area, fraction and residuum in percent (2 decimals), then each tracer's mean
// enrichment and the misfit; a cluster without a result says why. Clusters in
// the order of their first row, a blank line between them. Names and formulas
// are shown with their control bytes escaped, as messages show them.
std::string CorrectionText(const CorrectionBatch& batch);

// A fraction as the text report writes it, in percent with 2 decimals: "12.35 %".
std::string ReportPercentText(double fraction);
// An area as the text report writes it, 6 significant digits.
std::string ReportAreaText(double area);

// One cluster's part of CorrectionText, without the blank line before it.
std::string CorrectionTextBlock(const BatchCluster& cluster);
