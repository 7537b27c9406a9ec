/*
 * Turns the input files of a correction, whether in the program's own formats or IsoCorrectoR's,
 * into one set of texts, views and tracers, and later translates messages back.
 * ReadCorrectionInputs fills inputs and may change model, so it has to run before
 * CorrectWithInputs and before model is used. What links the two is longMeasurements: when set,
 * CorrectWithInputs puts a FilePlaceSink before the caller's sink, so that messages about the
 * converted measurements name places in the file the user gave.
 */
#include "isocorrector_inputs.h"

#include "calculation_error.h"
#include "isocorrector_elements.h"
#include "isocorrector_measurements.h"
#include "isocorrector_molecules.h"
#include "message_text.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> elementsOf(const std::vector<Tracer>& tracers)
{
    std::vector<std::string> elements;
    for (const Tracer& tracer : tracers)
        elements.push_back(tracer.element);
    return elements;
}

}  // namespace

void ReadCorrectionInputs(const std::filesystem::path& table, const BatchTablesReader& readBatch,
                          const std::optional<std::string>& groupBy, CorrectionModel& model,
                          CorrectionInputTexts& inputs)
{
    const std::string tableName = PathForMessage(table);
    const std::string tableText = ReadIsotopeTableFile(table, tableName);
    std::optional<ElementsFile> elements;
    // The content decides, not the file's name. With an elements file inputs.table stays unset
    // until the tracers are chosen below.
    if (IsElementsFile(tableText))
        elements = ReadElementsFile(tableText, tableName);
    else
        inputs.table = ParseIsotopeTable(tableText, tableName);

    std::optional<MoleculesFile> molecules;
    if (readBatch) {
        inputs.tables = readBatch(inputs.texts);
        if (inputs.texts.metabolites && IsMoleculesFile(*inputs.texts.metabolites))
            molecules = ReadMoleculesFile(*inputs.texts.metabolites, inputs.tables->metabolitesName);
    }

    // This waits for the molecules, because their Lab terms choose the tracers: terms naming C and
    // N ask for a tracer of each, which then needs ultra resolution.
    if (elements) {
        std::vector<std::string> tracerElements = molecules ? LabelElements(*molecules) : std::vector<std::string>();
        if (tracerElements.empty())
            tracerElements = elementsOf(model.tracers);
        inputs.tracerNote = UseElementsTracers(*elements, tracerElements, model);
        inputs.table = std::move(elements->table);
        if (model.tracers.size() > 1 && !model.ultraResolution)
            throw CalculationError(tableName + " and the molecules give " + TracerCountWord(model.tracers.size())
                                   + " tracers: several tracers are corrected at ultra-high resolution only "
                                     "(--resolution ultra).");
    }
    // A single typed cluster ends here, with its isotope table and tracers already settled.
    if (!inputs.tables)
        return;

    if (molecules) {
        // A Lab term of an element no tracer is of would be left out unsaid.
        const std::vector<std::string> tracerElements = elementsOf(model.tracers);
        for (const std::string& element : LabelElements(*molecules))
            if (std::find(tracerElements.begin(), tracerElements.end(), element) == tracerElements.end())
                throw CalculationError(inputs.tables->metabolitesName + " marks labelable atoms of " + element
                                       + ", which no tracer of the run is of: give it as a tracer (--tracer "
                                       + element + "=SYMBOL), or an elements file that gives its tracer isotope.");
        // tables views texts, so the view is set anew once the string is replaced; the old one
        // would refer to text that is gone.
        inputs.texts.metabolites = MetabolitesTableText(*molecules, model.tracers);
        inputs.tables->metabolites = *inputs.texts.metabolites;
    }
    if (IsIsoCorrectoRMeasurements(inputs.texts.measurements)) {
        if (groupBy)
            throw CalculationError("--group-by reads a column of the measurements table, and "
                                   + inputs.tables->measurementsName
                                   + ", IsoCorrectoR's measurements file, has none.");
        MeasuredMolecules measured;
        if (molecules) {
            measured.known = true;
            measured.tandem = HasTandemMolecules(*molecules);
            for (const MoleculeRow& row : molecules->molecules) {
                measured.names.insert(row.name);
                if (!row.neutralLoss.empty())
                    measured.tandemNames.insert(row.name);
            }
        }
        // Runs after the tracers are final and while measurementsName is still the file's own,
        // since both go into the conversion.
        inputs.longMeasurements = LongMeasurementsText(inputs.texts.measurements, inputs.tables->measurementsName,
                                                       measured, model.tracers);
        // Only the text moves out; the places stay in longMeasurements, where FilePlaceSink looks
        // them up.
        inputs.texts.measurements = std::move(inputs.longMeasurements->text);
        inputs.tables->measurementsName = LongMeasurementsName(inputs.tables->measurementsName);
        inputs.tables->measurements = inputs.texts.measurements;
    }
}

void FilePlaceSink::cluster(const BatchCluster& cluster)
{
    // The cluster comes as const, so the rewriting is done on a copy.
    BatchCluster placed = cluster;
    for (std::vector<std::string>* lines : {&placed.warnings, &placed.notes})
        for (std::string& line : *lines)
            line = FilePlaces(line, measurements_);
    // A problem's place is rewritten apart from its cause, so that its origin
    // still tells where the cause starts and which of the file's lines it is about.
    for (std::size_t p = 0; p < placed.problems.size(); ++p) {
        std::string& message = placed.problems[p];
        // Without an origin, or with a cause at 0, there is no boundary to keep, and the whole
        // message is rewritten.
        if (p >= placed.problemOrigins.size() || placed.problemOrigins[p].causeAt == 0) {
            message = FilePlaces(message, measurements_);
            continue;
        }
        ProblemOrigin& origin = placed.problemOrigins[p];
        const std::string where = FilePlaces(message.substr(0, origin.causeAt), measurements_);
        message = where + message.substr(origin.causeAt);
        // The rewritten place may differ in length: if 20 characters become 27, causeAt moves from
        // 20 to 27.
        origin.causeAt = static_cast<std::uint32_t>(where.size());
        // Line kLongFirstValueLine belongs to places[0], the next to places[1]. The lower bound is
        // tested first so that the subtraction cannot wrap; a line outside the range keeps its
        // number.
        if (origin.line >= kLongFirstValueLine && origin.line - kLongFirstValueLine < measurements_.places.size())
            origin.line = static_cast<std::uint32_t>(measurements_.places[origin.line - kLongFirstValueLine].first);
    }
    sink_.cluster(placed);
}

std::size_t CorrectWithInputs(const CorrectionInputTexts& inputs, CorrectionSink& sink,
                              const std::function<std::size_t(CorrectionSink&)>& correct)
{
    if (!inputs.tracerNote.empty())
        sink.note(inputs.tracerNote);
    if (!inputs.longMeasurements)
        return correct(sink);
    // placed lives only for this call and refers to inputs and sink, so correct must not keep it.
    FilePlaceSink placed(*inputs.longMeasurements, sink);
    return correct(placed);
}
