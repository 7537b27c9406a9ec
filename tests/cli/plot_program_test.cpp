#include "program_run.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// isotope-pattern in a folder of its own, as an installation lays it out,
// with or without the plot program beside it.
class PlotProgram : public testing::Test {
protected:
    std::string install(bool withPlotProgram)
    {
        const std::filesystem::path bin = directory_.path() / "bin";
        std::filesystem::create_directories(bin);
        std::filesystem::copy_file(ISOTOPE_PATTERN_EXE, bin / "isotope-pattern");
        if (withPlotProgram)
            std::filesystem::copy_file(ISOTOPE_PATTERN_PLOT_EXE, bin / "isotope-pattern-plot");
        return (bin / "isotope-pattern").string();
    }

    ProgramRun run(const std::string& program, const std::vector<std::string>& args, std::string_view input = {})
    {
        ProgramSetup setup;
        setup.program = program;
        setup.input = input;
        setup.workingDirectory = directory_.path().string();
        return RunProgram(args, setup);
    }

    TempDir directory_;
    const std::string table_ = NaturalTablePath().string();
};

// plot runs the plot program on the same words and streams: its figure, its
// messages and its exit code, standard input included.
TEST_F(PlotProgram, DrawsThroughTheProgramBesideIt)
{
    const std::string program = install(true);
    const ProgramRun drawn = run(program, {"plot", "native", "-o", "figure.svg", "--table", table_, "-"}, "C6H12O6\n");
    EXPECT_EQ(drawn.exitCode, 0) << drawn.err;
    EXPECT_NE(FileContents(directory_.path() / "figure.svg").find("<svg"), std::string::npos);

    const ProgramRun refused = run(program, {"plot", "native", "C6H12O6"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err.rfind("isotope-pattern: ", 0), 0u) << refused.err;
    EXPECT_NE(refused.err.find("isotope-pattern plot --help"), std::string::npos) << refused.err;
}

// Without the plot program the text commands work and plot says what is missing.
TEST_F(PlotProgram, NamesTheMissingProgramAndLeavesTheTextCommandsWorking)
{
    const std::string program = install(false);
    const ProgramRun plot = run(program, {"plot", "native", "-o", "figure.svg", "--table", table_, "C6H12O6"});
    EXPECT_EQ(plot.exitCode, 1);
    EXPECT_NE(plot.err.find("isotope-pattern-plot, the program that draws figures: No such file or directory"),
              std::string::npos)
        << plot.err;
    EXPECT_FALSE(std::filesystem::exists(directory_.path() / "figure.svg"));

    const ProgramRun native = run(program, {"native", "--table", table_, "H2O"});
    EXPECT_EQ(native.exitCode, 0) << native.err;
    EXPECT_EQ(native.out.rfind("Mass - Abund.\n18  -  100\n", 0), 0u) << native.out;
}

}  // namespace
