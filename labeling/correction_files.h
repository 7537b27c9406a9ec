#pragma once

#include "correction.h"
#include "correction_batch.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>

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

// Loads the isotope table, reads the three tables (each at most
// kMaxMeasurementFileBytes) and corrects them with CorrectBatch, every file
// named in messages by its path as given. Returns nullopt once stop is
// requested; it is checked before each file and between clusters. Throws
// CalculationError as LoadIsotopeTable, ReadTextFile and CorrectBatch do.
std::optional<CorrectionBatch> CorrectFiles(const CorrectionFiles& files, const Tracer& tracer,
                                            std::stop_token stop = {});
