#include "command_test.h"
#include "commands.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// correct of clusters that are not all of the command's own model.

namespace {

// The notes are worked out under the model each cluster was corrected with:
// a cluster that its rows give a resolving power of its own gets the
// confidence that a run of that resolving power gives it.
TEST(CorrectUnderAnotherModel, EachClusterHasTheConfidenceOfItsOwnModel)
{
    const std::string source = ISOTOPE_SOURCE_DIR;
    const auto confidence = [&](const std::vector<std::string>& model, const std::string& measurements) {
        std::vector<std::string> args = {"--table", ExactTablePath().string(), "--resolution-at", "200", "--noise",
                                         "0.01", "--metabolites", source + "/examples/metabolites.tsv", measurements};
        args.insert(args.begin(), model.begin(), model.end());
        const CommandRun run = RunCommand(RunCorrect, args);
        EXPECT_EQ(run.exitCode, kExitOk) << run.err;
        // Each cluster's lines of its confidence, in the order of the clusters.
        std::vector<std::string> blocks;
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("confidence "))
                blocks.emplace_back();
            else if (!blocks.empty() && line.find(" ± ") != std::string::npos)
                blocks.back() += line + "\n";
        }
        return blocks;
    };
    // Samples A and B at 60,000 and 240,000 from their column, and both at one resolving power.
    const TempDir dir;
    std::string measurements;
    std::istringstream rows(FileContents(source + "/examples/high-resolution.tsv"));
    for (std::string row; std::getline(rows, row);)
        measurements += row.substr(0, row.rfind('\t')) + "\n";
    const std::string plain = dir.write("plain.tsv", measurements).string();
    const std::vector<std::string> own = confidence({}, source + "/examples/high-resolution.tsv");
    const std::vector<std::string> at60000 = confidence({"--resolution", "60000"}, plain);
    const std::vector<std::string> at240000 = confidence({"--resolution", "240000"}, plain);
    ASSERT_EQ(own.size(), 2U);
    ASSERT_EQ(at60000.size(), 2U);
    ASSERT_EQ(at240000.size(), 2U);
    EXPECT_EQ(own[0], at60000[0]);
    EXPECT_EQ(own[1], at240000[1]);
    EXPECT_NE(at60000[1], at240000[1]) << "the resolving power changes the figures";
}

}  // namespace
