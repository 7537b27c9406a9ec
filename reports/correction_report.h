#pragma once

#include "correction_batch.h"

#include <string>

// The columns of the tab-separated correction report, in this order.
inline constexpr const char* kCorrectionTsvHeader =
    "sample\tmetabolite\tderivative\tisotopologue\tarea\tcorrected_area\tisotopologue_fraction\tresiduum\t"
    "mean_enrichment";

// The batch as tab-separated rows under kCorrectionTsvHeader, one per measured
// row in the order given, lines ending with LF. The first five columns are as
// written (a tab or line break inside becomes a blank); corrected_area and
// isotopologue_fraction belong to species k on the row of M+k and are empty
// past n; residuum is that position's share of the measured sum; fractions are
// fractions of 1 written so they read back exactly, '.' as the decimal mark.
// A cluster without a result has its result columns empty.
std::string CorrectionTsv(const CorrectionBatch& batch);

// The first five columns of a row as written, tab-separated (a tab or line
// break inside becomes a blank), without a tab after them.
std::string MeasuredTsvFields(const BatchRow& row);

// One row of CorrectionTsv, its line break included: row as written, with
// the results of its cluster's correction (empty for nullptr).
std::string CorrectionTsvRow(const BatchRow& row, const ClusterCorrection* correction);

// The batch for reading: per cluster what was corrected and its notes (at high
// resolution the resolution model and what each peak pools), a table of M+0 ..
// M+m with area, corrected area, fraction and residuum in percent (2
// decimals), then the mean enrichment and the misfit; a cluster without a
// result says why. Clusters in the order of their first row, a blank line
// between them, lines ending with LF. Names and formulas are shown with
// their control bytes escaped, as messages show them.
std::string CorrectionText(const CorrectionBatch& batch);

// A fraction as the text report writes it, in percent with 2 decimals: "12.35 %".
std::string ReportPercentText(double fraction);
// An area as the text report writes it, 6 significant digits.
std::string ReportAreaText(double area);

// One cluster's part of CorrectionText, without the blank line before it.
std::string CorrectionTextBlock(const BatchCluster& cluster, const Tracer& tracer);

// "sample S1, metabolite Glc (C6H12O6), derivative TBDMS (C12H30Si2)", or for a
// cluster typed on the command line, whose names are its formulas, "C6H12O6";
// control bytes escaped.
std::string ClusterHeading(const BatchCluster& cluster);
