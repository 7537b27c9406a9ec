#pragma once

#include "command_run.h"
#include "commands.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A test of the commands: correct and simulate run on words, and a folder of
// the test's own for the files it writes, there before any member of a
// derived test writes one.
class CommandTest : public ::testing::Test {
protected:
    // A command run on words, as a pointer to such a function holds it.
    using Run = CommandRun (*)(const std::vector<std::string>& args);

    static CommandRun runCorrect(const std::vector<std::string>& args) { return RunCommand(RunCorrect, args); }
    // With input as standard input.
    static CommandRun runCorrect(const std::vector<std::string>& args, const std::string& input)
    {
        return RunCommand(RunCorrect, args, input);
    }

    static CommandRun runSimulate(const std::vector<std::string>& args) { return RunOutputCommand(RunSimulate, args); }

    // Writes content into the file name in the test's folder; its path, as a command's word.
    std::string path(const std::string& name, const std::string& content) const
    {
        return dir_.write(name, content).string();
    }

private:
    TempDir dir_;
};
