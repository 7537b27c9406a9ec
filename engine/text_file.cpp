/*
 * Reads a whole file into a string under a byte limit and refuses directories, pipes, devices and
 * other special files. The Windows branch works with std::filesystem and an ifstream, the other
 * with POSIX calls on a file descriptor. Both judge kind and size before reading, then test the
 * limit again after each chunk, because a file can grow in the meantime. Refusals and system
 * errors leave as CalculationError, with a message that begins with what, the caller's name for
 * the file.
 */
#include "text_file.h"

#include "calculation_error.h"

#include <array>
#include <cerrno>
#include <system_error>

#ifdef _WIN32
#include <fstream>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The limit is tested after a chunk has been appended, so content can pass maxBytes by at most
// this much before the read is refused.
constexpr std::size_t kReadChunkBytes = 64 * 1024;

// Without advice the message ends at the full stop, with no blank after it.
std::string missingMessage(const std::string& what, const std::string& missingAdvice)
{
    return what + " is missing or cannot be read." + (missingAdvice.empty() ? "" : " " + missingAdvice);
}

std::string tooLargeMessage(const std::string& what, std::uintmax_t size, std::uintmax_t maxBytes)
{
    return what + " is too large (" + std::to_string(size) + " bytes); a file of more than "
           + std::to_string(maxBytes) + " bytes is not read.";
}

// Names the limit but no size: reading stops at the first chunk past the limit, so the full length
// is not known.
std::string grewMessage(const std::string& what, std::uintmax_t maxBytes)
{
    return what + " grew past " + std::to_string(maxBytes)
           + " bytes while it was read; a file of more than that is not read.";
}

// kind brings its own article, as in "a directory".
std::string notRegularMessage(const std::string& what, const std::string& kind)
{
    return what + " is " + kind + ", not a regular file.";
}

}  // namespace

#ifdef _WIN32

std::string ReadTextFile(const std::filesystem::path& path, std::uintmax_t maxBytes, const std::string& what,
                         const std::string& missingAdvice)
{
    std::error_code error;
    // The overload with an error_code reports failure through error instead of throwing a
    // filesystem_error, which callers of this function would not expect.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // Tested before error, so that a missing file gets the message with the advice whether or not
    // error is set as well.
    if (status.type() == std::filesystem::file_type::not_found)
        throw CalculationError(missingMessage(what, missingAdvice));
    if (error)
        throw CalculationError(what + " cannot be read: " + error.message() + ".");
    if (status.type() == std::filesystem::file_type::directory)
        throw CalculationError(notRegularMessage(what, "a directory"));
    if (status.type() != std::filesystem::file_type::regular)
        throw CalculationError(notRegularMessage(what, "a device or another special file"));
    // A failing file_size is passed over here; the loop below still holds the content to maxBytes.
    if (const std::uintmax_t size = std::filesystem::file_size(path, error); !error && size > maxBytes)
        throw CalculationError(tooLargeMessage(what, size, maxBytes));
    // Binary mode keeps the bytes as they stand; text mode on Windows would turn CR LF into LF.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw CalculationError(missingMessage(what, missingAdvice));
    std::string content;
    std::array<char, kReadChunkBytes> chunk{};
    // The last, short read fails but still delivers bytes, hence the test of gcount: 150000 bytes
    // arrive as 65536, 65536 and 18928, and the read after that gives 0 and ends the loop.
    while (file.read(chunk.data(), chunk.size()) || file.gcount() > 0) {
        content.append(chunk.data(), static_cast<std::size_t>(file.gcount()));
        if (content.size() > maxBytes)
            throw CalculationError(grewMessage(what, maxBytes));
    }
    // The loop ends alike at the end of the file and at a read error; bad() tells the error, so
    // that a partial content is not returned as whole.
    if (file.bad())
        throw CalculationError(what + " cannot be read.");
    return content;
}

#else

namespace {

// What a file that is not a regular one is, for a message.
std::string kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a named pipe (FIFO)";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a special file";
}

// ENOENT and ENOTDIR both mean that the path leads to no file, so they get the advice; other
// errors get the system's own text.
[[noreturn]] void throwSystemError(const std::string& what, const std::string& missingAdvice, int error)
{
    if (error == ENOENT || error == ENOTDIR)
        throw CalculationError(missingMessage(what, missingAdvice));
    throw CalculationError(what + " cannot be read: " + std::system_category().message(error) + ".");
}

// Refuses what is not a regular file of at most maxBytes.
void checkFile(const struct stat& info, std::uintmax_t maxBytes, const std::string& what)
{
    // The kind comes first because st_size tells the length of the content only for a regular
    // file.
    if (!S_ISREG(info.st_mode))
        throw CalculationError(notRegularMessage(what, kindOf(info.st_mode)));
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    if (size > maxBytes)
        throw CalculationError(tooLargeMessage(what, size, maxBytes));
}

// Owns an open descriptor and closes it on each way out of ReadTextFile, exceptions included. It
// cannot be copied, since two owners would close the same number twice. fd must be a valid
// descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::string ReadTextFile(const std::filesystem::path& path, std::uintmax_t maxBytes, const std::string& what,
                         const std::string& missingAdvice)
{
    struct stat info {};
    // Looked at before the open, because opening a device can itself have an effect. stat follows
    // symbolic links, so a link to a regular file is accepted.
    if (::stat(path.c_str(), &info) != 0)
        throwSystemError(what, missingAdvice, errno);
    checkFile(info, maxBytes, what);

    // Should the file be swapped for a named pipe after the stat, O_NONBLOCK
    // keeps the open from waiting for a writer; fstat then sees what was opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throwSystemError(what, missingAdvice, errno);
    const Descriptor file(fd);
    if (::fstat(file.get(), &info) != 0)
        throwSystemError(what, missingAdvice, errno);
    checkFile(info, maxBytes, what);

    // Reading goes on to the end, not to the size fstat gave: a file that has
    // grown since is read past the bound and refused.
    std::string content;
    std::array<char, kReadChunkBytes> chunk{};
    for (;;) {
        const ssize_t n = ::read(file.get(), chunk.data(), chunk.size());
        // A signal came before any byte was read, so nothing is lost by reading again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throwSystemError(what, missingAdvice, errno);
        if (n == 0)
            return content;
        content.append(chunk.data(), static_cast<std::size_t>(n));
        if (content.size() > maxBytes)
            throw CalculationError(grewMessage(what, maxBytes));
    }
}

#endif
