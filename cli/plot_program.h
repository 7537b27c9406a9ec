#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

// The figures are drawn by a program of their own, installed beside
// isotope-pattern, so that the text commands start without the libraries that
// drawing needs.
inline constexpr const char* kPlotProgramName = "isotope-pattern-plot";

// Replaces this process by the plot program in programDirectory, run on
// "plot" and args with the same standard streams, so that the figure, the
// messages and the exit code are that program's. Returns only when it cannot
// be started: err gets why, and the result is kExitCalculationFailed.
int RunPlotProgram(const std::filesystem::path& programDirectory, const std::vector<std::string>& args,
                   std::ostream& err);
