#pragma once

#include "cluster_resolution.h"
#include "correction_batch.h"
#include "measurement_table.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The rows of a batch read into their clusters, kept small: the rows of
// clusters that stand apart wait until their clusters are complete.

// A row as read into its cluster.
struct MeasuredValue {
    std::uint32_t lineNumber;
    // One tracer: the position, at most kMaxPatternRows; several: where the
    // row starts in the measurements, whose peak's name is read there again.
    std::uint32_t position;
    double area;
};

// A cluster whose rows are still being read.
struct OpenCluster {
    std::uint32_t firstLine = 0;
    std::uint32_t lastLine = 0;
    std::uint32_t rows = 0;
    std::vector<MeasuredValue> values;  // the rows that could be read
    std::vector<std::string> problems;  // of rows that could not
    ClusterResolution resolution;
};

// Why text is not a number, with the hint for a decimal comma, or is one out
// of a double's range.
std::string NumberProblem(std::string_view text);

// Reads a row of the measurements into its cluster: its area, and its
// position (one tracer) or where it starts (named, several tracers), and its
// resolution field; a field that cannot be read is one of
// the cluster's problems, naming its place.
void ReadMeasuredRow(const MeasurementTable& measurements, const TsvRecord& record, bool named, OpenCluster& open);

// "m.tsv, lines 2 to 8 (sample S1, metabolite Glc, derivative TBDMS)": where
// a cluster's rows stand, for its messages.
std::string ClusterRowsPlace(const MeasurementTable& measurements, const OpenCluster& open,
                             const BatchCluster& cluster);

// One tracer's values by position. Throws CalculationError for a position
// given twice or one left out before the last.
std::vector<double> PositionValues(const MeasurementTable& measurements, const OpenCluster& open,
                                   const BatchCluster& cluster);

// Several tracers' values with their peaks' names as written.
std::vector<std::pair<std::string, double>> NamedValues(const MeasurementTable& measurements,
                                                        const OpenCluster& open);
