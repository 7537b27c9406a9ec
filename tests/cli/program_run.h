#pragma once

#include <string>
#include <string_view>
#include <vector>

// What a run of the built isotope-pattern program gave.
struct ProgramRun {
    int exitCode = -1;  // -1 when it did not end normally (a signal)
    int signal = 0;     // the signal that ended it, else 0
    std::string out;
    std::string err;
};

// Runs the program with args, each word passed as it is (no shell), standard
// input fed from input, and name=value settings added to the environment (a
// name given with an empty value, "HOME=", sets it empty).
ProgramRun RunProgram(const std::vector<std::string>& args, std::string_view input = {},
                      const std::vector<std::string>& environment = {});
