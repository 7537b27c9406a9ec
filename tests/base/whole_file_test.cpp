#include "whole_file.h"

#include "small_file_system.h"
#include "temp_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ::testing::ElementsAre;

namespace fs = std::filesystem;

constexpr const char* kOld = "the old figure";
constexpr const char* kNew = "the new figure";

mode_t permissionsOf(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

TEST(WholeFile, CreatesAFileOrReplacesOneKeepingItsPermissions)
{
    TempDir dir;
    const fs::path created = dir.path() / "new.svg";
    EXPECT_EQ(WriteWholeFile(created, kNew), std::nullopt);
    EXPECT_EQ(FileContents(created), kNew);
    EXPECT_EQ(permissionsOf(created), 0666 & ~currentUmask());

    const fs::path old = dir.write("old.svg", kOld);
    ::chmod(old.c_str(), 0640);
    EXPECT_EQ(WriteWholeFile(old, kNew), std::nullopt);
    EXPECT_EQ(FileContents(old), kNew);
    EXPECT_EQ(permissionsOf(old), 0640U);

    // A name that is not UTF-8 is the name written, byte for byte.
    EXPECT_EQ(WriteWholeFile(dir.path() / "n\xff.svg", kNew), std::nullopt);
    EXPECT_THAT(NamesIn(dir.path()), ElementsAre("new.svg", "n\xff.svg", "old.svg"));  // nothing left beside
}

TEST(WholeFile, ReplacesTheFileALinkLeadsToAndKeepsTheLink)
{
    TempDir dir;
    fs::create_directories(dir.path() / "figures");
    fs::create_directories(dir.path() / "links");
    const fs::path target = dir.write("figures/glucose.svg", kOld);
    struct Case {
        const char* why;
        std::vector<std::pair<std::string, std::string>> links;  // link name in links/, what it holds
        fs::path written;                                       // where the bytes must land
    };
    const Case cases[] = {
        {"a relative link into another directory", {{"a.svg", "../figures/glucose.svg"}}, target},
        {"an absolute link", {{"b.svg", target.string()}}, target},
        {"a link to a link", {{"c.svg", "c2.svg"}, {"c2.svg", "../figures/glucose.svg"}}, target},
        {"a link to a file not there yet", {{"d.svg", "../figures/new.svg"}}, dir.path() / "figures" / "new.svg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        for (const auto& [name, holds] : c.links)
            fs::create_symlink(holds, dir.path() / "links" / name);
        const fs::path path = dir.path() / "links" / c.links.front().first;
        ASSERT_EQ(dir.write(target.lexically_relative(dir.path()).string(), kOld), target);

        EXPECT_EQ(WriteWholeFile(path, kNew), std::nullopt);
        EXPECT_EQ(FileContents(c.written), kNew);
        for (const auto& [name, holds] : c.links)
            EXPECT_EQ(fs::read_symlink(dir.path() / "links" / name), holds) << "the link stays as it was";
    }
    // The new files were made beside the targets, and none is left over.
    EXPECT_THAT(NamesIn(dir.path() / "figures"), ElementsAre("glucose.svg", "new.svg"));
    EXPECT_THAT(NamesIn(dir.path() / "links"), ElementsAre("a.svg", "b.svg", "c.svg", "c2.svg", "d.svg"));
}

TEST(WholeFile, RefusesWhatIsNoRegularFileAndLeavesItAlone)
{
    TempDir dir;
    const fs::path fifo = dir.path() / "pipe.svg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir.path() / "folder.svg");
    fs::create_symlink(fifo, dir.path() / "to-pipe.svg");
    fs::create_symlink("folder.svg", dir.path() / "to-folder.svg");
    // A device node of its own, the kind /dev/null is, so that a failure damages nothing of the system's.
    const fs::path device = dir.path() / "null.svg";
    const bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (haveDevice)
        fs::create_symlink(device, dir.path() / "to-null.svg");

    struct Case {
        fs::path path;
        fs::file_type kind;  // what is there before and after
        std::string text;
    };
    std::vector<Case> cases = {
        {fifo, fs::file_type::fifo, "it is a named pipe (FIFO), not a regular file"},
        {dir.path() / "folder.svg", fs::file_type::directory, "it is a directory, not a regular file"},
        {dir.path() / "to-pipe.svg", fs::file_type::fifo,
         "it is a symbolic link to " + fifo.string() + ", a named pipe (FIFO), not a regular file"},
        {dir.path() / "to-folder.svg", fs::file_type::directory,
         "it is a symbolic link to " + (dir.path() / "folder.svg").string() + ", a directory, not a regular file"},
    };
    if (haveDevice) {
        cases.push_back({device, fs::file_type::character, "it is a character device, not a regular file"});
        cases.push_back({dir.path() / "to-null.svg", fs::file_type::character,
                         "it is a symbolic link to " + device.string() + ", a character device, not a regular file"});
    }
    // A link that names no path, as /dev/stdout leads to one for a pipe.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    fs::create_symlink("/proc/self/fd/" + std::to_string(pipeEnds[1]), dir.path() / "to-stdout.svg");
    cases.push_back({dir.path() / "to-stdout.svg", fs::file_type::fifo, "it is a named pipe (FIFO), not a regular file"});

    const std::vector<std::string> before = NamesIn(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<FileWriteFailure> failure = WriteWholeFile(c.path, kNew);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(FileWriteFailureText(*failure), c.text);
        EXPECT_EQ(fs::status(c.path).type(), c.kind);
    }
    EXPECT_EQ(NamesIn(dir.path()), before);
    EXPECT_TRUE(fs::is_empty(dir.path() / "folder.svg"));
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

TEST(WholeFile, GivesTheSystemsReason)
{
    TempDir dir;
    const fs::path file = dir.write("table.txt", "C,12,1");
    fs::create_symlink("loop.svg", dir.path() / "loop.svg");
    struct Case {
        fs::path path;
        int error;
    };
    // Made read-only by its owner, in a directory open to writing: refused
    // whoever writes, root too, whom the system would let replace it.
    ::chmod(file.c_str(), 0444);
    const fs::path linked = dir.path() / "to-table.txt";
    fs::create_symlink(file, linked);
    const std::vector<Case> cases = {
        {dir.path() / "missing" / "figure.svg", ENOENT},  // no such directory
        {file / "figure.svg", ENOTDIR},                   // a file in place of a directory
        {dir.path() / std::string(300, 'n'), ENAMETOOLONG},
        {dir.path() / "loop.svg", ELOOP},  // a link to itself
        {file, EACCES},
        {linked, EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<FileWriteFailure> failure = WriteWholeFile(c.path, kNew);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->error.value(), c.error);
        EXPECT_EQ(FileWriteFailureText(*failure), std::system_category().message(c.error));
    }
    EXPECT_EQ(FileContents(file), "C,12,1");
    EXPECT_EQ(permissionsOf(file), 0444U);
    EXPECT_THAT(NamesIn(dir.path()), ElementsAre("loop.svg", "table.txt", "to-table.txt"));
}

TEST(WholeFile, AWriterInPartsReplacesTheFileOnlyWhenCommitted)
{
    TempDir dir;
    const fs::path old = dir.write("explained.tsv", kOld);
    // More than the buffer holds, in parts of every size around it.
    const std::string part(kWholeFileBufferBytes / 3 + 1, 'x');
    const std::string large(kWholeFileBufferBytes + 7, 'y');
    {
        WholeFileWriter writer;
        ASSERT_EQ(writer.open(old), std::nullopt);
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(writer.append(part), std::nullopt);
        ASSERT_EQ(writer.append(large), std::nullopt);
        ASSERT_EQ(writer.append("end"), std::nullopt);
        EXPECT_EQ(FileContents(old), kOld) << "nothing replaced before the commit";
        EXPECT_EQ(NamesIn(dir.path()).size(), 2U) << "the new file beside it";
        ASSERT_EQ(writer.commit(), std::nullopt);
    }
    EXPECT_EQ(FileContents(old), part + part + part + part + large + "end");
    EXPECT_THAT(NamesIn(dir.path()), ElementsAre("explained.tsv"));

    // A writer that goes without a commit, as a run that stops, leaves the file and nothing beside.
    {
        WholeFileWriter writer;
        ASSERT_EQ(writer.open(old), std::nullopt);
        ASSERT_EQ(writer.append(large), std::nullopt);
    }
    EXPECT_EQ(FileContents(old).size(), 4 * part.size() + large.size() + 3);
    EXPECT_THAT(NamesIn(dir.path()), ElementsAre("explained.tsv"));

    // A failure stays: the later parts and the commit give it again.
    WholeFileWriter refused;
    const std::optional<FileWriteFailure> failure = refused.open(dir.path());
    ASSERT_TRUE(failure.has_value());
    for (const std::optional<FileWriteFailure>& again : {refused.append("rows"), refused.commit()}) {
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(FileWriteFailureText(*again), FileWriteFailureText(*failure));
    }
}

// What a child process gives that starts writing path in parts and is then
// sent signal: the signal that ended it, or -1 when it did not end by one.
int signalEndingAWrite(const fs::path& path, int signal)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        WholeFileWriter writer;
        if (writer.open(path) || writer.append(std::string(kWholeFileBufferBytes + 1, 'x')))
            ::_exit(1);
        ::kill(::getpid(), signal);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

TEST(WholeFile, ASignalThatEndsTheProgramRemovesTheNewFile)
{
    TempDir dir;
    const fs::path old = dir.write("explained.tsv", kOld);
    // SIGPIPE: the reader of the report went, as `| head` does.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        SCOPED_TRACE(signal);
        EXPECT_EQ(signalEndingAWrite(old, signal), signal) << "the signal still ends the process";
        EXPECT_EQ(FileContents(old), kOld);
        EXPECT_THAT(NamesIn(dir.path()), ElementsAre("explained.tsv"));
    }
}

// The process number of a child that has ended, which no process has now.
pid_t endedProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

TEST(WholeFile, ANewFileLeftByAProcessThatEndedIsRemovedAtTheNextWrite)
{
    TempDir dir;
    const std::string ended = std::to_string(endedProcess());
    const std::string running = std::to_string(::getpid());
    const std::vector<std::string> left = {
        ".e.tsv.partial-" + ended + "-0",    // this target's, of a process that ended: removed
        ".e.tsv.partial-" + ended + "-12",   // the same
        ".e.tsv.partial-" + running + "-9",  // of a process still running: it may be writing
        ".f.tsv.partial-" + ended + "-0",    // another target's, written another time
        ".e.tsv.partial-" + ended + "-x",    // not such a file
        ".e.tsv.partial-0-0",                // not a process
    };
    for (const std::string& name : left)
        dir.write(name, "partial");
    dir.write("e.tsv", kOld);
    ASSERT_EQ(WriteWholeFile(dir.path() / "e.tsv", kNew), std::nullopt);
    EXPECT_EQ(FileContents(dir.path() / "e.tsv"), kNew);
    std::vector<std::string> kept = {left[2], left[3], left[4], left[5], "e.tsv"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(NamesIn(dir.path()), kept);
}

// What WriteWholeFile gives in a child process under a file size limit of
// limitBytes: the error number of its failure, 0 for success, or -1 when the
// child did not end normally (a signal such as SIGXFSZ ended it).
int errorUnderFileSizeLimit(const fs::path& path, const std::string& bytes, rlim_t limitBytes)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const rlimit limit{limitBytes, limitBytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::optional<FileWriteFailure> failure = WriteWholeFile(path, bytes);
        ::_exit(failure ? failure->error.value() : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(WholeFile, AWriteThatFailsPartWayLeavesTheOldFileAsItWas)
{
    TempDir dir;
    const std::string large(64 * 1024, 'x');  // more than either limit below takes
    const fs::path old = dir.write("figure.svg", kOld);

    // The file size limit, which ends a process that passes it unless it ignores SIGXFSZ.
    EXPECT_EQ(errorUnderFileSizeLimit(old, large, 4096), EFBIG);
    EXPECT_EQ(FileContents(old), kOld);
    EXPECT_THAT(NamesIn(dir.path()), ElementsAre("figure.svg"));

    const SmallFileSystem disk(dir.path() / "disk", "16k");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    const fs::path onDisk = dir.write("disk/figure.svg", kOld);
    const std::optional<FileWriteFailure> failure = WriteWholeFile(onDisk, large);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(FileWriteFailureText(*failure), "No space left on device");
    EXPECT_EQ(FileContents(onDisk), kOld);
    EXPECT_THAT(NamesIn(dir.path() / "disk"), ElementsAre("figure.svg"));
}

}  // namespace
