#pragma once

#include "correction_batch.h"
#include "correction_uncertainty.h"
#include "fit_warnings.h"

#include <QAbstractTableModel>

#include <memory>
#include <optional>

// The isotopologues of one cluster, its peaks (M+0 .. M+m for one tracer, the
// peaks' names for several): the measured area, and once corrected the
// corrected area and fraction of the fit species whose own peak the row is
// (empty past them) and the residuum in percent of the measured sum; numbers
// with the locale's decimal mark, and as numbers for kSortRole. The rows of the
// peaks a fit warning names have kFitWarningBackground and the warning's
// message as tooltip. With a confidence, a fraction reads as UncertaintyText:
// "50.01 % ± 0.41 (49.2 – 50.8)".
class ClusterIsotopologuesModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Isotopologue, Measured, Corrected, Fraction, Residuum, ColumnCount };
    // The numbers as doubles (none for an empty cell), the names as shown.
    static constexpr int kSortRole = Qt::UserRole;

    explicit ClusterIsotopologuesModel(QObject* parent = nullptr);

    // Shows cluster, which batch holds (nothing for nullptr), with its fit
    // warnings (none for nullptr) and confidence (none for nullptr), which batch's owner also holds.
    void setCluster(std::shared_ptr<const CorrectionBatch> batch, const BatchCluster* cluster,
                    const std::vector<FitWarning>* warnings = nullptr,
                    const CorrectionUncertainty* uncertainty = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const CorrectionBatch> batch_;  // keeps cluster_ alive
    const BatchCluster* cluster_ = nullptr;
    const std::vector<FitWarning>* warnings_ = nullptr;
    const CorrectionUncertainty* uncertainty_ = nullptr;

    // The warning at M+row, nullptr when there is none.
    const FitWarning* warningAt(int row) const;
    // The number of a cell, where it has one.
    std::optional<double> numberAt(int row, int column) const;
};
