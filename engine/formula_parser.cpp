#include "formula_parser.h"

#include "calculation_error.h"
#include "number_text.h"

namespace {

std::string_view charAt(std::string_view text, std::size_t position)
{
    return position < text.size() ? text.substr(position, 1) : std::string_view();
}

}  // namespace

bool IsDigitChar(std::string_view text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

bool IsUpperChar(std::string_view text) { return !text.empty() && text[0] >= 'A' && text[0] <= 'Z'; }

bool IsLowerChar(std::string_view text) { return !text.empty() && text[0] >= 'a' && text[0] <= 'z'; }

ParsedFormula ParseFormula(std::string_view formula)
{
    std::string text;
    text.reserve(formula.size());
    for (char c : formula)
        if (c != ' ')
            text.push_back(c);
    if (text.size() > kMaxFormulaLength)
        throw CalculationError("The formula is too long: at most " + std::to_string(kMaxFormulaLength)
                               + " characters are allowed.");

    ParsedFormula parsed;
    std::size_t p = 0;
    int atoms = 0;
    do {
        if (!IsUpperChar(charAt(text, p)))
            throw CalculationError(kIncorrectFormulaMessage);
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

    if (atoms == 0)
        throw CalculationError(kIncorrectFormulaMessage);
    return parsed;
}

std::vector<std::int16_t> StringToIndices(const std::vector<std::string>& AtomSymbols,
                                          const std::vector<ElementRow>& ElementInfo)
{
    std::vector<std::int16_t> AtomIndex(AtomSymbols.size(), 0);
    for (std::size_t i = 0; i < AtomSymbols.size(); ++i) {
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
        const std::string& symbol = AtomSymbols[i];
        if (AtomIndex[i] == 0)
            throw CalculationError("The element " + symbol + " is not in the isotope table " + tableName
                                   + ".");
        const ElementRow& element = ElementInfo[static_cast<std::size_t>(AtomIndex[i] - 1)];
        if (ToInt16(element.isotopeCount) == 0)
            throw CalculationError("The element " + symbol + " has no isotope in the isotope table "
                                   + tableName + " (line " + std::to_string(AtomIndex[i]) + ").");
    }
}
