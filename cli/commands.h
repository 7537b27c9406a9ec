#pragma once

#include <iosfwd>
#include <string>
#include <vector>

inline constexpr int kExitOk = 0;
inline constexpr int kExitCalculationFailed = 1;
inline constexpr int kExitUsage = 2;

// Bad command-line words; main prints the message and the usage.
struct UsageError {
    std::string message;
};

// Each command takes the words after its name and returns the exit code; a
// calculation that fails is reported on err and the others go on (exit 1).

// native [--table FILE] [--exact] [--format text|tsv] FORMULA... (- reads them from in).
int RunNative(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

// ms-data NATIVE_FILE LABELED_FILE: one intensity per line ('.' as decimal
// mark, LF or CR LF); prints the species report with line feeds. Exit 1 with
// a message for an unreadable file or a native intensity of 0 at M.
int RunMsData(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// mixture [--table FILE] [--exact] [--format text|tsv] FORMULA|- FRACTION...:
// the window's labeled calculation after a native one of each formula.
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
