/*
 * Reads a CSV of molecules into checked rows and writes them out again as the tab-separated
 * metabolites table. ReadMoleculesFile parses the formulas and keeps, for each row, the line it
 * stands on; LabelElements, HasTandemMolecules and MetabolitesTableText work from those rows. The
 * table needs the tracers, so it can be made only once they are known. One neutral loss anywhere
 * changes the columns of the whole table.
 */
#include "isocorrector_molecules.h"

#include "calculation_error.h"
#include "csv_table.h"
#include "formula_parser.h"
#include "message_text.h"
#include "tsv_table.h"

#include <algorithm>
#include <map>
#include <optional>

bool IsMoleculesFile(std::string_view text) { return CsvFirstHeaderField(text) == kMoleculesFirstColumn; }

MoleculesFile ReadMoleculesFile(std::string_view text, const std::string& fileName)
{
    const CsvTable table = ReadCsvTable(text, fileName);
    const std::size_t nameColumn = table.column(kMoleculesFirstColumn);
    const std::size_t formulaColumn = table.column(kMoleculesProductIonColumn);
    const std::optional<std::size_t> lossColumn = table.findColumn(kMoleculesNeutralLossColumn);

    MoleculesFile file{fileName, table.header.lineNumber, {}};
    std::map<std::string, std::size_t, std::less<>> lineOf;  // molecule -> its line
    for (const CsvLine& line : table.records) {
        const std::string& name = table.field(line, nameColumn);
        if (name.empty())
            throw CalculationError(table.place(line, nameColumn) + ": the molecule has no name.");
        if (const auto [twice, added] = lineOf.emplace(name, line.lineNumber); !added)
            throw CalculationError(table.place(line, nameColumn) + ": the molecule " + InputExcerpt(name)
                                   + " is given twice, also on line " + std::to_string(twice->second) + ".");
        const std::string& formula = table.field(line, formulaColumn);
        // Filled by position, so the order has to be that of MoleculeRow's fields; several are
        // strings, and a swap of two would still compile.
        MoleculeRow row{line.lineNumber, name, {}, table.place(line, formulaColumn), formula, {}, {}};
        if (formula.empty())
            throw CalculationError(row.formulaPlace + ": the molecule " + InputExcerpt(name) + " has no formula.");
        try {
            row.formula = ParseLabelableFormula(formula);
        } catch (const CalculationError& e) {
            throw CalculationError(row.formulaPlace + ": " + e.what());
        }
        // Without a neutral loss column this is an index past the header's fields, and the code
        // counts on table.field giving an empty text for it: the row is then an MS one.
        const std::size_t lossField = lossColumn.value_or(table.header.fields.size());
        row.neutralLoss = table.field(line, lossField);
        if (!row.neutralLoss.empty()) {
            try {
                row.loss = ParseLabelableFormula(row.neutralLoss);
            } catch (const CalculationError& e) {
                throw CalculationError(table.place(line, lossField) + ": " + e.what());
            }
        }
        file.molecules.push_back(std::move(row));
    }
    return file;
}

std::vector<std::string> LabelElements(const MoleculesFile& molecules)
{
    std::vector<std::string> elements;
    for (const MoleculeRow& row : molecules.molecules)
        for (const LabelableCount& count : row.formula.counts)
            if (std::find(elements.begin(), elements.end(), count.element) == elements.end())
                elements.push_back(count.element);
    return elements;
}

bool HasTandemMolecules(const MoleculesFile& molecules)
{
    return std::any_of(molecules.molecules.begin(), molecules.molecules.end(),
                       [](const MoleculeRow& row) { return !row.neutralLoss.empty(); });
}

namespace {

// The labelable atoms of tracer's element in the product ion and the neutral
// loss together: each part's Lab count, or all of its atoms; none when
// neither part gives a count, every atom of the precursor then labelable.
std::optional<int> tandemLabelable(const MoleculeRow& row, const Tracer& tracer)
{
    const std::optional<int> product = LabelableAtoms(row.formula, tracer.element);
    const std::optional<int> loss = LabelableAtoms(row.loss, tracer.element);
    if (!product && !loss)
        return std::nullopt;
    const auto all = [&](const LabelableFormula& part) {
        FormulaTerms terms;
        ParseFormulaTerms(part.formula, terms);
        int atoms = 0;
        for (const FormulaTerm& term : terms.terms)
            atoms += term.symbol == tracer.element ? term.count : 0;
        return atoms;
    };
    // A part without a count of its own gives all its atoms of the element once the other part has
    // one: product ion C10LabC4 with neutral loss C2 gives 4 + 2 = 6. An empty neutral loss adds
    // 0.
    return product.value_or(all(row.formula)) + (row.loss.formula.empty() ? 0 : loss.value_or(all(row.loss)));
}

}  // namespace

std::string MetabolitesTableText(const MoleculesFile& molecules, const std::vector<Tracer>& tracers)
{
    const bool tandem = HasTandemMolecules(molecules);
    std::string text;
    std::size_t line = 1;
    const auto lineUpTo = [&](std::size_t number) {
        for (; line < number; ++line)
            text += '\n';
    };
    lineUpTo(molecules.headerLine);
    text += tandem ? "name\tformula\tlabelable\tfragment\tneutral_loss\n" : "name\tformula\tlabelable\n";
    ++line;
    for (const MoleculeRow& row : molecules.molecules) {
        lineUpTo(row.lineNumber);
        LabeledMolecule molecule;
        try {
            molecule = MoleculeOf(row.formula, "", tracers);
            // MoleculeOf is given the product ion only; for one tracer its count is replaced by
            // that of both parts, as the formula written below is the precursor's.
            if (tandem && tracers.size() == 1)
                molecule.labelable = tandemLabelable(row, tracers.front());
        } catch (const CalculationError& e) {
            throw CalculationError(row.formulaPlace + ": " + e.what());
        }
        // The two formulas are joined as text, so an element may stand in the result twice: C4H6
        // and CO2 give C4H6CO2. The labelable field stays empty when there is no count.
        text += TsvField(row.name) + '\t' + molecule.formula + row.loss.formula + '\t'
                + (molecule.labelable ? std::to_string(*molecule.labelable) : std::string());
        if (tandem)
            text += '\t' + TsvField(row.productIon) + '\t' + TsvField(row.neutralLoss);
        text += '\n';
        ++line;
    }
    return text;
}
