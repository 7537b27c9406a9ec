/*
 * Rebuilds the typed formula the way labeled molecules are built, with 0 labels, and throws a
 * CalculationError when the result does not hold the same atoms. CheckFormulaRemainder first
 * compares the formula's counts with those passed in, then parses the built text and compares the
 * atoms symbol by symbol. The helpers serve that comparison or word the message: what was removed,
 * what is lacking or extra, and a rewritten formula that goes through the same rebuild before it
 * is suggested.
 */
#include "remainder_check.h"

#include "calculation_error.h"
#include "formula_parser.h"
#include "labeled_mixture.h"
#include "message_text.h"
#include "number_text.h"

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr std::int16_t kNoLabels = 0;
constexpr const char* kCarbon = "C";
constexpr const char* kLabeledCarbon = "X";

// Atom counts by symbol, and the symbols in the order of their first atom.
struct AtomCounts {
    std::map<std::string, int> count;
    std::vector<std::string> order;

    // Ignores order, so a formula with rearranged terms still compares equal. The map must hold no
    // symbol with count 0, which would make equal formulas differ; countAtoms stores none.
    friend bool operator==(const AtomCounts& a, const AtomCounts& b) { return a.count == b.count; }
};

std::string countText(int count) { return NumberToText(count, '.'); }

std::string inQuotes(std::string_view text)
{
    std::string quoted = "\"";  // appended: GCC 12 warns falsely (-Wrestrict) on "\"" + string at -O3
    quoted += InputExcerpt(text);
    quoted += '"';
    return quoted;
}

AtomCounts countAtoms(const std::vector<std::string>& AtomSymbols)
{
    AtomCounts atoms;
    // The post-increment creates a missing entry at 0 and raises it, so the test holds at a
    // symbol's first atom and order gets each symbol once.
    for (const std::string& symbol : AtomSymbols)
        if (atoms.count[symbol]++ == 0)
            atoms.order.push_back(symbol);
    return atoms;
}

// A text that does not parse becomes nullopt instead of an exception, so that the caller can
// report "is no formula" as a case of its own.
std::optional<AtomCounts> atomsOf(const std::string& formula)
{
    try {
        return countAtoms(ParseFormula(formula).AtomSymbols);
    } catch (const CalculationError&) {
        return std::nullopt;
    }
}

// XCount goes into the removal alone; the rebuild is given the carbon count and 0 labels. A
// CalculationError from either call passes through: buildsItsOwnAtoms turns it into false,
// CheckFormulaRemainder lets it reach its caller.
std::string builtFormula(std::string_view molecule, std::int16_t CarbonCount, std::int16_t XCount)
{
    return IsotopologueFormulaFor(FormulaRemainder(molecule, CarbonCount, XCount), CarbonCount, kNoLabels);
}

// The formula built for 0 labels holds exactly the atoms of formula.
bool buildsItsOwnAtoms(const std::string& formula)
{
    try {
        // The counts come from this formula's own parse, because a suggested formula can have
        // other counts than the typed one: C5X1H12O6 contains X, C6H12O6 does not.
        const ParsedFormula parsed = ParseFormula(formula);
        const auto built = atomsOf(builtFormula(formula, parsed.AtomCountC, parsed.AtomCountX));
        return built && *built == countAtoms(parsed.AtomSymbols);
    } catch (const CalculationError&) {
        return false;
    }
}

// The same atoms with every carbon, X included, in one C term written first:
// C5X1H12O6 gives C6H12O6, ClCH3 gives CClH3.
std::string oneCarbonTerm(const AtomCounts& atoms)
{
    auto term = [](const std::string& symbol, int count) { return symbol + (count == 1 ? "" : countText(count)); };
    const auto countOf = [&](const char* symbol) {
        const auto it = atoms.count.find(symbol);
        return it == atoms.count.end() ? 0 : it->second;
    };
    // For C5X1H12O6 this is 5 + 1 = 6 and gives "C6"; the loop below adds "H12" and "O6" in
    // first-seen order. A count of 1 is written without its number, and a sum of 0 writes no C
    // term.
    const int carbons = countOf(kCarbon) + countOf(kLabeledCarbon);
    std::string formula = carbons > 0 ? term(kCarbon, carbons) : "";
    for (const std::string& symbol : atoms.order)
        if (symbol != kCarbon && symbol != kLabeledCarbon)
            formula += term(symbol, atoms.count.at(symbol));
    return formula;
}

// What the built formula lacks and adds: "lacks 2 C", "lacks 1 X".
std::string differenceText(const AtomCounts& typed, const AtomCounts& built)
{
    std::string lacks;
    std::string adds;
    auto append = [](std::string& list, const std::string& symbol, int count) {
        list += (list.empty() ? "" : ", ") + countText(count) + " " + symbol;
    };
    // With 3 C typed and 1 built the difference is 2 and goes to lacks; with 1 typed and 3 built
    // it is -2 and goes to adds as 2. A symbol absent from the built atoms counts as 0.
    for (const std::string& symbol : typed.order) {
        const auto it = built.count.find(symbol);
        const int difference = typed.count.at(symbol) - (it == built.count.end() ? 0 : it->second);
        if (difference > 0)
            append(lacks, symbol, difference);
        else if (difference < 0)
            append(adds, symbol, -difference);
    }
    // Symbols that occur in the built atoms alone are not reached by the loop above.
    for (const std::string& symbol : built.order)
        if (typed.count.find(symbol) == typed.count.end())
            append(adds, symbol, built.count.at(symbol));
    std::string text;
    if (!lacks.empty())
        text = "lacks " + lacks + " of the formula's atoms";
    if (!adds.empty())
        text += (text.empty() ? "" : " and ") + std::string("holds ") + adds + " more";
    return text;
}

// "\"C2\"", or "every \"C2\", 2 times".
std::string timesText(const std::string& term, int times)
{
    return times == 1 ? inQuotes(term) : "every " + inQuotes(term) + ", " + countText(times) + " times";
}

// What the removal took out of the formula and why, one clause each.
std::string removalsText(const FormulaRemainderSteps& steps)
{
    std::vector<std::string> removals;
    if (steps.xTermsRemoved > 0)
        removals.push_back(timesText(steps.xTerm, steps.xTermsRemoved)
                           + " (labeled carbon is what the calculation itself writes as X)");
    if (steps.carbonTermsRemoved > 1)
        removals.push_back(timesText(steps.carbonTerm, steps.carbonTermsRemoved)
                           + " (the carbon count is that of the last C term, and every term with that count "
                             "goes)");
    else if (steps.carbonTermsRemoved == 1)
        removals.push_back(inQuotes(steps.carbonTerm) + " (the carbon term)");
    // A non-empty firstCIn names the symbol the removed letter stood in: "C" is the carbon atom
    // itself, any other symbol loses a letter of its name.
    if (!steps.firstCIn.empty())
        removals.push_back("the first \"C\"" + (steps.firstCIn == kCarbon
                                                     ? std::string(" (the carbon atom, written without a count)")
                                                     : ", which here belongs to " + inQuotes(steps.firstCIn)));
    if (!steps.firstXIn.empty())
        removals.push_back("the first \"X\"" + (steps.firstXIn == kLabeledCarbon
                                                     ? std::string(" (labeled carbon is what the calculation "
                                                                   "itself writes as X)")
                                                     : ", which here belongs to " + inQuotes(steps.firstXIn)));
    std::string joined;
    // Three clauses join as "a, b and c", two as "a and b".
    for (std::size_t i = 0; i < removals.size(); ++i)
        joined += (i == 0 ? "" : i + 1 == removals.size() ? " and " : ", ") + removals[i];
    return joined.empty() ? "nothing" : joined;
}

}  // namespace

void CheckFormulaRemainder(std::string_view molecule, std::int16_t CarbonCount, std::int16_t XCount)
{
    const std::string formula(TrimBlanks(molecule));
    const ParsedFormula parsed = ParseFormula(formula);
    // Compared before the rebuild because the removal works from these counts; with outdated ones
    // its result would say nothing about the formula as it now stands.
    if (parsed.AtomCountC != CarbonCount || parsed.AtomCountX != XCount) {
        std::string changes;
        for (const auto& [symbol, now, then] : {std::tuple{kCarbon, parsed.AtomCountC, CarbonCount},
                                                std::tuple{kLabeledCarbon, parsed.AtomCountX, XCount}})
            if (now != then)
                changes += std::string(changes.empty() ? "" : ", ") + "its count after " + symbol + " is now "
                           + countText(now) + " (it was " + countText(then) + ")";
        throw CalculationError("The formula " + inQuotes(formula) + " has changed since the native calculation: "
                               + changes + ". Calculate the native molecule again, then the labeled molecules.");
    }

    const AtomCounts typed = countAtoms(parsed.AtomSymbols);
    const std::string built = builtFormula(formula, CarbonCount, XCount);
    const std::optional<AtomCounts> builtAtoms = atomsOf(built);
    // Equal atoms end the check silently, even when the built text orders its terms differently
    // from the typed one.
    if (builtAtoms && *builtAtoms == typed)
        return;

    const std::string suggestion = oneCarbonTerm(typed);
    // If the rewritten formula fails the same rebuild, the message falls back to general advice.
    const std::string advice = buildsItsOwnAtoms(suggestion)
                                   ? " Write the formula as " + inQuotes(suggestion)
                                         + " and calculate the native molecule again."
                                   : " Write every carbon atom in one C term, without X, and calculate the native "
                                     "molecule again.";
    const std::string outcome = inQuotes(built) + ", "
                                + (builtAtoms ? differenceText(typed, *builtAtoms) : std::string("is no formula"));
    throw CalculationError("The labeled molecules cannot be built from the formula " + inQuotes(formula)
                           + ": each is the formula without its carbon and X terms, followed by C and X with "
                             "their counts. From "
                           + inQuotes(formula) + " that removes " + removalsText(FormulaRemainderWithSteps(
                                                                      formula, CarbonCount, XCount))
                           + ", so the molecule with 0 labels, " + outcome + "." + advice);
}
