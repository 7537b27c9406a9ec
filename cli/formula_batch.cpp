/*
 * Feeds formulas from the command line and from standard input to a calculation, one at a time.
 * LineReader splits standard input into numbered lines of bounded length; RunFormulaBatch passes
 * each formula to a callback and turns failures into messages and an exit code, while
 * SingleFormula insists on exactly one formula and throws otherwise. Blank lines and comments are
 * skipped by both but still count in the line numbers.
 */
#include "formula_batch.h"

#include "calculation_error.h"
#include "commands.h"
#include "message_text.h"

#include <istream>
#include <optional>
#include <ostream>
#include <system_error>

namespace {

bool isBlankOrComment(const std::string& line)
{
    // The CR is among the blanks, so a line of CR alone is blank too; npos is tested first because
    // it is no index into line.
    const std::size_t first = line.find_first_not_of(" \t\r");
    return first == std::string::npos || line[first] == '#';
}

// The lines of standard input, one at a time, each at most kMaxFormulaLineBytes.
class LineReader {
public:
    explicit LineReader(std::istream& in) : in_(in) {}

    // The next line without its LF or CR LF; nullopt at the end of the input.
    // Throws CalculationError for a line that is too long or input that cannot
    // be read; the reader then gives no more lines.
    std::optional<std::string> next()
    {
        if (stopped_)
            return std::nullopt;
        // Reads from the buffer itself, because the stream's own input functions catch an
        // exception of the buffer and by default only set badbit, which would lose the reason
        // reported below.
        std::streambuf* const source = in_.rdbuf();
        std::string line;
        for (;;) {
            int c = 0;
            try {
                c = source->sbumpc();
            } catch (const std::system_error& e) {
                stopped_ = true;
                throw CalculationError("standard input cannot be read"
                                       + (lineNumber_ == 0 ? std::string() : " after line " + std::to_string(lineNumber_))
                                       + ": " + e.code().message() + ".");
            }
            if (std::char_traits<char>::eq_int_type(c, std::char_traits<char>::eof()))
                break;
            if (c == '\n') {
                // Counted before the line is returned, so lineNumber() names the line that the
                // caller has just received.
                ++lineNumber_;
                return withoutCarriageReturn(std::move(line));
            }
            // Tested before the byte is added: a line of exactly kMaxFormulaLineBytes passes, and
            // a CR at its end counts towards the limit.
            if (line.size() == kMaxFormulaLineBytes) {
                stopped_ = true;
                throw CalculationError("line " + std::to_string(lineNumber_ + 1) + " of standard input is longer than "
                                       + std::to_string(kMaxFormulaLineBytes)
                                       + " bytes, far too long for a formula; the rest of standard input is not read.");
            }
            line.push_back(static_cast<char>(c));
        }
        // At the end of the input a last line without LF is still given, while an empty rest is no
        // line: "CH4\n" and "CH4" both count as one line.
        stopped_ = true;
        if (line.empty())
            return std::nullopt;
        ++lineNumber_;
        return withoutCarriageReturn(std::move(line));
    }

    std::size_t lineNumber() const { return lineNumber_; }

private:
    static std::string withoutCarriageReturn(std::string line)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    }

    std::istream& in_;
    std::size_t lineNumber_ = 0;
    bool stopped_ = false;
};

}  // namespace

std::string DescribeInput(const FormulaInput& input)
{
    if (input.lineNumber == 0)
        return InputExcerpt(input.formula);
    return "line " + std::to_string(input.lineNumber) + ": " + InputExcerpt(input.formula);
}

bool MayGiveSeveralFormulas(const std::vector<std::string>& words)
{
    return words.size() > 1 || (words.size() == 1 && words.front() == kStandardInputWord);
}

int RunFormulaBatch(const std::vector<std::string>& words, std::istream& in, std::ostream& err,
                    const std::function<void(const FormulaInput&)>& calculate)
{
    int exitCode = kExitOk;
    // Catches a failure per formula so that the loop goes on; an exception other than
    // CalculationError leaves RunFormulaBatch.
    const auto calculateOne = [&](const FormulaInput& input) {
        try {
            calculate(input);
        } catch (const CalculationError& e) {
            err << kMessagePrefix << DescribeInput(input) << ": " << e.what() << '\n';
            exitCode = kExitCalculationFailed;
        }
    };

    // One reader serves all the words, so a second - finds it stopped and adds no formulas, and
    // the line numbers do not start again.
    LineReader lines(in);
    bool readStandardInput = false;
    bool standardInputFailed = false;
    std::size_t formulasFromStandardInput = 0;
    for (const std::string& word : words) {
        if (word != kStandardInputWord) {
            calculateOne({word, 0});
            continue;
        }
        readStandardInput = true;
        try {
            // calculateOne deals with its own CalculationError, so the catch below is for failures
            // of the reader; the words after - are still calculated.
            while (const std::optional<std::string> line = lines.next()) {
                if (isBlankOrComment(*line))
                    continue;
                ++formulasFromStandardInput;
                calculateOne({*line, lines.lineNumber()});
            }
        } catch (const CalculationError& e) {
            err << kMessagePrefix << e.what() << '\n';
            exitCode = kExitCalculationFailed;
            standardInputFailed = true;
        }
    }
    // Says only that nothing was found and leaves the exit code alone; after a read failure the
    // message above already gives the reason.
    if (readStandardInput && !standardInputFailed && formulasFromStandardInput == 0)
        err << kMessagePrefix
            << (lines.lineNumber() == 0 ? "standard input is empty"
                                        : "standard input holds only blank lines and comments")
            << ": there is no formula to calculate.\n";
    return exitCode;
}

FormulaInput SingleFormula(const std::string& word, std::istream& in)
{
    if (word != kStandardInputWord)
        return {word, 0};
    LineReader lines(in);
    std::optional<FormulaInput> formula;
    while (const std::optional<std::string> line = lines.next()) {
        if (isBlankOrComment(*line))
            continue;
        // The first formula is held back until the input ends, so a second one, or a failure to
        // read on, is noticed before anything is calculated.
        if (formula)
            throw UsageError{"standard input holds more than one formula (lines " + std::to_string(formula->lineNumber)
                             + " and " + std::to_string(lines.lineNumber()) + "), but this command takes one"};
        formula = FormulaInput{*line, lines.lineNumber()};
    }
    if (!formula)
        throw UsageError{"standard input holds no formula"};
    return *formula;
}
