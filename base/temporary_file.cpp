#include "temporary_file.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

constexpr std::size_t kMaxNameBytesInTemporary = 100;  // leaves room for the suffix in any file system's names
constexpr int kMaxTemporaryAttempts = 100;
constexpr const char* kTemporaryPrefix = ".";
constexpr const char* kTemporaryInfix = ".partial-";
constexpr char kCountSeparator = '-';

std::error_code systemError(int number) { return std::error_code(number, std::system_category()); }

std::filesystem::path directoryOf(const std::filesystem::path& file)
{
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// What comes before the process number in the names of destination's temporary files.
std::string namePrefix(const std::filesystem::path& destination)
{
    return kTemporaryPrefix + destination.filename().native().substr(0, kMaxNameBytesInTemporary) + kTemporaryInfix;
}

// The process number of a rest "PID-N" of a temporary file's name; 0 for
// another rest (a name of someone else's).
pid_t processOf(std::string_view rest)
{
    const std::size_t separator = rest.find(kCountSeparator);
    if (separator == 0 || separator == std::string_view::npos || separator + 1 == rest.size())
        return 0;
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (i != separator && (rest[i] < '0' || rest[i] > '9'))
            return 0;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + separator, pid);
    if (error != std::errc() || end != rest.data() + separator)
        return 0;
    return pid;
}

bool processRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// The names in one directory that look like temporary files of processes that
// ended: read once per process and directory, and removed from here as each is
// dealt with, so that a folder of many files is not read again for each.
class Leftovers {
public:
    // Removes those of destination's temporary files that a process no longer
    // running left: regular files of this user.
    void remove(const std::filesystem::path& destination)
    {
        const std::filesystem::path directory = directoryOf(destination);
        // The time of its making tells a directory from one made later with
        // the same inode, where the file system keeps it.
        struct statx info {};
        if (::statx(AT_FDCWD, directory.c_str(), 0, STATX_INO | STATX_BTIME, &info) != 0)
            return;
        const bool born = (info.stx_mask & STATX_BTIME) != 0;
        const DirectoryKey key{::makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino,
                               born ? info.stx_btime.tv_sec : 0, born ? info.stx_btime.tv_nsec : 0U};
        const std::lock_guard lock(mutex_);
        const auto [found, first] = names_.try_emplace(key);
        if (first)
            found->second = read(directory);
        const std::string prefix = namePrefix(destination);
        std::set<std::string>& names = found->second;
        for (auto name = names.lower_bound(prefix); name != names.end() && name->starts_with(prefix);) {
            const pid_t pid = processOf(std::string_view(*name).substr(prefix.size()));
            if (pid == 0) {  // another destination's, whose name begins with this one's
                ++name;
                continue;
            }
            const std::filesystem::path path = directory / *name;
            struct stat left {};
            if (!processRuns(pid) && ::lstat(path.c_str(), &left) == 0 && S_ISREG(left.st_mode)
                && left.st_uid == ::geteuid())
                ::unlink(path.c_str());
            name = names.erase(name);
        }
    }

private:
    // The names in directory of the form ".NAME.partial-PID-N".
    static std::set<std::string> read(const std::filesystem::path& directory)
    {
        std::set<std::string> names;
        DIR* entries = ::opendir(directory.c_str());
        if (entries == nullptr)
            return names;
        while (const dirent* entry = ::readdir(entries)) {
            const std::string_view name = entry->d_name;
            const std::size_t infix = name.rfind(kTemporaryInfix);
            if (name.starts_with(kTemporaryPrefix) && infix != std::string_view::npos
                && processOf(name.substr(infix + std::string_view(kTemporaryInfix).size())) > 0)
                names.emplace(name);
        }
        ::closedir(entries);
        return names;
    }

    // Device, inode and time of making (seconds, nanoseconds; 0 where unknown).
    using DirectoryKey = std::tuple<dev_t, std::uint64_t, std::int64_t, std::uint32_t>;

    std::mutex mutex_;
    std::map<DirectoryKey, std::set<std::string>> names_;
};

Leftovers& leftovers()
{
    static Leftovers instance;
    return instance;
}

}  // namespace

TemporaryFile::TemporaryFile() = default;

TemporaryFile::~TemporaryFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!path_.empty())
        ::unlink(path_.c_str());
}

std::error_code TemporaryFile::create(const std::filesystem::path& destination, mode_t mode)
{
    static std::atomic<unsigned> counter{0};
    leftovers().remove(destination);
    const std::string prefix = namePrefix(destination);
    const std::filesystem::path directory = directoryOf(destination);
    for (int attempt = 0; attempt < kMaxTemporaryAttempts; ++attempt) {
        std::filesystem::path candidate =
            directory / (prefix + std::to_string(::getpid()) + kCountSeparator + std::to_string(counter++));
        // Armed before the file exists, so that no moment leaves it behind.
        auto armed = std::make_unique<RemovedOnSignal>(candidate);
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd_ >= 0) {
            path_ = std::move(candidate);
            armed_ = std::move(armed);
            return {};
        }
        if (errno != EEXIST)
            return systemError(errno);
    }
    return systemError(EEXIST);
}

std::error_code TemporaryFile::close()
{
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR)
        return systemError(errno);
    return {};
}

std::error_code TemporaryFile::replace(const std::filesystem::path& destination)
{
    if (::rename(path_.c_str(), destination.c_str()) != 0)
        return systemError(errno);
    path_.clear();
    armed_.reset();
    return {};
}
