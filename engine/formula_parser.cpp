#include "formula_parser.h"

#include "calculation_error.h"
#include "message_text.h"
#include "number_text.h"

#include <algorithm>

namespace {

constexpr const char* kTermShape = "an element symbol (a capital letter, optionally one lower-case letter, then "
                                   "an optional count, as in C6H12O6)";

std::string_view charAt(std::string_view text, std::size_t position)
{
    return position < text.size() ? text.substr(position, 1) : std::string_view();
}

std::string quoted(std::string_view input) { return "\"" + InputExcerpt(input) + "\""; }

// The position (from 1) of the character at byte offset in text, a UTF-8
// sequence counting as one character.
std::size_t characterNumber(std::string_view text, std::size_t offset)
{
    constexpr unsigned char kContinuationMask = 0xc0;
    constexpr unsigned char kContinuation = 0x80;
    std::size_t characters = 1;
    for (std::size_t i = 0; i < offset; ++i)
        if ((static_cast<unsigned char>(text[i]) & kContinuationMask) != kContinuation)
            ++characters;
    return characters;
}

// The formula does not start with a term; empty tells that it holds nothing but blanks.
[[noreturn]] void throwIncorrect(std::string_view formula, bool empty)
{
    std::string detail;
    if (empty)
        detail = "The formula is empty: type a sum formula such as C6H12O6.";
    else
        detail = "A formula starts with " + std::string(kTermShape) + "; " + quoted(TrimBlanks(formula))
                 + " does not.";
    throw CalculationError(std::string(kIncorrectFormulaMessage) + " " + detail);
}

// Reading stopped at byte offset of the formula as typed, before its end. The
// message counts characters in the formula as it quotes it, without the blanks
// around it.
[[noreturn]] void throwUnread(std::string_view formula, std::size_t offset)
{
    const std::string_view shown = TrimBlanks(formula);
    const std::size_t shownStart = static_cast<std::size_t>(shown.data() - formula.data());
    const std::string_view rest = TrimBlanks(formula.substr(offset));
    throw CalculationError("The formula " + quoted(shown) + " cannot be read to its end: reading stopped at "
                           "character " + std::to_string(characterNumber(shown, offset - shownStart)) + ", before "
                           + quoted(rest) + ", where " + kTermShape
                           + " was expected. Brackets, signs, dots and other characters are not part of a sum "
                             "formula.");
}

// The offset of the first character at or after offset that is not a blank.
std::size_t skipBlanks(std::string_view formula, std::size_t offset)
{
    while (offset < formula.size() && formula[offset] == ' ')
        ++offset;
    return offset;
}

}  // namespace

bool IsDigitChar(std::string_view text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

bool IsUpperChar(std::string_view text) { return !text.empty() && text[0] >= 'A' && text[0] <= 'Z'; }

bool IsLowerChar(std::string_view text) { return !text.empty() && text[0] >= 'a' && text[0] <= 'z'; }

void ParseFormulaTerms(std::string_view formula, FormulaTerms& parsed)
{
    // Blanks are dropped anywhere: the reading steps over them where it stands
    // in the formula as typed, so that a message can point into what the user
    // sees, and "C 1 2" reads as C12.
    const auto characters =
        static_cast<std::size_t>(std::count_if(formula.begin(), formula.end(), [](char c) { return c != ' '; }));
    if (characters > kMaxFormulaLength)
        throw CalculationError("The formula is too long: at most " + std::to_string(kMaxFormulaLength)
                               + " characters are allowed.");

    parsed.terms.clear();
    parsed.AtomCountC = 0;
    parsed.AtomCountX = 0;
    std::size_t p = skipBlanks(formula, 0);
    int atoms = 0;
    std::string digits;
    do {
        if (!IsUpperChar(charAt(formula, p)))
            throwIncorrect(formula, characters == 0);
        FormulaTerm& term = parsed.terms.emplace_back();
        term.symbol.assign(1, formula[p]);
        p = skipBlanks(formula, p + 1);
        if (IsLowerChar(charAt(formula, p))) {
            term.symbol.push_back(formula[p]);
            p = skipBlanks(formula, p + 1);
        }

        int count = 1;
        if (IsDigitChar(charAt(formula, p))) {
            digits.clear();
            while (IsDigitChar(charAt(formula, p))) {
                digits.push_back(formula[p]);
                p = skipBlanks(formula, p + 1);
            }
            const double value = LeadingValue(digits);
            if (value > kMaxTermCount)
                throw CalculationError("The count after " + term.symbol + " is too large: at most "
                                       + std::to_string(kMaxTermCount) + " atoms per term are allowed.");
            count = ToInt16(value);
        }
        if (atoms + count > kMaxAtoms)
            throw CalculationError("The formula has too many atoms: at most " + std::to_string(kMaxAtoms)
                                   + " are allowed.");
        term.count = static_cast<std::int16_t>(count);

        if (term.symbol == "C")
            parsed.AtomCountC = term.count;
        if (term.symbol == "X")
            parsed.AtomCountX = term.count;
        atoms += count;
    } while (IsUpperChar(charAt(formula, p)));

    if (p < formula.size())
        throwUnread(formula, p);
    if (atoms == 0)
        throw CalculationError(std::string(kIncorrectFormulaMessage) + " The formula names no atom: every count "
                                                                       "in it is 0.");
    parsed.atoms = static_cast<std::int16_t>(atoms);
}

ParsedFormula ParseFormula(std::string_view formula)
{
    FormulaTerms terms;
    ParseFormulaTerms(formula, terms);
    ParsedFormula parsed;
    parsed.AtomSymbols.reserve(static_cast<std::size_t>(terms.atoms));
    for (const FormulaTerm& term : terms.terms)
        parsed.AtomSymbols.insert(parsed.AtomSymbols.end(), static_cast<std::size_t>(term.count), term.symbol);
    parsed.AtomCountC = terms.AtomCountC;
    parsed.AtomCountX = terms.AtomCountX;
    return parsed;
}

std::vector<std::int16_t> StringToIndices(const std::vector<std::string>& AtomSymbols,
                                          const std::vector<ElementRow>& ElementInfo)
{
    std::vector<std::int16_t> AtomIndex(AtomSymbols.size(), 0);
    for (std::size_t i = 0; i < AtomSymbols.size(); ++i) {
        // The atoms of one term stand together: the same symbol, the same line.
        if (i > 0 && AtomSymbols[i] == AtomSymbols[i - 1]) {
            AtomIndex[i] = AtomIndex[i - 1];
            continue;
        }
        for (std::size_t line = 0; line < ElementInfo.size(); ++line) {
            if (ElementInfo[line].symbol == AtomSymbols[i]) {
                AtomIndex[i] = static_cast<std::int16_t>(line + 1);
                break;
            }
        }
    }
    return AtomIndex;
}

namespace {

// CheckAtomIndices for one atom of symbol, on line (0 for none).
void checkAtomLine(const std::string& symbol, std::int16_t line, const std::vector<ElementRow>& ElementInfo,
                   const std::string& tableName)
{
    if (line == 0)
        throw CalculationError("The element " + symbol + " is not in the isotope table " + PathForMessage(tableName)
                               + ".");
    const ElementRow& element = ElementInfo[static_cast<std::size_t>(line - 1)];
    if (ToInt16(element.isotopeCount) == 0)
        throw CalculationError("The element " + symbol + " has no isotope in the isotope table "
                               + PathForMessage(tableName) + " (line " + std::to_string(element.fileLine) + ").");
}

}  // namespace

void CheckAtomIndices(const std::vector<std::string>& AtomSymbols, const std::vector<std::int16_t>& AtomIndex,
                      const std::vector<ElementRow>& ElementInfo, const std::string& tableName)
{
    for (std::size_t i = 0; i < AtomIndex.size(); ++i) {
        if (i > 0 && AtomIndex[i] == AtomIndex[i - 1])
            continue;  // the line was checked at the atom before
        checkAtomLine(AtomSymbols[i], AtomIndex[i], ElementInfo, tableName);
    }
}

void TermsToRuns(const FormulaTerms& parsed, const SymbolIndex& symbols, const std::vector<ElementRow>& ElementInfo,
                 const std::string& tableName, std::vector<AtomRun>& runs)
{
    runs.clear();
    for (const FormulaTerm& term : parsed.terms) {
        if (term.count == 0)
            continue;
        const std::int16_t line = symbols.lineOf(term.symbol);
        if (!runs.empty() && runs.back().line == line) {
            // The atom before stands on the same line: checked there, as CheckAtomIndices skips it.
            runs.back().atoms = static_cast<std::int16_t>(runs.back().atoms + term.count);
            continue;
        }
        checkAtomLine(term.symbol, line, ElementInfo, tableName);
        runs.push_back({line, term.count});
    }
}
