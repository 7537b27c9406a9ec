/*
 * Walks a molecule's isotopologues with IsoSpec until their summed probability is high enough, and
 * hands each one to the caller's function. Both public functions run the same walk; they differ in
 * the adapter that turns the generator's state into arguments, one adding the isotope counts.
 * Visits happen during the walk, so a caller must discard what it has gathered if an exception
 * ends it.
 */
#include "fine_structure.h"

#include "calculation_error.h"
#include "calculation_stop.h"
#include "number_text.h"

#include <IsoSpec++/isoSpec++.h>

#include <exception>

namespace {

constexpr char kDecimalPoint = '.';
// Isotopologues visited between two looks at the stop: a few microseconds of work.
constexpr std::size_t kStopCheckInterval = 1024;

std::string leftOutText() { return NumberToText(kFineStructureLeftOut, kDecimalPoint); }

}  // namespace

namespace {

// Walks the isotopologues of atoms as VisitFineStructure says, handing visit
// the generator at each; none for no atom at all.
template <typename Visit>
double walkFineStructure(const std::vector<AtomKind>& atoms, const std::string& what, const Visit& visit)
{
    // Four parallel lists, one entry per kind that holds atoms. The masses and abundances are
    // pointers into atoms, which must stay unchanged during the walk.
    std::vector<int> isotopeNumbers;
    std::vector<int> atomCounts;
    std::vector<const double*> masses;
    std::vector<const double*> abundances;
    for (const AtomKind& kind : atoms) {
        if (kind.count <= 0)
            continue;
        isotopeNumbers.push_back(static_cast<int>(kind.masses.size()));
        atomCounts.push_back(kind.count);
        masses.push_back(kind.masses.data());
        abundances.push_back(kind.abundances.data());
    }
    // Without atoms there is one outcome, mass 0 with probability 1; a null generator tells the
    // adapters so, and IsoSpec is not set up.
    if (atomCounts.empty()) {
        visit(nullptr);
        return 1.0;
    }

    const double wanted = 1.0 - kFineStructureLeftOut;
    double covered = 0;
    std::size_t peaks = 0;
    try {
        IsoSpec::Iso iso(static_cast<int>(atomCounts.size()), isotopeNumbers.data(), atomCounts.data(), masses.data(),
                         abundances.data());
        // The layered generator hands out the isotopologues in layers of falling
        // probability, so stopping once enough is covered leaves out only the
        // least probable ones.
        IsoSpec::IsoLayeredGenerator generator(std::move(iso));
        // Coverage is tested first, so no further isotopologue is generated once enough is
        // covered.
        while (covered < wanted && generator.advanceToNextConfiguration()) {
            if (++peaks % kStopCheckInterval == 0)
                ThrowIfStopped();
            if (peaks > kMaxFineStructurePeaks)
                throw CalculationError("The fine structure of " + what + " has more than "
                                       + std::to_string(kMaxFineStructurePeaks)
                                       + " isotopologues above its least probable " + leftOutText()
                                       + ": the molecule is too large for high resolution.");
            visit(&generator);
            covered += generator.prob();
        }
    } catch (const CalculationError&) {
        // Passed on as it is; the handler below would otherwise wrap its message in a second one.
        throw;
    } catch (const std::exception& e) {
        throw CalculationError("The fine structure of " + what + " could not be calculated (" + e.what() + ").");
    }
    // Reached when the generator runs out early, for example for one atom whose abundances add up
    // to 0.999. The negated test also catches a NaN sum.
    if (!(covered >= wanted))
        throw CalculationError("The fine structure of " + what + " covers only " + NumberToText(covered, kDecimalPoint)
                               + " of its probability, leaving out more than " + leftOutText() + ".");
    return covered;
}

}  // namespace

double VisitFineStructure(const std::vector<AtomKind>& atoms, const std::string& what,
                          const std::function<void(double mass, double probability)>& visit)
{
    return walkFineStructure(atoms, what, [&](const IsoSpec::IsoLayeredGenerator* generator) {
        if (generator == nullptr)
            visit(0.0, 1.0);
        else
            visit(generator->mass(), generator->prob());
    });
}

double VisitFineStructureCounts(const std::vector<AtomKind>& atoms, const std::string& what,
                                const std::function<void(double mass, double probability,
                                                         std::span<const int> counts)>& visit)
{
    std::size_t isotopes = 0;
    for (const AtomKind& kind : atoms)
        isotopes += kind.masses.size();
    // Filled anew for each isotopologue, so a visitor that keeps the counts must copy them.
    std::vector<int> counts(isotopes, 0);
    std::vector<int> signature(isotopes, 0);  // the isotopes of the kinds that hold atoms, as IsoSpec lists them
    return walkFineStructure(atoms, what, [&](const IsoSpec::IsoLayeredGenerator* generator) {
        if (generator == nullptr) {
            visit(0.0, 1.0, counts);
            return;
        }
        generator->get_conf_signature(signature.data());
        // signature skips the kinds without atoms and counts does not, so each needs its own
        // index. For kinds of 2, 3 and 2 isotopes with 1, 0 and 4 atoms, the signature 1 0 3 1
        // becomes the counts 1 0 0 0 0 3 1: from stays at 2 over the middle kind while to moves on
        // to 5.
        std::size_t from = 0;
        std::size_t to = 0;
        for (const AtomKind& kind : atoms) {
            for (std::size_t i = 0; i < kind.masses.size(); ++i, ++to)
                counts[to] = kind.count > 0 ? signature[from + i] : 0;
            if (kind.count > 0)
                from += kind.masses.size();
        }
        visit(generator->mass(), generator->prob(), counts);
    });
}
