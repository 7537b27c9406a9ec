/*
 * Runs plot with outputs that must fail or be refused, and checks the exit code, the message and
 * the state of the disk afterwards. The usual pattern is to put known contents in place, run the
 * program, then compare the contents and often the folder's listing, where a leftover temporary
 * file would show. Failures to calculate or write end in kExitCalculationFailed, while an output
 * that is also an input ends in kExitUsage. A few runs succeed, to show that links and unusual
 * names still work.
 */
#include "commands.h"
#include "figure_reading.h"
#include "plot_test_support.h"
#include "program_run.h"
#include "small_file_system.h"
#include "temp_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>

// How plot writes its figure: whole or not at all, only to a regular file,
// never over a file the run reads.

namespace {

using ::testing::HasSubstr;

TEST_F(PlotCommand, AFailedCalculationLeavesTheFileAsItWas)
{
    // Written once for all cases, so the file must survive every one of the failing runs in turn.
    const std::filesystem::path figure = dir.write("figure.svg", "an old figure");
    struct Case {
        std::vector<std::string> words;
        std::string message;
    };
    // The failures come from different stages: reading the formula or the isotope table, reading
    // the typed fractions, and the calculation itself.
    const Case cases[] = {
        {{"native", "Zz", "--table", table}, "isotope-pattern: Zz: "},  // no such element
        {{"mixture", "C6H12O6", "0", "0", "--table", table}, "C6H12O6: please enter values!"},  // every fraction 0
        {{"native", "--table", (dir.path() / "none.txt").string(), "CH4"}, "isotope table"},
        {{"simulate", "C3H7NO2", "1", "x", "--table", table}, "C3H7NO2: The fraction of species 1, \"x\""},
        {{"correct", "C3H7NO2", "0", "0", "0", "0", "--table", table}, "Every measured value is 0"},
        {{"correct", "C3H7NO2", "1", "2", "--table", table}, "C3H7NO2: Only M+0 to M+1 were measured"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        std::vector<std::string> args = {"plot"};
        args.insert(args.end(), c.words.begin(), c.words.end());
        args.insert(args.end(), {"-o", figure.string()});
        const ProgramRun run = RunProgram(args);
        EXPECT_EQ(run.exitCode, kExitCalculationFailed);
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_EQ(FileContents(figure), "an old figure");
    }
    // The parent folders do not exist, and plot must report that instead of creating them.
    const ProgramRun unwritable = RunProgram(
        {"plot", "native", "--table", table, "CH4", "-o", (dir.path() / "no" / "such" / "dir.png").string()});
    EXPECT_EQ(unwritable.exitCode, kExitCalculationFailed);
    EXPECT_THAT(unwritable.err, HasSubstr("could not be written to "));
}

TEST_F(PlotCommand, AFigureThatCannotBeWrittenWholeLeavesTheOldFileAsItWas)
{
    // Mounting may not be possible where the test runs; mounted() tells, and the full-disk case is
    // then left out.
    const SmallFileSystem disk(dir.path() / "disk", "64k");
    struct Limit {
        const char* why;
        std::filesystem::path directory;
        // 0 sets no limit: the full-disk case passes it and expects the disk's own error, not
        // "File too large".
        std::size_t fileSizeLimitBytes;
        const char* reason;
    };
    std::vector<Limit> limits = {{"a file size limit", dir.path(), 4000, "File too large"}};
    // 56 KB of the 64 KB are taken, which leaves at most 8 KB. The stream is a temporary, so it is
    // flushed and closed at the end of its statement, before any run starts.
    if (disk.mounted()) {
        // Filled but for a few KB: the new figure fits neither beside the old file nor over it.
        std::ofstream(dir.path() / "disk" / "filler", std::ios::binary) << std::string(56 * 1024, 'x');
        limits.push_back({"a full disk", dir.path() / "disk", 0, "No space left on device"});
    }
    for (const Limit& limit : limits) {
        // Both formats are tried, since each must leave the old file whole and report the failure
        // in the same words.
        for (const char* name : {"figure.svg", "figure.png"}) {
            SCOPED_TRACE(std::string(limit.why) + ", " + name);
            const std::filesystem::path figure = limit.directory / name;
            const std::string old = "an old figure, " + std::string(name);
            std::ofstream(figure, std::ios::binary) << old;
            // Listed after the old figure is written, so the listing afterwards must match it
            // exactly: the old file still there and no partial file added.
            const std::vector<std::string> before = NamesIn(limit.directory);

            ProgramSetup setup;
            setup.fileSizeLimitBytes = limit.fileSizeLimitBytes;
            const ProgramRun run =
                RunProgram({"plot", "native", "--table", table, "C6H12O6", "-o", figure.string()}, setup);
            EXPECT_EQ(run.exitCode, kExitCalculationFailed);
            // The one line, with the system's reason; no word of the image library.
            EXPECT_EQ(run.err, "isotope-pattern: The figure could not be written to " + figure.string() + ": "
                                   + limit.reason + ".\n");
            EXPECT_EQ(FileContents(figure), old);
            EXPECT_EQ(NamesIn(limit.directory), before) << "nothing left beside it";
        }
    }
}

// Covers outputs that exist but are not regular files, named directly or through a link. Opening a
// pipe for writing waits until someone reads it, so the kind must be checked before such an open
// or the run would hang.
TEST_F(PlotCommand, WritesOnlyRegularFilesAndThroughLinksOnlyToThem)
{
    const std::filesystem::path fifo = dir.path() / "pipe.svg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.path() / "folder.svg");
    // The link holds a relative target, yet the message is expected to name the full path of the
    // pipe.
    std::filesystem::create_symlink("pipe.svg", dir.path() / "to-pipe.svg");
    struct Case {
        std::string output;
        std::filesystem::file_type kind;  // what it is before and after
        std::string message;
    };
    std::vector<Case> cases = {
        {"pipe.svg", std::filesystem::file_type::fifo, "pipe.svg: it is a named pipe (FIFO), not a regular file."},
        {"folder.svg", std::filesystem::file_type::directory, "folder.svg: it is a directory, not a regular file."},
        {"to-pipe.svg", std::filesystem::file_type::fifo,
         "to-pipe.svg: it is a symbolic link to " + fifo.string() + ", a named pipe (FIFO), not a regular file."},
    };
    // A device node of the kind of /dev/null, but of the test's own: a failure damages nothing of the system's.
    const std::filesystem::path device = dir.path() / "null.png";
    // Making a device node needs privileges, so without them this case is skipped and the others
    // still run.
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        std::filesystem::create_symlink(device, dir.path() / "to-null.png");
        cases.push_back({"to-null.png", std::filesystem::file_type::character,
                         "to-null.png: it is a symbolic link to " + device.string()
                             + ", a character device, not a regular file."});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const std::filesystem::path output = dir.path() / c.output;
        const ProgramRun run = RunProgram({"plot", "native", "--table", table, "CH4", "-o", output.string()});
        EXPECT_EQ(run.exitCode, kExitCalculationFailed);
        EXPECT_EQ(run.err, "isotope-pattern: The figure could not be written to " + dir.path().string() + "/"
                               + c.message + "\n");
        // status follows links, so for to-pipe.svg it gives the kind of the pipe behind the link;
        // a regular file put in place of either would show here.
        EXPECT_EQ(std::filesystem::status(output).type(), c.kind);
    }

    // A link to a regular file stays a link; the file it leads to holds the figure.
    const std::filesystem::path target = dir.write("glucose.svg", "an old figure");
    // Replacing the output by name would turn latest.svg into a regular file and leave glucose.svg
    // old. The two checks below rule out both.
    std::filesystem::create_symlink("glucose.svg", dir.path() / "latest.svg");
    const ProgramRun linked =
        RunProgram({"plot", "native", "--table", table, "C6H12O6", "-o", (dir.path() / "latest.svg").string()});
    ASSERT_EQ(linked.exitCode, kExitOk) << linked.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "latest.svg"));
    EXPECT_EQ(ReadSvgFigure(target).title, "C₆H₁₂O₆");
}

// Mode 0444 has no write bit for anyone. Root may write regardless, and replacing a file by
// renaming needs rights on the folder, not on the file, so the refusal cannot be left to a failing
// system call.
TEST_F(PlotCommand, AReadOnlyFileIsRefusedWhoeverRuns)
{
    // Root too, whom the system would let replace it.
    const std::filesystem::path figure = dir.write("ro.svg", "an old figure");
    ::chmod(figure.c_str(), 0444);
    const ProgramRun run = RunProgram({"plot", "native", "--table", table, "CH4", "-o", figure.string()});
    EXPECT_EQ(run.exitCode, kExitCalculationFailed);
    EXPECT_EQ(run.err, "isotope-pattern: The figure could not be written to " + figure.string()
                           + ": Permission denied.\n");
    EXPECT_EQ(FileContents(figure), "an old figure");
    // The folder must hold this one name, so no temporary file was left beside the refused one.
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"ro.svg"});
}

// Whatever name leads to it, a file that the calculation reads is refused as
// the figure's (exit 2) before anything is read or written.
TEST_F(PlotCommand, NeverWritesOverAFileTheRunReads)
{
    // A copy of the table, so that a failing test overwrites the copy and not the table the other
    // tests use.
    const std::filesystem::path ownTable = dir.write("table.txt", FileContents(table));
    // A second name for the same file, with an ending that plot accepts for a figure; comparing
    // paths as text would miss that the two are one.
    std::filesystem::create_symlink("table.txt", dir.path() / "table.svg");
    const std::filesystem::path formula = dir.write("formula.svg", "C6H12O6\n");
    const std::filesystem::path metabolites = dir.write("metabolites.tsv", "name\tformula\nmethane\tCH4\n");
    // Measurements named as their one figure in the folder would be.
    std::filesystem::create_directory(dir.path() / "figures");
    // The figure of sample S1 and metabolite methane is named S1_methane.svg, so writing into this
    // folder would hit the measurements themselves.
    const std::filesystem::path measurements =
        dir.write("figures/S1_methane.svg", "sample\tmetabolite\tderivative\tisotopologue\tarea\n"
                                            "S1\tmethane\t\t0\t545\nS1\tmethane\t\t1\t455\n");
    // Every input is remembered before the first run and compared after the last, so damage by any
    // case is found.
    const std::vector<std::filesystem::path> inputs = {ownTable, formula, metabolites, measurements};
    std::vector<std::string> before;
    for (const std::filesystem::path& input : inputs)
        before.push_back(FileContents(input));

    struct Case {
        std::vector<std::string> args;  // after "plot"
        std::string message;
        bool formulaOnStandardInput = false;
    };
    const std::string svgLink = (dir.path() / "table.svg").string();
    // The cases are the same name twice, a link to the table, a file that arrives as standard
    // input, and a figure name that plot makes up itself inside a folder. The message names both
    // sides as the user gave them.
    const Case cases[] = {
        {{"native", "--table", svgLink, "CH4", "-o", svgLink},
         "-o " + svgLink + " would write over the isotope table " + svgLink},
        {{"simulate", "--table", ownTable.string(), "C6H12O6", "1", "0", "-o", svgLink},
         "-o " + svgLink + " would write over the isotope table " + ownTable.string()},
        {{"native", "--table", ownTable.string(), "-", "-o", formula.string()},
         "-o " + formula.string() + " would write over the formula on standard input",
         true},
        {{"correct", "--table", ownTable.string(), "--metabolites", metabolites.string(), measurements.string(), "-o",
          (dir.path() / "figures").string() + "/"},
         "the figure " + measurements.string() + " of -o " + (dir.path() / "figures").string()
             + "/ would write over the measurements file " + measurements.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> args = {"plot"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProgramSetup setup;
        // Here the arguments hold just -, so the input file has to be recognised from the open
        // standard input and not from a name.
        if (c.formulaOnStandardInput)
            setup.inputFile = formula.string();
        const ProgramRun run = RunProgram(args, setup);
        EXPECT_EQ(run.exitCode, kExitUsage);
        EXPECT_THAT(run.err, HasSubstr("isotope-pattern: " + c.message + ", which this run reads"));
    }
    for (std::size_t i = 0; i < inputs.size(); ++i)
        EXPECT_EQ(FileContents(inputs[i]), before[i]) << inputs[i];
    // Still one entry: the refused folder run added no figure under another name.
    EXPECT_EQ(NamesIn(dir.path() / "figures"), std::vector<std::string>{"S1_methane.svg"});
}

TEST_F(PlotCommand, WritesAFileNameThatIsNotUtf8AsGiven)
{
    // The byte 0xFF never occurs in valid UTF-8. The escape ends at the dot, which is no
    // hexadecimal digit.
    const std::string name = "n\xff.svg";
    const ProgramRun run = RunProgram({"plot", "native", "--table", table, "CH4", "-o", (dir.path() / name).string()});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    // The name on disk must match byte for byte; a replaced or dropped byte would give another
    // name.
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{name});
    EXPECT_EQ(ReadSvgFigure(dir.path() / name).title, "CH₄");
}

}  // namespace
