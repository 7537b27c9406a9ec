#pragma once

#include "correction_options.h"
#include "isotope_table.h"
#include "simulation_report.h"
#include "two_tracer_batch.h"

#include <array>
#include <iosfwd>
#include <optional>
#include <string>

// correct and simulate with two --tracer options. Peaks and species are named
// by their label counts per tracer element in the options' order: one
// cluster's values C0N0=100 C1N0=3.5 ... (simulate: its species fractions), or
// a batch whose isotopologue column holds those names.

bool HasTwoTracers(const CorrectionOptions& options);

// The two --tracer options with the tracer options of the model. Throws
// UsageError as ParseTracerOption does. @pre HasTwoTracers(options)
std::array<TracerLabel, 2> TwoTracerLabels(const CorrectionOptions& options);

// The one cluster FORMULA NAME=VALUE... corrected: no sample, the formula as
// metabolite, the peaks measured as one in its warnings and, when every value
// is 0, no correction and that in its problems (each line naming the
// formula). Throws CalculationError as BuildTwoTracerPatterns and
// CorrectTwoTracerCluster do, and for a value that is no number (before the
// patterns are built). progress hears of the patterns' species built, then
// of the fit's steps. @pre the words passed CheckTwoTracerWords
TwoTracerCluster CorrectTypedTwoTracerCluster(const CorrectionOptions& options,
                                              const std::array<TracerLabel, 2>& labels, const IsotopeTable& table,
                                              const ProgressReport& progress = {});

// That the words make a two-tracer command, before any file is read: two
// tracers that can label one molecule together (TwoTracerPairProblem), a batch
// as CheckCorrectionWords has it, or a formula and NAME=VALUE words; no --labelable, --group-by, --explain or
// --explain-file, and for one cluster no --peaks; command starts the messages. Throws UsageError.
void CheckTwoTracerWords(const CorrectionOptions& options, const std::string& command);

// That one tracer's values are plain values: a word such as C2N1=40 names a
// peak of two tracers. Throws UsageError.
void CheckNoNamedValues(const CorrectionOptions& options, const std::string& command);

// The commands' work once the words are checked; messages to err, exit code returned.
int CorrectTwoTracers(const CorrectionOptions& options, std::istream& in, std::ostream& out, std::ostream& err);
// simulate with setup measures the cluster that many times with its noise and
// reports how precisely the correction recovers each peak's species and each
// tracer's mean enrichment, as one tracer's precision estimate.
int SimulateTwoTracers(const CorrectionOptions& options, const std::optional<ReplicateSetup>& setup,
                       std::ostream& out, std::ostream& err);
