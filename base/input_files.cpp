/*
 * Remembers the regular files of a run by device and inode and looks a path up by that pair, so
 * the spelling of a path plays no part.
 */
#include "input_files.h"

#include "message_text.h"

#include <utility>

#include <sys/stat.h>

void InputFiles::add(const std::string& role, const std::filesystem::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        entries_.push_back({info.st_dev, info.st_ino, role + " " + PathForMessage(path)});
}

void InputFiles::addDescriptor(std::string name, int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        entries_.push_back({info.st_dev, info.st_ino, std::move(name)});
}

const std::string* InputFiles::find(const std::filesystem::path& path) const
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return nullptr;
    // The first match wins, so a file added twice answers with its first name. The pointer leads
    // into entries_, and a later add may invalidate it.
    for (const Entry& entry : entries_)
        if (entry.device == info.st_dev && entry.inode == info.st_ino)
            return &entry.name;
    return nullptr;
}
