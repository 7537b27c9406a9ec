#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A tab-separated table as researchers keep them in spreadsheets: a header row
// naming the columns, then one record per line. Lines end with CR LF, CR or LF;
// lines of only blanks and tabs are skipped; a UTF-8 byte order mark before the
// header is ignored. The table reads its content in place: the content must
// outlive the table and every record taken from it.

// The columns a table's header may name, as many as a spreadsheet holds.
inline constexpr std::size_t kMaxTableColumns = 16384;

struct TsvRecord {
    std::size_t lineNumber = 0;  // from 1
    std::size_t offset = 0;      // of the line's first byte in the content
    std::vector<std::string_view> fields;  // views into the content
};

// Where reading the records goes on: the next line's first byte and number.
struct TsvCursor {
    std::size_t offset = 0;
    std::size_t lineNumber = 0;
};

class TsvTable {
public:
    // fileName only goes into messages. Throws CalculationError when the
    // content has no header row, a header of more than kMaxTableColumns
    // columns, or is not UTF-8 text (UTF-16, as spreadsheets save "Unicode
    // text").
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
    std::string place(std::size_t lineNumber, std::size_t column) const;
    std::string place(const TsvRecord& record, std::size_t column) const { return place(record.lineNumber, column); }

    // Where the records start, for next.
    TsvCursor firstRecord() const { return first_; }

    // Reads the record at cursor into record (its storage reused) and moves
    // cursor past it; false when no record is left. A record holds the fields
    // of the header's columns at most: those beyond have no name to be read by.
    bool next(TsvCursor& cursor, TsvRecord& record) const;

    // Every record, in order.
    std::vector<TsvRecord> records() const;

    const std::string& fileName() const { return fileName_; }

private:
    std::string_view content_;
    std::string fileName_;
    std::size_t headerLine_ = 0;
    std::vector<std::string> header_;  // names without surrounding blanks
    std::size_t fieldLimit_ = kMaxTableColumns + 1;  // fields a record keeps: one too many tells a header too wide
    TsvCursor first_;
};

// text as a field of a table to write: each tab, CR or LF a blank, so that it
// stays one field of one line.
std::string TsvField(std::string_view text);
