/*
 * Takes a file's identity, size and times from a single stat and judges whether such a stamp is
 * old enough to rely on. StampIsSettled sets the change time against a read time such as
 * FileClockNow gives; both count nanoseconds since the epoch, so they can be compared. On Windows
 * there is no stamp and the clock gives 0.
 */
#include "file_stamp.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <time.h>
#endif

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

}  // namespace

#ifdef _WIN32

std::optional<FileStamp> FileStampOf(const std::filesystem::path&) { return std::nullopt; }

std::int64_t FileClockNow() { return 0; }

#else

std::optional<FileStamp> FileStampOf(const std::filesystem::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileStampOfStat(info);
}

FileStamp FileStampOfStat(const struct stat& info)
{
    const auto ns = [](const timespec& t) {
        // The seconds are widened to 64 bits before they are multiplied.
        return static_cast<std::int64_t>(t.tv_sec) * kNanosecondsPerSecond + t.tv_nsec;
    };
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::uint64_t>(info.st_size), ns(info.st_mtim), ns(info.st_ctim)};
}

std::int64_t FileClockNow()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

#endif

bool StampIsSettled(const FileStamp& stamp, std::int64_t readTimeNs, std::chrono::nanoseconds settleTime)
{
    // Subtracted on the read's side: a change time in the future is never settled.
    return stamp.changedNs <= readTimeNs - settleTime.count();
}
