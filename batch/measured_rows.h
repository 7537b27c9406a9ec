#pragma once

#include "cluster_resolution.h"
#include "correction_batch.h"
#include "measurement_table.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The measured values of a batch read into their clusters, kept small: the
// values of clusters that stand apart wait until their clusters are complete.

// A measured value as read into its cluster.
struct MeasuredValue {
    std::uint32_t lineNumber;
    // One tracer: the position, at most kMaxPatternRows; several: where the
    // row starts in the measurements, whose peak's name is read there again
    // (wide: the value's column, whose name is the peak's).
    std::uint32_t position;
    double area;  // NaN: not measured (IsMissingValue)
};

// A cluster whose values are still being read.
struct OpenCluster {
    std::uint32_t firstLine = 0;
    std::uint32_t lastLine = 0;
    std::uint32_t rows = 0;
    std::uint32_t firstValue = 0;  // the value column of its first value (labels: its sample's)
    std::vector<MeasuredValue> values;  // the values that could be read
    std::vector<std::string> problems;  // of values that could not
    std::vector<ProblemOrigin> problemOrigins;
    ClusterResolution resolution;
    std::string formula;  // from the measurements' formula column, as its first row gives it
};

// Why text is not a number (decimalMark its mark), with the hint for the
// other mark, or is one out of a double's range.
std::string NumberProblem(std::string_view text, char decimalMark = '.');

// Reads value v of record into its cluster: its area (NaN where it was not
// measured), and its position (one tracer) or where its peak's name stands
// (several tracers, or MS/MS: tandem, whose positions x.y are its patterns'
// to read), its resolution and formula fields; a field that cannot be read is
// one of the cluster's problems, naming its place.
void ReadMeasuredValue(const MeasurementTable& measurements, const TsvRecord& record, std::size_t v,
                       const std::vector<Tracer>& tracers, bool tandem, OpenCluster& open);

// "m.tsv, lines 2 to 8 (sample S1, metabolite Glc, derivative TBDMS)": where
// a cluster's values stand, for its messages; the labels layout adds its
// sample's column.
std::string ClusterRowsPlace(const MeasurementTable& measurements, const OpenCluster& open,
                             const BatchCluster& cluster);

// One tracer's values by position. Throws CalculationError for a position
// given twice, and for one left out before the last, except that the labels
// layout measures it as 0 and adds it to filled.
std::vector<double> PositionValues(const MeasurementTable& measurements, const OpenCluster& open,
                                   const BatchCluster& cluster, std::vector<std::string>& filled);

// Several tracers' values with their peaks' names (PeakNameOf).
std::vector<std::pair<std::string, double>> NamedValues(const MeasurementTable& measurements,
                                                        const OpenCluster& open, const std::vector<Tracer>& tracers);

// The report's note on the isotopologues a cluster's table left out, measured
// as 0 (filled: their names); "" for none.
std::string FilledNote(const MeasurementTable& measurements, const std::vector<std::string>& filled);

// The report's note on the peaks of patterns that measured holds no value of
// (IsUnmeasured), left out of the fit; "" for none.
std::string UnmeasuredNote(const SpeciesPatterns& patterns, const std::vector<double>& measured);
