/*
 * Turns a molecule's formula and a tracer into kinds of atoms with masses and abundances: those
 * that every species shares, and what a labeled and an unlabeled atom are. ReadSpeciesAtoms drives
 * the work: it parses the formulas, checks counts and purity, has tracerLines find and check the
 * table lines, and then reads the element through lineIsotopes and the label through labelAtom,
 * which swaps each label mass for the element's own by LabelIsotopeMass. The checks must run
 * before the reading, because addAtoms uses a line lookup without testing it. Table lines count
 * from 0 here but go to the table checks counted from 1.
 */
#include "species_atoms.h"

#include "atom_runs.h"
#include "calculation_error.h"
#include "formula_parser.h"
#include "isotope_checks.h"
#include "message_text.h"
#include "number_text.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>

namespace {

constexpr char kDecimalPoint = '.';
constexpr int kDistanceDigits = 4;  // of a label mass's distance from its element's isotope, in messages

// " (line 3)": the file line of table row `line` (from 0).
std::string lineText(const IsotopeTable& table, std::size_t line)
{
    return " (line " + std::to_string(table.ElementInfo[line].fileLine) + ")";
}

// The isotopes of positive abundance of table line `line` (from 0), lightest
// first, abundances scaled to a total of 1.
AtomKind lineIsotopes(const IsotopeTable& table, std::size_t line, const std::string& tableName)
{
    // A row alternates mass and abundance, so isotope i sits in cells 2i and 2i + 1, and
    // isotopeCount tells how many pairs to read.
    const IsotopeRow& cells = table.IsotopeData[line];
    const std::string& symbol = table.ElementInfo[line].symbol;
    const int isotopes = ToInt16(table.ElementInfo[line].isotopeCount);
    std::vector<std::pair<double, double>> listed;
    for (int i = 0; i < isotopes; ++i) {
        const double mass = cells[static_cast<std::size_t>(2 * i)];
        const double abundance = cells[static_cast<std::size_t>(2 * i + 1)];
        // Isotopes listed with abundance 0 are dropped here, while LabelIsotopeMass still
        // considers them. A label can therefore name an isotope that is absent from the element's
        // AtomKind, a case that labelAtom and withPurity each have to handle.
        if (abundance > 0)
            listed.emplace_back(mass, abundance);
    }
    if (listed.empty())
        throw CalculationError("The element " + symbol
                               + " has no isotope with a positive abundance in the isotope table " + tableName
                               + lineText(table, line) + ".");
    // Callers rely on ascending masses: they read front() as the lightest isotope and back() as
    // the heaviest.
    std::sort(listed.begin(), listed.end());
    const double total = std::accumulate(listed.begin(), listed.end(), 0.0,
                                         [](double sum, const auto& isotope) { return sum + isotope.second; });
    // Below the smallest normal double the abundances have lost their digits:
    // 1e-320 and 1e-320 would be read as half and half.
    if (total < std::numeric_limits<double>::min())
        throw CalculationError("The isotope table " + tableName + " gives " + symbol + lineText(table, line)
                               + " abundances that add up to " + NumberToText(total, kDecimalPoint)
                               + ", too small a number to keep their digits: abundances are fractions of 1 (0.9893).");
    AtomKind kind;
    kind.symbol = symbol;
    // Dividing by the total turns abundances of 3 and 1 into 0.75 and 0.25. The count is left at
    // its default for the caller to set.
    for (const auto& [mass, abundance] : listed) {
        kind.masses.push_back(mass);
        kind.abundances.push_back(abundance / total);
    }
    return kind;
}

// The table line (from 0) of symbol, or none.
std::optional<std::size_t> findLine(const IsotopeTable& table, const std::string& symbol)
{
    const std::int16_t line = StringToIndices({symbol}, table.ElementInfo).front();
    if (line == 0)
        return std::nullopt;
    return static_cast<std::size_t>(line - 1);
}

// The label's isotopes with the heaviest at purity and the rest shared by the
// element's other isotopes in their natural proportions.
AtomKind withPurity(const AtomKind& element, double heavyMass, double purity, const std::string& symbol)
{
    AtomKind labeled;
    labeled.symbol = symbol;
    // The natural abundance of all isotopes but the heavy one, by which their shares are scaled.
    // It is above 0 for the call in ReadSpeciesAtoms, which has by then refused a heavyMass that
    // is not above the element's lightest. Comparing masses exactly works because labelAtom took
    // heavyMass from the element's own table cells.
    double others = 0;
    for (std::size_t i = 0; i < element.masses.size(); ++i)
        if (element.masses[i] != heavyMass)
            others += element.abundances[i];
    bool heavyListed = false;
    for (std::size_t i = 0; i < element.masses.size(); ++i) {
        const bool heavy = element.masses[i] == heavyMass;
        heavyListed = heavyListed || heavy;
        // For isotopes of 0.90, 0.04 and a heavy one of 0.06, others is 0.94. A purity of 0.53
        // then gives 0.47 * 0.90 / 0.94 = 0.45, 0.47 * 0.04 / 0.94 = 0.02 and 0.53, which add up
        // to 1 again.
        const double share = heavy ? purity : (others > 0 ? (1 - purity) * element.abundances[i] / others : 0.0);
        // At purity 1 the other isotopes come to 0 and are left out, so the kind holds positive
        // abundances only, as those from lineIsotopes do.
        if (share > 0) {
            labeled.masses.push_back(element.masses[i]);
            labeled.abundances.push_back(share);
        }
    }
    if (!heavyListed) {
        // The heavy isotope has no natural abundance in the element's line.
        const auto at = std::lower_bound(labeled.masses.begin(), labeled.masses.end(), heavyMass);
        // The offset is taken while `at` still points into the unchanged masses; inserting the
        // mass first would invalidate the iterator. Both vectors get their new entry at the same
        // index, which keeps each mass with its abundance and the masses ascending.
        labeled.abundances.insert(labeled.abundances.begin() + (at - labeled.masses.begin()), purity);
        labeled.masses.insert(at, heavyMass);
    }
    return labeled;
}

// Adds count atoms of symbol to kinds. A symbol already present only has its count raised, so its
// table line is read and scaled once, however many atoms the formula has.
void addAtoms(std::vector<AtomKind>& kinds, const IsotopeTable& table, const std::string& tableName,
              const std::string& symbol, int count)
{
    if (count <= 0)
        return;
    const auto found
        = std::find_if(kinds.begin(), kinds.end(), [&](const AtomKind& kind) { return kind.symbol == symbol; });
    if (found != kinds.end()) {
        found->count += count;
        return;
    }
    // The lookup is dereferenced untested: tracerLines has already passed the symbols of formula
    // and derivative through CheckAtomIndices. A new caller must do the same first.
    AtomKind kind = lineIsotopes(table, *findLine(table, symbol), tableName);
    kind.count = count;
    kinds.push_back(std::move(kind));
}


// The lines of the tracer's element and label symbol. Every atom's line, and
// the numbers of those lines as every calculation checks them (negative
// abundances, sums beyond a double), are checked before any is scaled to a
// sum of 1; throws CalculationError where a line is missing or wrong.
struct TracerLines {
    // Both fields count table lines from 0, as findLine does; the table checks take them plus 1.
    std::size_t element = 0;
    std::size_t label = 0;
};

TracerLines tracerLines(const IsotopeTable& table, const std::string& tableName, const Tracer& tracer,
                        const std::vector<std::string>& everyAtom)
{
    std::vector<std::int16_t> lines = StringToIndices(everyAtom, table.ElementInfo);
    // Has to run while lines still matches everyAtom entry by entry, so before the tracer's two
    // lines are appended below.
    CheckAtomIndices(everyAtom, lines, table.ElementInfo, tableName);
    const std::optional<std::size_t> elementLine = findLine(table, tracer.element);
    if (!elementLine)
        throw CalculationError("The element " + tracer.element + " that carries the label is not in the isotope table "
                               + tableName + ".");
    const std::optional<std::size_t> labelLine = findLine(table, tracer.labelSymbol);
    if (!labelLine)
        throw CalculationError("The isotope table " + tableName + " has no line for the label symbol "
                               + tracer.labelSymbol + ": add one with the isotopes of a labeled " + tracer.element
                               + " atom (its masses those of " + tracer.element + ").");
    // The tracer's lines are added to those of the atoms because the formula need not contain the
    // element and may not contain the label symbol; their numbers would otherwise escape the check
    // below.
    for (const std::size_t line : {*elementLine, *labelLine})
        lines.push_back(static_cast<std::int16_t>(line + 1));
    CheckIsotopeNumbers(lines, table.ElementInfo, table.IsotopeData, tableName);
    return {*elementLine, *labelLine};
}

// The labeled atom of the label line. A label line is its element with other
// abundances: its masses are the element's isotopes and are taken as the
// element gives them (LabelIsotopeMass), so that a label written with fewer
// digits models the same atoms; masses that come to one are one isotope.
// Throws CalculationError where a mass is no isotope of the element or the
// lightest is lighter than the element's.
AtomKind labelAtom(const IsotopeTable& table, const std::string& tableName, const Tracer& tracer,
                   const TracerLines& lines, const AtomKind& element, LabelMassMatch match)
{
    AtomKind label = lineIsotopes(table, lines.label, tableName);
    // Storing the element's own double is what lets later steps compare masses with ==. A label
    // mass of 13.003 for an element's 13.00335 becomes 13.00335 under NearestWholeNumber, but is
    // refused under Exact, being 0.00035 u off.
    for (double& mass : label.masses)
        mass = LabelIsotopeMass(table, tableName, tracer, lines.element, lines.label, mass, match);
    // The index stays put after a merge, so a run of equal masses folds into one entry: masses 12,
    // 13, 13 with 0.01, 0.49 and 0.5 become 12 and 13 with 0.01 and 0.99. Adding the abundance
    // before erasing it keeps the total at 1.
    for (std::size_t i = 1; i < label.masses.size();) {
        if (label.masses[i] == label.masses[i - 1]) {
            label.abundances[i - 1] += label.abundances[i];
            label.masses.erase(label.masses.begin() + static_cast<std::ptrdiff_t>(i));
            label.abundances.erase(label.abundances.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // This happens with an isotope that the element lists at abundance 0: LabelIsotopeMass accepts
    // it as one of the element's, while lineIsotopes left it out of element.
    if (label.masses.front() < element.masses.front())
        throw CalculationError("The lightest isotope of the label symbol " + tracer.labelSymbol + " ("
                               + NumberToText(label.masses.front(), kDecimalPoint)
                               + ") is lighter than the lightest of " + tracer.element + " in the isotope table "
                               + tableName + ": give the labeled atom only isotopes that the element has.");
    return label;
}

}  // namespace

// Sums over the terms because a symbol may be written more than once: CH3CH2OH has 2 atoms of C.
// An element that does not occur gives 0.
int ElementAtoms(std::string_view formula, const std::string& element)
{
    FormulaTerms terms;
    ParseFormulaTerms(formula, terms);
    int count = 0;
    for (const FormulaTerm& term : terms.terms)
        if (term.symbol == element)
            count += term.count;
    return count;
}

// Collects the masses on the element's line whatever their abundance, picks the best match and
// returns the table's value for it, not labelMass itself.
double LabelIsotopeMass(const IsotopeTable& table, const std::string& tableName, const Tracer& tracer,
                        std::size_t elementLine, std::size_t labelLine, double labelMass, LabelMassMatch match)
{
    // A line typed with decimal commas is that line's fault, not the label's.
    const AtomRun lines[] = {{static_cast<std::int16_t>(elementLine + 1), 1},
                             {static_cast<std::int16_t>(labelLine + 1), 1}};
    CheckIsotopeNumbers(lines, table.ElementInfo, table.IsotopeData, tableName);
    const IsotopeRow& cells = table.IsotopeData[elementLine];
    const bool whole = match == LabelMassMatch::NearestWholeNumber;
    std::vector<double> listed;
    for (int i = 0; i < ToInt16(table.ElementInfo[elementLine].isotopeCount); ++i)
        listed.push_back(cells[static_cast<std::size_t>(2 * i)]);
    // Ascending order lists the isotopes lightest first in the message and settles ties:
    // min_element keeps the first of equals, so the lighter isotope wins.
    std::sort(listed.begin(), listed.end());
    // At whole numbers, an isotope that rounds to the same number as the label beats a closer one
    // that does not. For a label mass of 2.4 and isotopes 1.6 and 2.6, the nearer is 2.6, but 1.6
    // also rounds to 2 and is chosen. Distance decides among the rest.
    const auto nearest = std::min_element(listed.begin(), listed.end(), [&](double a, double b) {
        if (whole && (std::round(a) == std::round(labelMass)) != (std::round(b) == std::round(labelMass)))
            return std::round(a) == std::round(labelMass);
        return std::abs(a - labelMass) < std::abs(b - labelMass);
    });
    if (nearest == listed.end())
        throw CalculationError("The element " + tracer.element + " has no isotope in the isotope table " + tableName
                               + lineText(table, elementLine) + ".");
    const double distance = std::abs(*nearest - labelMass);
    // The best candidate may still be no match. Exact accepts 13.003355 for 13.00335, 0.000005 u
    // apart, and refuses 13.0034, 0.00005 u apart.
    if (whole ? std::round(*nearest) == std::round(labelMass) : distance <= kLabelMassTolerance)
        return *nearest;
    std::string masses;
    // At whole numbers the message shows rounded masses, since those are what was compared.
    for (double mass : listed)
        masses += (masses.empty() ? "" : ", ") + NumberToText(whole ? std::round(mass) : mass, kDecimalPoint);
    const std::string nearestText = NumberToText(whole ? std::round(*nearest) : *nearest, kDecimalPoint);
    std::string message = "The label symbol " + tracer.labelSymbol + lineText(table, labelLine)
                          + " has the isotope mass " + NumberToText(labelMass, kDecimalPoint)
                          + ", which is no isotope of " + tracer.element + " (" + masses + ") in the isotope table "
                          + tableName + ": the nearest is " + nearestText;
    if (!whole)
        message += ", " + NumberToText(distance, kDecimalPoint, kDistanceDigits)
                   + " u away, and at high resolution a label's mass must lie within "
                   + NumberToText(kLabelMassTolerance, kDecimalPoint) + " u of its element's isotope";
    throw CalculationError(message + ". Give the labeled atom a line of its own under a free symbol, with its "
                                     "element's masses (only the first line of a symbol is read).");
}

SpeciesAtoms ReadSpeciesAtoms(const IsotopeTable& table, const std::string& tableName, const LabeledMolecule& molecule,
                              const Tracer& tracer, const TracerOptions& options, LabelMassMatch match)
{
    // AtomSymbols has one entry per atom, which is why std::count below gives a number of atoms
    // and the loops at the end add one atom at a time.
    const std::vector<std::string> atoms = ParseFormula(molecule.formula).AtomSymbols;
    // A blank derivative means none and is kept from the parser.
    const std::string_view derivativeText = TrimBlanks(molecule.derivative);
    const std::vector<std::string> derivative
        = derivativeText.empty() ? std::vector<std::string>{} : ParseFormula(derivativeText).AtomSymbols;
    if (std::find(atoms.begin(), atoms.end(), tracer.labelSymbol) != atoms.end())
        throw CalculationError("The formula " + InputExcerpt(molecule.formula) + " contains the label symbol "
                               + tracer.labelSymbol + ": write all atoms of " + tracer.element
                               + " as natural ones; how many carry the label is what the correction finds.");

    SpeciesAtoms result;
    result.elementCount = static_cast<int>(std::count(atoms.begin(), atoms.end(), tracer.element));
    // With no number given, all atoms of the element in the formula can carry the label; those of
    // the derivative are not counted.
    result.labelable = molecule.labelable.value_or(result.elementCount);
    if (result.labelable < 0 || result.labelable > result.elementCount)
        throw CalculationError("The labelable atoms, " + std::to_string(result.labelable) + ", are not between 0 and "
                               + std::to_string(result.elementCount) + ", the atoms of " + tracer.element + " in "
                               + InputExcerpt(molecule.formula) + ".");
    // Written as a negated range so that a NaN purity, for which the comparisons are false, is
    // refused as well.
    if (options.purity && !(*options.purity > 0 && *options.purity <= 1))
        throw CalculationError("The tracer purity " + NumberToText(*options.purity, kDecimalPoint)
                               + " is not a share above 0 and at most 1 (0.99 for 99 % heavy isotope).");

    std::vector<std::string> everyAtom = atoms;
    everyAtom.insert(everyAtom.end(), derivative.begin(), derivative.end());
    const TracerLines lines = tracerLines(table, tableName, tracer, everyAtom);
    const AtomKind element = lineIsotopes(table, lines.element, tableName);
    const AtomKind label = labelAtom(table, tableName, tracer, lines, element, match);
    result.lightMass = element.masses.front();
    result.heavyMass = label.masses.back();
    // Equal masses are refused too: a label line with nothing but the lightest isotope would put
    // labeled and unlabeled atoms at the same mass.
    if (!(result.heavyMass > result.lightMass))
        throw CalculationError("The heaviest isotope of the label symbol " + tracer.labelSymbol + " ("
                               + NumberToText(result.heavyMass, kDecimalPoint)
                               + ") is not heavier than the lightest of " + tracer.element + " ("
                               + NumberToText(result.lightMass, kDecimalPoint) + ") in the isotope table " + tableName
                               + ": a labeled atom would not change the mass.");

    // With a purity given, the label line supplies just the heavy mass, and its abundances give
    // way to those that withPurity derives from the element.
    result.labeled
        = options.purity ? withPurity(element, result.heavyMass, *options.purity, tracer.labelSymbol) : label;
    if (options.tracerNaturalAbundance) {
        result.unlabeled = element;
    } else {
        // This narrows the labelable atoms only: atoms of the element that land in fixed still get
        // all their natural isotopes from addAtoms.
        result.unlabeled.symbol = tracer.element;
        result.unlabeled.masses = {result.lightMass};
        result.unlabeled.abundances = {1.0};
    }

    // The first `labelable` atoms of the element in the formula carry the
    // label; which ones does not change a sum formula.
    int labelableLeft = result.labelable;
    // C6H12O6 with labelable 2 skips two C and leaves C4H12O6 in fixed. Species k then adds k
    // labeled and 2 - k unlabeled atoms, which makes six C again.
    for (const std::string& symbol : atoms) {
        if (symbol == tracer.element && labelableLeft > 0) {
            --labelableLeft;
            continue;
        }
        addAtoms(result.fixed, table, tableName, symbol, 1);
    }
    // The derivative's atoms go to fixed even where they are of the tracer's element, because
    // labelable covers the formula alone.
    for (const std::string& symbol : derivative)
        addAtoms(result.fixed, table, tableName, symbol, 1);
    return result;
}
