/*
 * Turns measured peak values into amounts and fractions of labeled species by a non-negative
 * least-squares fit against the species' isotope patterns. ParseTracer and BuildSpeciesPatterns
 * check the input and lead to the patterns; CorrectCluster checks and scales the values, takes its
 * columns from FitMatrix, solves with SolveNnls and converts the solution back. Without a peak
 * list each species is its own fit species, otherwise each peak is one and may merge several;
 * FitSpeciesCount and FitSpeciesMembers cover that difference for the fit. Unmeasured values
 * travel as NaN, and the functions named Problem return an empty text when nothing is wrong.
 */
#include "correction.h"

#include "calculation_error.h"
#include "exact_pattern.h"
#include "formula_parser.h"
#include "label_grid.h"
#include "least_squares_spread.h"
#include "message_text.h"
#include "nnls.h"
#include "nominal_species.h"
#include "number_text.h"
#include "species_atoms.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <numeric>

namespace {

constexpr char kTracerSeparator = '=';
// Tracer counts in words, for messages: "species of two tracers".
constexpr const char* kTracerCountWords[] = {"no", "one", "two", "three", "four", "several"};
constexpr int kShareDigits = 2;  // of a share of molecules, in messages
// Species that put less than this share of their molecules on the measured
// positions are not measured there at all.
constexpr double kMeasurableShare = 1e-6;

// Tests the shape alone: C and Na pass, c and NA do not. Whether the isotope table has the symbol
// is found out in BuildSpeciesPatterns.
bool isElementSymbol(std::string_view symbol)
{
    return (symbol.size() == 1 && IsUpperChar(symbol))
           || (symbol.size() == 2 && IsUpperChar(symbol) && IsLowerChar(symbol.substr(1)));
}

std::string massText(std::int64_t mass) { return std::to_string(mass); }

// The masses of the isotopes of table line `line` (from 0) at their nearest
// whole numbers, ascending, read as ExactAbundances reads the line: those of
// positive abundance (never none). Exact masses serve as well as nominal ones.
std::vector<std::int64_t> isotopeMasses(const IsotopeTable& table, std::size_t line, const std::string& tableName)
{
    const IsotopeRow& cells = table.IsotopeData[line];
    const int isotopes = ToInt16(table.ElementInfo[line].isotopeCount);
    const std::string where
        = table.ElementInfo[line].symbol + " (line " + std::to_string(table.ElementInfo[line].fileLine) + ")";
    std::vector<std::int64_t> masses;
    for (int i = 0; i < isotopes; ++i) {
        // Masses and abundances alternate in a row: isotope 1 has its mass in cell 2 and its
        // abundance in cell 3.
        const double mass = cells[static_cast<std::size_t>(2 * i)];
        const double abundance = cells[static_cast<std::size_t>(2 * i + 1)];
        // The negated comparison skips a NaN abundance as well as 0 and negative ones.
        if (!(abundance > 0))
            continue;
        // Negated so that a NaN mass is refused too; converting it to an integer below would be
        // undefined.
        if (!(std::abs(mass) <= kMaxExactMass))
            throw CalculationError("The isotope table " + tableName + " gives " + where + " the isotope mass "
                                   + NumberToText(mass, '.') + ", beyond the masses the correction handles.");
        masses.push_back(static_cast<std::int64_t>(std::round(mass)));
    }
    // Guarantees a result with at least one mass, so that callers may use front() and back()
    // without a test.
    if (masses.empty())
        throw CalculationError("The element " + table.ElementInfo[line].symbol
                               + " has no isotope with a positive abundance in the isotope table " + tableName
                               + " (line " + std::to_string(table.ElementInfo[line].fileLine) + ").");
    // BuildSpeciesPatterns relies on this order when it takes the first mass as the lightest and
    // the last as the heaviest.
    std::sort(masses.begin(), masses.end());
    return masses;
}

// The table line (from 0) of symbol; throws with message when there is none.
std::size_t tableLine(const IsotopeTable& table, const std::string& symbol, const std::string& message)
{
    // StringToIndices counts lines from 1 and gives 0 for a symbol it does not find, hence the
    // subtraction below.
    const std::int16_t line = StringToIndices({symbol}, table.ElementInfo).front();
    if (line == 0)
        throw CalculationError(message);
    return static_cast<std::size_t>(line - 1);
}

std::string missingLabelMessage(const Tracer& tracer, const std::string& tableName)
{
    std::string message = "The label symbol " + tracer.labelSymbol + " is not in the isotope table " + tableName
                          + ": add a line with the isotopes of a labeled " + tracer.element + " atom";
    if (tracer.element == "C")
        message += ", for example " + tracer.labelSymbol + ",12,0.01,13,0.99 for 13C of 99 % purity";
    return message + ".";
}

// The sum of the measured values, given as scaledSum times 2^exponent, for a
// message; one beyond the range of a double is said to be so.
std::string sumText(double scaledSum, int exponent)
{
    // Beyond the range of a double ldexp gives an infinity with the sum's sign, so the sign test
    // below still picks the right wording.
    const double sum = std::ldexp(scaledSum, exponent);
    if (std::isfinite(sum))
        return NumberToText(sum, '.');
    return (sum > 0 ? "more than " : "less than -") + LargestNumberText();
}

// Why a fit gives every species the amount 0: the species put next to none
// of their molecules on the measured positions (a molecule whose unlabeled
// atoms shift its pattern far above them), or the values, with their signs,
// lie against every species' pattern.
std::string noFitReason(const SpeciesPatterns& patterns, std::size_t positions)
{
    double share = 0;  // the largest share of one species' molecules on the measured peaks
    // A pattern may be shorter than the measured positions, so each sum stops at whichever ends
    // first.
    for (const std::vector<double>& column : patterns.species)
        share = std::max(share, std::accumulate(column.begin(),
                                                column.begin() + static_cast<std::ptrdiff_t>(std::min(positions, column.size())),
                                                0.0));
    // If some species does put a measurable share on the peaks, position is not the cause and the
    // signs are. The tests for empty patterns also keep the search for the highest peak below from
    // running on nothing.
    if (share >= kMeasurableShare || patterns.species.empty() || patterns.species.front().empty())
        return "With their signs, the measured values lie against every species' pattern.";
    const std::vector<double>& unlabeled = patterns.species.front();
    // The index of the unlabeled pattern's highest value, the first one on a tie: the pattern 0,
    // 0, 0, 0.9, 0.1 gives 3, and the message sends the user to that position.
    const auto peak = static_cast<std::size_t>(std::max_element(unlabeled.begin(), unlabeled.end()) - unlabeled.begin());
    return PeakName(patterns, 0) + " to " + PeakName(patterns, positions - 1) + " hold "
           + (share > 0 ? "at most " + NumberToText(share, '.', kShareDigits) + " of the molecules of any species"
                        : std::string("no molecule of any species"))
           + ": the patterns lie further up (the unlabeled species peaks at " + PeakName(patterns, peak)
           + "); measure the positions where they lie.";
}

// Fit species k as messages name it: "3" for one tracer, "C2N1" for several.
std::string speciesName(const SpeciesPatterns& patterns, std::size_t k)
{
    return patterns.peaks.empty() ? std::to_string(k) : patterns.peaks[k].name;
}

// Each tracer's mean enrichment of the amounts x (per fit species, adding up to total).
TracerValues meanEnrichments(const SpeciesPatterns& patterns, const std::vector<double>& x, double total)
{
    TracerValues enrichments;
    for (std::size_t t = 0; t < patterns.tracers.size(); ++t) {
        // total must be above 0, which CorrectCluster has checked before it calls this.
        const int labelable = patterns.tracers[t].labelable;
        double labeledAtoms = 0;
        bool split = false;  // a merged peak with an amount holds species of different counts
        for (std::size_t k = 0; k < x.size(); ++k) {
            const std::span<const std::size_t> members = FitSpeciesMembers(patterns, k);
            const int count = patterns.labels[members.front()][t];
            // Members with different counts leave the peak's number of labeled atoms open, but
            // this matters only where the peak got an amount: at x[k] = 0 it adds nothing
            // whichever count is used.
            for (const std::size_t s : members)
                split = split || (patterns.labels[s][t] != count && x[k] > 0);
            labeledAtoms += static_cast<double>(count) * x[k];
        }
        // For 2 labelable atoms and amounts 0.5, 0.25 and 0.25 of the species with 0, 1 and 2
        // labels, labeledAtoms is 0.75 and the result 0.75 / (2 x 1) = 0.375. A tracer with no
        // labelable atom gets no value instead of a division by 0.
        enrichments.push_back(labelable > 0 && !split ? std::optional(labeledAtoms / (labelable * total))
                                                      : std::nullopt);
    }
    return enrichments;
}

std::vector<std::string> parsedAtoms(std::string_view formula)
{
    return ParseFormula(formula).AtomSymbols;
}

}  // namespace

Tracer ParseTracer(std::string_view text)
{
    // Splits at the first separator; a second one lands in the label symbol and fails the symbol
    // test, so C=X=Y is refused.
    const std::size_t separator = text.find(kTracerSeparator);
    const std::string written = InputExcerpt(text);
    if (separator == std::string_view::npos)
        throw CalculationError("The tracer " + written
                               + " is not of the form ELEMENT=SYMBOL, for example C=X (13C written as X).");
    Tracer tracer{std::string(text.substr(0, separator)), std::string(text.substr(separator + 1))};
    if (!isElementSymbol(tracer.element) || !isElementSymbol(tracer.labelSymbol))
        throw CalculationError("The tracer " + written
                               + " is not of the form ELEMENT=SYMBOL: each side is an upper-case letter, "
                                 "perhaps followed by one lower-case letter, as in C=X or N=Y.");
    // With one symbol for both, natural and labeled atoms would be looked up in the same table
    // line and could not differ.
    if (tracer.element == tracer.labelSymbol)
        throw CalculationError("The tracer " + written
                               + " names the same symbol twice: the label needs a table symbol of its own.");
    return tracer;
}

SpeciesPatterns BuildSpeciesPatterns(const IsotopeTable& table, const std::string& tableName,
                                     const LabeledMolecule& molecule, const Tracer& tracer,
                                     const TracerOptions& options)
{
    const std::vector<std::string> atoms = parsedAtoms(molecule.formula);
    const std::string_view derivative = TrimBlanks(molecule.derivative);
    if (!derivative.empty())
        parsedAtoms(derivative);  // a derivative that cannot be read fails before the tracer's checks

    if (std::find(atoms.begin(), atoms.end(), tracer.labelSymbol) != atoms.end())
        throw CalculationError("The formula " + InputExcerpt(molecule.formula) + " writes the label symbol " + tracer.labelSymbol
                               + " itself: write every atom of " + tracer.element
                               + " as natural; the correction finds how many of them carry the label.");
    // Only the formula is counted, so atoms of this element in the derivative do not raise the
    // number that can carry the label. C6H12O6 with tracer element C gives 6, and labelable may
    // then be 0 to 6.
    const auto elementCount = static_cast<int>(std::count(atoms.begin(), atoms.end(), tracer.element));
    const int labelable = molecule.labelable.value_or(elementCount);
    if (labelable < 0 || labelable > elementCount)
        throw CalculationError("The number of labelable atoms, " + std::to_string(labelable) + ", lies outside 0 to "
                               + std::to_string(elementCount) + ", the atoms of " + tracer.element + " in "
                               + InputExcerpt(molecule.formula) + ".");
    // Stops an excessive number of species before any pattern is built for them.
    if (std::string problem = SpeciesCountProblem({tracer}, {labelable}); !problem.empty())
        throw CalculationError(problem);

    const std::size_t elementLine = tableLine(
        table, tracer.element,
        "The element " + tracer.element + " that carries the label is not in the isotope table " + tableName + ".");
    const std::size_t labelLine = tableLine(table, tracer.labelSymbol, missingLabelMessage(tracer, tableName));
    const std::vector<std::int64_t> element = isotopeMasses(table, elementLine, tableName);
    const std::vector<std::int64_t> label = isotopeMasses(table, labelLine, tableName);
    const std::string inTable = " in the isotope table " + tableName;
    // A label line is the same element with other abundances: a mass that is
    // no isotope of the element means the symbol names another element (the
    // example table's Y is yttrium), whose masses would shift every position.
    const IsotopeRow& labelCells = table.IsotopeData[labelLine];
    // Isotopes of abundance 0 are passed over, as in isotopeMasses; the call serves purely as a
    // check of each remaining mass.
    for (int i = 0; i < ToInt16(table.ElementInfo[labelLine].isotopeCount); ++i)
        if (labelCells[static_cast<std::size_t>(2 * i + 1)] > 0)
            LabelIsotopeMass(table, tableName, tracer, elementLine, labelLine, labelCells[static_cast<std::size_t>(2 * i)],
                             LabelMassMatch::NearestWholeNumber);
    // Compares the heaviest label isotope with the lightest natural one: label masses 12 and 13
    // against an element with 12 and 13 pass, since 13 is above 12, while a label with 12 alone is
    // refused.
    if (label.back() <= element.front())
        throw CalculationError("The heaviest isotope of the label symbol " + tracer.labelSymbol + " ("
                               + massText(label.back()) + ") is not heavier than the lightest of " + tracer.element
                               + " (" + massText(element.front()) + ")" + inTable
                               + ": a labeled atom would not change the mass.");
    return BuildNominalSpeciesPatterns(table, tableName, molecule, tracer, options);
}

MatrixColumns CorrectionMatrix(const SpeciesPatterns& patterns, std::size_t positions)
{
    MatrixColumns matrix = FitMatrix(patterns, positions);
    // FitMatrix may leave a column shorter than positions; here every column is filled with zeros
    // to the same height.
    for (std::vector<double>& column : matrix)
        column.resize(positions, 0.0);
    return matrix;
}

MatrixColumns FitMatrix(const SpeciesPatterns& patterns, std::size_t positions)
{
    MatrixColumns matrix;
    const std::size_t count = FitSpeciesCount(patterns);
    matrix.reserve(count);
    for (std::size_t g = 0; g < count; ++g) {
        const std::span<const std::size_t> members = FitSpeciesMembers(patterns, g);
        if (members.size() == 1) {
            // A species on its own is cut to the measured positions, or keeps its shorter length.
            // Code that reads the matrix by row must therefore test the row against the column's
            // size, as CorrectCluster does.
            const std::vector<double>& column = patterns.species[members.front()];
            matrix.emplace_back(column.begin(),
                                column.begin() + static_cast<std::ptrdiff_t>(std::min(positions, column.size())));
            continue;
        }
        // A merged peak's species in equal shares: none of them is told from the others.
        const double share = 1.0 / static_cast<double>(members.size());
        // A merged column has the full height from the start, since its members may differ in
        // length. Two species with 0.8 and 0.6 at a position give 0.5 x 0.8 + 0.5 x 0.6 = 0.7
        // there.
        std::vector<double>& merged = matrix.emplace_back(positions, 0.0);
        for (const std::size_t s : members)
            for (std::size_t p = 0; p < positions && p < patterns.species[s].size(); ++p)
                merged[p] += share * patterns.species[s][p];
    }
    return matrix;
}

void SetOneTracer(SpeciesPatterns& patterns, const Tracer& tracer, int labelable, int elementCount, int massStep)
{
    patterns.tracers = {{tracer.element, tracer.labelSymbol, labelable, elementCount, massStep}};
    // Earlier entries go first, so that a repeated call does not append. Afterwards the index of a
    // species equals its label count: labelable = 3 gives 0, 1, 2 and 3.
    patterns.labels.clear();
    for (int k = 0; k <= labelable; ++k)
        patterns.labels.push_back({k});
}

std::string TracerCountWord(std::size_t tracers)
{
    // Five and more tracers share the last word, which keeps the index inside the table.
    return kTracerCountWords[std::min(tracers, std::size(kTracerCountWords) - 1)];
}

std::vector<Tracer> PatternTracers(const SpeciesPatterns& patterns)
{
    std::vector<Tracer> tracers;
    for (const PatternTracer& tracer : patterns.tracers)
        tracers.push_back({tracer.element, tracer.labelSymbol});
    return tracers;
}

std::size_t FitSpeciesCount(const SpeciesPatterns& patterns)
{
    return patterns.peaks.empty() ? patterns.species.size() : patterns.peaks.size();
}

std::span<const std::size_t> FitSpeciesMembers(const SpeciesPatterns& patterns, std::size_t g)
{
    // This view points into patterns, so it must not outlive them or a change of the peak's list.
    if (!patterns.peaks.empty())
        return patterns.peaks[g].species;
    // One tracer's species are their own fit species: a view of g itself among
    // every index the species count allows, with no allocation in the fit's loops.
    static const std::array<std::size_t, kMaxSpecies> identity = [] {
        std::array<std::size_t, kMaxSpecies> indices{};
        std::iota(indices.begin(), indices.end(), std::size_t{0});
        return indices;
    }();
    // g must be below kMaxSpecies. BuildSpeciesPatterns ensures this for its patterns by refusing
    // larger counts through SpeciesCountProblem.
    return std::span(identity).subspan(g, 1);
}

std::string PeakName(const SpeciesPatterns& patterns, std::size_t p)
{
    return patterns.peaks.empty() ? std::string(kPositionPrefix) + std::to_string(p) : patterns.peaks[p].name;
}

std::string SpeciesCountProblem(const std::vector<Tracer>& tracers, const std::vector<int>& labelable)
{
    // Counted without overflow however many atoms the formulas give.
    std::int64_t species = 1;
    // Each tracer multiplies the count by its n + 1 possible label numbers: 6 and 2 labelable
    // atoms give 7 x 3 = 21 species. After an overflow beyond stays true and the short circuit
    // skips the remaining products.
    bool beyond = false;
    for (const int n : labelable)
        beyond = beyond || __builtin_mul_overflow(species, std::int64_t{n} + 1, &species);
    if (!beyond && species <= kMaxSpecies)
        return {};
    if (tracers.size() == 1)
        return std::to_string(labelable.front()) + " atoms of " + tracers.front().element
               + " can carry the label, more than the correction handles (" + std::to_string(kMaxLabelableAtoms)
               + "): its species patterns would be too large.";
    // Builds both texts side by side; tracers and labelable must have one entry per tracer in the
    // same order.
    std::string product;
    std::string counts;
    for (std::size_t t = 0; t < tracers.size(); ++t) {
        product += (t == 0 ? "" : " x ") + std::to_string(std::int64_t{labelable[t]} + 1);
        counts += (t == 0 ? "0 to " + std::to_string(labelable[t]) + " labeled atoms of "
                          : ", 0 to " + std::to_string(labelable[t]) + " of ")
                  + tracers[t].element;
    }
    // After an overflow species holds no usable product, so the message leaves the total out.
    return product + (beyond ? "" : " = " + std::to_string(species)) + " species of "
           + TracerCountWord(tracers.size()) + " tracers (" + counts
           + "), more than the correction handles (" + std::to_string(kMaxSpecies)
           + "): their patterns would be too large.";
}

std::string PositionCountProblem(int labelable, std::size_t positions)
{
    // Every label count from 0 to labelable is an unknown of its own and needs at least one
    // position. With 3 labelable atoms 4 positions pass, while 2 give a message asking for M+0 to
    // M+3.
    const auto speciesCount = static_cast<std::size_t>(labelable) + 1;
    if (positions >= speciesCount)
        return {};
    const std::string needed = "telling the " + std::to_string(speciesCount) + " species with 0 to "
                               + std::to_string(labelable) + " labeled atoms apart needs at least M+0 to M+"
                               + std::to_string(labelable) + ".";
    if (positions == 0)
        return "Nothing was measured, but " + needed;
    if (positions == 1)
        return "Only M+0 was measured, but " + needed;
    return "Only M+0 to M+" + std::to_string(positions - 1) + " were measured (" + std::to_string(positions)
           + " values), but " + needed;
}

std::string MeasuredCountProblem(const SpeciesPatterns& patterns, std::size_t measured)
{
    if (patterns.peaks.empty())
        return PositionCountProblem(patterns.tracers.front().labelable, measured);
    // Here the number must match exactly, since values belong to peaks by index; without a peak
    // list extra positions are accepted.
    if (measured == patterns.peaks.size())
        return {};
    return std::to_string(measured) + " peaks were measured, but telling the " + std::to_string(patterns.peaks.size())
           + " species apart needs every peak from " + patterns.peaks.front().name + " to "
           + patterns.peaks.back().name + ".";
}

// NaN is the one mark for a missing value. A 0 counts as measured, and an infinity is not taken as
// missing but rejected by CorrectCluster.
bool IsUnmeasured(double value) { return std::isnan(value); }

std::size_t MeasuredCount(const std::vector<double>& values)
{
    return static_cast<std::size_t>(std::count_if(values.begin(), values.end(), [](double v) { return !IsUnmeasured(v); }));
}

void ClearUnmeasuredRows(MatrixColumns& columns, const std::vector<double>& values)
{
    // A row of zeros, with a 0 as its measured value, has the residuum 0 for any amounts and so
    // has no influence on the fit. Short columns have no such row to clear.
    for (std::size_t j = 0; j < values.size(); ++j)
        if (IsUnmeasured(values[j]))
            for (std::vector<double>& column : columns)
                if (j < column.size())
                    column[j] = 0;
}

std::string UnmeasuredProblem(const SpeciesPatterns& patterns, const std::vector<double>& measured)
{
    const std::size_t measuredCount = MeasuredCount(measured);
    if (measuredCount == measured.size())
        return {};
    std::vector<std::string> unmeasured;
    for (std::size_t j = 0; j < measured.size(); ++j)
        if (IsUnmeasured(measured[j]))
            unmeasured.push_back(PeakName(patterns, j));
    const std::string notMeasured =
        SpokenList(unmeasured) + (unmeasured.size() == 1 ? " was" : " were") + " not measured";
    const std::size_t species = FitSpeciesCount(patterns);
    const auto lacking = [](std::size_t n) {
        return "the cluster lacks " + std::to_string(n) + (n == 1 ? " position." : " positions.");
    };
    // Fewer values than unknowns can never separate them, so no matrix is needed to tell: 3
    // measured for 5 species lack 2 positions.
    if (measuredCount < species)
        return notMeasured + ": the " + std::to_string(measuredCount) + " measured cannot tell the "
               + std::to_string(species) + " species apart, and " + lacking(species - measuredCount);
    // Equal weights for all positions make the two results below differ only by the rows that are
    // missing.
    const std::vector<double> equal(measured.size(), 1.0);
    MatrixColumns columns = FitMatrix(patterns, measured.size());
    const std::vector<double> complete = CoefficientDeviations(columns, equal);  // takes a copy
    ClearUnmeasuredRows(columns, measured);
    const std::vector<double> left = CoefficientDeviations(columns, equal);
    std::vector<std::string> lost;
    // A species is lost when the gaps raise its deviation above kMaxUnmeasuredNoiseGain times that
    // of the complete measurement. The negated test also counts a NaN as lost.
    for (std::size_t k = 0; k < species; ++k)
        if (!(left[k] <= kMaxUnmeasuredNoiseGain * complete[k]))
            lost.push_back(speciesName(patterns, k));
    if (lost.empty())
        return {};
    // The peaks the species show at all among those measured: each one short
    // of the species is a position the cluster lacks, and at least one is.
    std::size_t showing = 0;
    // The unmeasured rows of columns are already 0 here, so they cannot count as showing.
    for (std::size_t j = 0; j < measured.size(); ++j)
        if (std::any_of(columns.begin(), columns.end(),
                        [&](const std::vector<double>& column) { return j < column.size() && column[j] != 0; }))
            ++showing;
    // Five species over 4 showing peaks lack 1. The comparison comes before the subtraction
    // because unsigned numbers would wrap, and the floor of 1 covers species that stay inseparable
    // although enough peaks show.
    const std::size_t lacks = std::max<std::size_t>(1, species > showing ? species - showing : 0);
    return notMeasured + ": without " + (unmeasured.size() == 1 ? "it" : "them") + " the measured peaks cannot tell "
           + (lost.size() == 1 ? "species " : "the species ") + SpokenList(lost)
           + (lost.size() == species ? " apart" : " apart from the others") + ", and " + lacking(lacks);
}

std::optional<ClusterCorrection> CorrectCluster(const SpeciesPatterns& patterns, const std::vector<double>& measured,
                                                const ProgressReport& progress)
{
    if (const std::string problem = MeasuredCountProblem(patterns, measured.size()); !problem.empty())
        throw CalculationError(problem);
    double largest = 0;
    bool unmeasured = false;
    for (double value : measured) {
        // Has to come before the test for finite values, which would reject the NaN that marks a
        // gap.
        if (IsUnmeasured(value)) {
            unmeasured = true;
            continue;
        }
        if (!std::isfinite(value))
            throw CalculationError("A measured value is not a finite number.");
        largest = std::max(largest, std::abs(value));
    }
    if (unmeasured)
        if (const std::string problem = UnmeasuredProblem(patterns, measured); !problem.empty())
            throw CalculationError(problem);
    // Nothing but zeros is an empty cluster and gives no result, without an error. Values that
    // merely cancel to a sum of 0 go on and throw below.
    if (largest == 0)
        return std::nullopt;

    // Scaled, no sum or product of the fit can leave the range of a double,
    // whatever finite values came in.
    const int exponent = MeasuredScaleExponent(measured);
    // Dividing by a power of two keeps the digits of ordinary values, and ldexp with the same
    // exponent takes the amounts back at the end.
    std::vector<double> scaled = ScaledByPowerOfTwo(measured, exponent);
    for (double& value : scaled)
        if (IsUnmeasured(value))
            value = 0;  // its row of the matrix is 0 too: the fit leaves it out
    const double sum = std::accumulate(scaled.begin(), scaled.end(), 0.0);
    if (!(sum > 0))
        throw CalculationError("The measured values add up to " + sumText(sum, exponent)
                               + ", 0 or less: there is nothing to correct. Negative values are allowed, "
                                 "a total of 0 or less is not.");
    // Below the smallest normal double an amount keeps fewer digits than the
    // fit gives it, down to none at 4.9e-324.
    if (std::ilogb(sum) + exponent < std::numeric_limits<double>::min_exponent - 1)
        throw CalculationError("The measured values are too small: they add up to " + sumText(sum, exponent)
                               + ", below about " + SmallestNumberText()
                               + ", where numbers lose their digits, so the corrected amounts cannot be given in "
                                 "their unit. Multiply the values by a power of ten: the fractions stay the same.");
    // The fit runs on values of a sum of 1, which makes the solver's tolerances
    // independent of the unit they were measured in; where the values cancel
    // out so far that their sum is below the largest of them, on values of
    // largest magnitude 1 instead.
    const double unit = std::max(sum, std::ldexp(largest, -exponent));
    // In effect, 3 and 1 are divided by their sum 4 and become 0.75 and 0.25, while 1 and -0.9,
    // whose sum 0.1 is below the largest magnitude, are divided by 1 and stay as they are.
    for (double& value : scaled)
        value /= unit;
    MatrixColumns matrix = FitMatrix(patterns, measured.size());
    // Goes together with the zeros put into scaled: without it the fit would treat each gap as a
    // measured 0 and pull the amounts down.
    if (unmeasured)
        ClearUnmeasuredRows(matrix, measured);
    const std::vector<double> x = SolveNnls(matrix, scaled, progress);
    const double total = std::accumulate(x.begin(), x.end(), 0.0);
    // total is the divisor of the fractions and enrichments below, so an all-zero solution has to
    // end here.
    if (!(total > 0))
        throw CalculationError("No species fits the measured values: every corrected amount comes out 0. "
                               + noFitReason(patterns, measured.size()));

    ClusterCorrection result;
    for (std::size_t k = 0; k < x.size(); ++k) {
        // Multiplying by unit undoes the division above and ldexp the power of two. ldexp comes
        // last, so the only overflow to expect is that of the final amount, which the next test
        // catches.
        result.amounts.push_back(std::ldexp(x[k] * unit, exponent));
        if (!std::isfinite(result.amounts.back()))
            throw CalculationError("The measured values are too large: the corrected amount of species "
                                   + speciesName(patterns, k) + " lies beyond the range of numbers (about "
                                   + LargestNumberText() + ").");
        // Needs neither unit nor exponent, since both would cancel out; the fractions add up to 1
        // up to rounding.
        result.fractions.push_back(x[k] / total);
    }
    result.meanEnrichments = meanEnrichments(patterns, x, total);
    // With productLabelable set, entry 1 of a species' labels is read as its count for the
    // product, so every label list must then have at least two entries. The first member speaks
    // for a merged peak.
    if (patterns.productLabelable && *patterns.productLabelable > 0) {
        double labeledAtoms = 0;
        for (std::size_t k = 0; k < x.size(); ++k)
            labeledAtoms += static_cast<double>(patterns.labels[FitSpeciesMembers(patterns, k).front()][1]) * x[k];
        result.productMeanEnrichment = labeledAtoms / (*patterns.productLabelable * total);
    }
    // Residua are shares of the measured sum: 1 where the fit ran on a sum of 1.
    const double perSum = unit / sum;
    double squares = 0;
    for (std::size_t j = 0; j < measured.size(); ++j) {
        // The NaN is kept in the residua so that they line up with the measured values, and it is
        // left out of squares, which it would turn into NaN.
        if (IsUnmeasured(measured[j])) {
            result.residua.push_back(measured[j]);
            continue;
        }
        double fitted = 0;
        // Beyond the end of a shorter column the species contributes nothing.
        for (std::size_t k = 0; k < x.size(); ++k)
            fitted += j < matrix[k].size() ? matrix[k][j] * x[k] : 0.0;
        const double residuum = scaled[j] - fitted;
        // For the values 1 and -0.9 the unit is 1 and the sum 0.1, so perSum is 10 and a residuum
        // of 0.02 is reported as 0.2 of the sum.
        result.residua.push_back(residuum * perSum);
        squares += residuum * residuum;
    }
    // The root of the summed squares, not of their mean: residua of 0.03 and 0.04 give 0.05
    // however many other peaks fit exactly.
    result.misfit = std::sqrt(squares) * perSum;
    // perSum can become infinite where the sum is tiny beside the largest value. The negated test
    // then catches both an infinite misfit and the NaN of infinity times 0.
    if (!(result.misfit <= kMaxMisfit))
        throw CalculationError("The measured values cancel out too far: they add up to "
                               + sumText(sum, exponent) + " beside a largest magnitude of "
                               + NumberToText(largest, '.')
                               + ", and the misfit as a share of that sum lies beyond the range of numbers.");
    return result;
}

TracerValues ReportedEnrichments(const ClusterCorrection& correction)
{
    // The product's value goes after those of the tracers, so each tracer keeps its index; without
    // one the list is no longer than meanEnrichments.
    TracerValues enrichments = correction.meanEnrichments;
    if (correction.productMeanEnrichment)
        enrichments.push_back(correction.productMeanEnrichment);
    return enrichments;
}

ScaledCluster ScaleCluster(const std::vector<double>& measured, const ClusterCorrection& correction)
{
    // One exponent, taken from the measured values, serves both the values and the amounts, so
    // their ratio is kept. Fractions, enrichments, residua and misfit are ratios already and are
    // copied unchanged.
    const int exponent = MeasuredScaleExponent(measured);
    ScaledCluster scaled{ScaledByPowerOfTwo(measured, exponent), correction};
    scaled.correction.amounts = ScaledByPowerOfTwo(std::move(scaled.correction.amounts), exponent);
    return scaled;
}
