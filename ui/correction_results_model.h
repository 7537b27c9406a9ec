#pragma once

#include "correction_batch.h"
#include "correction_files.h"
#include "fit_warnings.h"

#include <QAbstractTableModel>
#include <QColor>

#include <memory>
#include <utility>

// One row per cluster of a corrected batch (sample, metabolite, derivative),
// in the batch's order: its status, mean enrichment (with a confidence as
// UncertaintyText), misfit and fit warnings. Several tracers have a mean
// enrichment column per tracer ("mean enrichment C" ...) from MeanEnrichment
// on, and the misfit and the warnings after them; an MS/MS batch the
// precursor's and the product ion's.
// A failed cluster is red with its messages as tooltip; a cluster with fit
// warnings has kFitWarningBackground, the warnings column their messages as
// tooltip. Numbers are shown in percent
// with the locale's decimal mark; kSortRole gives them as numbers.
class CorrectionResultsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The columns of one tracer; several tracers' enrichments shift the last two.
    enum Column { Sample, Metabolite, Derivative, Status, MeanEnrichment, Misfit, Warnings, ColumnCount };
    // Values to sort by: numbers as doubles (a cluster without one sorts first), texts as shown.
    static constexpr int kSortRole = Qt::UserRole;

    explicit CorrectionResultsModel(QObject* parent = nullptr);

    // Shows batch (nothing for none) in place of what was shown.
    void setBatch(std::shared_ptr<const CheckedBatch> batch);
    const std::shared_ptr<const CorrectionBatch>& batch() const { return batch_; }
    // The cluster of row, nullptr for a row that is none.
    const BatchCluster* cluster(int row) const;
    // The fit warnings of the cluster of row, nullptr for a row that is none.
    const std::vector<FitWarning>* warnings(int row) const;
    // The confidence of the cluster of row, nullptr for none (no noise given, or none could be worked out).
    const CorrectionUncertainty* uncertainty(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // What a column shows: a Column, and for MeanEnrichment its tracer.
    std::pair<Column, std::size_t> columnOf(int section) const;
    std::size_t enrichmentCount() const;  // the tracers', and the product ion's for MS/MS

    std::shared_ptr<const CheckedBatch> checked_;
    std::shared_ptr<const CorrectionBatch> batch_;  // checked_'s batch
};

// The status column's text: "done", "not detected", or "failed: " and the first message.
QString ClusterStatusText(const BatchCluster& cluster);

// The background of a cluster, or of an isotopologue, that a fit warning names.
inline const QColor kFitWarningBackground{255, 204, 102};

// The warnings column's text: the peaks named, as "residuum at M+3" and
// "M+2 high, species 2 at 0" ("C2N1 high, species C2N1 at 0" for several
// tracers), joined by "; "; empty for none.
QString FitWarningsText(const std::vector<FitWarning>& warnings);
// The warnings' messages, one a line.
QString FitWarningMessages(const std::vector<FitWarning>& warnings);
