#pragma once

#include "correction.h"
#include "isotope_table.h"
#include "option_scanner.h"
#include "pattern_options.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The options of correct and of simulate; each takes a value.
inline constexpr KnownOption kTracerOption{"--tracer", "ELEMENT=SYMBOL"};
inline constexpr KnownOption kDerivativeOption{"--derivative", "FORMULA"};
inline constexpr KnownOption kLabelableOption{"--labelable", "N"};
inline constexpr std::array<KnownOption, 13> kCorrectKnownOptions = {{
    kTableOption, kTracerOption, kFormatOption, {"--metabolites", "FILE"}, {"--derivatives", "FILE"},
    kDerivativeOption, kLabelableOption,
    {"--noise", "SD"}, {"--replicates", "R"}, {"--seed", "S"}, {"--group-by", "COLUMN"},
    {"--explain", ""}, {"--explain-file", "FILE"},
}};
inline constexpr std::array<KnownOption, 9> kSimulateKnownOptions = {{
    kTableOption, kTracerOption, kFormatOption, kDerivativeOption, kLabelableOption, {"--peaks", "K"},
    {"--noise", "SD"}, {"--replicates", "R"}, {"--seed", "S"},
}};

// The seed of simulate's noise when --seed is not given.
inline constexpr std::uint64_t kDefaultSeed = 1;

// The options of correct and simulate, read by ScanWords: anywhere among the
// words, "--" ends them; the other words (formulas, values such as -3.5, "-"
// for standard input) stay in order.
struct CorrectionOptions {
    std::filesystem::path table = DefaultIsotopeTablePath();
    std::string tracer = "C=X";
    OutputFormat format = OutputFormat::Text;
    std::optional<std::string> metabolites;
    std::optional<std::string> derivatives;
    std::optional<std::string> derivative;
    std::optional<int> labelable;
    std::optional<int> peaks;
    std::optional<std::string> noise;
    std::optional<int> replicates;
    std::optional<std::uint64_t> seed;
    std::optional<std::string> groupBy;
    bool explain = false;
    std::optional<std::string> explainFile;
    std::vector<std::string> positional;
};

// Reads the options in allowed. Throws UsageError as ScanWords does, for an
// unknown format, and for a count or seed that is not a whole number in its
// range: --labelable 0 ... kMaxAtoms, --peaks 0 ... kMaxPatternRows,
// --replicates kMinReplicates ... kMaxReplicates, --seed any 64-bit one.
CorrectionOptions ParseCorrectionOptions(const std::vector<std::string>& args, std::span<const KnownOption> allowed);

// The --tracer value as a Tracer; throws UsageError with ParseTracer's reason.
Tracer ParseTracerOption(const std::string& text);

// That correct's words make one of its two forms, before any file is read:
// --metabolites FILE with one measurements file and no --derivative or
// --labelable, or FORMULA VALUE... without --derivatives; standard input
// ("-") given once at most. command ("correct", "plot correct") starts the
// messages. Throws UsageError.
void CheckCorrectionWords(const CorrectionOptions& options, const std::string& command);
