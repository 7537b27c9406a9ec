#include "program_run.h"
#include "temp_files.h"
#include "text_lines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The user documentation's examples run as written, and print what it shows.
//
// Markers in README.md (HTML comments, which a reader of the rendered page
// does not see):
// - "<!-- example -->" on the line before a fenced ```sh block: the block's
//   commands are run. The fenced block that follows it, with only blank lines
//   between, is what they print on standard output; without one they must
//   just succeed. In that output a line "…" stands for any number of lines.
// - "<!-- file PATH -->" on the line before a fenced block: the block shows
//   the file PATH of the repository, byte for byte (tabs included).
// Each example runs as one /bin/sh script under "set -e" (every command must
// succeed) in a copy of the repository's examples/ and data/ folders, with
// isotope-pattern on the PATH and a home directory of its own that holds the
// example table, as a user has it after ./run.

namespace {

constexpr std::string_view kExampleMarker = "<!-- example -->";
constexpr std::string_view kFileMarkerStart = "<!-- file ";
constexpr std::string_view kMarkerEnd = " -->";
constexpr std::string_view kFence = "```";
constexpr std::string_view kShellFence = "```sh";
constexpr std::string_view kSkippedLines = "…";
constexpr const char* kFoldersCopied[] = {"examples", "data"};
constexpr const char* kTableName = "QOB_Isotopetable.txt";

using Lines = std::vector<std::string>;

// A fenced block: its lines and the README line number of its opening fence.
struct Block {
    Lines lines;
    std::size_t lineNumber = 0;
};

struct Example {
    Block commands;
    std::optional<Block> output;
};

struct ShownFile {
    std::string path;
    Block content;
};

class Readme {
public:
    explicit Readme(std::string_view text)
    {
        for (const std::string_view line : SplitLines(text))
            lines_.emplace_back(line);
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const std::string& line = lines_[i];
            if (line == kExampleMarker) {
                Example example;
                example.commands = blockAfter(i + 1, kShellFence);
                std::size_t next = example.commands.lineNumber + example.commands.lines.size() + 2;
                while (next < lines_.size() && lines_[next].empty())
                    ++next;
                if (next < lines_.size() && lines_[next] == kFence)
                    example.output = blockAfter(next, kFence);
                examples.push_back(std::move(example));
            } else if (line.starts_with(kFileMarkerStart) && line.ends_with(kMarkerEnd)) {
                const std::string path =
                    line.substr(kFileMarkerStart.size(), line.size() - kFileMarkerStart.size() - kMarkerEnd.size());
                files.push_back({path, blockAfter(i + 1, kFence)});
            }
        }
    }

    std::vector<Example> examples;
    std::vector<ShownFile> files;

private:
    // The fenced block opened by lines_[from] (0-based), which must be opening.
    Block blockAfter(std::size_t from, std::string_view opening)
    {
        Block block;
        block.lineNumber = from;  // 0-based here, the opening fence
        if (from >= lines_.size() || lines_[from] != opening) {
            ADD_FAILURE() << "README.md line " << from << ": a marker must stand right before " << opening;
            return block;
        }
        std::size_t i = from + 1;
        for (; i < lines_.size() && lines_[i] != kFence; ++i)
            block.lines.push_back(lines_[i]);
        if (i == lines_.size())
            ADD_FAILURE() << "README.md line " << from + 1 << ": the block is never closed";
        return block;
    }

    Lines lines_;
};

// Whether actual is expected with each "…" line of expected standing for any
// number of lines (none included).
bool matches(const Lines& expected, std::size_t e, const Lines& actual, std::size_t a)
{
    if (e == expected.size())
        return a == actual.size();
    if (expected[e] == kSkippedLines) {
        for (std::size_t skip = a; skip <= actual.size(); ++skip)
            if (matches(expected, e + 1, actual, skip))
                return true;
        return false;
    }
    return a < actual.size() && expected[e] == actual[a] && matches(expected, e + 1, actual, a + 1);
}

bool matches(const Lines& expected, const Lines& actual) { return matches(expected, 0, actual, 0); }

std::string joined(const Lines& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::filesystem::path sourceDirectory() { return ISOTOPE_SOURCE_DIR; }

Readme readReadme()
{
    const std::string text = FileContents(sourceDirectory() / "README.md");
    EXPECT_FALSE(text.empty()) << "README.md cannot be read";
    return Readme(text);
}

TEST(ReadmeExamples, SkippedLinesStandForAnyNumberOfLines)
{
    const struct {
        Lines expected;
        Lines actual;
        bool matching;
    } cases[] = {
        {{"a", "b"}, {"a", "b"}, true},
        {{"a", "b"}, {"a", "b", "c"}, false},   // a line more than shown
        {{"a", "…", "d"}, {"a", "d"}, true},     // "…" skips none
        {{"a", "…", "d"}, {"a", "b", "c", "d"}, true},
        {{"a", "…", "d"}, {"a", "b", "c"}, false},  // the line after "…" must come
        {{"a", "…"}, {"a", "b"}, true},
        {{"…", "c", "…", "c"}, {"c", "x", "c", "c"}, true},  // the first "c" is not taken too soon
        {{"M+1\t0 %"}, {"M+1 0 %"}, false},     // a tab is no blank
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.expected) + "against\n" + joined(c.actual));
        EXPECT_EQ(matches(c.expected, c.actual), c.matching);
    }
}

TEST(ReadmeExamples, ShownFilesAreTheFilesOfTheRepository)
{
    const Readme readme = readReadme();
    EXPECT_FALSE(readme.files.empty()) << "no <!-- file PATH --> marker found";
    for (const ShownFile& file : readme.files) {
        SCOPED_TRACE("README.md line " + std::to_string(file.content.lineNumber + 1) + ": " + file.path);
        EXPECT_EQ(joined(file.content.lines), FileContents(sourceDirectory() / file.path));
    }
}

TEST(ReadmeExamples, RunAsWrittenAndPrintWhatTheyShow)
{
    const Readme readme = readReadme();
    EXPECT_FALSE(readme.examples.empty()) << "no <!-- example --> marker found";

    TempDir home;
    std::filesystem::copy_file(sourceDirectory() / "data" / kTableName, home.path() / kTableName);
    TempDir work;
    for (const char* folder : kFoldersCopied)
        std::filesystem::copy(sourceDirectory() / folder, work.path() / folder,
                              std::filesystem::copy_options::recursive);
    const char* path = std::getenv("PATH");
    const std::string programFolder = std::filesystem::path(ISOTOPE_PATTERN_EXE).parent_path().string();
    ProgramSetup setup;
    setup.program = "/bin/sh";
    setup.workingDirectory = work.path().string();
    setup.environment = {
        "HOME=" + home.path().string(),
        "PATH=" + programFolder + ":" + (path ? path : "/usr/bin:/bin"),
    };

    for (const Example& example : readme.examples) {
        const std::string script = joined(example.commands.lines);
        SCOPED_TRACE("README.md line " + std::to_string(example.commands.lineNumber + 1) + ":\n" + script);
        const ProgramRun run = RunProgram({"-e", "-c", script}, setup);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        if (!example.output)
            continue;
        const std::vector<std::string_view> outLines = SplitLines(run.out);
        const Lines actual(outLines.begin(), outLines.end());
        EXPECT_TRUE(matches(example.output->lines, actual))
            << "shown:\n" << joined(example.output->lines) << "printed:\n" << run.out << run.err;
    }
}

}  // namespace
