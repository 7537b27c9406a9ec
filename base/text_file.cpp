#include "text_file.h"

#include "calculation_error.h"
#include "file_kind.h"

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

constexpr std::size_t kReadChunkBytes = 64 * 1024;

std::string missingMessage(std::string_view what, std::string_view missingAdvice)
{
    std::string message = std::string(what) + " is missing or cannot be read.";
    if (!missingAdvice.empty())
        message.append(" ").append(missingAdvice);
    return message;
}

std::string tooLargeMessage(std::string_view what, std::uintmax_t size, std::uintmax_t maxBytes)
{
    return std::string(what) + " is too large (" + std::to_string(size) + " bytes); a file of more than "
           + std::to_string(maxBytes) + " bytes is not read.";
}

std::string grewMessage(std::string_view what, std::uintmax_t maxBytes)
{
    return std::string(what) + " grew past " + std::to_string(maxBytes)
           + " bytes while it was read; a file of more than that is not read.";
}

std::string notRegularMessage(std::string_view what, const std::string& kind)
{
    return std::string(what) + " is " + kind + ", not a regular file.";
}

}  // namespace

std::string ReadTextFile(const std::filesystem::path& path, std::uintmax_t maxBytes, std::string_view what,
                         std::string_view missingAdvice)
{
    std::string content;
    content.resize(ReadTextFileInto(path, maxBytes, what, missingAdvice, content).size());
    return content;
}

#ifdef _WIN32

std::string_view ReadTextFileInto(const std::filesystem::path& path, std::uintmax_t maxBytes, std::string_view what,
                                  std::string_view missingAdvice, std::string& buffer)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found)
        throw CalculationError(missingMessage(what, missingAdvice));
    if (error)
        throw CalculationError(std::string(what) + " cannot be read: " + error.message() + ".");
    if (status.type() == std::filesystem::file_type::directory)
        throw CalculationError(notRegularMessage(what, "a directory"));
    if (status.type() != std::filesystem::file_type::regular)
        throw CalculationError(notRegularMessage(what, "a device or another special file"));
    if (const std::uintmax_t size = std::filesystem::file_size(path, error); !error && size > maxBytes)
        throw CalculationError(tooLargeMessage(what, size, maxBytes));
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw CalculationError(missingMessage(what, missingAdvice));
    std::size_t used = 0;
    for (;;) {
        if (used == buffer.size())
            buffer.resize(buffer.size() + kReadChunkBytes);
        file.read(buffer.data() + used, static_cast<std::streamsize>(buffer.size() - used));
        used += static_cast<std::size_t>(file.gcount());
        if (used > maxBytes)
            throw CalculationError(grewMessage(what, maxBytes));
        if (!file)
            break;
    }
    if (file.bad())
        throw CalculationError(std::string(what) + " cannot be read.");
    return std::string_view(buffer.data(), used);
}

#else

namespace {

[[noreturn]] void throwSystemError(std::string_view what, std::string_view missingAdvice, int error)
{
    if (error == ENOENT || error == ENOTDIR)
        throw CalculationError(missingMessage(what, missingAdvice));
    throw CalculationError(std::string(what) + " cannot be read: " + std::system_category().message(error) + ".");
}

// Refuses what is not a regular file of at most maxBytes.
void checkFile(const struct stat& info, std::uintmax_t maxBytes, std::string_view what)
{
    if (!S_ISREG(info.st_mode))
        throw CalculationError(notRegularMessage(what, FileKindText(info.st_mode)));
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    if (size > maxBytes)
        throw CalculationError(tooLargeMessage(what, size, maxBytes));
}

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

std::string_view ReadTextFileInto(const std::filesystem::path& path, std::uintmax_t maxBytes, std::string_view what,
                                  std::string_view missingAdvice, std::string& buffer)
{
    // O_NONBLOCK keeps the open itself from waiting, on a named pipe without a
    // writer or a device; fstat then tells what was opened, and anything but a
    // regular file is refused before a byte is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throwSystemError(what, missingAdvice, errno);
    const Descriptor file(fd);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        throwSystemError(what, missingAdvice, errno);
    checkFile(info, maxBytes, what);

    // Reading goes on to the end, not to the size fstat gave: a file that has
    // grown since is read past the bound and refused. The content goes straight
    // into the buffer, which has room for at least one byte more than the size,
    // so that a file of that size ends with one short read (files of /proc say 0
    // and are read to the end). The buffer is only ever enlarged: what lies
    // beyond the content is left as it is, and nothing is cleared at a read.
    const auto size = static_cast<std::size_t>(info.st_size);
    if (buffer.size() < size + 1)
        buffer.resize(size + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == buffer.size())
            buffer.resize(buffer.size() + kReadChunkBytes);
        const ssize_t n = ::read(file.get(), buffer.data() + used, buffer.size() - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throwSystemError(what, missingAdvice, errno);
        used += static_cast<std::size_t>(n);
        if (used > maxBytes)
            throw CalculationError(grewMessage(what, maxBytes));
        if (n == 0 || (used == size && used < buffer.size()))
            return std::string_view(buffer.data(), used);
    }
}

#endif
