/*
 * Separates a formula with Lab terms into the plain formula and the number of labelable atoms per
 * element, then hands both to the correction as a molecule. ParseLabelableFormula first cuts the
 * Lab terms out of the text and only afterwards checks them against the atoms of the plain formula
 * that remains. MoleculeOf relies on the element totals filled in by that check to tell a real
 * restriction from a count that covers all atoms.
 */
#include "labelable_formula.h"

#include "calculation_error.h"
#include "formula_parser.h"
#include "message_text.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace {

// The search is case-sensitive, so a formula with La followed by a capital B, such as LaB6, holds
// no mark.
constexpr std::string_view kLabMark = "Lab";

std::string quotedText(std::string_view text) { return "\"" + InputExcerpt(text) + "\""; }

[[noreturn]] void throwIn(std::string_view text, const std::string& why)
{
    throw CalculationError("The formula " + quotedText(text) + " cannot be read: " + why);
}

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Atoms per element of a plain formula, its terms of one symbol added up.
std::map<std::string, int, std::less<>> atomsPerElement(std::string_view formula)
{
    // Terms that repeat a symbol are summed: C1, H3, C1 and H2 give 2 C and 5 H. A Lab count is
    // thus compared with the element's total, not with a single term.
    FormulaTerms terms;
    ParseFormulaTerms(formula, terms);
    std::map<std::string, int, std::less<>> atoms;
    for (const FormulaTerm& term : terms.terms)
        atoms[term.symbol] += term.count;
    return atoms;
}

}  // namespace

LabelableFormula ParseLabelableFormula(std::string_view text)
{
    LabelableFormula parsed;
    std::size_t p = 0;
    while (p < text.size()) {
        const std::size_t lab = text.find(kLabMark, p);
        // Text between Lab terms is kept and joined: C10LabC4H26 leaves C10H26 with 4 labelable C.
        // Without a further mark the rest of the text is taken and the loop ends.
        parsed.formula.append(text.substr(p, lab == std::string_view::npos ? std::string_view::npos : lab - p));
        if (lab == std::string_view::npos)
            break;
        p = lab + kLabMark.size();

        const std::size_t symbolStart = p;
        if (p >= text.size() || !isUpper(text[p]))
            throwIn(text, "\"Lab\" is followed by an element symbol, as in LabC2 (2 atoms of C can carry the "
                          "label).");
        ++p;
        // A lower-case letter after the capital belongs to the symbol, so LabCl2 marks 2 atoms of
        // Cl, not of C.
        if (p < text.size() && isLower(text[p]))
            ++p;
        const std::string element(text.substr(symbolStart, p - symbolStart));

        const std::size_t countStart = p;
        while (p < text.size() && isDigit(text[p]))
            ++p;
        const std::string_view digits = text.substr(countStart, p - countStart);
        const std::string term = std::string(kLabMark) + element + std::string(digits);
        // After the digits only the end, a space or a capital letter may follow, the capital
        // starting the next element or Lab term. This refuses LabC2.5 and LabC-1, which would
        // otherwise leave ".5" or "-1" behind in the plain formula.
        if (p < text.size() && !isUpper(text[p]) && text[p] != ' ')
            throwIn(text, "the count after Lab" + element + ", " + quotedText(text.substr(countStart))
                              + ", is not a whole number of atoms.");
        // Without digits the count stays 1. A written 0 is accepted and kept, so LabC0 says that
        // no C can carry the label.
        int count = 1;
        if (!digits.empty()) {
            const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
            // A number too large for an int is reported through error, so it gets the same message
            // as one above kMaxAtoms.
            if (error != std::errc() || stop != digits.data() + digits.size() || count > kMaxAtoms)
                throwIn(text, term + " asks for more labelable atoms than a formula may hold ("
                                  + std::to_string(kMaxAtoms) + ").");
        }
        // One entry per element is a rule LabelableAtoms depends on: it returns the first match
        // and would ignore a second.
        const bool twice = std::any_of(parsed.counts.begin(), parsed.counts.end(),
                                       [&](const LabelableCount& given) { return given.element == element; });
        if (twice)
            throwIn(text, "the labelable atoms of " + element + " are given twice.");
        parsed.counts.push_back({element, count});
    }

    // Checked only once the whole text is read, because a Lab term may stand before the atoms it
    // refers to: LabC2C10 leaves C10, of which 2 are labelable. ParseFormulaTerms also gets to see
    // the plain formula here, without its Lab terms.
    const auto atoms = atomsPerElement(parsed.formula);
    for (LabelableCount& given : parsed.counts) {
        const auto found = atoms.find(given.element);
        if (found == atoms.end())
            throwIn(text, "Lab" + given.element + " marks atoms of " + given.element + " as labelable, but "
                              + quotedText(parsed.formula) + " holds no " + given.element + ".");
        if (given.atoms > found->second)
            throwIn(text, "Lab" + given.element + std::to_string(given.atoms) + " marks "
                              + std::to_string(given.atoms) + " atoms of " + given.element
                              + " as labelable, but " + quotedText(parsed.formula) + " holds only "
                              + std::to_string(found->second) + ".");
        // The total is kept beside the count so that MoleculeOf can see whether the term leaves
        // some atoms out.
        given.elementAtoms = found->second;
    }
    return parsed;
}

// A result of 0 differs from nullopt: 0 comes from a term such as LabC0 and allows no labeled
// atom, while nullopt sets no restriction.
std::optional<int> LabelableAtoms(const LabelableFormula& formula, std::string_view element)
{
    for (const LabelableCount& given : formula.counts)
        if (given.element == element)
            return given.atoms;
    return std::nullopt;
}

LabeledMolecule MoleculeOf(const LabelableFormula& formula, std::string derivative, const std::vector<Tracer>& tracers)
{
    LabeledMolecule molecule{formula.formula, std::move(derivative), std::nullopt};
    if (tracers.empty())
        return molecule;
    if (tracers.size() > 1) {
        for (const Tracer& tracer : tracers) {
            for (const LabelableCount& given : formula.counts) {
                // Only a count below the element's total is refused. LabC10 on a formula with 10 C
                // says the same as no Lab term and passes, as does a restriction on an element
                // that is not a tracer.
                if (given.element == tracer.element && given.atoms < given.elementAtoms)
                    throw CalculationError("The formula " + quotedText(formula.formula) + " makes "
                                           + std::to_string(given.atoms) + " of its "
                                           + std::to_string(given.elementAtoms) + " atoms of " + given.element
                                           + " labelable, but with " + TracerCountWord(tracers.size())
                                           + " tracers every atom of each tracer's element is labelable: the "
                                             "labelable atoms are taken for one tracer only.");
            }
        }
        return molecule;
    }
    // Lab terms for elements other than the tracer's have no effect here; if the tracer's element
    // has none, labelable stays nullopt.
    molecule.labelable = LabelableAtoms(formula, tracers.front().element);
    return molecule;
}
