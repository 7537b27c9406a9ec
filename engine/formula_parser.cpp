#include "formula_parser.h"

#include "calculation_error.h"
#include "message_text.h"
#include "number_text.h"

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

// The formula, without its blanks, does not start with a term.
[[noreturn]] void throwIncorrect(std::string_view formula, std::string_view withoutBlanks)
{
    std::string detail;
    if (withoutBlanks.empty())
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

}  // namespace

bool IsDigitChar(std::string_view text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

bool IsUpperChar(std::string_view text) { return !text.empty() && text[0] >= 'A' && text[0] <= 'Z'; }

bool IsLowerChar(std::string_view text) { return !text.empty() && text[0] >= 'a' && text[0] <= 'z'; }

ParsedFormula ParseFormula(std::string_view formula)
{
    // Blanks are dropped anywhere; offsets[i] is where text[i] stands in the
    // formula as typed, so that a message can point into what the user sees.
    std::string text;
    std::vector<std::size_t> offsets;
    text.reserve(formula.size());
    offsets.reserve(formula.size());
    for (std::size_t i = 0; i < formula.size(); ++i) {
        if (formula[i] != ' ') {
            text.push_back(formula[i]);
            offsets.push_back(i);
        }
    }
    if (text.size() > kMaxFormulaLength)
        throw CalculationError("The formula is too long: at most " + std::to_string(kMaxFormulaLength)
                               + " characters are allowed.");

    ParsedFormula parsed;
    std::size_t p = 0;
    int atoms = 0;
    do {
        if (!IsUpperChar(charAt(text, p)))
            throwIncorrect(formula, text);
        std::size_t symbolLength = IsLowerChar(charAt(text, p + 1)) ? 2 : 1;
        const std::string symbol = text.substr(p, symbolLength);
        p += symbolLength;

        int count = 1;
        if (IsDigitChar(charAt(text, p))) {
            std::size_t digits = 0;
            while (IsDigitChar(charAt(text, p + digits)))
                ++digits;
            const double value = LeadingValue(std::string_view(text).substr(p, digits));
            if (value > kMaxTermCount)
                throw CalculationError("The count after " + symbol + " is too large: at most "
                                       + std::to_string(kMaxTermCount) + " atoms per term are allowed.");
            count = ToInt16(value);
            p += digits;
        }
        if (atoms + count > kMaxAtoms)
            throw CalculationError("The formula has too many atoms: at most " + std::to_string(kMaxAtoms)
                                   + " are allowed.");
        parsed.AtomSymbols.insert(parsed.AtomSymbols.end(), static_cast<std::size_t>(count), symbol);

        if (symbol == "C")
            parsed.AtomCountC = static_cast<std::int16_t>(count);
        if (symbol == "X")
            parsed.AtomCountX = static_cast<std::int16_t>(count);
        atoms += count;
    } while (IsUpperChar(charAt(text, p)));

    if (p < text.size())
        throwUnread(formula, offsets[p]);
    if (atoms == 0)
        throw CalculationError(std::string(kIncorrectFormulaMessage) + " The formula names no atom: every count "
                                                                       "in it is 0.");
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

void CheckAtomIndices(const std::vector<std::string>& AtomSymbols, const std::vector<std::int16_t>& AtomIndex,
                      const std::vector<ElementRow>& ElementInfo, const std::string& tableName)
{
    for (std::size_t i = 0; i < AtomIndex.size(); ++i) {
        if (i > 0 && AtomIndex[i] == AtomIndex[i - 1])
            continue;  // the line was checked at the atom before
        const std::string& symbol = AtomSymbols[i];
        if (AtomIndex[i] == 0)
            throw CalculationError("The element " + symbol + " is not in the isotope table "
                                   + PathForMessage(tableName) + ".");
        const ElementRow& element = ElementInfo[static_cast<std::size_t>(AtomIndex[i] - 1)];
        if (ToInt16(element.isotopeCount) == 0)
            throw CalculationError("The element " + symbol + " has no isotope in the isotope table "
                                   + PathForMessage(tableName) + " (line " + std::to_string(element.fileLine) + ").");
    }
}
