/*
 * Chooses the species builder that fits a correction model, and gives the limit, texts and notes
 * that go with that choice. BuildModelPatterns first refuses models and molecules it cannot
 * handle, then tries MS/MS, ultra-high resolution, several tracers and one tracer in that order;
 * the later branches rely on the earlier ones having returned. ModelCorrectionLimit finds the
 * high-resolution limit without building patterns, and ModelNotes reads the notes that the build
 * left in them. The model must hold at least one tracer, because the first is taken unchecked.
 */
#include "correction_model.h"

#include "calculation_error.h"
#include "number_text.h"
#include "peak_pooling.h"
#include "resolved_species.h"
#include "species_atoms.h"
#include "tandem_species.h"
#include "tracer_species.h"
#include "ultra_species.h"

#include <numeric>

namespace {

constexpr char kDecimalPoint = '.';

constexpr const char* kUltraNote = "Ultra-high resolution: each peak holds the tracer elements' own isotopes alone; "
                                   "every other isotopologue is resolved.";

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
    // Reached only by a value that is none of the enumerators; without it such a value would run
    // off the function's end.
    return {};
}

// Throws where the species of the formula's atoms of each tracer element (the
// labelable count for one tracer, where it is one of them) are too many,
// counted from the formula's terms: a formula too large to correct costs no
// more than its text.
void checkSpeciesCount(const LabeledMolecule& molecule, const CorrectionModel& model)
{
    std::vector<int> labelable;
    for (const Tracer& tracer : model.tracers) {
        const int atoms = ElementAtoms(molecule.formula, tracer.element);
        // The given count is used only for a single tracer and within 0 .. atoms. With 6 atoms of
        // the element, a labelable count of 3 is counted as 3, but 9, -1 or none as 6.
        const bool own = model.tracers.size() == 1 && molecule.labelable && *molecule.labelable >= 0
                         && *molecule.labelable <= atoms;
        labelable.push_back(own ? *molecule.labelable : atoms);
    }
    if (std::string problem = SpeciesCountProblem(model.tracers, labelable); !problem.empty())
        throw CalculationError(problem);
}

}  // namespace

std::string PeakLayout(const ModelledPatterns* modelled)
{
    // A tab ends each name, so that the peaks "A", "BC" and "AB", "C" give different layouts.
    // Order counts too: the same names in another order do not compare equal.
    std::string layout;
    if (modelled)
        for (const LabelPeak& peak : modelled->patterns.peaks)
            layout += peak.name + '\t';
    return layout;
}

std::vector<TracerLabel> ModelTracerLabels(const LabeledMolecule& molecule, const CorrectionModel& model)
{
    std::vector<TracerLabel> labels;
    for (const Tracer& tracer : model.tracers)
        labels.push_back({tracer, model.tracers.size() == 1 ? molecule.labelable : std::nullopt, model.tracerOptions});
    return labels;
}

SpeciesPatterns BuildModelPatterns(const IsotopeTable& table, const std::string& tableName,
                                   const LabeledMolecule& molecule, const CorrectionModel& model,
                                   const ProgressReport& progress)
{
    // MS/MS comes first because TandemModelProblem has rules of its own. Once it finds nothing,
    // there is one tracer and no high resolution, so the front tracer is the whole set.
    if (model.tandem) {
        if (std::string problem = TandemModelProblem(model); !problem.empty())
            throw CalculationError(problem);
        return BuildTandemPatterns(table, tableName, molecule, model.tracers.front(), model.tracerOptions);
    }
    if (model.tracers.size() > 1)
        if (std::string problem = TracersProblem(model.tracers); !problem.empty())
            throw CalculationError(problem);
    checkSpeciesCount(molecule, model);
    const std::vector<TracerLabel> labels = ModelTracerLabels(molecule, model);
    // Asked before the number of tracers, since this builder takes one or several; after the next
    // test, several tracers would never reach it.
    if (model.ultraResolution)
        return BuildUltraPatterns(table, tableName, molecule, labels, progress);
    if (labels.size() > 1)
        return BuildTracerGridPatterns(table, tableName, molecule, labels, model.resolution, progress);
    const Tracer& tracer = model.tracers.front();
    if (!model.resolution)
        return BuildSpeciesPatterns(table, tableName, molecule, tracer, model.tracerOptions);
    ResolvedSpeciesPatterns resolved
        = BuildResolvedSpeciesPatterns(table, tableName, molecule, tracer, model.tracerOptions, *model.resolution);
    // Only the patterns are returned, so the limit and the pooling note must be stored in them
    // before the rest of resolved is dropped; ModelNotes later reads the note from there.
    resolved.patterns.limit = resolved.limit;
    resolved.patterns.limitNote = PoolingNote(resolved.limit, resolved.pooling);
    // A member of a local is not moved implicitly on return, so without std::move the patterns
    // would be copied.
    return std::move(resolved.patterns);
}

std::string TandemModelProblem(const CorrectionModel& model)
{
    if (model.tracers.size() > 1)
        return "MS/MS correction is modelled for one tracer; " + TracerCountWord(model.tracers.size())
               + " tracers are given.";
    if (model.resolution || model.ultraResolution)
        return std::string("MS/MS correction is modelled at low resolution only: a model of the product ion's and "
                           "the neutral loss's fine structure does not exist yet. Leave out --resolution.");
    return {};
}

std::optional<double> ModelCorrectionLimit(const IsotopeTable& table, const std::string& tableName,
                                           const LabeledMolecule& molecule, const CorrectionModel& model)
{
    if (!model.resolution || model.ultraResolution || model.tandem)
        return std::nullopt;
    if (model.tracers.size() == 1)
        return ResolvedCorrectionLimit(table, tableName, molecule, model.tracers.front(), model.tracerOptions,
                                       *model.resolution);
    // Declared outside the try so that CorrectionLimit can run after it. Inside, its
    // CalculationError for an unusable resolution would be caught and turned into nullopt, and the
    // caller would never see it.
    std::optional<double> mass;
    try {
        const std::vector<TracerLabel> labels = ModelTracerLabels(molecule, model);
        const std::vector<SpeciesAtoms> atoms
            = ReadTracerAtoms(table, tableName, molecule, labels, LabelMassMatch::Exact);
        double light = 0;
        for (const SpeciesAtoms& tracer : atoms)
            light += tracer.labelable * tracer.lightMass;
        // The other atoms count with their lightest isotope, the first in masses: 5 atoms of a
        // kind with masses 1.0078 and 2.0141 add 5 * 1.0078 = 5.039 to the tracers' light mass.
        const std::vector<AtomKind> fixed = FixedAtoms(atoms, labels);
        mass = std::accumulate(fixed.begin(), fixed.end(), light,
                               [](double sum, const AtomKind& kind) { return sum + kind.count * kind.masses.front(); });
    } catch (const CalculationError&) {
        return std::nullopt;  // the patterns' build says why
    }
    return CorrectionLimit(*model.resolution, *mass);
}

const SpeciesPatterns* SeveralTracerPatterns(const ModelledPatterns* modelled)
{
    // The pointer leads into modelled itself, so it must not be used after modelled is gone.
    return modelled != nullptr && !modelled->patterns.peaks.empty() ? &modelled->patterns : nullptr;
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

std::string ModelVariant(const CorrectionModel& model)
{
    // Formula, resolving power, charge and, unless the formula is constant, the reference m/z make
    // up the key. What asked for the resolution is not in it, so models that differ only in
    // askedBy share a key.
    return model.resolution ? ResolutionText(*model.resolution) : std::string();
}

std::vector<std::string> ModelNotes(const CorrectionModel& model, const SpeciesPatterns& patterns)
{
    std::vector<std::string> notes;
    if (model.resolution) {
        notes.push_back("High resolution: " + ResolutionText(*model.resolution) + ".");
        notes.push_back(patterns.limitNote);
    } else if (model.ultraResolution) {
        notes.emplace_back(kUltraNote);
    }
    notes.insert(notes.end(), patterns.mergedNotes.begin(), patterns.mergedNotes.end());
    return notes;
}
