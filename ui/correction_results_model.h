#pragma once

#include "correction_batch.h"

#include <QAbstractTableModel>

#include <memory>

// One row per cluster of a corrected batch (sample, metabolite, derivative),
// in the batch's order: its status, mean enrichment and misfit. A failed
// cluster is red with its messages as tooltip. Numbers are shown in percent
// with the locale's decimal mark; kSortRole gives them as numbers.
class CorrectionResultsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Sample, Metabolite, Derivative, Status, MeanEnrichment, Misfit, ColumnCount };
    // Values to sort by: numbers as doubles (a cluster without one sorts first), texts as shown.
    static constexpr int kSortRole = Qt::UserRole;

    explicit CorrectionResultsModel(QObject* parent = nullptr);

    // Shows batch (nothing for none) in place of what was shown.
    void setBatch(std::shared_ptr<const CorrectionBatch> batch);
    const std::shared_ptr<const CorrectionBatch>& batch() const { return batch_; }
    // The cluster of row, nullptr for a row that is none.
    const BatchCluster* cluster(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const CorrectionBatch> batch_;
};

// The status column's text: "done", "not detected", or "failed: " and the first message.
QString ClusterStatusText(const BatchCluster& cluster);
