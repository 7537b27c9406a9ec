#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

// What runs one command: its words (the command's name taken out), standard
// input, output and error; returns the exit code.
using CommandRunner =
    std::function<int(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)>;

// The command line: the command that argv's words name, run on the process's
// standard streams (output checked, as RunWithCheckedOutput does), with plot for
// the plot command; usage errors and failures reported as every command reports
// them. Returns the exit code.
int RunProgram(int argc, char** argv, const CommandRunner& plot);
