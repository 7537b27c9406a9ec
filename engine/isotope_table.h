#pragma once

#include "file_stamp.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kMaxTableLines = 1000;
inline constexpr std::size_t kIsotopeCells = 101;  // number fields a line may hold
inline constexpr const char* kIsotopeTableFileName = "QOB_Isotopetable.txt";
// A table file larger than this is refused unread: 1000 lines of 101 numbers
// take a few hundred kilobytes.
inline constexpr std::uintmax_t kMaxTableFileBytes = 16 * 1024 * 1024;

// One line of the table: the symbol as written (blanks kept) and the isotope
// count F / 2 for F number fields, so it may hold a half (1.5 for three numbers).
struct ElementRow {
    std::string symbol;
    double isotopeCount = 0;
    // The number (from 1) of the file line the row was read from, for messages:
    // empty lines are skipped, so it can be larger than the row's own number.
    std::size_t fileLine = 0;
    // The line as it reads with '.' in place of decimal commas ("C,12,0.9893,13,
    // 0.0107" for "C,12,0,9893,13,0,0107") when it looks written with them: its
    // abundances make no sense as written and do with that reading. Else empty.
    std::string decimalCommaReading;
};

// Number field j of a line in cell j - 1; isotope i (from 1) has its mass in
// cell 2i - 2 and its abundance in cell 2i - 1; unused cells are 0.
using IsotopeRow = std::array<double, kIsotopeCells>;

// Index b (from 0) of both vectors describes the b + 1-th line of the file that
// is not empty; AtomIndex counts the same way.
struct IsotopeTable {
    std::vector<ElementRow> ElementInfo;
    std::vector<IsotopeRow> IsotopeData;
};

// Reads the whole file at path. Lines end with CR LF, CR or LF; numbers use '.';
// a UTF-8 byte-order mark at the start and empty lines are skipped. Throws
// CalculationError naming the file (and line) when the file is missing or
// unreadable, no regular file (a named pipe or a device is refused without
// waiting on it), larger than kMaxTableFileBytes, holds no line, more than 1000
// lines, or a line with more than 101 number fields or a number field that is
// empty or not a number (or one too large or too small for a double). The message
// for a missing file ends with MissingTableHint (example_table.h).
IsotopeTable LoadIsotopeTable(const std::filesystem::path& path);

// The bytes of the file at path, unparsed, with LoadIsotopeTable's messages for
// a file that is missing, no regular file or too large; fileName, PathForMessage
// of path, goes into them.
std::string ReadIsotopeTableFile(const std::filesystem::path& path, const std::string& fileName);

// The table file at one path, read into storage that it keeps from read to
// read, so that reading a file of an unchanged size allocates nothing; the names
// for messages are made once. It remembers the stamp of the file it last read,
// so that a caller can see by one stat whether the file is still that one.
class IsotopeTableFile {
public:
    // settleTime: how long after its last change a file must have been read for
    // its stamp to be trusted (kFileStampSettleTime; tests pass less).
    explicit IsotopeTableFile(std::filesystem::path path,
                              std::chrono::nanoseconds settleTime = kFileStampSettleTime);

    const std::filesystem::path& path() const { return path_; }
    const std::string& fileName() const { return fileName_; }  // PathForMessage(path)

    // The file's bytes as they are now, with ReadIsotopeTableFile's messages;
    // valid until the next Read.
    std::string_view Read();

    // Whether the file at path is, by one stat, the one that the last Read gave:
    // the same file, size, modification and change time, with its last change
    // settled when it was read. False before a Read, after one that failed, and
    // where the system gives no stamp: the caller reads the file again then.
    bool Unchanged() const;

    // How many times Read has read the file.
    std::uint64_t reads() const { return reads_; }

private:
    std::filesystem::path path_;
    std::string fileName_;
    std::string what_;  // the file as every message starts with it
    std::string buffer_;
    std::chrono::nanoseconds settleTime_;
    std::optional<FileStamp> stamp_;  // of the last Read, when settled and it succeeded
    std::uint64_t reads_ = 0;
};

// The same for file content already in memory; fileName goes into messages as
// given (LoadIsotopeTable passes PathForMessage of its path).
IsotopeTable ParseIsotopeTable(std::string_view content, const std::string& fileName);

// Where the program reads its table: c:\QOB_Isotopetable.txt on Windows, the
// file QOB_Isotopetable.txt in the user's home directory elsewhere.
std::filesystem::path DefaultIsotopeTablePath();
