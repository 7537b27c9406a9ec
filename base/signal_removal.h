#pragma once

#include <filesystem>

// Removes a file should SIGINT, SIGTERM, SIGHUP or SIGPIPE end the process
// while it is armed: the signal's handler unlinks every armed path, then lets
// the signal end the process as it would have (its default action,
// re-raised). A signal that the process ignores or handles itself when the
// first path is armed is left to that. Up to kMaxFilesRemovedOnSignal paths
// are armed at once; a path beyond them, or longer than the system's longest
// path, is not removed.
inline constexpr int kMaxFilesRemovedOnSignal = 64;

class RemovedOnSignal {
public:
    // Arms path (as it is, relative to the working directory when relative),
    // whether or not a file is there yet.
    explicit RemovedOnSignal(const std::filesystem::path& path);
    // Disarms it; the file stays.
    ~RemovedOnSignal();
    RemovedOnSignal(const RemovedOnSignal&) = delete;
    RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

private:
    int slot_ = -1;  // -1 for none
};
