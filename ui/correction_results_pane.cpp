#include "correction_results_pane.h"

#include "calculation_error.h"
#include "cluster_isotopologues_model.h"
#include "correction_report.h"
#include "correction_results_model.h"
#include "figure_content.h"
#include "figure_view.h"
#include "two_tracer_report.h"
#include "two_tracer_tables.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kResultsStretch = 3;
constexpr int kDetailsStretch = 2;

QString qtText(const std::string& text) { return QString::fromStdString(text); }

// The notes of a batch, each after a blank.
QString notesText(const std::vector<std::string>& notes)
{
    QString text;
    for (const std::string& note : notes)
        text += QStringLiteral(" ") + qtText(note);
    return text;
}

QString oneTracerSummary(const CheckedBatch& checked)
{
    int done = 0;
    int notDetected = 0;
    int failed = 0;
    const CorrectionBatch& batch = checked.batch;
    for (const BatchCluster& cluster : batch.clusters) {
        done += cluster.outcome == ClusterOutcome::Corrected ? 1 : 0;
        notDetected += cluster.outcome == ClusterOutcome::NoResult ? 1 : 0;
        failed += cluster.outcome == ClusterOutcome::Failed ? 1 : 0;
    }
    QString text = QStringLiteral("%1 clusters: %2 corrected, %3 not detected, %4 failed.")
                       .arg(batch.clusters.size())
                       .arg(done)
                       .arg(notDetected)
                       .arg(failed);
    if (failed > 0)
        text += QStringLiteral(" A failed cluster's row is red; point at it to read why.");
    const auto warned = static_cast<int>(std::count_if(checked.warnings.begin(), checked.warnings.end(),
                                                       [](const auto& warnings) { return !warnings.empty(); }));
    if (warned > 0)
        text += QStringLiteral(" %1 with fit warnings, their rows amber; point at the warnings to read them.")
                    .arg(warned);
    return text + notesText(batch.notes);
}

QString twoTracerSummary(const TwoTracerBatch& batch)
{
    const auto corrected = std::count_if(batch.clusters.begin(), batch.clusters.end(),
                                         [](const TwoTracerCluster& cluster) { return cluster.correction.has_value(); });
    return QStringLiteral("%1 clusters of two tracers: %2 corrected.").arg(batch.clusters.size()).arg(corrected)
           + notesText(batch.notes);
}

}  // namespace

CorrectionResultsPane::CorrectionResultsPane(int width, QWidget* parent) : QWidget(parent)
{
    results_ = new CorrectionResultsModel(this);
    sorted_ = new QSortFilterProxyModel(this);
    sorted_->setSourceModel(results_);
    sorted_->setSortRole(CorrectionResultsModel::kSortRole);
    resultsView_ = new QTableView;
    resultsView_->setObjectName(QStringLiteral("results"));
    resultsView_->setModel(sorted_);
    resultsView_->setSortingEnabled(true);
    resultsView_->sortByColumn(-1, Qt::AscendingOrder);  // the batch's own order until a header is clicked
    resultsView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    resultsView_->setSelectionMode(QAbstractItemView::SingleSelection);
    resultsView_->horizontalHeader()->setStretchLastSection(true);

    isotopologues_ = new ClusterIsotopologuesModel(this);
    isotopologuesView_ = new QTableView;
    isotopologuesView_->setObjectName(QStringLiteral("isotopologues"));
    isotopologuesView_->setModel(isotopologues_);
    figure_ = new FigureView;
    figure_->setObjectName(QStringLiteral("figure"));
    twoTracerResults_ = new QStandardItemModel(this);
    twoTracerPeaks_ = new QStandardItemModel(this);

    auto* details = new QSplitter(Qt::Horizontal);
    details->addWidget(isotopologuesView_);
    details->addWidget(figure_);
    details->setSizes({width / 2, width / 2});
    auto* tables = new QSplitter(Qt::Vertical);
    tables->addWidget(resultsView_);
    tables->addWidget(details);
    tables->setStretchFactor(0, kResultsStretch);
    tables->setStretchFactor(1, kDetailsStretch);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tables);

    connect(resultsView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CorrectionResultsPane::showSelected);
    connect(sorted_, &QAbstractItemModel::modelReset, this, &CorrectionResultsPane::showSelected);
}

const std::shared_ptr<const CorrectionBatch>& CorrectionResultsPane::batch() const { return results_->batch(); }

void CorrectionResultsPane::showOutcome(const CorrectionOutcome& outcome)
{
    shownFiles_ = outcome.request.files;
    shown_ = outcome.batch;
    // Both point into the outcome's batch, which they keep.
    if (const auto* two = std::get_if<CheckedTwoTracerBatch>(shown_.get()))
        showTwoTracers(std::shared_ptr<const CheckedTwoTracerBatch>(shown_, two), outcome.request.tracers);
    else
        showOneTracer(std::shared_ptr<const CheckedBatch>(shown_, &std::get<CheckedBatch>(*shown_)));
}

void CorrectionResultsPane::showOneTracer(const std::shared_ptr<const CheckedBatch>& batch)
{
    twoTracerBatch_.reset();
    sorted_->setSourceModel(results_);
    isotopologuesView_->setModel(isotopologues_);
    results_->setBatch(batch);
    resultsView_->resizeColumnsToContents();
    if (sorted_->rowCount() > 0)
        resultsView_->selectRow(0);
}

void CorrectionResultsPane::showTwoTracers(const std::shared_ptr<const CheckedTwoTracerBatch>& batch,
                                           const std::vector<TracerLabel>& tracers)
{
    results_->setBatch(nullptr);
    twoTracerBatch_ = batch;
    tracers_ = tracers;
    FillTwoTracerResults(*twoTracerResults_, batch->batch, {tracers_.at(0), tracers_.at(1)}, &batch->uncertainties);
    isotopologuesView_->setModel(twoTracerPeaks_);
    sorted_->setSourceModel(twoTracerResults_);
    resultsView_->resizeColumnsToContents();
    if (sorted_->rowCount() > 0)
        resultsView_->selectRow(0);
    showSelected();
}

QString CorrectionResultsPane::summary() const
{
    if (twoTracerBatch_)
        return twoTracerSummary(twoTracerBatch_->batch);
    if (shown_ == nullptr)
        return {};
    return oneTracerSummary(std::get<CheckedBatch>(*shown_));
}

std::string CorrectionResultsPane::resultsTsv() const
{
    if (twoTracerBatch_) {
        const std::array<TracerLabel, 2> tracers{tracers_.at(0), tracers_.at(1)};
        return TwoTracerTsvHeader(tracers) + TwoTracerTsvRows(twoTracerBatch_->batch, tracers);
    }
    return CorrectionTsv(*batch());
}

int CorrectionResultsPane::selectedRow() const
{
    const QModelIndex current = resultsView_->selectionModel()->currentIndex();
    return current.isValid() ? sorted_->mapToSource(current).row() : -1;
}

const BatchCluster* CorrectionResultsPane::selectedCluster() const { return results_->cluster(selectedRow()); }

const TwoTracerCluster* CorrectionResultsPane::selectedTwoTracerCluster() const
{
    const int row = selectedRow();
    if (!twoTracerBatch_ || row < 0 || static_cast<std::size_t>(row) >= twoTracerBatch_->batch.clusters.size())
        return nullptr;
    return &twoTracerBatch_->batch.clusters[static_cast<std::size_t>(row)];
}

const TwoTracerUncertainty* CorrectionResultsPane::selectedTwoTracerUncertainty() const
{
    const int row = selectedRow();
    if (selectedTwoTracerCluster() == nullptr || static_cast<std::size_t>(row) >= twoTracerBatch_->uncertainties.size())
        return nullptr;
    const std::optional<TwoTracerUncertainty>& found =
        twoTracerBatch_->uncertainties[static_cast<std::size_t>(row)].uncertainty;
    return found ? &*found : nullptr;
}

bool CorrectionResultsPane::selectedCorrected() const
{
    if (twoTracerBatch_) {
        const TwoTracerCluster* cluster = selectedTwoTracerCluster();
        return cluster != nullptr && cluster->correction.has_value();
    }
    const BatchCluster* cluster = selectedCluster();
    return cluster != nullptr && cluster->correction.has_value();
}

std::optional<FigureContent> CorrectionResultsPane::selectedFigure() const
{
    if (!selectedCorrected())
        return std::nullopt;
    try {
        return twoTracerBatch_ ? TwoTracerFigure(*selectedTwoTracerCluster()) : CorrectionFigure(*selectedCluster());
    } catch (const CalculationError&) {
        // A corrected cluster always has a figure; without one the view stays white.
    }
    return std::nullopt;
}

std::pair<std::vector<NamedFigure>, std::size_t> CorrectionResultsPane::figuresOfBatch() const
{
    const auto named = [](const auto& clusters) {
        std::vector<NamedFigure> figures = CorrectedClusterFigures(clusters);
        const std::size_t without = clusters.size() - figures.size();
        return std::make_pair(std::move(figures), without);
    };
    if (twoTracerBatch_)
        return named(twoTracerBatch_->batch.clusters);
    if (batch() == nullptr)
        return {};
    return named(batch()->clusters);
}

void CorrectionResultsPane::showSelected()
{
    if (twoTracerBatch_) {
        FillTwoTracerPeaks(*twoTracerPeaks_, selectedTwoTracerCluster(), selectedTwoTracerUncertainty());
    } else {
        isotopologues_->setCluster(batch(), selectedCluster(), results_->warnings(selectedRow()),
                                   results_->uncertainty(selectedRow()));
    }
    isotopologuesView_->resizeColumnsToContents();
    figure_->setContent(selectedFigure());
    Q_EMIT selectionChanged();
}
