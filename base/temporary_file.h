#pragma once

#include "signal_removal.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include <sys/types.h>

// A new file beside a destination, which takes the destination's place once it
// is whole. It is named for the destination, hidden: ".NAME.partial-PID-N"
// (PID this process's, N a count), and removed again unless it took that
// place: when the object goes, and when SIGINT, SIGTERM, SIGHUP or SIGPIPE
// ends the process (RemovedOnSignal).
class TemporaryFile {
public:
    TemporaryFile();
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Makes the file in destination's directory with mode (less the umask),
    // open for writing. First removes the files that a process no longer
    // running left there for the same destination, as far as the system
    // lets this user (the directory is read once per process). Returns the
    // system's reason of a failure, empty on success.
    std::error_code create(const std::filesystem::path& destination, mode_t mode);

    int fd() const { return fd_; }

    // Closes the file; the system may only now report that the bytes did not fit.
    std::error_code close();

    // Renames the closed file to destination; it is then no longer removed.
    std::error_code replace(const std::filesystem::path& destination);

private:
    int fd_ = -1;
    std::filesystem::path path_;
    std::unique_ptr<RemovedOnSignal> armed_;
};
