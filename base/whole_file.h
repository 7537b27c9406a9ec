#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

// Why WriteWholeFile wrote nothing.
struct FileWriteFailure {
    std::error_code error;         // the system's reason of the call that failed; empty for a refusal
    std::string kind;              // for a refusal: what is there instead of a regular file ("a directory")
    std::filesystem::path target;  // for a refusal through symbolic links: where they lead
};

// Writes bytes to path as a whole: they go to a new file beside it, which
// takes the place of path only once every byte is written and on the disk, so
// that path afterwards holds all of bytes or, after a failure, what it held
// before. A path that is a symbolic link stays one: the regular file that it
// leads to is replaced, in that file's directory. A path that is, or leads to,
// anything but a regular file (a directory, a named pipe, a device ...) is
// refused and left alone, and so is a file that the user may not write or
// that grants nobody write permission (refused for root too: EACCES). The
// file name is used byte for byte. A replaced file keeps its permissions; a
// new one gets those of the umask. The new file is removed again after a
// failure, and when SIGINT, SIGTERM, SIGHUP or SIGPIPE ends the process
// meanwhile (TemporaryFile). Returns nothing on success.
std::optional<FileWriteFailure> WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

// The same for bytes that come in parts, such as a report written as it is
// worked out: open() checks path and makes the new file, append() adds to it
// (buffered: at most kWholeFileBufferBytes are held), commit() puts it in
// path's place. Until then path holds what it held; a writer destroyed
// before commit() removes its new file. After a failure every later call
// gives that failure again and writes nothing.
inline constexpr std::size_t kWholeFileBufferBytes = 1024 * 1024;

class WholeFileWriter {
public:
    WholeFileWriter();
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    std::optional<FileWriteFailure> open(const std::filesystem::path& path);
    // @pre open() succeeded.
    std::optional<FileWriteFailure> append(std::string_view bytes);
    // @pre open() succeeded.
    std::optional<FileWriteFailure> commit();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A failure as a message gives it after the file's name: the system's reason
// ("No space left on device") or what the file is ("it is a named pipe (FIFO),
// not a regular file", "it is a symbolic link to /dev/null, a character
// device, not a regular file").
std::string FileWriteFailureText(const FileWriteFailure& failure);
