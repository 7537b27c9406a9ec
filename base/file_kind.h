#pragma once

#include <string>
#include <sys/types.h>

// What a file of mode (st_mode of stat) is, for a message that says why it is
// not taken: "a directory", "a named pipe (FIFO)", "a character device", "a
// block device", "a socket", "a symbolic link", else "a special file".
std::string FileKindText(mode_t mode);
