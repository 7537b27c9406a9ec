/*
 * Lays a corrected batch out as a table whose width depends on the batch: the enrichment column
 * repeats, so a section number is not a Column until columnOf has translated it. data and
 * headerData both go through that translation. For a row, data draws on three parallel lists, the
 * clusters, their fit warnings and their confidences, of which the clusters alone decide whether
 * the row exists. numberOf supplies the raw numbers, which kSortRole hands out and shown formats.
 */
#include "correction_results_model.h"

#include "correction_report.h"
#include "locale_number.h"

#include <QBrush>
#include <QColor>
#include <QStringList>

#include <array>
#include <limits>

namespace {

// Indexed by Column; the enrichment entry is empty because headerData builds that name itself.
constexpr std::array<const char*, CorrectionResultsModel::ColumnCount> kHeaders = {
    "sample", "metabolite", "derivative", "status", "", "misfit", "warnings"};
const QColor kFailedColor(Qt::red);
// Lower than any finite number, so clusters without a number group together at one end of a sorted
// column.
constexpr double kNoNumber = -std::numeric_limits<double>::infinity();

QString text(const std::string& s) { return QString::fromStdString(s); }

std::optional<double> numberOf(const BatchCluster& cluster, CorrectionResultsModel::Column column, std::size_t tracer)
{
    if (!cluster.correction)
        return std::nullopt;
    // Past the tracers' enrichments an MS/MS batch shows the product ion's.
    if (column == CorrectionResultsModel::MeanEnrichment)
        return tracer < cluster.correction->meanEnrichments.size() ? cluster.correction->meanEnrichments[tracer]
                                                                   : cluster.correction->productMeanEnrichment;
    if (column == CorrectionResultsModel::Misfit)
        return cluster.correction->misfit;
    return std::nullopt;
}

QString shown(const BatchCluster& cluster, const std::vector<FitWarning>& warnings,
              CorrectionResultsModel::Column column, std::size_t tracer)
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
    const std::optional<double> number = numberOf(cluster, column, tracer);
    return number ? text(LocalePercentText(*number)) : QString();
}

}  // namespace

QString FitWarningsText(const std::vector<FitWarning>& warnings)
{
    QStringList texts;
    // The zero-species form names both peak and species; any other kind names the peak alone.
    for (const FitWarning& w : warnings)
        texts << (w.kind == FitWarningKind::ZeroSpecies
                      ? QStringLiteral("%1 high, species %2 at 0").arg(text(w.peak), text(w.species))
                      : QStringLiteral("residuum at %1").arg(text(w.peak)));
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
    // A failed cluster may have no problems listed, and then the bare word stands without a colon.
    return QStringLiteral("failed") + (cluster.problems.empty() ? QString() : ": " + text(cluster.problems.front()));
}

CorrectionResultsModel::CorrectionResultsModel(QObject* parent) : QAbstractTableModel(parent) {}

void CorrectionResultsModel::setBatch(std::shared_ptr<const CheckedBatch> batch)
{
    beginResetModel();
    checked_ = std::move(batch);
    // An aliasing pointer: it points at the batch but shares ownership of the whole CheckedBatch.
    // Whoever holds a copy of it thereby keeps the warnings and confidences alive too, not just
    // the clusters.
    batch_ = checked_ ? std::shared_ptr<const CorrectionBatch>(checked_, &checked_->batch) : nullptr;
    endResetModel();
}

const BatchCluster* CorrectionResultsModel::cluster(int row) const
{
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (!batch_ || row < 0 || static_cast<std::size_t>(row) >= batch_->clusters.size())
        return nullptr;
    return &batch_->clusters[static_cast<std::size_t>(row)];
}

const std::vector<FitWarning>* CorrectionResultsModel::warnings(int row) const
{
    // A cluster found means checked_ is set, but this list may still be shorter than the clusters,
    // so its own length is tested.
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

std::size_t CorrectionResultsModel::enrichmentCount() const
{
    // One without a batch, so that an empty table still has its headers. Two tracers give 2, and
    // so does one tracer with MS/MS.
    return batch_ ? batch_->model.tracers.size() + (batch_->model.tandem ? 1 : 0) : 1;
}

// With two enrichments, sections 0 to 3 map to themselves, 4 and 5 to MeanEnrichment with tracer 0
// and 1, 6 to 6 - 2 + 1 = 5, Misfit, and 7 to 6, Warnings. With one enrichment nothing shifts.
std::pair<CorrectionResultsModel::Column, std::size_t> CorrectionResultsModel::columnOf(int section) const
{
    const int enrichments = static_cast<int>(enrichmentCount());
    if (section < MeanEnrichment)
        return {static_cast<Column>(section), 0};
    if (section < MeanEnrichment + enrichments)
        return {MeanEnrichment, static_cast<std::size_t>(section - MeanEnrichment)};
    return {static_cast<Column>(section - enrichments + 1), 0};
}

int CorrectionResultsModel::columnCount(const QModelIndex& parent) const
{
    // ColumnCount already includes one enrichment column, hence the minus one: two tracers give 7
    // + 2 - 1 = 8.
    return parent.isValid() ? 0 : ColumnCount + static_cast<int>(enrichmentCount()) - 1;
}

QVariant CorrectionResultsModel::data(const QModelIndex& index, int role) const
{
    const BatchCluster* shownCluster = cluster(index.row());
    if (shownCluster == nullptr)
        return {};
    // Static, so that the reference below has something lasting to bind to when the row has no
    // list of warnings.
    static const std::vector<FitWarning> kNone;
    const std::vector<FitWarning>* found = warnings(index.row());
    const std::vector<FitWarning>& fitWarnings = found != nullptr ? *found : kNone;
    const auto [column, tracer] = columnOf(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // An enrichment may lack a confidence of its own; the plain percentage is shown then.
        if (const CorrectionUncertainty* sure = uncertainty(index.row()); column == MeanEnrichment && sure != nullptr
                                                                          && tracer < sure->enrichments.size()
                                                                          && sure->enrichments[tracer])
            return text(UncertaintyText(*sure->enrichments[tracer], LocaleDecimalSeparator()));
        return shown(*shownCluster, fitWarnings, column, tracer);
    case kSortRole:
        // Numbers sort as doubles and without their confidence, so that 9 comes before 10, which
        // as text it would not.
        if (column == MeanEnrichment || column == Misfit)
            return numberOf(*shownCluster, column, tracer).value_or(kNoNumber);
        return shown(*shownCluster, fitWarnings, column, tracer);
    case Qt::ForegroundRole:
        return shownCluster->outcome == ClusterOutcome::Failed ? QVariant(QBrush(kFailedColor)) : QVariant();
    case Qt::BackgroundRole:
        return fitWarnings.empty() ? QVariant() : QVariant(QBrush(kFitWarningBackground));
    case Qt::ToolTipRole: {
        if (column == Warnings)
            return fitWarnings.empty() ? QVariant() : QVariant(FitWarningMessages(fitWarnings));
        QStringList messages;
        // Problems come before the cluster's own warnings, which are a separate list from the fit
        // warnings above.
        for (const std::vector<std::string>* lines : {&shownCluster->problems, &shownCluster->warnings})
            for (const std::string& line : *lines)
                messages << text(line);
        return messages.isEmpty() ? QVariant() : QVariant(messages.join(QLatin1Char('\n')));
    }
    default:
        return {};
    }
}

QVariant CorrectionResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The bound is columnCount(), not ColumnCount, as several enrichments make the table wider
    // than the enum.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const auto [column, tracer] = columnOf(section);
    if (column == MeanEnrichment && batch_ && batch_->model.tandem)
        return QString::fromUtf8(tracer == 0 ? kPrecursorEnrichmentName : kProductEnrichmentName);
    // Without a batch a single default tracer stands in, matching the one column enrichmentCount
    // then reports.
    if (column == MeanEnrichment)
        return text(EnrichmentName(batch_ ? batch_->model.tracers : std::vector<Tracer>{Tracer{}}, tracer));
    return QString::fromUtf8(kHeaders[static_cast<std::size_t>(column)]);
}
