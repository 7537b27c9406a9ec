#pragma once

#include "cluster_figures.h"
#include "correction_run.h"
#include "figure_layout.h"

#include <QWidget>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ClusterIsotopologuesModel;
class CorrectionResultsModel;
class FigureView;
class QCheckBox;
class QSortFilterProxyModel;
class QTableView;

// The correction window's view of the batch shown: a table of its clusters, one
// row each, sorted by a click on a header; below it, the selected cluster's
// isotopologues beside its figure. A batch of any number of tracers; an
// MS/MS batch offers its figures as heat maps of the species (a check box
// above the figure, shown for such a batch alone), as plot correct
// --heat-map draws them.
class CorrectionResultsPane : public QWidget {
    Q_OBJECT

public:
    // width is the pane's width at first, which the isotopologues and the figure share.
    explicit CorrectionResultsPane(int width, QWidget* parent = nullptr);

    // Shows outcome's batch in place of what was shown, its first cluster
    // selected. @pre outcome.batch
    void showOutcome(const CorrectionOutcome& outcome);
    bool hasResults() const { return shown_ != nullptr; }
    // The batch shown; null before the first run.
    const std::shared_ptr<const CorrectionBatch>& batch() const;
    // The files that the results shown were read from; nullopt before the first.
    const std::optional<CorrectionFiles>& shownFiles() const { return shownFiles_; }

    // The status line's words on the batch shown: its clusters' outcomes and its notes.
    QString summary() const;
    // The results as correct --format tsv writes them. @pre hasResults()
    std::string resultsTsv() const;
    // Whether a cluster with a correction is selected: it has a figure.
    bool selectedCorrected() const;
    // The figure of the selected cluster; nullopt for none selected or one without a correction.
    std::optional<FigureContent> selectedFigure() const;
    // The figures of the batch shown, one per cluster that has one (heat maps
    // where chosen), and how many clusters have none. Throws CalculationError
    // as CorrectedClusterFigures does.
    std::pair<std::vector<NamedFigure>, std::size_t> figuresOfBatch() const;

Q_SIGNALS:
    // Another cluster, or none, is selected and shown below the table.
    void selectionChanged();

private:
    void showSelected();
    // The results model's row of the selected cluster, -1 for none.
    int selectedRow() const;
    const BatchCluster* selectedCluster() const;
    // The figure each cluster gets: its bars, or its heat map where chosen for an MS/MS batch.
    ClusterFigureMaker clusterFigure() const;

    CorrectionResultsModel* results_ = nullptr;
    QSortFilterProxyModel* sorted_ = nullptr;
    QTableView* resultsView_ = nullptr;
    ClusterIsotopologuesModel* isotopologues_ = nullptr;
    QTableView* isotopologuesView_ = nullptr;
    FigureView* figure_ = nullptr;
    QCheckBox* heatMap_ = nullptr;
    std::shared_ptr<const CheckedBatch> shown_;
    std::optional<CorrectionFiles> shownFiles_;
};
