#pragma once

#include "correction_options.h"

#include <iosfwd>
#include <string>

// correct and simulate with two --tracer options: one cluster, whose values
// (correct) or species fractions (simulate) are named by label counts per
// tracer element in the options' order: C0N0=100 C1N0=3.5 ...

bool HasTwoTracers(const CorrectionOptions& options);

// That the words make a two-tracer command, before any file is read: a formula
// and NAME=VALUE words, no batch, no --labelable, and for simulate no --peaks,
// --noise, --replicates or --seed; command starts the messages. Throws UsageError.
void CheckTwoTracerWords(const CorrectionOptions& options, const std::string& command);

// That one tracer's values are plain values: a word such as C2N1=40 names a
// peak of two tracers. Throws UsageError.
void CheckNoNamedValues(const CorrectionOptions& options, const std::string& command);

// The commands' work once the words are checked; messages to err, exit code returned.
int CorrectTwoTracers(const CorrectionOptions& options, std::ostream& out, std::ostream& err);
int SimulateTwoTracers(const CorrectionOptions& options, std::ostream& out, std::ostream& err);
