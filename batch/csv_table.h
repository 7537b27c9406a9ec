#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A comma- or semicolon-separated table as spreadsheets save it, read by
// TsvTable (its separator, quotes, line ends and byte order mark) into
// fields without the blanks around them; lines whose every field is blank
// are skipped.

struct CsvLine {
    std::size_t lineNumber = 0;       // from 1, in the file
    std::vector<std::string> fields;  // without the quotes and the blanks around
};

struct CsvTable {
    std::string fileName;            // for messages
    char separator = ',';            // TsvTable's
    char decimalSeparator = '.';     // ',' in a semicolon table, as spreadsheets write it there
    CsvLine header;
    std::vector<CsvLine> records;

    // The field of column (from 0) of line, "" beyond its fields or the header's.
    const std::string& field(const CsvLine& line, std::size_t column) const;
    // "m.csv, line 4, column 2 (Tracer purity)", for messages.
    std::string place(const CsvLine& line, std::size_t column) const;
    // The column whose header is name; nullopt when there is none.
    std::optional<std::size_t> findColumn(std::string_view name) const;
    // The same; throws CalculationError naming the
    // file and its header line when there is none.
    std::size_t column(std::string_view name) const;
};

// The header's first field of text as ReadCsvTable reads it; "" for a text
// without one or whose header cannot be read. For telling a file by its
// header.
std::string CsvFirstHeaderField(std::string_view text);

// Throws CalculationError as TsvTable does.
CsvTable ReadCsvTable(std::string_view text, std::string fileName);
