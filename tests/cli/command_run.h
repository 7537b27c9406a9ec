#pragma once

#include <sstream>
#include <string>
#include <vector>

// What a command function gave: its exit code and what it wrote.
struct CommandRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs command (RunCorrect and its kin) on args with input as standard input.
template <typename Command>
CommandRun RunCommand(Command command, const std::vector<std::string>& args, const std::string& input = "")
{
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode = command(args, in, out, err);
    return {exitCode, out.str(), err.str()};
}

// The same for a command that reads no standard input (RunSimulate).
template <typename Command>
CommandRun RunOutputCommand(Command command, const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode = command(args, out, err);
    return {exitCode, out.str(), err.str()};
}
