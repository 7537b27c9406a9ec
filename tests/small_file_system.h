#pragma once

#include <filesystem>
#include <string>
#include <sys/mount.h>

// A file system of its own, sizeText large ("64k"), mounted at where (created
// here) for as long as it lives, where the test may mount (as root), so that a
// write meets a full disk; mounted() says whether it could.
class SmallFileSystem {
public:
    SmallFileSystem(const std::filesystem::path& where, const std::string& sizeText) : where_(where)
    {
        std::filesystem::create_directories(where_);
        const std::string options = "size=" + sizeText;
        mounted_ = ::mount("tmpfs", where_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, options.c_str()) == 0;
    }
    ~SmallFileSystem()
    {
        if (mounted_)
            ::umount2(where_.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }

private:
    std::filesystem::path where_;
    bool mounted_ = false;
};
