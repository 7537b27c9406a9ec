#pragma once

#include "correction_batch.h"
#include "correction_report.h"

#include <cstddef>

// Formats every row as the TSV report does and keeps nothing, as a run whose
// standard output goes to a file; counts the failed clusters.
class DiscardingSink : public CorrectionSink {
public:
    explicit DiscardingSink(std::size_t tracers = 1) : tracers_(tracers) {}
    void cluster(const BatchCluster& cluster) override { failed += cluster.outcome == ClusterOutcome::Failed; }
    void row(const BatchRow& row, const ClusterCorrection* correction) override
    {
        bytes += CorrectionTsvRow(row, correction, tracers_, tandem_).size();
    }
    void tandem() override { tandem_ = true; }

    std::size_t failed = 0;
    std::size_t bytes = 0;

private:
    std::size_t tracers_;
    bool tandem_ = false;
};
