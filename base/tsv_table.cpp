/*
 * Reads a delimited text table in place: the constructor rejects UTF-16, drops a byte order mark,
 * picks the separator and reads the header through the same next that later reads the records. All
 * reading position lives in the caller's cursor, so the table stays unchanged after construction
 * and several cursors can walk it independently. next splits lines without quotes directly and
 * hands others to readQuoted, which may run over several lines. Fields are views into the content,
 * or into strings the record owns where the text had to be rebuilt. Column lookups and message
 * helpers work from the stored header.
 */
#include "tsv_table.h"

#include "calculation_error.h"
#include "message_text.h"
#include "number_text.h"
#include "text_lines.h"

#include <algorithm>

namespace {

constexpr char kTab = '\t';
constexpr char kComma = ',';
constexpr char kSemicolon = ';';
constexpr char kQuote = '"';
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";
// Columns a missing column's message names at most: a header of thousands
// would make it a page.
constexpr std::size_t kColumnsNamed = 20;

// A line of nothing but blanks, tabs and separators (as spreadsheets write
// the empty rows below a table) holds no record.
bool isBlank(std::string_view line, char separator)
{
    const char empty[] = {' ', '\t', separator};
    // An empty line has no such character either, so it counts as blank. With commas as separator,
    // ",,," does too.
    return line.find_first_not_of(std::string_view(empty, sizeof empty)) == std::string_view::npos;
}

// UTF-16 text starts with its byte order mark, or, without one, shows a zero
// byte beside every ASCII character; no UTF-8 table holds either.
bool looksLikeUtf16(std::string_view content)
{
    // The search for a zero byte covers the whole content, so a single one anywhere rejects the
    // table.
    return content.starts_with(kUtf16LittleEndianMark) || content.starts_with(kUtf16BigEndianMark)
           || content.find('\0') != std::string_view::npos;
}

// The separator the header line holds most of outside quotes: tab, then
// semicolon, then comma where as many (a header of one column: tab).
char separatorOf(std::string_view content)
{
    // Stays empty for empty content, which then counts no separators and ends up with tab.
    std::string_view line;
    for (std::size_t start = 0; start < content.size();) {
        line = TakeLine(content, start);
        if (!isBlank(line, kTab))
            break;
    }
    std::size_t tabs = 0;
    std::size_t semicolons = 0;
    std::size_t commas = 0;
    bool quoted = false;
    for (const char c : line) {
        // A doubled quote toggles twice and leaves the state as it was, so separators after it are
        // still judged correctly.
        if (c == kQuote)
            quoted = !quoted;
        else if (!quoted && c == kTab)
            ++tabs;
        else if (!quoted && c == kSemicolon)
            ++semicolons;
        else if (!quoted && c == kComma)
            ++commas;
    }
    if (tabs >= semicolons && tabs >= commas)
        return kTab;
    // Reached only when tabs are outnumbered. "a;b,c" has one semicolon and one comma, and the
    // semicolon wins.
    return semicolons >= commas ? kSemicolon : kComma;
}

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

// The line breaks in text (CR LF counting once).
std::size_t lineBreaks(std::string_view text)
{
    std::size_t breaks = 0;
    // The CR of a CR LF is passed over and its LF counted, so "a\r\nb\rc" holds 2 breaks.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++breaks;
    return breaks;
}

// Bytes outside A to Z pass unchanged whatever the locale, so the bytes of multi-byte UTF-8
// characters must match exactly.
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool SameColumnName(std::string_view a, std::string_view b)
{
    // Also keeps the loop below, which is bounded by a alone, inside b.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

TsvTable::TsvTable(std::string_view content, std::string fileName) : fileName_(std::move(fileName))
{
    // Messages must use fileName_ here, since the parameter has already been moved from.
    if (looksLikeUtf16(content))
        throw CalculationError("The table " + fileName_
                               + " is not UTF-8 text: it holds zero bytes, as UTF-16 (\"Unicode text\") does. "
                                 "Save it as UTF-8 text (tab- or comma-separated).");
    // Left in place, the mark would become part of the first column's name and keep a quote right
    // after it from opening a quoted field.
    if (content.starts_with(kByteOrderMark))
        content.remove_prefix(kByteOrderMark.size());
    content_ = content;
    // next reads content_ and separator_, so both must be set before the header is read.
    separator_ = separatorOf(content);
    TsvRecord header;
    TsvCursor cursor;
    if (!next(cursor, header))
        throw CalculationError("The table " + fileName_ + " is empty: it needs a header row naming its columns.");
    // Set before the width check, because headerPlace puts it into the message.
    headerLine_ = header.lineNumber;
    // fieldLimit_ still has its initial value of kMaxTableColumns + 1, so a wider header arrives
    // cut to 16385 fields, just enough to be noticed here.
    if (header.fields.size() > kMaxTableColumns)
        throw CalculationError(headerPlace() + ": the header has more than "
                               + std::to_string(kMaxTableColumns)
                               + " columns, more than a table may have (as many as a spreadsheet holds).");
    for (std::string_view name : header.fields)
        header_.emplace_back(TrimBlanks(name));
    // From here on records are cut to the header's width; the header itself had to be read under
    // the wider limit.
    fieldLimit_ = header_.size();
    first_ = cursor;
}

bool TsvTable::next(TsvCursor& cursor, TsvRecord& record) const { return next(cursor, record, fieldLimit_); }

bool TsvTable::next(TsvCursor& cursor, TsvRecord& record, std::size_t fieldCount) const
{
    // A caller can ask for fewer fields than the header has, but not for more.
    fieldCount = std::min(fieldCount, fieldLimit_);
    while (cursor.offset < content_.size()) {
        const std::size_t offset = cursor.offset;
        std::size_t end = offset;
        const std::string_view line = TakeLine(content_, end);
        // The cursor holds the number of the last line consumed, 0 at the start, so the line being
        // read is one further.
        const std::size_t lineNumber = cursor.lineNumber + 1;
        if (isBlank(line, separator_)) {
            cursor = {end, lineNumber};
            continue;
        }
        record.lineNumber = lineNumber;
        record.offset = offset;
        record.storage.clear();
        // Only the number moves on here: readQuoted starts from the unchanged offset and adds the
        // line breaks it finds inside quotes.
        cursor.lineNumber = lineNumber;
        // Most lines hold no quote: split in place.
        if (line.find(kQuote) == std::string_view::npos) {
            SplitFieldsInto(line, separator_, record.fields, fieldCount);
            cursor.offset = end;
        } else {
            // The line just taken cannot be used, since a quoted field may hold line breaks and
            // run past its end.
            readQuoted(cursor, record, fieldCount);
        }
        return true;
    }
    return false;
}

// A record with a quote somewhere, field by field from cursor.offset: a field
// that starts with a quote runs to the next quote not doubled, whatever lies
// between; what follows its closing quote up to the separator is kept with it,
// as spreadsheets read it.
void TsvTable::readQuoted(TsvCursor& cursor, TsvRecord& record, std::size_t fieldCount) const
{
    record.fields.clear();
    const std::string_view content = content_;
    const char stops[] = {separator_, '\r', '\n'};
    const std::string_view fieldEnds(stops, sizeof stops);
    std::size_t pos = cursor.offset;
    while (true) {
        std::string_view field;
        // Stays null while the field can be a plain view of the content; a string is made only
        // when the text differs from it.
        std::shared_ptr<std::string> text;
        if (pos < content.size() && content[pos] == kQuote) {
            const std::size_t start = pos + 1;
            std::size_t from = start;
            std::size_t closing = 0;
            while (true) {
                closing = content.find(kQuote, from);
                // The line number is still that of the line where this field opens, as its inner
                // breaks are added only after the closing quote is found.
                if (closing == std::string_view::npos)
                    throw CalculationError(fileName_ + ", line " + std::to_string(cursor.lineNumber)
                                           + ": a field opens with a double quote that is never closed.");
                if (closing + 1 < content.size() && content[closing + 1] == kQuote) {
                    if (!text)
                        text = std::make_shared<std::string>();
                    // For "a""b" in quotes the first pass appends a and one quote, from skips the
                    // second quote, and the final append adds b, giving a"b.
                    text->append(content.substr(from, closing + 1 - from));  // one quote of the two
                    from = closing + 2;
                    continue;
                }
                break;
            }
            cursor.lineNumber += lineBreaks(content.substr(start, closing - start));
            if (text)
                text->append(content.substr(from, closing - from));
            pos = closing + 1;
            // min turns npos into the content's end, for a last line without a break.
            const std::size_t restEnd = std::min(content.find_first_of(fieldEnds, pos), content.size());
            if (restEnd > pos) {
                // Without a doubled quote nothing has been copied yet, so the quoted part goes in
                // first: "ab"cd gives abcd.
                if (!text)
                    text = std::make_shared<std::string>(content.substr(start, closing - start));
                text->append(content.substr(pos, restEnd - pos));
            }
            pos = restEnd;
            // The view is taken after the last append, because appending may move the string's
            // characters.
            field = text ? std::string_view(*text) : content.substr(start, closing - start);
        } else {
            const std::size_t end = std::min(content.find_first_of(fieldEnds, pos), content.size());
            field = content.substr(pos, end - pos);
            pos = end;
        }
        // Fields past the limit are still scanned, though not kept: a quoted one may hold line
        // breaks, and the record's true end must be found. Moving the pointer into storage leaves
        // the string where it is, so the view stays valid.
        if (record.fields.size() < fieldCount) {
            record.fields.push_back(field);
            if (text)
                record.storage.push_back(std::move(text));
        }
        if (pos < content.size() && content[pos] == separator_) {
            ++pos;
            continue;
        }
        break;
    }
    // CR LF is passed as one break; otherwise its LF would count as a further line.
    if (pos < content.size() && isLineBreak(content[pos]))
        pos += content[pos] == '\r' && pos + 1 < content.size() && content[pos + 1] == '\n' ? 2 : 1;
    cursor.offset = pos;
}

std::vector<TsvRecord> TsvTable::records() const
{
    std::vector<TsvRecord> records;
    TsvCursor cursor = first_;
    // record is reused for each round, but the copies share ownership of its storage, so their
    // views outlive its clearing.
    for (TsvRecord record; next(cursor, record);)
        records.push_back(record);
    return records;
}

std::optional<std::size_t> TsvTable::findColumn(std::string_view name) const
{
    std::optional<std::size_t> found;
    for (std::size_t c = 0; c < header_.size(); ++c) {
        if (!SameColumnName(header_[c], name))
            continue;
        // The search goes on after a match to find a second one. "Mass" and "mass" at indexes 0
        // and 2 are reported as columns 1 and 3.
        if (found)
            throw CalculationError(headerPlace() + ": columns "
                                   + std::to_string(*found + 1) + " and " + std::to_string(c + 1)
                                   + " are both named " + std::string(name) + ".");
        found = c;
    }
    return found;
}

std::string_view TsvTable::separatorName() const
{
    return separator_ == kTab ? "tabs" : separator_ == kComma ? "commas" : "semicolons";
}

std::string TsvTable::headerSeen() const
{
    std::string seen;
    for (std::size_t c = 0; c < header_.size() && c < kColumnsNamed; ++c)
        seen += (c == 0 ? "" : ", ") + ("\"" + InputExcerpt(header_[c]) + "\"");
    // With 25 columns, 20 are named and " and 5 more" follows.
    if (header_.size() > kColumnsNamed)
        seen += " and " + std::to_string(header_.size() - kColumnsNamed) + " more";
    return "Read as separated by " + std::string(separatorName()) + ", it holds "
           + (header_.size() == 1 ? "the one column " : std::to_string(header_.size()) + " columns: ") + seen + ".";
}

std::string TsvTable::headerPlace() const { return fileName_ + ", line " + std::to_string(headerLine_); }

std::string TsvTable::missingColumnMessage(std::string_view what) const
{
    return headerPlace() + ": the header has no column " + std::string(what) + ". " + headerSeen();
}

std::size_t TsvTable::column(std::string_view name) const
{
    const std::optional<std::size_t> found = findColumn(name);
    if (!found)
        throw CalculationError(missingColumnMessage(name));
    return *found;
}

std::string_view TsvTable::field(const TsvRecord& record, std::size_t column) const
{
    // A record cut short thus reads the same as one whose field is empty.
    return column < record.fields.size() ? record.fields[column] : std::string_view();
}

// column must be an index into the header, as its name is looked up without a check; the message
// counts it from 1.
std::string TsvTable::place(std::size_t lineNumber, std::size_t column) const
{
    return fileName_ + ", line " + std::to_string(lineNumber) + ", column " + std::to_string(column + 1) + " ("
           + header_[column] + ")";
}

std::string TsvField(std::string_view text)
{
    std::string field(text);
    // Replaces byte for byte, so the length stays the same and a CR LF becomes two blanks.
    for (char& c : field)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return field;
}
