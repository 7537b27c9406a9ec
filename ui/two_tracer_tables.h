#pragma once

#include "two_tracer_batch.h"
#include "two_tracer_uncertainty.h"

#include <QStandardItemModel>

#include <array>

// The correction window's tables for a batch of two tracers, filled into
// standard item models; numbers in percent or as areas with the locale's
// decimal mark, the sort role (Qt::UserRole) holding them as numbers.

// The role that holds a cell's value to sort by.
inline constexpr int kTwoTracerSortRole = Qt::UserRole;

// One row per cluster: sample, metabolite, derivative, status ("done", "not
// detected", "failed: " and the first problem, its problems as tooltip), the
// mean enrichment of each tracer and the misfit. With uncertainties (one per
// cluster, in the batch's order; nullptr or empty: none) a mean enrichment
// reads "value ± SD (low – high)" where it has a confidence, and why a cluster
// has none joins its tooltip.
void FillTwoTracerResults(QStandardItemModel& model, const TwoTracerBatch& batch,
                          const std::array<TracerLabel, 2>& tracers,
                          const std::vector<TwoTracerClusterUncertainty>* uncertainties = nullptr);

// One row per peak of a cluster (C0N0, C1N0 ...): the measured area, the
// corrected area and fraction of the species of the peak (with uncertainty,
// "value ± SD (low – high)"), the residuum in percent; a cluster without
// patterns shows its measured rows alone. cluster nullptr: no rows.
void FillTwoTracerPeaks(QStandardItemModel& model, const TwoTracerCluster* cluster,
                        const TwoTracerUncertainty* uncertainty = nullptr);
