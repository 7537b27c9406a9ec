/*
 * Turns a corrected batch into a sortable table of clusters and words their status and fit
 * warnings. setBatch takes shared ownership of the data and resets the model, after which a row
 * number indexes the batch's clusters and, in parallel, its warnings and uncertainties. data gets
 * its parts from cluster, warnings and uncertainty, which check the row and return null for
 * nothing, and passes them to shown for the text. numberOf supplies the same values to the
 * display, as percentages, and to sorting, as plain doubles.
 */
#include "correction_results_model.h"

#include "locale_number.h"

#include <QBrush>
#include <QColor>
#include <QStringList>

#include <array>
#include <limits>

namespace {

constexpr std::array<const char*, CorrectionResultsModel::ColumnCount> kHeaders = {
    "sample", "metabolite", "derivative", "status", "mean enrichment", "misfit", "warnings"};
const QColor kFailedColor(Qt::red);
// Below every finite number, so clusters without a number come first in ascending order; a NaN
// would have no place in the order.
constexpr double kNoNumber = -std::numeric_limits<double>::infinity();

QString text(const std::string& s) { return QString::fromStdString(s); }

// Gives nothing without a correction or for a column of text; shown then leaves the cell empty and
// kSortRole falls back to kNoNumber.
std::optional<double> numberOf(const BatchCluster& cluster, int column)
{
    if (!cluster.correction)
        return std::nullopt;
    if (column == CorrectionResultsModel::MeanEnrichment)
        return cluster.correction->meanEnrichment;
    if (column == CorrectionResultsModel::Misfit)
        return cluster.correction->misfit;
    return std::nullopt;
}

QString shown(const BatchCluster& cluster, const std::vector<FitWarning>& warnings, int column)
{
    switch (column) {
    case CorrectionResultsModel::Sample:
        return text(cluster.sample);
    case CorrectionResultsModel::Metabolite:
        return text(cluster.metabolite);
    case CorrectionResultsModel::Derivative:
        return text(cluster.derivative);
    case CorrectionResultsModel::Status:
        return ClusterStatusText(cluster);
    case CorrectionResultsModel::Warnings:
        return FitWarningsText(warnings);
    default:
        break;
    }
    const std::optional<double> number = numberOf(cluster, column);
    return number ? text(LocalePercentText(*number)) : QString();
}

}  // namespace

QString FitWarningsText(const std::vector<FitWarning>& warnings)
{
    QStringList texts;
    // arg replaces every place of the lowest marker, so one call fills both %1 of the first
    // wording.
    for (const FitWarning& w : warnings)
        texts << (w.kind == FitWarningKind::ZeroSpecies ? QStringLiteral("M+%1 high, species %1 at 0").arg(w.position)
                                                        : QStringLiteral("residuum at M+%1").arg(w.position));
    return texts.join(QStringLiteral("; "));
}

QString FitWarningMessages(const std::vector<FitWarning>& warnings)
{
    QStringList messages;
    for (const FitWarning& w : warnings)
        messages << text(w.message);
    return messages.join(QLatin1Char('\n'));
}

QString ClusterStatusText(const BatchCluster& cluster)
{
    switch (cluster.outcome) {
    case ClusterOutcome::Corrected:
        return QStringLiteral("done");
    case ClusterOutcome::NoResult:
        return QStringLiteral("not detected");
    case ClusterOutcome::Failed:
        break;
    }
    // Failed comes here from the switch; without a problem on record the text is just "failed".
    return QStringLiteral("failed") + (cluster.problems.empty() ? QString() : ": " + text(cluster.problems.front()));
}

CorrectionResultsModel::CorrectionResultsModel(QObject* parent) : QAbstractTableModel(parent) {}

void CorrectionResultsModel::setBatch(std::shared_ptr<const CheckedBatch> batch)
{
    beginResetModel();
    checked_ = std::move(batch);
    // Shares ownership with checked_ while pointing at the batch within it. Whoever holds batch()
    // thus keeps the warnings and uncertainties alive as well, which the pointers given out beside
    // it depend on.
    batch_ = checked_ ? std::shared_ptr<const CorrectionBatch>(checked_, &checked_->batch) : nullptr;
    endResetModel();
}

const BatchCluster* CorrectionResultsModel::cluster(int row) const
{
    if (!batch_ || row < 0 || static_cast<std::size_t>(row) >= batch_->clusters.size())
        return nullptr;
    return &batch_->clusters[static_cast<std::size_t>(row)];
}

const std::vector<FitWarning>* CorrectionResultsModel::warnings(int row) const
{
    // A cluster at row implies that checked_ is set. The list may be shorter than the clusters, so
    // its own length is tested too.
    if (cluster(row) == nullptr || static_cast<std::size_t>(row) >= checked_->warnings.size())
        return nullptr;
    return &checked_->warnings[static_cast<std::size_t>(row)];
}

const CorrectionUncertainty* CorrectionResultsModel::uncertainty(int row) const
{
    if (cluster(row) == nullptr || static_cast<std::size_t>(row) >= checked_->uncertainties.size())
        return nullptr;
    const std::optional<CorrectionUncertainty>& found = checked_->uncertainties[static_cast<std::size_t>(row)];
    return found ? &*found : nullptr;
}

int CorrectionResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !batch_ ? 0 : static_cast<int>(batch_->clusters.size());
}

int CorrectionResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CorrectionResultsModel::data(const QModelIndex& index, int role) const
{
    const BatchCluster* shownCluster = cluster(index.row());
    if (shownCluster == nullptr)
        return {};
    // Outlives the call, so that the reference below can bind to it and the cases need no test for
    // null.
    static const std::vector<FitWarning> kNone;
    const std::vector<FitWarning>* found = warnings(index.row());
    const std::vector<FitWarning>& fitWarnings = found != nullptr ? *found : kNone;
    switch (role) {
    case Qt::DisplayRole:
        // The text with the confidence replaces the plain percentage for display only: sorting
        // keeps to the correction's meanEnrichment, and a confidence without an enrichment leaves
        // the plain number on show.
        if (const CorrectionUncertainty* sure = uncertainty(index.row());
            index.column() == MeanEnrichment && sure != nullptr && sure->enrichment)
            return text(UncertaintyText(*sure->enrichment, LocaleDecimalSeparator()));
        return shown(*shownCluster, fitWarnings, index.column());
    case kSortRole:
        if (index.column() == MeanEnrichment || index.column() == Misfit)
            return numberOf(*shownCluster, index.column()).value_or(kNoNumber);
        return shown(*shownCluster, fitWarnings, index.column());
    case Qt::ForegroundRole:
        return shownCluster->outcome == ClusterOutcome::Failed ? QVariant(QBrush(kFailedColor)) : QVariant();
    case Qt::BackgroundRole:
        return fitWarnings.empty() ? QVariant() : QVariant(QBrush(kFitWarningBackground));
    case Qt::ToolTipRole: {
        // This column explains the fit warnings; the others list the cluster's problems, one a
        // line.
        if (index.column() == Warnings)
            return fitWarnings.empty() ? QVariant() : QVariant(FitWarningMessages(fitWarnings));
        QStringList messages;
        for (const std::string& problem : shownCluster->problems)
            messages << text(problem);
        return messages.isEmpty() ? QVariant() : QVariant(messages.join(QLatin1Char('\n')));
    }
    default:
        return {};
    }
}

QVariant CorrectionResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(kHeaders[static_cast<std::size_t>(section)]);
}
