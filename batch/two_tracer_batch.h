#pragma once

#include "correction_batch.h"
#include "progress.h"
#include "two_tracer_correction.h"
#include "two_tracer_species.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A batch of clusters labeled by two tracers, held whole: the measurements
// table of CorrectBatch whose isotopologue column names each peak by its label
// counts (C2N1), the metabolites and derivatives tables as there.

struct TwoTracerCluster {
    std::string sample;  // the names as compared, blanks removed
    std::string metabolite;
    std::string derivative;
    LabeledMolecule molecule;
    std::vector<std::pair<std::string, double>> measured;  // peak name and area, in the order of the rows
    std::shared_ptr<const TwoTracerPatterns> patterns;     // once built; shared by the clusters of a molecule
    std::optional<TwoTracerCorrection> correction;         // when corrected
    std::vector<std::string> problems;                     // why there is no correction, naming file and line
    std::vector<std::string> warnings;                     // TwoTracerPeakNotes, naming the cluster
    std::optional<Resolution> resolution;                  // the cluster's, when high
};

struct TwoTracerRow {
    BatchRow row;  // position unused
    std::size_t cluster = 0;
};

struct TwoTracerBatch {
    std::vector<std::string> notes;  // the report's lines on the whole batch (LowResolutionColumnsNote)
    std::vector<TwoTracerRow> rows;  // in the order of the measurements
    std::vector<TwoTracerCluster> clusters;  // in the order of their first rows
};

// Reads the tables and corrects every cluster at model's resolution (none:
// low resolution, where BuildTwoTracerPatterns refuses equal mass steps), or
// at the resolving power of its rows' resolution column and its metabolite's
// charge column, as CorrectBatch takes them; a cluster's failure (an area that
// is no number, an unknown name, a peak BuildTwoTracerPatterns or
// CorrectTwoTracerCluster refuses, a labelable count in the metabolites
// table, which is for one tracer) is in its problems only. progress hears,
// after each cluster (corrected or not), how many of the batch's clusters are
// done, and during a cluster's patterns and fit, again and again, how many
// were done before it. ThrowIfStopped is called before each cluster and
// within its patterns and fit. Throws CalculationError as CorrectBatch does
// for the tables, and what progress throws.
TwoTracerBatch CorrectTwoTracerBatch(const IsotopeTable& table, const std::string& tableName,
                                     const std::array<TracerLabel, 2>& tracers, const CorrectionTables& tables,
                                     const CorrectionModel& model, const ProgressReport& progress = {});
