#pragma once

#include <filesystem>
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
// refused and left alone, and so is a file that the user may not write. The
// file name is used byte for byte. A replaced file keeps its permissions; a
// new one gets those of the umask. Returns nothing on success.
std::optional<FileWriteFailure> WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

// A failure as a message gives it after the file's name: the system's reason
// ("No space left on device") or what the file is ("it is a named pipe (FIFO),
// not a regular file", "it is a symbolic link to /dev/null, a character
// device, not a regular file").
std::string FileWriteFailureText(const FileWriteFailure& failure);
