#pragma once

#include "pattern.h"
#include "pattern_options.h"

#include <iosfwd>
#include <string>
#include <vector>

// Writes one pattern per formula: as text, the window's list with line feeds
// and a blank line between formulas, with nameFormulas each list under a line
// "Formula: <formula>"; as TSV, the header "formula, mass, percent" once and
// then one row per peak, '.' as decimal mark. The formula is written with its
// control characters escaped ("\t", "\x07"), cut only beyond kMaxFormulaLineBytes.
class PatternPrinter {
public:
    PatternPrinter(OutputFormat format, bool nameFormulas, std::ostream& out);

    // listText is the window's CR LF list of the same rows. Flushes; throws
    // OutputFailed when the output has failed.
    void print(const std::string& formula, const std::vector<PatternRow>& rows, const std::string& listText);

private:
    OutputFormat format_;
    bool nameFormulas_;
    std::ostream& out_;
    bool first_ = true;
};
