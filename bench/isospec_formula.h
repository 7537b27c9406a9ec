/*
 * Copies the formula in one pass, adding a 1 wherever a symbol ends without a count.
 */
#pragma once

#include <cctype>
#include <string>

// IsoSpec wants a count after every symbol: C27H46O as C27H46O1.
inline std::string IsoSpecFormula(const std::string& formula)
{
    std::string written;
    for (std::size_t i = 0; i < formula.size(); ++i) {
        written += formula[i];
        // A lowercase letter next means the symbol goes on: NaCl becomes Na1Cl1, not N1a1C1l1.
        const bool symbolEnds = std::isalpha(static_cast<unsigned char>(formula[i]))
                                && (i + 1 == formula.size() || std::isupper(static_cast<unsigned char>(formula[i + 1])));
        if (symbolEnds)
            written += '1';
    }
    return written;
}
