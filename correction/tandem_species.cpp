/*
 * Builds the patterns of MS/MS species, in which a precursor splits into a product ion and a
 * neutral loss that each hold some of the labels. BuildTandemPatterns checks that the two parts
 * make up the precursor in atoms and in labelable atoms, gets ordinary patterns for each part, and
 * multiplies them into one column per species. TandemPositions fixes the order of species and
 * positions, and TandemSpeciesIndex computes a place in that order from a text such as M+2.1, so a
 * change to one must be made in the other.
 */
#include "tandem_species.h"

#include "calculation_error.h"
#include "formula_parser.h"
#include "labelable_formula.h"
#include "species_atoms.h"
#include "message_text.h"
#include "number_text.h"

#include <charconv>
#include <cstdint>
#include <map>

namespace {

constexpr char kShiftSeparator = '.';

// Atoms per symbol of the formulas together.
std::map<std::string, long> atomCounts(std::initializer_list<std::string_view> formulas)
{
    std::map<std::string, long> counts;
    FormulaTerms parsed;
    for (const std::string_view formula : formulas) {
        // A blank derivative or neutral loss adds no atoms and is not given to the parser.
        if (TrimBlanks(formula).empty())
            continue;
        ParseFormulaTerms(formula, parsed);
        for (const FormulaTerm& term : parsed.terms)
            counts[term.symbol] += term.count;
    }
    // Maps are equal only if they have the same keys, so a symbol counted 0 on one side would make
    // equal formulas differ.
    std::erase_if(counts, [](const auto& symbol) { return symbol.second == 0; });
    return counts;
}

std::string countsText(const std::map<std::string, long>& counts)
{
    std::string text;
    for (const auto& [symbol, count] : counts)
        text += symbol + (count == 1 ? std::string() : std::to_string(count));
    return text;
}

// A product ion or neutral loss: its plain formula and labelable atoms of the
// tracer element (LabC2 in the formula, or every atom of the element).
struct Part {
    std::string formula;
    int labelable = 0;
};

Part readPart(const std::string& text, const Tracer& tracer)
{
    if (TrimBlanks(text).empty())
        return {};
    const LabelableFormula parsed = ParseLabelableFormula(text);
    return {parsed.formula, LabelableAtoms(parsed, tracer.element).value_or(ElementAtoms(parsed.formula, tracer.element))};
}

// One part's species patterns; an empty part is one species, all of it at shift 0.
SpeciesPatterns partPatterns(const IsotopeTable& table, const std::string& tableName, const Part& part,
                             const Tracer& tracer, const TracerOptions& options)
{
    if (part.formula.empty()) {
        SpeciesPatterns none;
        // The mass step of 1 set here for an empty neutral loss goes no further, because
        // BuildTandemPatterns takes the product ion's step.
        SetOneTracer(none, tracer, 0, 0, 1);
        none.species = {{1.0}};
        return none;
    }
    // The derivative is left empty because a part's formula already includes whatever derivative
    // atoms it holds.
    return BuildSpeciesPatterns(table, tableName, {part.formula, "", part.labelable}, tracer, options);
}

// A position outside the column has no share, so columns shorter than the range of shifts can be
// read without a check by the caller.
double at(const std::vector<double>& column, int position)
{
    return position >= 0 && static_cast<std::size_t>(position) < column.size()
               ? column[static_cast<std::size_t>(position)]
               : 0.0;
}

}  // namespace

// Lists pairs of x, the precursor's shift, and y, the product ion's, by x and then y. The bounds
// on y keep the loss's share x - y between 0 and lossLabelable. For 1 and 2 labelable atoms the
// pairs are 0.0, 1.0, 1.1, 2.0, 2.1 and 3.1, which is (1 + 1) * (2 + 1) = 6.
std::vector<std::pair<int, int>> TandemPositions(int productLabelable, int lossLabelable)
{
    std::vector<std::pair<int, int>> positions;
    for (int x = 0; x <= productLabelable + lossLabelable; ++x)
        for (int y = std::max(0, x - lossLabelable); y <= std::min(x, productLabelable); ++y)
            positions.emplace_back(x, y);
    return positions;
}

std::string TandemPositionText(int x, int y) { return std::to_string(x) + kShiftSeparator + std::to_string(y); }

// Reads two whole numbers, not a decimal: 2.10 is x = 2 and y = 10. Text such as "2.", ".1" or
// "2.1a", or a number too large for int, gives nullopt. Whether the pair fits the molecule is left
// to TandemSpeciesIndex.
std::optional<std::pair<int, int>> ReadTandemPosition(std::string_view text)
{
    text = TrimBlanks(text);
    if (text.starts_with(kPositionPrefix))
        text.remove_prefix(kPositionPrefix.size());
    const char* const end = text.data() + text.size();
    int x = 0;
    int y = 0;
    const auto [afterX, errorX] = std::from_chars(text.data(), end, x);
    if (errorX != std::errc() || afterX == end || *afterX != kShiftSeparator || x < 0)
        return std::nullopt;
    const auto [afterY, errorY] = std::from_chars(afterX + 1, end, y);
    if (errorY != std::errc() || afterY != end || y < 0 || afterX + 1 == afterY)
        return std::nullopt;
    return std::pair(x, y);
}

std::size_t TandemSpeciesIndex(const SpeciesPatterns& patterns, std::string_view text)
{
    // Needs patterns with at least one tracer. The loss's labelable atoms are not stored but
    // follow as the total less the product ion's.
    const int product = patterns.productLabelable.value_or(0);
    const int loss = patterns.tracers.front().labelable - product;
    const std::optional<std::pair<int, int>> pair = ReadTandemPosition(text);
    if (!pair)
        throw CalculationError("\"" + InputExcerpt(text)
                               + "\" names no MS/MS position or species: write the precursor's shift and the "
                                 "product ion's, as 2.1 or M+2.1.");
    const auto [x, y] = *pair;
    if (y > x || y > product || x - y > loss)
        throw CalculationError(InputExcerpt(text) + " lies outside the species of this product ion and neutral loss: "
                               + std::to_string(product) + " atoms of the product ion and "
                               + std::to_string(loss) + " of the neutral loss can carry the label, so a position x.y "
                                 "has y from 0 to " + std::to_string(product) + " (and at most x) and x - y from 0 to "
                               + std::to_string(loss) + ", from 0.0 to " + TandemPositionText(product + loss, product)
                               + ".");
    // Adds up how many y each smaller x has, then the offset within x, without building the list.
    // For 2.1 with product 1 and loss 2, x = 0 and x = 1 have 1 and 2 pairs, and the offset is 1 -
    // 0, so the index is 4, where TandemPositions puts 2.1.
    std::size_t index = 0;
    for (int before = 0; before < x; ++before)
        index += static_cast<std::size_t>(std::min(before, product) - std::max(0, before - loss) + 1);
    return index + static_cast<std::size_t>(y - std::max(0, x - loss));
}

SpeciesPatterns BuildTandemPatterns(const IsotopeTable& table, const std::string& tableName,
                                    const LabeledMolecule& molecule, const Tracer& tracer,
                                    const TracerOptions& options)
{
    if (TrimBlanks(molecule.fragment).empty())
        throw CalculationError("MS/MS correction needs the product ion's formula (and the neutral loss's) of "
                               + InputExcerpt(molecule.formula) + ".");
    const Part fragmentPart = readPart(molecule.fragment, tracer);
    const Part lossPart = readPart(molecule.neutralLoss, tracer);
    const std::map<std::string, long> precursor = atomCounts({molecule.formula, molecule.derivative});
    const std::map<std::string, long> parts = atomCounts({fragmentPart.formula, lossPart.formula});
    // Compares atoms, not text, so the parts may write their formulas in another order: C2H4O2 and
    // C4H8O4 make up C6H12O6.
    if (precursor != parts)
        throw CalculationError("The product ion " + InputExcerpt(molecule.fragment) + " and the neutral loss "
                               + (lossPart.formula.empty() ? std::string("(none)") : InputExcerpt(molecule.neutralLoss))
                               + " add up to " + countsText(parts) + ", not to the precursor's "
                               + countsText(precursor) + ".");
    const int elementCount = ElementAtoms(molecule.formula, tracer.element);
    const int labelable = molecule.labelable.value_or(elementCount);
    const int product = fragmentPart.labelable;
    const int loss = lossPart.labelable;
    // With 6 carbons in the formula and 2 in the derivative, unmarked parts count 8 labelable
    // carbons against 6 and are refused until a part says how many of its own can be labeled.
    if (product + loss != labelable)
        throw CalculationError("The product ion's " + std::to_string(product) + " and the neutral loss's "
                               + std::to_string(loss) + " labelable atoms of " + tracer.element + " are not the "
                               + std::to_string(labelable) + " of " + InputExcerpt(molecule.formula)
                               + ": a derivative's atoms never carry the label; mark how many of a part's can, as "
                                 "in C6H15OSiLabC2.");
    // Widened before multiplying, as 50000 x 50000 would overflow an int. Checking here avoids
    // building the parts' patterns for nothing.
    if (static_cast<std::int64_t>(product + 1) * (loss + 1) > kMaxSpecies)
        throw CalculationError(std::to_string(product + 1) + " x " + std::to_string(loss + 1)
                               + " MS/MS species (0 to " + std::to_string(product) + " labels in the product ion, 0 to "
                               + std::to_string(loss) + " in the neutral loss), more than the correction handles ("
                               + std::to_string(kMaxSpecies) + "): their patterns would be too large.");
    const SpeciesPatterns fragment = partPatterns(table, tableName, fragmentPart, tracer, options);
    const SpeciesPatterns neutral = partPatterns(table, tableName, lossPart, tracer, options);

    SpeciesPatterns patterns;
    SetOneTracer(patterns, tracer, labelable, elementCount, fragment.tracers.front().massStep);
    patterns.productLabelable = product;
    // Emptied so that labels holds exactly one pair per species, the labels in all and those in
    // the product ion, in the order of positions.
    patterns.labels.clear();
    const std::vector<std::pair<int, int>> positions = TandemPositions(product, loss);
    for (std::size_t s = 0; s < positions.size(); ++s) {
        const auto [i, j] = positions[s];
        patterns.labels.push_back({i, j});
        patterns.peaks.push_back({{s}, std::string(kPositionPrefix) + TandemPositionText(i, j), 0.0});
        const std::vector<double>& ion = fragment.species[static_cast<std::size_t>(j)];
        const std::vector<double>& lost = neutral.species[static_cast<std::size_t>(i - j)];
        std::vector<double>& column = patterns.species.emplace_back();
        // The parts' isotopes vary independently, so their shares multiply: 0.9 of the ion at
        // shift 1 and 0.8 of the loss at shift 0 put 0.72 at position 1.1. Rows follow the same
        // list as the species, which gives a square matrix.
        for (const auto& [x, y] : positions)
            column.push_back(at(ion, y) * at(lost, x - y));
    }
    return patterns;
}
