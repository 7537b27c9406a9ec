#pragma once

#include "correction.h"
#include "correction_batch.h"
#include "correction_model.h"
#include "correction_uncertainty.h"
#include "fit_warnings.h"
#include "input_files.h"
#include "progress.h"
#include "simulation_report.h"
#include "two_tracer_batch.h"
#include "two_tracer_uncertainty.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <vector>

// A batch of a whole study may be large; beyond this it is no measurement table.
inline constexpr std::uintmax_t kMaxMeasurementFileBytes = 256 * 1024 * 1024;

// The files of a batch correction as the user names them; derivatives is
// nullopt when no derivatives table is given.
struct CorrectionFiles {
    std::filesystem::path table;
    std::filesystem::path measurements;
    std::filesystem::path metabolites;
    std::optional<std::filesystem::path> derivatives;
};

// Adds the files that CorrectFiles reads of files to inputs, for a file to be
// written that must be none of them.
void AddCorrectionInputs(const CorrectionFiles& files, InputFiles& inputs);

// A corrected batch with the fit warnings of each of its clusters (FitWarnings,
// with the replicates' noise level when there are replicates), in the order of
// the batch's clusters; none for a cluster without a correction.
// With replicates, uncertainties holds each cluster's confidence as correct
// --noise works it out (ClusterNoteMaker, the cluster's number its place in
// the batch), none where there is none; without, it is empty.
struct CheckedBatch {
    CorrectionBatch batch;
    std::vector<std::vector<FitWarning>> warnings;
    std::vector<std::optional<CorrectionUncertainty>> uncertainties;
};

// Loads the isotope table, reads the three tables (each at most
// kMaxMeasurementFileBytes), corrects them with CorrectBatch and checks each
// corrected cluster's fit, every file named in messages by its path as given.
// model is the batch's correction model (CorrectBatch's); a cluster that its
// tables give another resolution or charge gets no fit warnings. replicates,
// when set, are drawn on every processor (DefaultJobCount).
// Returns nullopt once stop is requested: it is honoured (StopScope) before
// each file, between clusters and within a cluster's patterns, fit and
// replicates. progress hears, after each cluster, how far the batch has come:
// each cluster counts as one step, with replicates as one more per replicate,
// which it hears of as they are drawn. Throws CalculationError as
// LoadIsotopeTable, ReadTextFile and CorrectBatch do.
std::optional<CheckedBatch> CorrectFiles(const CorrectionFiles& files, const Tracer& tracer,
                                         const CorrectionModel& model = {},
                                         const std::optional<ReplicateSetup>& replicates = std::nullopt,
                                         std::stop_token stop = {},
                                         const ProgressReport& progress = {});

// A corrected batch of two tracers; with replicates, uncertainties holds each
// cluster's confidence as correct --noise with two tracers works it out
// (EstimateTwoTracerUncertainties over the batch's clusters), in their order;
// without, it is empty.
struct CheckedTwoTracerBatch {
    TwoTracerBatch batch;
    std::vector<TwoTracerClusterUncertainty> uncertainties;
};

// Loads the isotope table and reads the three tables as CorrectFiles does,
// corrects them with CorrectTwoTracerBatch and, with replicates, draws them on
// every processor (DefaultJobCount). Returns nullopt once stop is requested,
// honoured as CorrectFiles honours it. progress hears how many of the batch's
// clusters are done, as CorrectTwoTracerBatch tells it; with replicates, the
// clusters count as the first half of the steps and the replicates as the
// second. Throws CalculationError as CorrectFiles and
// EstimateTwoTracerUncertainties do.
std::optional<CheckedTwoTracerBatch> CorrectTwoTracerFiles(const CorrectionFiles& files,
                                                           const std::array<TracerLabel, 2>& tracers,
                                                           const CorrectionModel& model = {},
                                                           const std::optional<ReplicateSetup>& replicates = std::nullopt,
                                                           std::stop_token stop = {},
                                                           const ProgressReport& progress = {});
