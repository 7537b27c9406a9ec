#include "resolved_species.h"

#include "calculation_error.h"
#include "calculation_stop.h"
#include "fine_structure.h"
#include "message_text.h"
#include "number_text.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Tracer isotopes this close to a whole number of steps above the light one
// shift a pattern by whole peaks (the label's masses are its element's).
constexpr double kOnStepTolerance = 1e-9;

bool isWhole(double mass) { return std::floor(mass) == mass; }

// The peaks that isotopologues fall into, collected probability by probability.
class PeakColumn {
public:
    PeakColumn(double centre, double step, double limit) : centre_(centre), step_(step), limit_(limit) {}

    void add(double mass, double probability)
    {
        const std::optional<std::size_t> position = ResolvedPosition(mass, centre_, step_, limit_);
        if (!position)
            return;  // resolved away
        const std::size_t j = *position;
        if (column_.size() <= j)
            column_.resize(j + 1, 0.0);
        column_[j] += probability;
    }

    // The column scaled by total, the probability of everything visited.
    std::vector<double> take(double total)
    {
        for (double& value : column_)
            value /= total;
        return std::move(column_);
    }

private:
    double centre_;
    double step_;
    double limit_;
    std::vector<double> column_;
};

// Positions of a convolution worked out together, each sum in a register of its own.
constexpr std::size_t kConvolutionLanes = 4;

// result = a convolved with b: result[t] the sum of a[i] * b[t - i], added up
// from i = 0 on as a running sum from 0 (the order that gives every column
// its bits). The positions are worked out kConvolutionLanes at a time, each
// lane adding its terms in that order, and 0 where its b runs out, which
// leaves a sum of non-negative terms as it is; no position is stored before
// its sum is complete. padded is room for b with zeros around it; result may
// be neither a nor b, and both keep their room.
void convolveInto(const std::vector<double>& a, const std::vector<double>& b, std::vector<double>& result,
                  std::vector<double>& padded)
{
    constexpr std::size_t lanes = kConvolutionLanes;
    const std::size_t size = a.size() + b.size() - 1;
    padded.assign(b.size() + 2 * (lanes - 1), 0.0);
    std::copy(b.begin(), b.end(), padded.begin() + static_cast<std::ptrdiff_t>(lanes - 1));
    result.resize(size);
    for (std::size_t first = 0; first < size; first += lanes) {
        // The terms of any lane of the block: lane w of term i takes b[first + w - i].
        const std::size_t low = first + 1 >= b.size() ? first + 1 - b.size() : 0;
        const std::size_t high = std::min(first + lanes - 1, a.size() - 1);
        double sums[lanes] = {};
        const double* column = padded.data() + (first + lanes - 1 - low);
        for (std::size_t i = low; i <= high; ++i, --column) {
            const double factor = a[i];
            for (std::size_t w = 0; w < lanes; ++w)
                sums[w] += factor * column[w];
        }
        for (std::size_t w = 0; w < lanes && first + w < size; ++w)
            result[first + w] = sums[w];
    }
}

// The distribution of the number of steps that one atom of kind adds.
std::vector<double> atomSteps(const AtomKind& kind, double light, double step)
{
    std::vector<double> atom;
    for (std::size_t i = 0; i < kind.masses.size(); ++i) {
        const auto steps = static_cast<std::size_t>(std::lround((kind.masses[i] - light) / step));
        if (atom.size() <= steps)
            atom.resize(steps + 1, 0.0);
        atom[steps] += kind.abundances[i];
    }
    return atom;
}

// The steps that 0, 1 ... count atoms add, each distribution the one before
// convolved with a single atom's.
std::vector<std::vector<double>> stepDistributions(const std::vector<double>& atom, int count)
{
    std::vector<std::vector<double>> powers;
    powers.reserve(static_cast<std::size_t>(count) + 1);
    powers.push_back({1.0});
    std::vector<double> padded;
    for (int n = 0; n < count; ++n) {
        std::vector<double> next;
        convolveInto(powers.back(), atom, next, padded);
        powers.push_back(std::move(next));
    }
    return powers;
}

bool onSteps(const AtomKind& kind, double light, double step)
{
    return std::all_of(kind.masses.begin(), kind.masses.end(), [&](double mass) {
        const double steps = std::round((mass - light) / step);
        return std::abs(mass - light - steps * step) <= kOnStepTolerance;
    });
}

std::string massNumberName(double mass, const std::string& symbol)
{
    return std::to_string(std::lround(mass)) + symbol;
}

std::vector<PeakPooling> peakPooling(const SpeciesAtoms& atoms, const Tracer& tracer, double step, double limit)
{
    std::vector<PeakPooling> peaks;
    for (const AtomKind& kind : atoms.fixed) {
        if (kind.symbol == tracer.element)
            continue;
        for (std::size_t i = 1; i < kind.masses.size(); ++i) {
            const double shift = kind.masses[i] - kind.masses.front();
            const long position = std::lround(shift / step);
            if (position < 1)
                continue;
            const double offset = shift - static_cast<double>(position) * step;
            auto peak = std::find_if(peaks.begin(), peaks.end(),
                                     [&](const PeakPooling& p) { return p.position == position; });
            if (peak == peaks.end()) {
                PeakPooling added;
                added.position = static_cast<int>(position);
                added.tracerIsotope
                    = massNumberName(atoms.heavyMass, tracer.element) + (position > 1 ? std::to_string(position) : "");
                peak = peaks.insert(peaks.end(), std::move(added));
            }
            peak->isotopes.push_back({massNumberName(kind.masses[i], kind.symbol), offset, std::abs(offset) <= limit});
        }
    }
    std::sort(peaks.begin(), peaks.end(),
              [](const PeakPooling& a, const PeakPooling& b) { return a.position < b.position; });
    return peaks;
}

}  // namespace

std::string MoleculeForMessage(const LabeledMolecule& molecule)
{
    const std::string_view derivative = TrimBlanks(molecule.derivative);
    return "the molecule " + InputExcerpt(molecule.formula)
           + (derivative.empty() ? "" : " with the derivative " + InputExcerpt(derivative));
}

void RequireExactMasses(const std::vector<const AtomKind*>& kinds, const std::string& tableName,
                        const Resolution& resolution)
{
    const bool onlyWhole = std::all_of(kinds.begin(), kinds.end(), [](const AtomKind* kind) {
        return std::all_of(kind->masses.begin(), kind->masses.end(), isWhole);
    });
    if (onlyWhole)
        throw CalculationError("The isotope table " + tableName
                               + " gives only whole-number masses for the elements of this molecule, but high resolution"
                               + ResolutionOrigin(resolution) + " needs their exact masses: use the table "
                               + kExactIsotopeTableFileName + " that is installed beside the example table.");
}

namespace {

// The molecule's atoms with their exact masses, checked as high resolution needs them.
SpeciesAtoms resolvedAtoms(const IsotopeTable& table, const std::string& tableName, const LabeledMolecule& molecule,
                           const Tracer& tracer, const TracerOptions& options, const Resolution& resolution)
{
    SpeciesAtoms atoms = ReadSpeciesAtoms(table, tableName, molecule, tracer, options, LabelMassMatch::Exact);
    std::vector<const AtomKind*> used{&atoms.labeled, &atoms.unlabeled};
    for (const AtomKind& kind : atoms.fixed)
        used.push_back(&kind);
    RequireExactMasses(used, tableName, resolution);
    return atoms;
}

// The mass (u) of the atoms that no label changes, each its lightest isotope.
double restMass(const SpeciesAtoms& atoms)
{
    double mass = 0;
    for (const AtomKind& kind : atoms.fixed)
        mass += kind.count * kind.masses.front();
    return mass;
}

}  // namespace

std::optional<std::size_t> ResolvedPosition(double mass, double centre, double step, double limit)
{
    const double offset = mass - centre;
    const double position = std::round(offset / step);
    if (position < 0 || std::abs(offset - position * step) > limit)
        return std::nullopt;
    return static_cast<std::size_t>(position);
}

double MonoisotopicMass(const SpeciesAtoms& atoms) { return restMass(atoms) + atoms.labelable * atoms.lightMass; }

std::optional<double> ResolvedCorrectionLimit(const IsotopeTable& table, const std::string& tableName,
                                              const LabeledMolecule& molecule, const Tracer& tracer,
                                              const TracerOptions& options, const Resolution& resolution)
{
    std::optional<SpeciesAtoms> atoms;
    try {
        atoms = resolvedAtoms(table, tableName, molecule, tracer, options, resolution);
    } catch (const CalculationError&) {
        return std::nullopt;  // the patterns' build says why
    }
    return CorrectionLimit(resolution, MonoisotopicMass(*atoms));
}

ResolvedSpeciesPatterns BuildResolvedSpeciesPatterns(const IsotopeTable& table, const std::string& tableName,
                                                     const LabeledMolecule& molecule, const Tracer& tracer,
                                                     const TracerOptions& options, const Resolution& resolution)
{
    const SpeciesAtoms atoms = resolvedAtoms(table, tableName, molecule, tracer, options, resolution);
    ResolvedSpeciesPatterns result;
    const double restBase = restMass(atoms);
    result.monoisotopicMass = MonoisotopicMass(atoms);
    result.massStep = atoms.heavyMass - atoms.lightMass;
    result.limit = CorrectionLimit(resolution, result.monoisotopicMass);
    const double step = result.massStep;

    SpeciesPatterns& patterns = result.patterns;
    SetOneTracer(patterns, tracer, atoms.labelable, atoms.elementCount,
                 static_cast<int>(std::lround(atoms.heavyMass) - std::lround(atoms.lightMass)));
    const std::string what = MoleculeForMessage(molecule);

    if (onSteps(atoms.labeled, atoms.lightMass, step) && onSteps(atoms.unlabeled, atoms.lightMass, step)) {
        // The labelable atoms shift an isotopologue by whole peaks without
        // moving it within its peak, so the fine structure of the rest of the
        // molecule, worked out once, gives every species: its peaks shifted by
        // the distribution of the labelable atoms' steps.
        PeakColumn rest(restBase, step, result.limit);
        const double total
            = VisitFineStructure(atoms.fixed, what, [&](double mass, double probability) { rest.add(mass, probability); });
        const std::vector<double> restColumn = rest.take(total);
        // Species k has k labeled atoms and n - k unlabeled ones: the labeled
        // atoms' steps grow by one atom from species to species, the unlabeled
        // ones' are made once for every count and each let go once used.
        const int n = atoms.labelable;
        const std::vector<double> labeledAtom = atomSteps(atoms.labeled, atoms.lightMass, step);
        const std::vector<double> unlabeledAtom = atomSteps(atoms.unlabeled, atoms.lightMass, step);
        std::vector<std::vector<double>> unlabeledSteps = stepDistributions(unlabeledAtom, n);
        // Every column has the room of the longest at once: the padding below moves none.
        const std::size_t longest
            = restColumn.size() + static_cast<std::size_t>(n) * (std::max(labeledAtom.size(), unlabeledAtom.size()) - 1);
        std::vector<double> labeledSteps{1.0};
        std::vector<double> grown;
        std::vector<double> tracerSteps;
        std::vector<double> padded;
        for (int k = 0; k <= n; ++k) {
            ThrowIfStopped();
            if (k > 0) {
                convolveInto(labeledSteps, labeledAtom, grown, padded);
                labeledSteps.swap(grown);
            }
            std::vector<double>& unlabeled = unlabeledSteps[static_cast<std::size_t>(n - k)];
            std::vector<double>& column = patterns.species.emplace_back();
            if (!restColumn.empty()) {
                convolveInto(labeledSteps, unlabeled, tracerSteps, padded);
                column.reserve(longest);
                convolveInto(restColumn, tracerSteps, column, padded);
            }
            std::vector<double>().swap(unlabeled);
        }
    } else {
        for (int k = 0; k <= atoms.labelable; ++k) {
            ThrowIfStopped();
            std::vector<AtomKind> species = atoms.fixed;
            species.push_back(atoms.labeled);
            species.back().count = k;
            species.push_back(atoms.unlabeled);
            species.back().count = atoms.labelable - k;
            PeakColumn column(result.monoisotopicMass, step, result.limit);
            const double total = VisitFineStructure(species, what + " (species " + std::to_string(k) + ")",
                                                    [&](double mass, double probability) { column.add(mass, probability); });
            patterns.species.push_back(column.take(total));
        }
    }
    std::size_t longest = 0;
    for (const std::vector<double>& column : patterns.species)
        longest = std::max(longest, column.size());
    for (std::vector<double>& column : patterns.species)
        column.resize(longest, 0.0);
    result.pooling = peakPooling(atoms, tracer, step, result.limit);
    return result;
}
