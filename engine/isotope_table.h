#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kMaxTableLines = 1000;
inline constexpr std::size_t kIsotopeCells = 101;  // number fields a line may hold
inline constexpr const char* kIsotopeTableFileName = "QOB_Isotopetable.txt";

// One line of the table: the symbol as written (blanks kept) and the isotope
// count F / 2 for F number fields, so it may hold a half (1.5 for three numbers).
struct ElementRow {
    std::string symbol;
    double isotopeCount = 0;
};

// Number field j of a line in cell j - 1; isotope i (from 1) has its mass in
// cell 2i - 2 and its abundance in cell 2i - 1; unused cells are 0.
using IsotopeRow = std::array<double, kIsotopeCells>;

// Index b (from 0) of both vectors describes line b + 1 of the file.
struct IsotopeTable {
    std::vector<ElementRow> ElementInfo;
    std::vector<IsotopeRow> IsotopeData;
};

// Reads the whole file at path. Lines end with CR LF, CR or LF; numbers use '.'.
// Throws CalculationError naming the file (and line) when the file is missing or
// unreadable, empty, longer than 1000 lines, or has an empty line, more than 101
// number fields or a number field that is empty or not a number. The message for
// a missing file ends with MissingTableHint (example_table.h).
IsotopeTable LoadIsotopeTable(const std::filesystem::path& path);

// The same for file content already in memory; fileName only goes into messages.
IsotopeTable ParseIsotopeTable(std::string_view content, const std::string& fileName);

// Where the program reads its table: c:\QOB_Isotopetable.txt on Windows, the
// file QOB_Isotopetable.txt in the user's home directory elsewhere.
std::filesystem::path DefaultIsotopeTablePath();
