#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A table as researchers keep them in spreadsheets: a header row naming the
// columns, then one record per line, the fields separated by tabs, commas or
// semicolons, whichever the header line holds most of outside quotes (tabs
// where as many). A field that starts with a double quote is quoted as RFC
// 4180 writes it: it may hold the separator and line breaks, a doubled quote
// stands for one. Lines end with CR LF, CR or LF; lines of only blanks and
// tabs are skipped; a UTF-8 byte order mark before the header is ignored. The
// table reads its content in place: the content must outlive the table and
// every record taken from it.

// The columns a table's header may name, as many as a spreadsheet holds.
inline constexpr std::size_t kMaxTableColumns = 16384;

struct TsvRecord {
    std::size_t lineNumber = 0;  // from 1: the line the record starts on
    std::size_t offset = 0;      // of the record's first byte in the content
    std::vector<std::string_view> fields;  // views into the content, or into storage
    // The quoted fields whose text differs from the content's bytes (a
    // doubled quote): shared, so that a copy of the record keeps its views.
    std::vector<std::shared_ptr<const std::string>> storage;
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

    // The column (from 0) whose header name, without surrounding blanks and
    // without regard to the case of its letters (ASCII), is name; nullopt when
    // there is none. Throws CalculationError when two columns have that name.
    std::optional<std::size_t> findColumn(std::string_view name) const;

    // The same; throws CalculationError naming the file and the header line,
    // the separator found and the columns seen, when there is no such column.
    std::size_t column(std::string_view name) const;

    // "m.csv, line 1: the header has no column sample" with HeaderSeen
    // after it, for a column the table lacks.
    std::string missingColumnMessage(std::string_view what) const;

    // "Read as separated by commas, it holds 3 columns: \"a\", \"b\", \"c\"."
    // (the first 20 of a wider header named), for messages on the header.
    std::string headerSeen() const;

    // "m.csv, line 1", where the header stands.
    std::string headerPlace() const;

    // The names of the header's columns, without surrounding blanks.
    const std::vector<std::string>& header() const { return header_; }

    // The field in column (from 0) of record as written (a quoted one without
    // its quotes); "" where the record has fewer fields.
    std::string_view field(const TsvRecord& record, std::size_t column) const;

    // Where a field is, for messages: "m.tsv, line 4, column 2 (formula)".
    std::string place(std::size_t lineNumber, std::size_t column) const;
    std::string place(const TsvRecord& record, std::size_t column) const { return place(record.lineNumber, column); }

    // Where the records start, for next.
    TsvCursor firstRecord() const { return first_; }

    // Reads the record at cursor into record (its storage reused) and moves
    // cursor past it; false when no record is left. A record holds the fields
    // of the header's columns at most: those beyond have no name to be read by.
    // Throws CalculationError, naming the line, for a quoted field that is
    // never closed.
    bool next(TsvCursor& cursor, TsvRecord& record) const;
    // The same keeping the first fieldCount fields at most: a few fields of a
    // wide record read again without splitting the rest.
    bool next(TsvCursor& cursor, TsvRecord& record, std::size_t fieldCount) const;

    // Every record, in order.
    std::vector<TsvRecord> records() const;

    const std::string& fileName() const { return fileName_; }
    char separator() const { return separator_; }
    // "tabs", "commas" or "semicolons".
    std::string_view separatorName() const;

private:
    void readQuoted(TsvCursor& cursor, TsvRecord& record, std::size_t fieldCount) const;

    std::string_view content_;
    std::string fileName_;
    char separator_ = '\t';
    std::size_t headerLine_ = 0;
    std::vector<std::string> header_;  // names without surrounding blanks
    std::size_t fieldLimit_ = kMaxTableColumns + 1;  // fields a record keeps: one too many tells a header too wide
    TsvCursor first_;
};

// text as a field of a table to write: each tab, CR or LF a blank, so that it
// stays one field of one line.
std::string TsvField(std::string_view text);

// Whether two header names are the same without regard to the case of their
// ASCII letters.
bool SameColumnName(std::string_view a, std::string_view b);
