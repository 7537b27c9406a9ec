#include "whole_file.h"

#include "file_kind.h"
#include "message_text.h"
#include "temporary_file.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the system itself follows in one path before it gives up (ELOOP).
constexpr int kMaxLinksFollowed = 40;
constexpr mode_t kNewFileMode = 0666;  // less the umask, as every program creates files
constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

std::error_code systemError(int number) { return std::error_code(number, std::system_category()); }

FileWriteFailure failureOf(int number) { return FileWriteFailure{systemError(number), {}, {}}; }

// Where path leads when its symbolic links are followed, and what is there:
// found says whether anything is. A link that leads nowhere leads to the file
// it names, which is then created.
struct Destination {
    std::filesystem::path path;
    bool found = false;
    struct stat info {};
};

std::optional<FileWriteFailure> findDestination(const std::filesystem::path& path, Destination& destination)
{
    std::filesystem::path current = path;
    for (int links = 0;; ++links) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT)
                return failureOf(errno);
            destination = {current, false, {}};
            return std::nullopt;
        }
        if (!S_ISLNK(info.st_mode)) {
            destination = {current, true, info};
            return std::nullopt;
        }
        if (links == kMaxLinksFollowed)
            return failureOf(ELOOP);
        // st_size of a link is the length of what it holds; it may change, so read until it fits.
        std::vector<char> text(static_cast<std::size_t>(info.st_size) + 1);
        for (;;) {
            const ssize_t n = ::readlink(current.c_str(), text.data(), text.size());
            if (n < 0)
                return failureOf(errno);
            if (static_cast<std::size_t>(n) < text.size()) {
                text.resize(static_cast<std::size_t>(n));
                break;
            }
            text.resize(text.size() * 2);
        }
        const std::filesystem::path next(std::string(text.begin(), text.end()));
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
}

// Lets a write past the process's file size limit fail with EFBIG instead of
// ending the process, which would leave the temporary file behind.
class FileSizeSignalIgnored {
public:
    FileSizeSignalIgnored()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        saved_ = ::sigaction(SIGXFSZ, &ignore, &previous_) == 0;
    }
    ~FileSizeSignalIgnored()
    {
        if (saved_)
            ::sigaction(SIGXFSZ, &previous_, nullptr);
    }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

private:
    struct sigaction previous_ {};
    bool saved_ = false;
};

std::optional<FileWriteFailure> writeAll(int fd, std::string_view bytes)
{
    const FileSizeSignalIgnored ignored;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failureOf(errno);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return std::nullopt;
}

// A disk that fills up may say so only when the bytes go to it.
std::optional<FileWriteFailure> syncFile(int fd)
{
    if (::fsync(fd) != 0 && errno != EINVAL)
        return failureOf(errno);
    return std::nullopt;
}

std::optional<FileWriteFailure> failureIf(const std::error_code& error)
{
    if (!error)
        return std::nullopt;
    return FileWriteFailure{error, {}, {}};
}

// Puts the renaming on the disk too, so that a crash right after it finds the
// new file. The bytes are already safe and the file in place: a failure here
// changes nothing for the caller.
void syncDirectoryOf(const std::filesystem::path& file)
{
    const std::filesystem::path directory = file.has_parent_path() ? file.parent_path() : ".";
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

struct WholeFileWriter::State {
    Destination destination;
    TemporaryFile temporary;
    std::string buffer;
    std::optional<FileWriteFailure> failure;

    // Keeps the first failure, which every later call gives again.
    std::optional<FileWriteFailure> failed(std::optional<FileWriteFailure> found)
    {
        if (found && !failure)
            failure = std::move(found);
        return failure;
    }

    std::optional<FileWriteFailure> flush()
    {
        if (failure || buffer.empty())
            return failure;
        std::optional<FileWriteFailure> written = writeAll(temporary.fd(), buffer);
        buffer.clear();
        return failed(std::move(written));
    }
};

WholeFileWriter::WholeFileWriter() : state_(std::make_unique<State>()) {}

WholeFileWriter::~WholeFileWriter() = default;

std::optional<FileWriteFailure> WholeFileWriter::open(const std::filesystem::path& path)
{
    Destination& destination = state_->destination;
    const std::optional<FileWriteFailure> unfound = findDestination(path, destination);
    // The system's own view of where path leads also knows links that name no
    // path, such as /proc/self/fd/1 for a pipe.
    struct stat followed {};
    if (::stat(path.c_str(), &followed) == 0 && !S_ISREG(followed.st_mode)) {
        const bool named = !unfound && destination.found && destination.path != path;
        return state_->failed(
            FileWriteFailure{{}, FileKindText(followed.st_mode), named ? destination.path : std::filesystem::path()});
    }
    if (unfound)
        return state_->failed(unfound);

    // A file its owner has made read-only is not replaced behind their back,
    // though the directory would allow it; nor by root, whom access() lets
    // write anything, when nobody has permission to write it.
    if (destination.found) {
        if (::access(destination.path.c_str(), W_OK) != 0)
            return state_->failed(failureOf(errno));
        if ((destination.info.st_mode & kWriteBits) == 0)
            return state_->failed(failureOf(EACCES));
    }

    TemporaryFile& temporary = state_->temporary;
    if (const std::error_code created = temporary.create(destination.path, kNewFileMode))
        return state_->failed(failureIf(created));
    if (destination.found) {
        // The owner is kept where the system allows it (as root); the permissions always.
        [[maybe_unused]] const int owned =
            ::fchown(temporary.fd(), destination.info.st_uid, destination.info.st_gid);
        if (::fchmod(temporary.fd(), destination.info.st_mode & kPermissionBits) != 0)
            return state_->failed(failureOf(errno));
    }
    return std::nullopt;
}

std::optional<FileWriteFailure> WholeFileWriter::append(std::string_view bytes)
{
    if (state_->failure)
        return state_->failure;
    std::string& buffer = state_->buffer;
    if (buffer.size() + bytes.size() > kWholeFileBufferBytes)
        if (std::optional<FileWriteFailure> failure = state_->flush())
            return failure;
    if (bytes.size() >= kWholeFileBufferBytes)
        return state_->failed(writeAll(state_->temporary.fd(), bytes));
    buffer.append(bytes);
    return std::nullopt;
}

std::optional<FileWriteFailure> WholeFileWriter::commit()
{
    if (std::optional<FileWriteFailure> failure = state_->flush())
        return failure;
    TemporaryFile& temporary = state_->temporary;
    if (std::optional<FileWriteFailure> failure = state_->failed(syncFile(temporary.fd())))
        return failure;
    if (std::optional<FileWriteFailure> failure = state_->failed(failureIf(temporary.close())))
        return failure;
    const std::filesystem::path& destination = state_->destination.path;
    if (std::optional<FileWriteFailure> failure = state_->failed(failureIf(temporary.replace(destination))))
        return failure;
    syncDirectoryOf(destination);
    return std::nullopt;
}

std::optional<FileWriteFailure> WriteWholeFile(const std::filesystem::path& path, std::string_view bytes)
{
    WholeFileWriter writer;
    if (std::optional<FileWriteFailure> failure = writer.open(path))
        return failure;
    if (std::optional<FileWriteFailure> failure = writer.append(bytes))
        return failure;
    return writer.commit();
}

std::string FileWriteFailureText(const FileWriteFailure& failure)
{
    if (failure.kind.empty())
        return failure.error.message();
    if (failure.target.empty())
        return "it is " + failure.kind + ", not a regular file";
    return "it is a symbolic link to " + PathForMessage(failure.target) + ", " + failure.kind
           + ", not a regular file";
}
