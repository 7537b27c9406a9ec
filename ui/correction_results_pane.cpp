/*
 * Keeps a table of a batch's clusters and, below it, the details of the selected one. showOutcome
 * stores the batch and hands it to the results model; a model reset, a new current row or a toggle
 * of the heat map box then runs showSelected, which reads the selection back and refills the
 * isotopologues and the figure. Rows are numbered in two ways, by the sorted view and by the
 * results model, and selectedRow translates from the first to the second before the model is asked
 * for anything.
 */
#include "correction_results_pane.h"

#include "calculation_error.h"
#include "cluster_isotopologues_model.h"
#include "correction_report.h"
#include "correction_results_model.h"
#include "figure_content.h"
#include "figure_view.h"
#include "wrapped_tool_tips.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSortFilterProxyModel>
#include <QSplitter>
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

QString batchSummary(const CheckedBatch& checked)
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
    // Each arg fills the lowest-numbered marker left, so the order of the calls must follow the
    // text: 5 clusters with 3 corrected, 1 without a result and 1 failed give "5 clusters: 3
    // corrected, 1 not detected, 1 failed."
    QString text = (batch.clusters.size() == 1 ? QStringLiteral("%1 cluster: %2 corrected, %3 not detected, %4 failed.")
                                               : QStringLiteral("%1 clusters: %2 corrected, %3 not detected, %4 failed."))
                       .arg(batch.clusters.size())
                       .arg(done)
                       .arg(notDetected)
                       .arg(failed);
    if (failed > 0) {
        // A failed cluster without a recorded problem is passed over, so front() below has an
        // element to read; if no failed cluster has one, that sentence is left out.
        const auto first = std::find_if(batch.clusters.begin(), batch.clusters.end(), [](const BatchCluster& cluster) {
            return cluster.outcome == ClusterOutcome::Failed && !cluster.problems.empty();
        });
        if (first != batch.clusters.end())
            text += QStringLiteral(" First failure: ") + qtText(first->problems.front());
        text += QStringLiteral(" A failed cluster's row is red; point at it to read why.");
    }
    // A cluster counts once however many warnings it has: lists of 0, 2 and 1 warnings give 2.
    const auto warned = static_cast<int>(std::count_if(checked.warnings.begin(), checked.warnings.end(),
                                                       [](const auto& warnings) { return !warnings.empty(); }));
    if (warned > 0)
        text += QStringLiteral(" %1 with fit warnings, their rows amber; point at the warnings to read them.")
                    .arg(warned);
    return text + notesText(batch.notes);
}

}  // namespace

CorrectionResultsPane::CorrectionResultsPane(int width, QWidget* parent) : QWidget(parent)
{
    results_ = new CorrectionResultsModel(this);
    sorted_ = new QSortFilterProxyModel(this);
    sorted_->setSourceModel(results_);
    // The proxy compares what the model returns for this role instead of the displayed text.
    sorted_->setSortRole(CorrectionResultsModel::kSortRole);
    // Created without a parent: the splitter it is added to below takes ownership.
    resultsView_ = new QTableView;
    resultsView_->setObjectName(QStringLiteral("results"));
    resultsView_->setModel(sorted_);
    resultsView_->setSortingEnabled(true);
    // This has to follow setSortingEnabled, which sorts at once by the header's current section.
    resultsView_->sortByColumn(-1, Qt::AscendingOrder);  // the batch's own order until a header is clicked
    resultsView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    resultsView_->setSelectionMode(QAbstractItemView::SingleSelection);
    resultsView_->horizontalHeader()->setStretchLastSection(true);
    resultsView_->setItemDelegate(new WrappedToolTipDelegate(resultsView_));
    resultsView_->resizeColumnsToContents();  // the headers whole before the first run

    isotopologues_ = new ClusterIsotopologuesModel(this);
    isotopologuesView_ = new QTableView;
    isotopologuesView_->setObjectName(QStringLiteral("isotopologues"));
    isotopologuesView_->setModel(isotopologues_);
    isotopologuesView_->setItemDelegate(new WrappedToolTipDelegate(isotopologuesView_));
    isotopologuesView_->resizeColumnsToContents();
    figure_ = new FigureView;
    figure_->setObjectName(QStringLiteral("figure"));

    heatMap_ = new QCheckBox(QStringLiteral("heat map of the species i.j"));
    heatMap_->setObjectName(QStringLiteral("heatMap"));
    heatMap_->setVisible(false);
    auto* figureSide = new QWidget;
    auto* figureLayout = new QVBoxLayout(figureSide);
    figureLayout->setContentsMargins(0, 0, 0, 0);
    figureLayout->addWidget(heatMap_);
    // The figure takes all the spare height, so a hidden check box leaves no gap above it.
    figureLayout->addWidget(figure_, 1);

    auto* details = new QSplitter(Qt::Horizontal);
    details->addWidget(isotopologuesView_);
    details->addWidget(figureSide);
    details->setSizes({width / 2, width / 2});
    auto* tables = new QSplitter(Qt::Vertical);
    tables->addWidget(resultsView_);
    tables->addWidget(details);
    tables->setStretchFactor(0, kResultsStretch);
    tables->setStretchFactor(1, kDetailsStretch);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tables);

    // setModel gives the view a new selection model, so this connection must come after it and
    // would have to be made again if the view got another model.
    connect(resultsView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CorrectionResultsPane::showSelected);
    // A reset clears the selection without emitting currentRowChanged, so without this connection
    // a batch with no rows would leave the previous cluster on show.
    connect(sorted_, &QAbstractItemModel::modelReset, this, &CorrectionResultsPane::showSelected);
    connect(heatMap_, &QCheckBox::toggled, this, &CorrectionResultsPane::showSelected);
}

const std::shared_ptr<const CorrectionBatch>& CorrectionResultsPane::batch() const { return results_->batch(); }

void CorrectionResultsPane::showOutcome(const CorrectionOutcome& outcome)
{
    shownFiles_ = outcome.request.files;
    // Set before the model gets the batch: a reset there leads to selectionChanged, whose
    // listeners may already call hasResults or summary.
    shown_ = outcome.batch;
    heatMap_->setVisible(shown_ != nullptr && shown_->batch.model.tandem);
    results_->setBatch(shown_);
    resultsView_->resizeColumnsToContents();
    // Row 0 is the view's, so under a clicked header this is the first cluster in that order, not
    // necessarily the batch's first.
    if (sorted_->rowCount() > 0)
        resultsView_->selectRow(0);
}

QString CorrectionResultsPane::summary() const { return shown_ == nullptr ? QString() : batchSummary(*shown_); }

std::string CorrectionResultsPane::resultsTsv() const { return CorrectionTsv(*batch()); }

int CorrectionResultsPane::selectedRow() const
{
    const QModelIndex current = resultsView_->selectionModel()->currentIndex();
    // When the top row of the sorted view shows the model's row 4, this returns 4, not 0.
    return current.isValid() ? sorted_->mapToSource(current).row() : -1;
}

const BatchCluster* CorrectionResultsPane::selectedCluster() const { return results_->cluster(selectedRow()); }

bool CorrectionResultsPane::selectedCorrected() const
{
    const BatchCluster* cluster = selectedCluster();
    return cluster != nullptr && cluster->correction.has_value();
}

std::optional<FigureContent> CorrectionResultsPane::selectedFigure() const
{
    // This check is what allows the dereference of selectedCluster below.
    if (!selectedCorrected())
        return std::nullopt;
    try {
        return clusterFigure()(*selectedCluster());
    } catch (const CalculationError&) {
        // A corrected cluster always has a figure; without one the view stays white.
    }
    return std::nullopt;
}

std::pair<std::vector<NamedFigure>, std::size_t> CorrectionResultsPane::figuresOfBatch() const
{
    if (batch() == nullptr)
        return {};
    std::vector<NamedFigure> figures = CorrectedClusterFigures(batch()->clusters, clusterFigure());
    // Counted before figures is moved from, and right as long as a cluster gives at most one
    // figure: 10 clusters with 7 figures leave 3 without.
    const std::size_t without = batch()->clusters.size() - figures.size();
    return {std::move(figures), without};
}

ClusterFigureMaker CorrectionResultsPane::clusterFigure() const
{
    // The box stays checked when showOutcome hides it, so the batch is tested too; otherwise a
    // tick left from an MS/MS batch would apply to the next ordinary one.
    const bool heatMap = heatMap_->isChecked() && batch() != nullptr && batch()->model.tandem;
    return heatMap ? TandemHeatMapFigure : CorrectionFigure;
}

void CorrectionResultsPane::showSelected()
{
    isotopologues_->setCluster(batch(), selectedCluster(), results_->warnings(selectedRow()),
                               results_->uncertainty(selectedRow()));
    isotopologuesView_->resizeColumnsToContents();
    figure_->setContent(selectedFigure());
    // Emitted last, so that listeners find the lower views already filled; a toggle of the heat
    // map box emits it too, with the cluster unchanged.
    Q_EMIT selectionChanged();
}
