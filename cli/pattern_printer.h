#pragma once

#include "pattern.h"
#include "pattern_options.h"

#include <iosfwd>
#include <string>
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

private:
    OutputFormat format_;
    bool nameFormulas_;
    std::ostream& out_;
    bool first_ = true;
};

// Writes the window's note on the 1e-6 cut to err as a message of its own:
// "isotope-pattern: <subject>: <note>", or without a subject when it is empty.
void PrintCutNote(std::ostream& err, const std::string& subject, const std::string& note);
