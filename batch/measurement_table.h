#pragma once

#include "tsv_table.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The measurements table of a batch correction, read in place: its columns,
// the cluster each row belongs to, and the key that makes a cluster.

// The columns sample, metabolite, isotopologue and area, and the optional
// derivative and resolution.
struct MeasurementColumns {
    std::size_t sample;
    std::size_t metabolite;
    std::optional<std::size_t> derivative;
    std::size_t isotopologue;
    std::size_t area;
    std::optional<std::size_t> resolution;
};

// What makes a row's cluster: its names without the blanks around them.
struct ClusterKey {
    std::string_view sample;
    std::string_view metabolite;
    std::string_view derivative;

    bool operator==(const ClusterKey&) const = default;
};

// Which cluster each row belongs to and how many rows each cluster has, found
// in one pass over the measurements before any is corrected. Rows are
// numbered from 0 in the order of the table, clusters in the order of their
// first rows. Kept as 4 bytes a row and 4 a cluster, as the batch may hold
// millions of one-row clusters.
struct ClusterIndex {
    std::vector<std::uint32_t> clusterOfRow;
    std::vector<std::uint32_t> rowCount;
};

class MeasurementTable {
public:
    // Throws CalculationError as TsvTable does, for a required column that is
    // missing, and for measurements of 4 GB or more.
    MeasurementTable(std::string_view text, std::string name);

    const TsvTable& table() const { return table_; }
    const MeasurementColumns& columns() const { return columns_; }

    // The field of column in record as written; "" for a column the table lacks.
    std::string_view field(const TsvRecord& record, std::optional<std::size_t> column) const;
    ClusterKey key(const TsvRecord& record) const;

    // The clusters of the rows: an open-addressing table of cluster numbers
    // whose keys are read again from each cluster's first row, a few bytes a
    // cluster where a map of copied names would take a hundred.
    ClusterIndex index() const;

private:
    TsvTable table_;
    MeasurementColumns columns_;
};
