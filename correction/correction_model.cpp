#include "correction_model.h"

#include "number_text.h"
#include "peak_pooling.h"
#include "resolved_species.h"

namespace {

constexpr char kDecimalPoint = '.';

std::string formulaName(ResolutionFormula formula)
{
    switch (formula) {
        case ResolutionFormula::Orbitrap:
            return "Orbitrap";
        case ResolutionFormula::FtIcr:
            return "FT-ICR";
        case ResolutionFormula::Constant:
            return "constant";
    }
    return {};
}

}  // namespace

ModelPatterns BuildModelPatterns(const IsotopeTable& table, const std::string& tableName,
                                 const LabeledMolecule& molecule, const Tracer& tracer, const CorrectionModel& model)
{
    if (!model.resolution)
        return {BuildSpeciesPatterns(table, tableName, molecule, tracer, model.tracerOptions), {}};
    ResolvedSpeciesPatterns resolved
        = BuildResolvedSpeciesPatterns(table, tableName, molecule, tracer, model.tracerOptions, *model.resolution);
    return {std::move(resolved.patterns), PoolingNote(resolved.limit, resolved.pooling)};
}

std::string ResolutionText(const Resolution& resolution)
{
    const std::string power = NumberToText(resolution.resolvingPower, kDecimalPoint);
    std::string text = formulaName(resolution.formula);
    if (resolution.formula == ResolutionFormula::Constant)
        text += ", resolving power " + power + " at every m/z";
    else
        text += ", resolving power " + power + " at m/z " + NumberToText(resolution.referenceMz, kDecimalPoint);
    return text + ", charge " + std::to_string(resolution.charge);
}

std::vector<std::string> ModelNotes(const CorrectionModel& model, const std::string& poolingNote)
{
    if (!model.resolution)
        return {};
    return {"High resolution: " + ResolutionText(*model.resolution) + ".", poolingNote};
}
