#pragma once

#include "command_test.h"
#include "temp_files.h"
#include "tsv_words.h"

#include <string>
#include <vector>

// What the tests of correct and simulate with several tracers share.

// simulate's TSV rows as correct's words: C0N0=0.38 ...
inline std::vector<std::string> NamedValues(const std::string& tsv)
{
    std::vector<std::string> words;
    for (const std::vector<std::string>& row : TsvRows(tsv))
        words.push_back(row.at(0) + "=" + row.at(1));
    return words;
}

class TracerCommandTest : public CommandTest {
protected:
    // The exact table with 99 % 15N as Z and 99 % 2H as D.
    const std::string table_ = path("exact.txt", FileContents(ExactTablePath())
                                                     + "Z,14.00307400443,0.01,15.00010889888,0.99\n"
                                                       "D,1.00782503223,0.01,2.01410177812,0.99\n");
};
