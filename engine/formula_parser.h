#pragma once

#include "atom_runs.h"
#include "isotope_table.h"
#include "symbol_index.h"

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

// One term of a formula as written: its symbol and its count, 0 included (C0).
struct FormulaTerm {
    std::string symbol;  // one or two letters, short enough never to be allocated
    std::int16_t count = 0;
};

// A formula term by term, in the order written (CH3COOH: C1 H3 C1 O1 O1 H1), with
// the counts of the last "C" and "X" terms and the number of atoms.
struct FormulaTerms {
    std::vector<FormulaTerm> terms;
    std::int16_t AtomCountC = 0;
    std::int16_t AtomCountX = 0;
    std::int16_t atoms = 0;
};

// Reads formula as ParseFormula does, with the same messages, into parsed,
// whose storage is kept: a caller that parses again and again with one
// FormulaTerms allocates nothing once it has held as many terms.
void ParseFormulaTerms(std::string_view formula, FormulaTerms& parsed);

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

// StringToIndices and CheckAtomIndices done term by term: the atoms of
// parsed as runs of table lines (symbols made from ElementInfo), in formula
// order, with CheckAtomIndices's message for the first atom that fails. Terms
// of count 0 hold no atom, so atoms of one line that stand together make one
// run whatever their terms (C2H0C3: one run of 5). runs keeps its storage.
void TermsToRuns(const FormulaTerms& parsed, const SymbolIndex& symbols, const std::vector<ElementRow>& ElementInfo,
                 const std::string& tableName, std::vector<AtomRun>& runs);
