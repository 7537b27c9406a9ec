#include "isocorrector_molecules.h"

#include "calculation_error.h"
#include "csv_table.h"
#include "message_text.h"
#include "tsv_table.h"

#include <algorithm>
#include <optional>

bool IsMoleculesFile(std::string_view text) { return CsvFirstHeaderField(text) == kMoleculesFirstColumn; }

MoleculesFile ReadMoleculesFile(std::string_view text, const std::string& fileName)
{
    const CsvTable table = ReadCsvTable(text, fileName);
    const std::size_t nameColumn = table.column(kMoleculesFirstColumn);
    const std::size_t formulaColumn = table.column(kProductIonColumn);
    const std::optional<std::size_t> lossColumn = table.findColumn(kNeutralLossColumn);

    MoleculesFile file{fileName, table.header.lineNumber, {}};
    for (const CsvLine& line : table.records) {
        const std::string& name = table.field(line, nameColumn);
        if (name.empty())
            throw CalculationError(table.place(line, nameColumn) + ": the molecule has no name.");
        const auto twice = std::find_if(file.molecules.begin(), file.molecules.end(),
                                        [&](const MoleculeRow& row) { return row.name == name; });
        if (twice != file.molecules.end())
            throw CalculationError(table.place(line, nameColumn) + ": the molecule " + InputExcerpt(name)
                                   + " is given twice, also on line " + std::to_string(twice->lineNumber) + ".");
        const std::size_t loss = lossColumn.value_or(table.header.fields.size());
        if (!table.field(line, loss).empty())
            throw CalculationError(table.place(line, loss) + ": " + InputExcerpt(name)
                                   + " is an MS/MS product ion with a neutral loss; MS/MS data is not corrected "
                                     "from these files yet.");
        const std::string& formula = table.field(line, formulaColumn);
        MoleculeRow row{line.lineNumber, name, {}, table.place(line, formulaColumn)};
        if (formula.empty())
            throw CalculationError(row.formulaPlace + ": the molecule " + InputExcerpt(name) + " has no formula.");
        try {
            row.formula = ParseLabelableFormula(formula);
        } catch (const CalculationError& e) {
            throw CalculationError(row.formulaPlace + ": " + e.what());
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

std::string MetabolitesTableText(const MoleculesFile& molecules, const std::vector<Tracer>& tracers)
{
    std::string text;
    std::size_t line = 1;
    const auto lineUpTo = [&](std::size_t number) {
        for (; line < number; ++line)
            text += '\n';
    };
    lineUpTo(molecules.headerLine);
    text += "name\tformula\tlabelable\n";
    ++line;
    for (const MoleculeRow& row : molecules.molecules) {
        lineUpTo(row.lineNumber);
        LabeledMolecule molecule;
        try {
            molecule = MoleculeOf(row.formula, "", tracers);
        } catch (const CalculationError& e) {
            throw CalculationError(row.formulaPlace + ": " + e.what());
        }
        text += TsvField(row.name) + '\t' + molecule.formula + '\t'
                + (molecule.labelable ? std::to_string(*molecule.labelable) : std::string()) + '\n';
        ++line;
    }
    return text;
}
