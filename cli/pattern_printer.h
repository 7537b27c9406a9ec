#pragma once

#include "pattern.h"
#include "pattern_options.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// Writes one pattern per formula: as text, the window's list with line feeds
// and a blank line between formulas, with nameFormulas each list under a line
// "Formula: <formula>"; as TSV, the header "formula, mass, percent" once and
// then one row per peak, each number in the shortest text that reads back as
// the same double ("33.33333333333333"). The formula is written with its
// control characters escaped ("\t", "\x07"), cut only beyond kMaxFormulaLineBytes.
class PatternPrinter {
public:
    PatternPrinter(OutputFormat format, bool nameFormulas, std::ostream& out);

    // listText is the window's CR LF list, which text writes, rows the values
    // that TSV writes (the list's values before their rounding). Flushes; throws
    // OutputFailed when the output has failed.
    void print(const std::string& formula, const std::vector<PatternRow>& rows, const std::string& listText);

    // Which of rows and listText print reads.
    OutputFormat format() const { return format_; }

    // print of the text format for the window's native list of pattern,
    // written straight with line feeds. @pre format() is OutputFormat::Text
    void printNativeList(const std::string& formula, const std::vector<PatternRow>& pattern);

private:
    // The text format: lines is the list with line feeds. Each result is made
    // in text_, between startText (the blank line before it and its heading)
    // and endText (its last line feed, then written and flushed).
    void printText(const std::string& formula, std::string_view lines);
    void startText(const std::string& formula);
    void endText();

    OutputFormat format_;
    bool nameFormulas_;
    std::ostream& out_;
    bool first_ = true;
    std::string text_;  // kept from formula to formula
};

// Writes the window's note on the 1e-6 cut to err as a message of its own:
// "isotope-pattern: <subject>: <note>", or without a subject when it is empty.
void PrintCutNote(std::ostream& err, const std::string& subject, const std::string& note);
