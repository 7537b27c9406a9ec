#pragma once

#include "correction.h"
#include "correction_batch.h"
#include "correction_model.h"
#include "isotope_table.h"
#include "option_scanner.h"
#include "pattern_options.h"
#include "simulation_report.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The options of correct and simulate, read by ScanWords: anywhere among the
// words, "--" ends them; the other words (formulas, values such as -3.5, "-"
// for standard input) stay in order.
struct CorrectionOptions {
    std::filesystem::path table = DefaultIsotopeTablePath();
    OutputFormat format = OutputFormat::Text;
    std::optional<std::string> metabolites;
    // A batch: --metabolites FILE, or a lone word naming a measurements file
    // (or - for standard input) whose formula column gives the formulas.
    bool batch = false;
    std::optional<std::string> derivatives;
    std::optional<std::string> derivative;
    std::optional<int> labelable;
    // MS/MS: the one cluster's product ion and neutral loss (model.tandem set with either).
    std::optional<std::string> fragment;
    std::optional<std::string> neutralLoss;
    std::optional<int> peaks;
    std::optional<std::string> noise;
    std::optional<int> replicates;
    std::optional<std::uint64_t> seed;
    std::optional<int> jobs;  // threads for correct's replicates
    // The tracers (every --tracer in order, C=X without one), the tracer
    // options and the resolution; model.resolution is set by --resolution R,
    // and holds --resolution-at, --resolution-formula and --charge with a
    // resolving power of 0 when only those are given (the measurements'
    // resolution column gives it then). Its askedBy holds the first three as
    // written ("--resolution 70000 --resolution-at 200"), which alone ask for
    // high resolution. --resolution ultra sets model.ultraResolution instead.
    CorrectionModel model;
    std::optional<std::string> groupBy;
    bool explain = false;
    std::optional<std::string> explainFile;
    std::vector<std::string> positional;
};

// Reads the options in allowed (CommandOptions("correct") or "simulate").
// Throws UsageError as ScanWords does, for an unknown format, a --tracer that
// ParseTracerOption refuses, tracers that cannot label one molecule together
// (TracersProblem), --resolution ultra with --resolution-at,
// --resolution-formula or --charge, and for a count or seed that is not a whole number in its
// range: --labelable 0 ... kMaxAtoms, --peaks 0 ... kMaxPatternRows,
// --replicates kMinReplicates ... kMaxReplicates, --seed any 64-bit one, a
// tracer purity outside (0, 1], a resolving power or m/z not above 0, an
// unknown resolution formula, and a charge of 0 or beyond kMaxCharge.
CorrectionOptions ParseCorrectionOptions(const std::vector<std::string>& args, std::span<const KnownOption> allowed);

// The --tracer value as a Tracer; throws UsageError with ParseTracer's reason.
Tracer ParseTracerOption(const std::string& text);

// That --resolution-at, --resolution-formula and --charge come with
// --resolution R, for a command that has no other source of a resolving
// power; command starts the message. Throws UsageError.
void CheckResolutionWords(const CorrectionOptions& options, const std::string& command);

// Whether more than one --tracer is given.
bool HasSeveralTracers(const CorrectionOptions& options);

// The values of one cluster typed after its formula: one tracer's in order
// (M+0, M+1 ...), several tracers' NAME=VALUE words split at the first "=";
// MS/MS either, plain values with an empty isotopologue.
std::vector<TypedValue> TypedValues(const CorrectionOptions& options);

// The one cluster's molecule: the formula (the first positional word), the
// derivative, the labelable count and for MS/MS its two parts.
LabeledMolecule TypedMolecule(const CorrectionOptions& options);

// That the values after the formula suit the tracers, before any file is
// read: plain values for one tracer (a word such as C2N1=40 names a peak of
// several), NAME=VALUE words for several; with several tracers no
// --labelable or (for one cluster) --peaks;
// MS/MS (--fragment; --neutral-loss only with it) for one cluster, one
// tracer at low resolution (TandemModelProblem), its values all plain or all
// NAME=VALUE, without --peaks, --explain or --explain-file; command starts
// the messages. Throws UsageError.
void CheckTracerWords(const CorrectionOptions& options, const std::string& command);

// That correct's words make one of its two forms, before any file is read:
// a batch (--metabolites FILE, or none when the measurements name the
// formulas) of one measurements file and no --derivative or --labelable, or FORMULA VALUE... without --derivatives; standard input
// ("-") given once at most; --resolution R for the one cluster when
// --resolution-at, --resolution-formula or --charge is given, and for a batch
// one of the three with --charge. command
// ("correct", "plot correct") starts the messages. Throws UsageError.
void CheckCorrectionWords(const CorrectionOptions& options, const std::string& command);
