#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A tab-separated table as researchers keep them in spreadsheets: a header row
// naming the columns, then one record per line. Lines end with CR LF, CR or LF;
// lines of only blanks and tabs are skipped; a UTF-8 byte order mark before the
// header is ignored.

struct TsvRecord {
    std::size_t lineNumber = 0;  // from 1
    std::vector<std::string> fields;
};

class TsvTable {
public:
    // fileName only goes into messages. Throws CalculationError when the
    // content has no header row.
    TsvTable(std::string_view content, std::string fileName);

    // The column (from 0) whose header name, without surrounding blanks, is
    // name; nullopt when there is none. Throws CalculationError when two
    // columns have that name.
    std::optional<std::size_t> findColumn(std::string_view name) const;

    // The same; throws CalculationError naming the file and the header line
    // when there is no such column.
    std::size_t column(std::string_view name) const;

    // The field in column (from 0) of record as written; "" where the record
    // has fewer fields.
    std::string_view field(const TsvRecord& record, std::size_t column) const;

    // Where a field is, for messages: "m.tsv, line 4, column 2 (formula)".
    std::string place(const TsvRecord& record, std::size_t column) const;

    const std::vector<TsvRecord>& records() const { return records_; }
    const std::string& fileName() const { return fileName_; }

private:
    std::string fileName_;
    std::size_t headerLine_ = 0;
    std::vector<std::string> header_;  // names without surrounding blanks
    std::vector<TsvRecord> records_;
};
