#pragma once

#include "isotope_table.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kMaxFormulaLength = 32767;  // characters, blanks removed
inline constexpr int kMaxTermCount = 32767;
inline constexpr int kMaxAtoms = 32767;
inline constexpr const char* kIncorrectFormulaMessage = "ERROR: The formula is incorrect.";

// Character classes on the first character of text (ASCII only); false for "".
bool IsDigitChar(std::string_view text);
bool IsUpperChar(std::string_view text);
bool IsLowerChar(std::string_view text);

// One symbol per atom in formula order (C2H5OH: C C H H H H H O H), and the
// count of the last term written "C" and "X" (0 without such a term).
struct ParsedFormula {
    std::vector<std::string> AtomSymbols;
    std::int16_t AtomCountC = 0;
    std::int16_t AtomCountX = 0;
};

// Expands a sum formula: blanks are dropped, each term is an upper-case letter,
// an optional lower-case letter and an optional count, and the terms must fill
// the whole formula. Throws CalculationError with a one-line message that starts
// with kIncorrectFormulaMessage and says why when the formula does not start
// with a term or names no atom (C0); one that quotes the formula and says where
// reading stopped when characters are left that cannot start a term
// ("C6H12O6.H2O", "Cab", "C(CH3)2"); and one naming the limit beyond 32767
// characters, a count above 32767 or more than 32767 atoms.
ParsedFormula ParseFormula(std::string_view formula);

// For every atom, the number (from 1) of the first table line whose symbol
// equals it exactly; 0 where no line matches.
std::vector<std::int16_t> StringToIndices(const std::vector<std::string>& AtomSymbols,
                                          const std::vector<ElementRow>& ElementInfo);

// Throws CalculationError for the first atom, in the order given, whose symbol is
// on no table line (AtomIndex 0) or whose line has no isotope; tableName names
// the table in the message.
void CheckAtomIndices(const std::vector<std::string>& AtomSymbols, const std::vector<std::int16_t>& AtomIndex,
                      const std::vector<ElementRow>& ElementInfo, const std::string& tableName);
