/*
 * Checks the reading of a whole file into a string under an upper bound on its size. Real files,
 * links and devices in a temporary directory go through ReadTextFile, or through ReadTextFileInto
 * with a buffer the caller keeps. Content must come back byte for byte, and a refusal must be a
 * calculation error whose message opens with the caller's own name for the file.
 */
#include "calculation_error_matchers.h"
#include "text_file.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The bound is inclusive: a file of 100 bytes is read, one of 101 is refused.
constexpr std::uintmax_t kSmallBound = 100;

// Puts the path into the name handed to ReadTextFile, so that a test can expect the exact start of
// the message, and gives an advice sentence that shows up when the file is missing.
std::string readSmall(const std::filesystem::path& path)
{
    return ReadTextFile(path, kSmallBound, "The file " + path.string(), "Put one there.");
}

TEST(ReadTextFile, ReadsARegularFileByteForByteAlsoThroughALink)
{
    TempDir dir;
    // The length 13 is needed: without it the string would end at the zero byte after H, and the
    // test would no longer cover a NUL or the lone carriage return at the end.
    const std::string content("C,12,1\r\nH\0,1\r", 13);
    const auto file = dir.write("t.txt", content);
    EXPECT_EQ(readSmall(file), content);

    const auto link = dir.path() / "link.txt";
    std::filesystem::create_symlink(file, link);
    EXPECT_EQ(readSmall(link), content);

    EXPECT_EQ(readSmall(dir.write("bound.txt", std::string(kSmallBound, 'x'))).size(), kSmallBound);
    EXPECT_EQ(readSmall(dir.write("empty.txt", "")), "");
}

// One buffer for files of every size, in any order: a read gives exactly the
// file's bytes, never those that an earlier, larger file left behind it.
TEST(ReadTextFile, ReadsIntoABufferKeptFromReadToRead)
{
    TempDir dir;
    const struct {
        const char* why;
        std::string content;
    } reads[] = {
        {"a first file", "C,12,0.9893,13,0.0107\r\nH,1,1\r\n"},
        {"a smaller one after it", "H,1,1"},
        {"an empty one", ""},
        {"the bound itself, more than the buffer held", std::string(kSmallBound, 'x')},
        {"a smaller one again", "O,16,1\n"},
    };
    // Declared outside the loop on purpose, since the order of the reads matters: the 5 bytes of
    // the second read follow 30 of the first, and stale bytes would show as a longer result.
    std::string buffer;
    for (const auto& read : reads) {
        SCOPED_TRACE(read.why);
        const auto file = dir.write("t.txt", read.content);
        EXPECT_EQ(ReadTextFileInto(file, kSmallBound, "The file", "", buffer), read.content);
    }
    EXPECT_THAT([&] { ReadTextFileInto(dir.path() / "missing.txt", kSmallBound, "The file", "", buffer); },
                ThrowsCalculationError(StartsWith("The file is missing")));
    // The same buffer must still serve after a read that threw.
    EXPECT_EQ(ReadTextFileInto(dir.write("t.txt", "N,14,1"), kSmallBound, "The file", "", buffer), "N,14,1");
}

TEST(ReadTextFile, RefusesWhatIsNoSaneFile)
{
    TempDir dir;
    const auto missing = dir.path() / "missing.txt";
    const auto dangling = dir.path() / "dangling.txt";
    std::filesystem::create_symlink(missing, dangling);
    const auto large = dir.write("large.txt", "");
    // Sets the size to 101 bytes without writing content, just one past the bound.
    std::filesystem::resize_file(large, kSmallBound + 1);
    const auto deviceLink = dir.path() / "null.txt";
    std::filesystem::create_symlink("/dev/null", deviceLink);

    const struct {
        const char* why;
        std::filesystem::path path;
        std::string expected;  // what the message says after the file's name
    } cases[] = {
        {"missing: the caller's advice follows", missing, " is missing or cannot be read. Put one there."},
        {"a link to nothing is missing too", dangling, " is missing or cannot be read. Put one there."},
        {"below a file, not a directory", dir.path() / "large.txt" / "x", " is missing or cannot be read."},
        {"a directory", dir.path(), " is a directory, not a regular file."},
        {"a device, through a link", deviceLink, " is a character device, not a regular file."},
        {"one byte over the bound, with its size", large,
         " is too large (101 bytes); a file of more than 100 bytes is not read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Compares the start of the message, as some expected texts stop before the advice that
        // follows them.
        EXPECT_THAT([&] { readSmall(c.path); },
                    ThrowsCalculationError(StartsWith("The file " + c.path.string() + c.expected)));
    }
}

TEST(ReadTextFile, RefusesAFileThatGrowsPastTheBoundWhileItIsRead)
{
    // Files of /proc are regular but say they are empty; their content comes
    // only with the reading, as that of a file that grows after the stat.
    const std::filesystem::path status = "/proc/self/status";
    if (!std::filesystem::exists(status))
        GTEST_SKIP() << "no /proc";
    // The size reported beforehand is 0 and passes the bound of 10, so the refusal has to come
    // from counting bytes during the read.
    EXPECT_THAT([&] { ReadTextFile(status, 10, "The file"); },
                ThrowsCalculationError(HasSubstr("The file grew past 10 bytes while it was read")));
}

}  // namespace
