#include "program_run.h"
#include "temp_files.h"
#include "text_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The user documentation's examples run as written, and print what it shows;
// its links lead to files and headings that are there.
//
// The documents are README.md and every docs/*.md. Markers in them (HTML
// comments, which a reader of the rendered page does not see):
// - "<!-- example -->" on the line before a fenced ```sh block: the block's
//   commands are run. The fenced block that follows it, with only blank lines
//   between, is what they print on standard output; without one they must
//   just succeed. In that output a line "…" stands for any number of lines.
// - "<!-- file PATH -->" on the line before a fenced block: the block shows
//   the file PATH of the repository, byte for byte (tabs included).
// Each example runs as one /bin/sh script under "set -e" (every command must
// succeed) from the root of a copy of the repository's examples/ and data/
// folders, one copy per document, with isotope-pattern on the PATH and a home
// directory of its own that holds the example table, as a user has it after
// ./run.

namespace {

constexpr std::string_view kExampleMarker = "<!-- example -->";
constexpr std::string_view kFileMarkerStart = "<!-- file ";
constexpr std::string_view kMarkerEnd = " -->";
constexpr std::string_view kFence = "```";
constexpr std::string_view kShellFence = "```sh";
constexpr std::string_view kSkippedLines = "…";
constexpr const char* kFoldersCopied[] = {"examples", "data"};
constexpr const char* kTableName = "QOB_Isotopetable.txt";
constexpr const char* kReadmeName = "README.md";
constexpr const char* kPagesFolder = "docs";
constexpr const char* kPageExtension = ".md";
constexpr std::string_view kHeadingMark = "#";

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

// A document's examples, shown files, links and headings.
class Document {
public:
    Document(std::string name, std::string_view text) : name(std::move(name))
    {
        for (const std::string_view line : SplitLines(text))
            lines_.emplace_back(line);
        bool fenced = false;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const std::string& line = lines_[i];
            if (line.starts_with(kFence)) {
                fenced = !fenced;
                continue;
            }
            if (fenced)
                continue;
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
            } else if (line.starts_with(kHeadingMark)) {
                anchors.push_back(anchorOf(line.substr(line.find_first_not_of('#'))));
            }
            for (std::string& target : linkTargets(line))
                links.push_back({std::move(target), i});
        }
    }

    // Where a line of the document is, for messages.
    std::string where(std::size_t lineNumber) const { return name + " line " + std::to_string(lineNumber + 1); }

    // The anchor that a Markdown page gives a heading: lower case, blanks as
    // "-", every other character but letters, digits, "-" and "_" left out.
    static std::string anchorOf(std::string_view heading)
    {
        std::string anchor;
        for (const char c : heading.substr(std::min(heading.find_first_not_of(' '), heading.size()))) {
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')
                anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            else if (c == ' ')
                anchor += '-';
        }
        return anchor;
    }

    struct Link {
        std::string target;
        std::size_t lineNumber = 0;
    };

    std::string name;
    std::vector<Example> examples;
    std::vector<ShownFile> files;
    std::vector<Link> links;
    std::vector<std::string> anchors;

private:
    // The targets of the links "[text](target)" and pictures "![text](target)"
    // on a line, outside `code`.
    static std::vector<std::string> linkTargets(std::string_view line)
    {
        std::vector<std::string> targets;
        bool code = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '`')
                code = !code;
            if (code || line.substr(i, 2) != "](")
                continue;
            const std::size_t end = line.find(')', i + 2);
            if (end == std::string_view::npos)
                break;
            targets.emplace_back(line.substr(i + 2, end - i - 2));
            i = end;
        }
        return targets;
    }

    // The fenced block opened by lines_[from] (0-based), which must be opening.
    Block blockAfter(std::size_t from, std::string_view opening)
    {
        Block block;
        block.lineNumber = from;  // 0-based here, the opening fence
        if (from >= lines_.size() || lines_[from] != opening) {
            ADD_FAILURE() << where(from - 1) << ": a marker must stand right before " << opening;
            return block;
        }
        std::size_t i = from + 1;
        for (; i < lines_.size() && lines_[i] != kFence; ++i)
            block.lines.push_back(lines_[i]);
        if (i == lines_.size())
            ADD_FAILURE() << where(from) << ": the block is never closed";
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

// README.md and the pages of docs/, each named by its path in the repository.
std::vector<Document> readDocuments()
{
    std::vector<std::string> names = {kReadmeName};
    for (const auto& entry : std::filesystem::directory_iterator(sourceDirectory() / kPagesFolder))
        if (entry.path().extension() == kPageExtension)
            names.push_back(std::string(kPagesFolder) + "/" + entry.path().filename().string());
    std::sort(names.begin() + 1, names.end());
    std::vector<Document> documents;
    for (const std::string& name : names) {
        const std::string text = FileContents(sourceDirectory() / name);
        EXPECT_FALSE(text.empty()) << name << " cannot be read";
        documents.emplace_back(name, text);
    }
    return documents;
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
    std::size_t shown = 0;
    for (const Document& document : readDocuments()) {
        for (const ShownFile& file : document.files) {
            SCOPED_TRACE(document.where(file.content.lineNumber) + ": " + file.path);
            EXPECT_EQ(joined(file.content.lines), FileContents(sourceDirectory() / file.path));
            ++shown;
        }
    }
    EXPECT_GT(shown, 0u) << "no <!-- file PATH --> marker found";
}

TEST(ReadmeExamples, LinksLeadToFilesAndHeadingsThatAreThere)
{
    const std::vector<Document> documents = readDocuments();
    std::size_t checked = 0;
    for (const Document& document : documents) {
        const std::filesystem::path folder = std::filesystem::path(document.name).parent_path();
        for (const Document::Link& link : document.links) {
            if (link.target.find("://") != std::string::npos)
                continue;
            SCOPED_TRACE(document.where(link.lineNumber) + ": (" + link.target + ")");
            const std::size_t hash = link.target.find('#');
            const std::string file = link.target.substr(0, hash);
            const std::string target =
                file.empty() ? document.name : (folder / file).lexically_normal().generic_string();
            EXPECT_TRUE(std::filesystem::is_regular_file(sourceDirectory() / target)) << target << " is not there";
            ++checked;
            if (hash == std::string::npos)
                continue;
            const std::string anchor = link.target.substr(hash + 1);
            const auto linked = std::find_if(documents.begin(), documents.end(),
                                             [&](const Document& d) { return d.name == target; });
            if (linked == documents.end()) {
                ADD_FAILURE() << "#" << anchor << " points into " << target << ", which is no document";
                continue;
            }
            EXPECT_NE(std::find(linked->anchors.begin(), linked->anchors.end(), anchor), linked->anchors.end())
                << target << " has no heading #" << anchor;
        }
    }
    EXPECT_GT(checked, 0u) << "no link found";
}

TEST(ReadmeExamples, HeadingAnchorsAreThoseOfTheRenderedPage)
{
    const struct {
        std::string_view heading;
        std::string_view anchor;
    } cases[] = {
        {"Quick start", "quick-start"},
        {" Samples measured as replicates", "samples-measured-as-replicates"},
        {"How this differs from the window's MS data calculation",
         "how-this-differs-from-the-windows-ms-data-calculation"},
        {"Input files: separators, layouts, names", "input-files-separators-layouts-names"},
        {"The `correct` command", "the-correct-command"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Document::anchorOf(c.heading), c.anchor) << c.heading;
}

TEST(ReadmeExamples, RunAsWrittenAndPrintWhatTheyShow)
{
    std::size_t run = 0;
    for (const Document& document : readDocuments()) {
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

        for (const Example& example : document.examples) {
            const std::string script = joined(example.commands.lines);
            SCOPED_TRACE(document.where(example.commands.lineNumber) + ":\n" + script);
            const ProgramRun result = RunProgram({"-e", "-c", script}, setup);
            ++run;
            EXPECT_EQ(result.exitCode, 0) << result.err;
            if (!example.output)
                continue;
            const std::vector<std::string_view> outLines = SplitLines(result.out);
            const Lines actual(outLines.begin(), outLines.end());
            EXPECT_TRUE(matches(example.output->lines, actual))
                << "shown:\n" << joined(example.output->lines) << "printed:\n" << result.out << result.err;
        }
    }
    EXPECT_GT(run, 0u) << "no <!-- example --> marker found";
}

}  // namespace
