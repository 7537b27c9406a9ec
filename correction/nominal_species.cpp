#include "nominal_species.h"

#include "calculation_error.h"
#include "calculation_stop.h"
#include "exact_pattern.h"
#include "formula_parser.h"
#include "number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace {

// A table line for kind with its masses at their nearest whole numbers; a mass
// beyond ExactAbundances's bound stays as it is, for its message.
void addLine(IsotopeTable& table, const AtomKind& kind)
{
    ElementRow row;
    row.symbol = kind.symbol;
    row.isotopeCount = static_cast<double>(kind.masses.size());
    row.fileLine = table.ElementInfo.size() + 1;
    IsotopeRow cells{};
    for (std::size_t i = 0; i < kind.masses.size() && 2 * i + 1 < cells.size(); ++i) {
        const double mass = kind.masses[i];
        cells[2 * i] = std::abs(mass) <= kMaxExactMass ? std::round(mass) : mass;
        cells[2 * i + 1] = kind.abundances[i];
    }
    table.ElementInfo.push_back(std::move(row));
    table.IsotopeData.push_back(cells);
}

}  // namespace

SpeciesPatterns BuildNominalSpeciesPatterns(const IsotopeTable& table, const std::string& tableName,
                                            const LabeledMolecule& molecule, const Tracer& tracer,
                                            const TracerOptions& options)
{
    SpeciesAtoms atoms = ReadSpeciesAtoms(table, tableName, molecule, tracer, options, LabelMassMatch::NearestWholeNumber);
    const auto light = static_cast<std::int64_t>(std::round(atoms.lightMass));
    const auto heavy = static_cast<std::int64_t>(std::round(atoms.heavyMass));
    if (heavy <= light)
        throw CalculationError("The heaviest isotope of the label symbol " + tracer.labelSymbol + " ("
                               + std::to_string(heavy) + " as a whole number) is not heavier than the lightest of "
                               + tracer.element + " (" + std::to_string(light) + ") in the isotope table " + tableName
                               + ": at low resolution a labeled atom would not change the mass.");
    const std::int64_t step = heavy - light;

    // The kinds as lines of a table of their own. Unlabeled atoms of natural
    // composition share the element's line with its fixed atoms, as they do in
    // BuildSpeciesPatterns; the lightest-isotope kind gets a symbol no formula
    // can write.
    const std::string unlabeledSymbol
        = options.tracerNaturalAbundance ? tracer.element : tracer.element + " (lightest isotope)";
    atoms.unlabeled.symbol = unlabeledSymbol;
    atoms.labeled.symbol = tracer.labelSymbol;
    // The lines stand in the order of the table's own, as the exact pattern
    // multiplies its elements in line order: the same arithmetic as
    // BuildSpeciesPatterns's, so the same numbers to the last digit.
    std::vector<std::pair<int, const AtomKind*>> ordered;
    const auto tableOrder = [&](const AtomKind& kind, int after) {
        const std::int16_t line = StringToIndices({kind.symbol}, table.ElementInfo).front();
        ordered.emplace_back(2 * line + after, &kind);
    };
    for (const AtomKind& kind : atoms.fixed)
        tableOrder(kind, 0);
    tableOrder(atoms.labeled, 0);
    const bool unlabeledShared = std::any_of(atoms.fixed.begin(), atoms.fixed.end(),
                                             [&](const AtomKind& kind) { return kind.symbol == unlabeledSymbol; });
    if (!unlabeledShared) {
        // The lightest-isotope kind has no line of its own: it follows its element's.
        const std::int16_t line = StringToIndices({tracer.element}, table.ElementInfo).front();
        ordered.emplace_back(2 * line + (options.tracerNaturalAbundance ? 0 : 1), &atoms.unlabeled);
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    IsotopeTable kinds;
    for (const auto& [order, kind] : ordered)
        addLine(kinds, *kind);

    std::vector<std::string> shared;
    std::int64_t base = 0;
    for (const AtomKind& kind : atoms.fixed) {
        shared.insert(shared.end(), static_cast<std::size_t>(kind.count), kind.symbol);
        base += kind.count * static_cast<std::int64_t>(std::round(kind.masses.front()));
    }
    base += atoms.labelable * light;

    SpeciesPatterns patterns;
    SetOneTracer(patterns, tracer, atoms.labelable, atoms.elementCount, static_cast<int>(step));
    std::size_t longest = 0;
    for (int k = 0; k <= atoms.labelable; ++k) {
        ThrowIfStopped();
        std::vector<std::string> symbols = shared;
        symbols.insert(symbols.end(), static_cast<std::size_t>(k), tracer.labelSymbol);
        symbols.insert(symbols.end(), static_cast<std::size_t>(atoms.labelable - k), unlabeledSymbol);
        const std::vector<LeafRow> rows = ExactAbundances(kinds, symbols, tableName);
        // Scaled back to a sum of 1 after the exact pattern's trimmed tails.
        const double total = std::accumulate(rows.begin(), rows.end(), 0.0,
                                             [](double sum, const LeafRow& row) { return sum + row[1]; });
        std::vector<double> column;
        for (const LeafRow& row : rows) {
            const std::int64_t offset = static_cast<std::int64_t>(row[0]) - base;
            if (offset < 0 || offset % step != 0)
                continue;  // between positions: not measured
            const auto position = static_cast<std::size_t>(offset / step);
            if (column.size() <= position)
                column.resize(position + 1, 0.0);
            column[position] += row[1] / total;
        }
        longest = std::max(longest, column.size());
        patterns.species.push_back(std::move(column));
    }
    for (std::vector<double>& column : patterns.species)
        column.resize(longest, 0.0);
    return patterns;
}
