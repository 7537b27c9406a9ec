#pragma once

#include "correction.h"
#include "correction_limit.h"
#include "isotope_table.h"
#include "progress.h"
#include "tracer_species.h"

#include <optional>
#include <string>
#include <vector>

// How a correction models what was measured: the tracers and their atoms,
// and the instrument that separates the peaks.
struct CorrectionModel {
    // 1 .. kMaxTracers, each element and label symbol once; several only at
    // high or ultra-high resolution.
    std::vector<Tracer> tracers{Tracer{}};
    TracerOptions tracerOptions;           // for every tracer
    std::optional<Resolution> resolution;  // none: low resolution, every mass at its nearest whole number
    // Ultra-high resolution (BuildUltraPatterns): every isotopologue of
    // another composition resolved; resolution is then none.
    bool ultraResolution = false;
    // MS/MS at low resolution (BuildTandemPatterns): each molecule given as
    // its product ion and neutral loss, its peaks the positions (x, y).
    bool tandem = false;
};

// A cluster's model (the run's, or with the resolving power and charge its
// tables give it) and the species patterns of its molecule built under it,
// shared by the clusters of one molecule and model.
struct ModelledPatterns {
    CorrectionModel model;
    SpeciesPatterns patterns;
};

// The patterns of modelled where they are of several tracers, whose peaks
// have names of their own; nullptr for one tracer's or none.
const SpeciesPatterns* SeveralTracerPatterns(const ModelledPatterns* modelled);

// The peaks that several tracers' patterns in modelled were measured in, by
// name, which clusters must share to be drawn or summed together (a resolving
// power of a cluster's own can merge others): "" for one tracer's or none.
std::string PeakLayout(const ModelledPatterns* modelled);

// The tracers of model as the species builders take them: with
// molecule.labelable for one tracer, every atom of each element for several.
std::vector<TracerLabel> ModelTracerLabels(const LabeledMolecule& molecule, const CorrectionModel& model);

// The species patterns of molecule under model: one tracer at low resolution
// BuildSpeciesPatterns, at high resolution BuildResolvedSpeciesPatterns (its
// limitNote the pooling note); several BuildTracerGridPatterns; at
// ultra-high resolution BuildUltraPatterns; for MS/MS (model.tandem)
// BuildTandemPatterns, refused with TandemModelProblem. The species are counted
// (SpeciesCountProblem) from the formula's terms before anything is read or
// built; molecule.labelable is for one tracer. Throws CalculationError with
// their messages; ThrowIfStopped is called before each species, and progress
// hears of the species built where the builder tells it.
SpeciesPatterns BuildModelPatterns(const IsotopeTable& table, const std::string& tableName,
                                   const LabeledMolecule& molecule, const CorrectionModel& model,
                                   const ProgressReport& progress = {});

// Why model cannot correct MS/MS clusters (several tracers; high or
// ultra-high resolution, for which no model exists); "" when it can.
std::string TandemModelProblem(const CorrectionModel& model);

// The correction limit (u) of molecule under model at high resolution as
// BuildModelPatterns works it out before it builds anything; nullopt at
// another resolution or when that fails earlier (atoms that cannot be read,
// whole-number masses), the build then saying why. Throws CalculationError as
// CorrectionLimit does.
std::optional<double> ModelCorrectionLimit(const IsotopeTable& table, const std::string& tableName,
                                           const LabeledMolecule& molecule, const CorrectionModel& model);

// The resolution model as a report names it: "Orbitrap, resolving power 70000
// at m/z 200, charge 1".
std::string ResolutionText(const Resolution& resolution);

// What a cache of patterns tells models apart by: the resolution's text, ""
// at low resolution.
std::string ModelVariant(const CorrectionModel& model);

// The largest charge an ion is given, far beyond any metabolite's.
inline constexpr int kMaxCharge = 1000;

// The report's notes on a cluster corrected under model with patterns: at
// high resolution the resolution model, then the patterns' limitNote; at
// ultra-high resolution a line saying what it resolves; for several tracers
// then the merged peaks (mergedNotes). None for one tracer at low resolution.
std::vector<std::string> ModelNotes(const CorrectionModel& model, const SpeciesPatterns& patterns);
