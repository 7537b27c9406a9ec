#pragma once

#include "correction.h"
#include "tsv_table.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The measurements table of a batch correction, read in place: its layout and
// columns, the cluster each measured value belongs to, and the key that makes
// a cluster. Three layouts are read, each recognised from its header:
// - long: one row per measured isotopologue, the columns sample, metabolite,
//   isotopologue and area (and derivative, resolution);
// - wide: one row per sample and metabolite (and derivative), a column per
//   isotopologue, named as IsotopologueNames reads them (M+0, M1, C2N1 ...);
// - labels: El-MAVEN's isotope export and AccuCor's simple sheet, one row per
//   compound and isotope label (the columns compound and isotopeLabel), a
//   column per sample: those after El-MAVEN's parent column, or every column
//   that is not one of El-MAVEN's own, where there is none.
// Every layout may have a formula column, which gives a metabolite's formula
// where the metabolites table does not name it.

enum class MeasurementLayout { Long, Wide, Labels };

struct MeasurementColumns {
    MeasurementLayout layout = MeasurementLayout::Long;
    std::optional<std::size_t> sample;        // long and wide
    std::size_t metabolite = 0;               // labels: compound
    std::optional<std::size_t> derivative;    // long and wide
    std::optional<std::size_t> isotopologue;  // long; labels: isotopeLabel
    // The columns of measured values: long the area; wide one per
    // isotopologue; labels one per sample.
    std::vector<std::size_t> values;
    std::optional<std::size_t> resolution;  // long and wide
    std::optional<std::size_t> formula;
    std::optional<std::size_t> metaGroup;  // labels: El-MAVEN's metaGroupId
};

// What makes a measured value's cluster: its names without the blanks around
// them, and its peak group among the compound's (labels: from 1 in the order
// of the file; 0 for the other layouts).
struct ClusterKey {
    std::string_view sample;
    std::string_view metabolite;
    std::string_view derivative;
    std::uint32_t group = 0;

    bool operator==(const ClusterKey&) const = default;
};

// Which cluster each measured value belongs to and how many values each
// cluster has, found in one pass over the measurements before any is
// corrected. Values are numbered from 0 in the order of the table (row by
// row, within a row by column), clusters in the order of their first values.
// Kept as 4 bytes a value and 4 a cluster, as the batch may hold millions of
// one-row clusters.
struct ClusterIndex {
    std::vector<std::uint32_t> clusterOfRow;
    std::vector<std::uint32_t> rowCount;
    // Labels: each cluster's peak group (its key's), and the number reports
    // give it (from 1 among its compound's; 0 where the compound has one
    // group); empty for the other layouts.
    std::vector<std::uint32_t> groupOfCluster;
    std::vector<std::uint32_t> groupNumber;
};

// Where reading the measured values goes on, and the value read last.
struct ValueCursor {
    TsvCursor next;
    TsvRecord record;
    std::size_t value = 0;  // of record, from 0 (into MeasurementColumns::values)
    bool started = false;
};

class MeasurementTable {
public:
    // tracers decide which header names name isotopologues (wide layout).
    // Throws CalculationError as TsvTable does, for a header of no layout
    // (saying what each needs and what the header holds), for a required
    // column that is missing, two columns of one isotopologue, and for
    // measurements of 4 GB or more.
    MeasurementTable(std::string_view text, std::string name, const std::vector<Tracer>& tracers);

    const TsvTable& table() const { return table_; }
    const MeasurementColumns& columns() const { return columns_; }
    MeasurementLayout layout() const { return columns_.layout; }

    // The decimal mark of the values: ',' for a semicolon-separated table
    // whose values are written with decimal commas, '.' otherwise.
    char decimalMark() const { return decimalMark_; }

    // The report's line on how the table was read (its layout where it is
    // another tool's, its decimal commas); "" for a long table read as is.
    std::string readingNote() const;

    // The field of column in record as written; "" for a column the table lacks.
    std::string_view field(const TsvRecord& record, std::optional<std::size_t> column) const;

    // Value v of record: its sample, isotopologue and area as written, and
    // where the isotopologue and the area stand, for messages.
    std::string_view sample(const TsvRecord& record, std::size_t v) const;
    std::string_view isotopologue(const TsvRecord& record, std::size_t v) const;
    std::string_view area(const TsvRecord& record, std::size_t v) const;
    std::string isotopologuePlace(std::size_t line, std::size_t v) const;
    std::string areaPlace(std::size_t line, std::size_t v) const;

    // One tracer: the position that value v's column names (wide), nullopt
    // where the position is read from its row.
    std::optional<std::size_t> columnPosition(std::size_t v) const;

    ClusterKey key(const TsvRecord& record, std::size_t v, std::uint32_t group) const;

    // Reads the next measured value into cursor; false when none is left.
    bool next(ValueCursor& cursor) const;
    ValueCursor firstValue() const { return {table_.firstRecord(), {}, 0, false}; }

    // The clusters of the values: an open-addressing table of cluster numbers
    // whose keys are read again from each cluster's first value, a few bytes
    // a cluster where a map of copied names would take a hundred.
    ClusterIndex index() const;

private:
    void findLayout(const std::vector<Tracer>& tracers);
    ClusterIndex labelsIndex() const;

    TsvTable table_;
    MeasurementColumns columns_;
    std::vector<std::optional<std::size_t>> columnPositions_;  // wide, one tracer: per value column
    char decimalMark_ = '.';
    std::string decimalCommaExample_;  // the first value read with a decimal comma, and its line
    std::size_t decimalCommaLine_ = 0;
};

// Whether an area as written is a value that was not measured: empty, NA,
// N/A, #N/A, ND or n.d. (any case, blanks around allowed).
bool IsMissingValue(std::string_view text);
