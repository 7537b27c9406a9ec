#pragma once

#include "correction_files.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kExitOk = 0;
inline constexpr int kExitCalculationFailed = 1;
inline constexpr int kExitUsage = 2;

// What every message on err starts with.
inline constexpr std::string_view kMessagePrefix = "isotope-pattern: ";

// Bad command-line words; main prints the message and a line that points at
// the command's help.
struct UsageError {
    std::string message;
};

// Each command takes the words after its name, options anywhere among them
// (ScanWords of its CommandOptions), and returns the exit code; a calculation that fails is reported
// on err and the others go on (exit 1). A command flushes out after each result
// with FlushChecked, which throws OutputFailed once out has failed.

// native [--table FILE] [--exact] [--format text|tsv] FORMULA... (- reads them
// from in, one at a time). Without --exact, err gets the window's note when
// the 1e-6 cut changes a printed value.
int RunNative(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

// Fifteen intensities take a few hundred bytes; a file far beyond is no MS data column.
inline constexpr std::uintmax_t kMaxMsDataFileBytes = 1024 * 1024;

// ms-data [--method peeling|nnls] NATIVE_FILE LABELED_FILE: one intensity per
// line ('.' as decimal mark, LF or CR LF); prints the species report with line
// feeds. Exit 1 with a message for a file that is missing, no regular file or
// too large, or for a native intensity of 0 at M.
int RunMsData(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// mixture [--table FILE] [--exact] [--format text|tsv] FORMULA|- FRACTION...:
// the window's labeled calculation after a native one of each formula. Without
// --exact, err gets the window's note on the native pattern, as native gives
// it, under the subject "native pattern".
int RunMixture(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

// correct [--table FILE] [--tracer C=X] [--format text|tsv] --metabolites FILE
// [--derivatives FILE] MEASUREMENTS (- reads them from in), or correct ...
// [--derivative FORMULA] [--labelable N] FORMULA VALUE...: natural-abundance
// correction of measured clusters. A cluster that fails is reported on err and
// the others go on (exit 1); an all-0 cluster has no result (exit 0).
int RunCorrect(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

// simulate [--table FILE] [--tracer C=X] [--derivative FORMULA] [--labelable N]
// [--peaks K] [--noise SD --replicates R [--seed S]] [--format text|tsv]
// FORMULA FRACTION...: the cluster that these species fractions show, and with
// noise the precision with which its correction recovers them.
int RunSimulate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// plot native|mixture|simulate|correct -o FILE [--width N] [--height N] [the
// options and words of that command]: one figure of one formula or cluster,
// SVG or PNG by FILE's extension, replacing FILE at once. Exit 1 with a
// message on err when the calculation or the writing fails.
int RunPlot(const std::vector<std::string>& args, std::istream& in, std::ostream& err);
