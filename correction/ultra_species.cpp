/*
 * Works out, for molecules carrying given label counts, the probability of each count of heavy
 * tracer atoms when all other isotopes are resolved away. ReadUltraAtoms checks the tracers,
 * reduces every atom to a light and a heavy share and lays out the peaks. BuildUltraPatterns then
 * extends each tracer's natural distribution by the labelable atoms of one species after another,
 * through WithHeavyAtoms, and scales by the share of molecules whose other elements are all
 * lightest isotope. Columns may sum to less than 1, since what other isotopes carry away is
 * dropped.
 */
#include "ultra_species.h"

#include "calculation_error.h"
#include "calculation_stop.h"
#include "label_grid.h"

#include <algorithm>
#include <cmath>

namespace {

// The share of one atom of kind at mass, 0 where it has no such isotope.
double shareAt(const AtomKind& kind, double mass)
{
    // The comparison is exact, so mass must be the very double held in kind.masses; a rounded one
    // would give 0.
    for (std::size_t i = 0; i < kind.masses.size(); ++i)
        if (kind.masses[i] == mass)
            return kind.abundances[i];
    return 0;
}

}  // namespace

std::vector<double> WithHeavyAtoms(std::vector<double> heavy, UltraAtomShares shares, int count)
{
    for (int n = 0; n < count; ++n) {
        heavy.push_back(0.0);
        // Runs downwards so that heavy[i - 1] still holds the value from before this atom. With
        // shares 0.9 and 0.1, {1} becomes {0.9, 0.1}, then {0.81, 0.18, 0.01}. A count of 0 leaves
        // heavy as it came.
        for (std::size_t i = heavy.size() - 1; i > 0; --i)
            heavy[i] = heavy[i] * shares.light + heavy[i - 1] * shares.heavy;
        heavy[0] *= shares.light;
    }
    return heavy;
}

UltraAtoms ReadUltraAtoms(const IsotopeTable& table, const std::string& tableName, const LabeledMolecule& molecule,
                          const std::vector<TracerLabel>& tracers)
{
    const std::vector<Tracer> plain = TracersOf(tracers);
    if (std::string problem = TracersProblem(plain); !problem.empty())
        throw CalculationError(problem);
    const std::vector<SpeciesAtoms> atoms
        = ReadTracerAtoms(table, tableName, molecule, tracers, LabelMassMatch::NearestWholeNumber);
    std::vector<int> labelable;
    for (const SpeciesAtoms& tracer : atoms)
        labelable.push_back(tracer.labelable);
    // Comes after reading the atoms because it needs each tracer's resolved labelable count.
    if (std::string problem = SpeciesCountProblem(plain, labelable); !problem.empty())
        throw CalculationError(problem);
    UltraAtoms ultra;
    ultra.fixed = tracers.size() == 1 ? atoms.front().fixed : FixedAtoms(atoms, tracers);
    const std::vector<AtomKind>& fixed = ultra.fixed;
    SpeciesPatterns& patterns = ultra.patterns;
    // Tracer elements are skipped here: their fixed atoms enter through naturalHeavy and would
    // otherwise count twice.
    for (const AtomKind& kind : fixed)
        if (std::none_of(plain.begin(), plain.end(), [&](const Tracer& t) { return t.element == kind.symbol; }))
            ultra.unlabeledRest *= std::pow(kind.abundances.front(), kind.count);
    for (std::size_t t = 0; t < tracers.size(); ++t) {
        const SpeciesAtoms& tracer = atoms[t];
        const auto shares = [&](const AtomKind& kind) {
            return UltraAtomShares{shareAt(kind, tracer.lightMass), shareAt(kind, tracer.heavyMass)};
        };
        UltraTracerAtoms& own = ultra.tracers.emplace_back();
        own.labeled = shares(tracer.labeled);
        own.unlabeled = shares(tracer.unlabeled);
        own.labelable = tracer.labelable;
        // Without fixed atoms of this element naturalHeavy stays {1.0}, certainly no heavy atom.
        for (const AtomKind& kind : fixed)
            if (kind.symbol == plain[t].element) {
                own.naturalHeavy = WithHeavyAtoms({1.0}, shares(kind), kind.count);
                own.naturalCount = kind.count;
            }
        patterns.tracers.push_back({plain[t].element, plain[t].labelSymbol, tracer.labelable, tracer.elementCount,
                                    static_cast<int>(std::lround(tracer.heavyMass) - std::lround(tracer.lightMass))});
    }
    // Both branches need patterns.tracers filled by the loop above.
    if (tracers.size() == 1) {
        SetOneTracer(patterns, plain.front(), patterns.tracers.front().labelable,
                     patterns.tracers.front().elementCount, patterns.tracers.front().massStep);
    } else {
        AddLabelGrid(patterns);
        MergePeaks(patterns, {});
    }
    return ultra;
}

SpeciesPatterns BuildUltraPatterns(const IsotopeTable& table, const std::string& tableName,
                                   const LabeledMolecule& molecule, const std::vector<TracerLabel>& tracers,
                                   const ProgressReport& progress)
{
    UltraAtoms ultra = ReadUltraAtoms(table, tableName, molecule, tracers);
    SpeciesPatterns& patterns = ultra.patterns;
    const bool one = tracers.size() == 1;
    for (const std::vector<int>& counts : patterns.labels) {
        ThrowIfStopped();
        // Per tracer the distribution of its heavy atoms in this species.
        std::vector<std::vector<double>> heavy;
        for (std::size_t t = 0; t < ultra.tracers.size(); ++t) {
            const UltraTracerAtoms& own = ultra.tracers[t];
            // The labeled and unlabeled atoms always add up to labelable, so every species gets
            // naturalCount + labelable + 1 entries.
            heavy.push_back(WithHeavyAtoms(WithHeavyAtoms(own.naturalHeavy, own.labeled, counts[t]), own.unlabeled,
                                           own.labelable - counts[t]));
        }
        std::vector<double> column;
        if (one) {
            column = heavy.front();
            for (double& value : column)
                value *= ultra.unlabeledRest;
        } else {
            for (const LabelPeak& peak : patterns.peaks) {
                double share = ultra.unlabeledRest;
                // The tracers' heavy counts are independent, so their probabilities multiply. The
                // index is in range, as a grid point's count never exceeds labelable.
                for (std::size_t t = 0; t < heavy.size(); ++t)
                    share *= heavy[t][static_cast<std::size_t>(patterns.labels[peak.species.front()][t])];
                column.push_back(share);
            }
        }
        patterns.species.push_back(std::move(column));
        if (progress)
            progress(patterns.species.size(), patterns.labels.size());
    }
    // patterns is a reference into ultra, so without the move the return would copy every column.
    return std::move(patterns);
}
