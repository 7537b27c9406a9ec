#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

// The word that stands for the formulas of standard input.
inline constexpr const char* kStandardInputWord = "-";

// The longest line of standard input that is read as a formula; a longer one
// stops the reading of standard input, so that memory stays bounded whatever
// comes in (`yes | tr -d '\n'`, /dev/zero).
inline constexpr std::size_t kMaxFormulaLineBytes = 64 * 1024;

// A formula to calculate and where it came from: lineNumber counts the lines of
// standard input from 1, and is 0 for a formula given on the command line.
struct FormulaInput {
    std::string formula;
    std::size_t lineNumber = 0;
};

// "C6H12O6", or "line 3: C6H12O6" for a formula read from standard input; the
// formula as InputExcerpt shows it.
std::string DescribeInput(const FormulaInput& input);

// Whether words may give more than one formula: several words, or "-".
bool MayGiveSeveralFormulas(const std::vector<std::string>& words);

// Calculates the formulas of words one after the other: a word is a formula, "-"
// stands for one formula per line of in (LF or CR LF; blank lines and lines
// starting with '#' after blanks are skipped), and each line is read only after
// the formula before it is done, so results come as the lines come.
// calculate prints one formula's result and throws CalculationError when it
// fails: err gets "isotope-pattern: <DescribeInput>: <message>" and the next
// formula goes on. A line longer than kMaxFormulaLineBytes, or standard input
// that cannot be read, is reported and ends the reading of standard input.
// When "-" gives no formula, err says so. Returns kExitOk, or
// kExitCalculationFailed after any failure. OutputFailed from calculate ends it.
int RunFormulaBatch(const std::vector<std::string>& words, std::istream& in, std::ostream& err,
                    const std::function<void(const FormulaInput&)>& calculate);

// The one formula of word, for a command that takes exactly one: word itself,
// or for "-" the one formula line of in (blank lines and comments skipped;
// reading stops at a second one). Throws UsageError when in holds no formula
// or more than one, CalculationError for a line longer than
// kMaxFormulaLineBytes or input that cannot be read.
FormulaInput SingleFormula(const std::string& word, std::istream& in);
