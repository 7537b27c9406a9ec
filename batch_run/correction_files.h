#pragma once

#include "correction.h"
#include "correction_batch.h"
#include "correction_model.h"
#include "correction_uncertainty.h"
#include "fit_warnings.h"
#include "input_files.h"
#include "progress.h"
#include "simulation_report.h"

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
// kMaxMeasurementFileBytes), IsoCorrectoR's files among them as correct reads
// them (ReadCorrectionInputs: an elements file sets the batch's tracers and
// its line on them is the batch's first note), corrects them with
// CorrectBatch under model (of any number of tracers) and checks each
// corrected cluster's fit against the patterns it was corrected with, every
// file named in messages by its path as given. The clusters are corrected,
// and replicates, when set, drawn on every processor (DefaultJobCount), a
// block of clusters at a time. Returns nullopt once stop is requested: it is
// honoured (StopScope) before each file, between clusters and within a
// cluster's patterns, fit and replicates. progress hears, after each cluster
// and during a long one, how far the batch has come: each cluster counts as
// one step, with replicates as one more per replicate, which it hears of as
// they are drawn. Throws CalculationError as ReadCorrectionInputs,
// ReadTextFile and CorrectBatch do.
std::optional<CheckedBatch> CorrectFiles(const CorrectionFiles& files, const CorrectionModel& model = {},
                                         const std::optional<ReplicateSetup>& replicates = std::nullopt,
                                         std::stop_token stop = {}, const ProgressReport& progress = {});
