#pragma once

#include "correction.h"
#include "correction_limit.h"
#include "isotope_table.h"

#include <optional>
#include <string>
#include <vector>

// How a correction models what was measured: the tracer's atoms, and at high
// resolution the instrument that separates the peaks.
struct CorrectionModel {
    TracerOptions tracerOptions;
    std::optional<Resolution> resolution;  // none: low resolution, every mass at its nearest whole number
};

// A molecule's species patterns under a model, and what a report says of them.
struct ModelPatterns {
    SpeciesPatterns patterns;
    // At high resolution the correction limit and what each peak pools:
    // "Correction limit 4.74 mDa: M+1 pools 13C with 15N, 2H; resolves 33S."; "" at low resolution.
    std::string poolingNote;
};

// BuildSpeciesPatterns at low resolution, BuildResolvedSpeciesPatterns at high
// resolution, with their messages; either calls ThrowIfStopped before each species.
ModelPatterns BuildModelPatterns(const IsotopeTable& table, const std::string& tableName,
                                 const LabeledMolecule& molecule, const Tracer& tracer, const CorrectionModel& model);

// The resolution model as a report names it: "Orbitrap, resolving power 70000
// at m/z 200, charge 1".
std::string ResolutionText(const Resolution& resolution);

// The largest charge an ion is given, far beyond any metabolite's.
inline constexpr int kMaxCharge = 1000;
// The report's notes on a cluster corrected at high resolution: the resolution
// model, then the pooling note; none at low resolution.
std::vector<std::string> ModelNotes(const CorrectionModel& model, const std::string& poolingNote);
