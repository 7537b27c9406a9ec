#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

// What one stat tells of a file, enough to see that it has not changed since it
// was read: the same file (device and inode, so another file renamed over it
// differs), its size, and its modification and change times to the nanosecond.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the file at path (symbolic links followed); nothing when stat
// fails, and nothing on a system without change times (Windows).
std::optional<FileStamp> FileStampOf(const std::filesystem::path& path);

#ifndef _WIN32
struct stat;
// The stamp of what fstat or stat gave.
FileStamp FileStampOfStat(const struct stat& info);
#endif

// A file system stamps a change with its clock's coarse tick (milliseconds; two
// seconds on FAT), so a file changed again within one tick of the read may keep
// its stamp: a stamp is trusted only once its change time lies this far before
// the moment the file was read.
inline constexpr std::chrono::nanoseconds kFileStampSettleTime = std::chrono::seconds(2);

// Whether a file read at readTime (the system clock's nanoseconds since the epoch)
// with stamp has no change that the stamp could hide: its change time lies at
// least settleTime before readTime.
bool StampIsSettled(const FileStamp& stamp, std::int64_t readTimeNs, std::chrono::nanoseconds settleTime);

// The system clock now, in nanoseconds since the epoch, as change times count.
std::int64_t FileClockNow();
