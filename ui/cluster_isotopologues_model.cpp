/*
 * Answers a table view's questions about one cluster straight from the batch's own data.
 * setCluster swaps four members together inside a model reset: a shared owner and three plain
 * pointers whose targets must live as long as that owner. data first settles the row, then the
 * role: warning colour and tooltip come from warningAt, names from the cluster's patterns, and
 * numbers from numberAt, which are returned raw for sorting or turned into locale text for
 * display.
 */
#include "cluster_isotopologues_model.h"

#include "correction_results_model.h"
#include "locale_number.h"

#include <QBrush>

#include <array>

namespace {

// In the order of Column, whose values index this array in headerData.
constexpr std::array<const char*, ClusterIsotopologuesModel::ColumnCount> kHeaders = {
    "isotopologue", "measured", "corrected", "fraction", "residuum"};

QString text(const std::string& s) { return QString::fromStdString(s); }

// The value at position j, when there is one.
const double* at(const std::vector<double>& values, std::size_t j)
{
    // The lists of one cluster can differ in length, so a row past the end of one gives an empty
    // cell instead of a read out of bounds.
    return j < values.size() ? &values[j] : nullptr;
}

}  // namespace

ClusterIsotopologuesModel::ClusterIsotopologuesModel(QObject* parent) : QAbstractTableModel(parent) {}

void ClusterIsotopologuesModel::setCluster(std::shared_ptr<const CorrectionBatch> batch, const BatchCluster* cluster,
                                           const std::vector<FitWarning>* warnings,
                                           const CorrectionUncertainty* uncertainty)
{
    beginResetModel();
    batch_ = std::move(batch);
    // Without an owner nothing here would keep the targets alive, so a null batch drops the
    // cluster, and a null cluster in turn its warnings and confidence.
    cluster_ = batch_ ? cluster : nullptr;
    warnings_ = cluster_ ? warnings : nullptr;
    uncertainty_ = cluster_ ? uncertainty : nullptr;
    endResetModel();
}

const FitWarning* ClusterIsotopologuesModel::warningAt(int row) const
{
    if (warnings_ == nullptr)
        return nullptr;
    // The first match wins when several warnings name the same position.
    for (const FitWarning& w : *warnings_)
        if (w.position == row)
            return &w;
    return nullptr;
}

int ClusterIsotopologuesModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || cluster_ == nullptr)
        return 0;
    std::size_t rows = cluster_->measured.size();
    // The longer list sets the rows: 4 measured areas and 5 amounts give 5 rows, the last with an
    // empty measured cell.
    if (cluster_->correction)
        rows = std::max(rows, cluster_->correction->amounts.size());
    return static_cast<int>(rows);
}

int ClusterIsotopologuesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

std::optional<double> ClusterIsotopologuesModel::numberAt(int row, int column) const
{
    // Needs a cluster and a row that is not negative; data checks both before it calls.
    const auto j = static_cast<std::size_t>(row);
    const std::optional<ClusterCorrection>& correction = cluster_->correction;
    const double* value = nullptr;
    switch (column) {
    case Measured:
        value = at(cluster_->measured, j);
        break;
    case Corrected:
        value = correction ? at(correction->amounts, j) : nullptr;
        break;
    case Fraction:
        value = correction ? at(correction->fractions, j) : nullptr;
        break;
    case Residuum:
        value = correction ? at(correction->residua, j) : nullptr;
        break;
    default:
        break;
    }
    return value ? std::optional(*value) : std::nullopt;
}

QVariant ClusterIsotopologuesModel::data(const QModelIndex& index, int role) const
{
    if (cluster_ == nullptr || index.row() < 0 || index.row() >= rowCount())
        return {};
    if (role == Qt::BackgroundRole || role == Qt::ToolTipRole) {
        const FitWarning* warning = warningAt(index.row());
        if (warning == nullptr)
            return {};
        return role == Qt::BackgroundRole ? QVariant(QBrush(kFitWarningBackground)) : QVariant(text(warning->message));
    }
    if (role != Qt::DisplayRole && role != kSortRole)
        return {};
    const auto j = static_cast<std::size_t>(index.row());
    if (index.column() == Isotopologue)
        return cluster_->modelled ? text(PeakName(cluster_->modelled->patterns, j))
                                  : QStringLiteral("M+%1").arg(index.row());
    const std::optional<double> value = numberAt(index.row(), index.column());
    const bool unmeasured = value && IsUnmeasured(*value);  // measured value or residuum of a peak left out
    // The value that marks an unmeasured peak must not sort as if it were a number.
    if (role == kSortRole)
        return value && !unmeasured ? QVariant(*value) : QVariant();
    if (unmeasured)
        return index.column() == Measured ? QStringLiteral("not measured") : QVariant();
    // Only the shown text takes the confidence; sorting has already returned the plain fraction
    // above.
    if (index.column() == Fraction && uncertainty_ != nullptr && j < uncertainty_->fractions.size())
        return text(UncertaintyText(uncertainty_->fractions[j], LocaleDecimalSeparator()));
    if (!value)
        return {};
    const bool area = index.column() == Measured || index.column() == Corrected;
    return text(area ? LocaleAreaText(*value) : LocalePercentText(*value));
}

QVariant ClusterIsotopologuesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(kHeaders[static_cast<std::size_t>(section)]);
}
