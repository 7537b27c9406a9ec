#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

// The files that a run reads, known by device and inode, so that a file it is
// to write can be told apart from them whatever name leads there: a symbolic
// link, a hard link, another spelling of the path.
// How messages name the files of a correction (the role of InputFiles::add).
inline constexpr const char* kIsotopeTableRole = "the isotope table";
inline constexpr const char* kMeasurementsRole = "the measurements file";
inline constexpr const char* kMetabolitesRole = "the metabolites file";
inline constexpr const char* kDerivativesRole = "the derivatives file";

class InputFiles {
public:
    // Adds the regular file that path leads to, its symbolic links followed,
    // named in messages as role and path ("the measurements file m.tsv"). A
    // path that leads to no regular file is left out: reading it fails, or
    // writing refuses it anyway.
    void add(const std::string& role, const std::filesystem::path& path);

    // The same for the regular file that the open descriptor fd reads
    // (standard input redirected from a file), named in messages as name.
    void addDescriptor(std::string name, int fd);

    // The name of the input that path leads to, its links followed ("the
    // measurements file m.tsv"); nullptr when it leads to none of them or to nothing.
    const std::string* find(const std::filesystem::path& path) const;

private:
    struct Entry {
        dev_t device;
        ino_t inode;
        std::string name;
    };
    std::vector<Entry> entries_;
};
