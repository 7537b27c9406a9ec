#pragma once

#include "correction_options.h"

#include <iosfwd>
#include <string>

// correct and simulate with two --tracer options. Peaks and species are named
// by their label counts per tracer element in the options' order: one
// cluster's values C0N0=100 C1N0=3.5 ... (simulate: its species fractions), or
// a batch whose isotopologue column holds those names.

bool HasTwoTracers(const CorrectionOptions& options);

// That the words make a two-tracer command, before any file is read: a batch
// as CheckCorrectionWords has it, or a formula and NAME=VALUE words; no --labelable, and for simulate no --peaks,
// --noise, --replicates or --seed; command starts the messages. Throws UsageError.
void CheckTwoTracerWords(const CorrectionOptions& options, const std::string& command);

// That one tracer's values are plain values: a word such as C2N1=40 names a
// peak of two tracers. Throws UsageError.
void CheckNoNamedValues(const CorrectionOptions& options, const std::string& command);

// The commands' work once the words are checked; messages to err, exit code returned.
int CorrectTwoTracers(const CorrectionOptions& options, std::istream& in, std::ostream& out, std::ostream& err);
int SimulateTwoTracers(const CorrectionOptions& options, std::ostream& out, std::ostream& err);
