#include "fine_structure.h"

#include "calculation_error.h"
#include "calculation_stop.h"
#include "number_text.h"

#include <IsoSpec++/isoSpec++.h>

#include <array>
#include <exception>

namespace {

constexpr char kDecimalPoint = '.';

std::string leftOutText() { return NumberToText(kFineStructureLeftOut, kDecimalPoint); }

}  // namespace

double VisitFineStructure(const std::vector<AtomKind>& atoms, const std::string& what,
                          const std::function<void(const FineStructurePeaks& peaks)>& visit)
{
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
    if (atomCounts.empty()) {
        const double none[] = {0.0};
        const double whole[] = {1.0};
        visit({none, whole});
        return 1.0;
    }

    const double wanted = 1.0 - kFineStructureLeftOut;
    double covered = 0;
    std::size_t peaks = 0;
    // The isotopologues of one visit: a few microseconds of walking between
    // two looks at the stop, and one call of visit for all of them.
    std::array<double, kFineStructurePeaksPerVisit> blockMasses;
    std::array<double, kFineStructurePeaksPerVisit> blockProbabilities;
    try {
        IsoSpec::Iso iso(static_cast<int>(atomCounts.size()), isotopeNumbers.data(), atomCounts.data(), masses.data(),
                         abundances.data());
        // The layered generator hands out the isotopologues in layers of falling
        // probability, so stopping once enough is covered leaves out only the
        // least probable ones.
        IsoSpec::IsoLayeredGenerator generator(std::move(iso));
        bool more = true;
        while (more && covered < wanted) {
            ThrowIfStopped();
            std::size_t walked = 0;
            while (walked < kFineStructurePeaksPerVisit && covered < wanted
                   && (more = generator.advanceToNextConfiguration())) {
                if (++peaks > kMaxFineStructurePeaks)
                    throw CalculationError("The fine structure of " + what + " has more than "
                                           + std::to_string(kMaxFineStructurePeaks)
                                           + " isotopologues above its least probable " + leftOutText()
                                           + ": the molecule is too large for high resolution.");
                const double probability = generator.prob();
                blockMasses[walked] = generator.mass();
                blockProbabilities[walked] = probability;
                ++walked;
                covered += probability;
            }
            if (walked > 0)
                visit({std::span(blockMasses.data(), walked), std::span(blockProbabilities.data(), walked)});
        }
    } catch (const CalculationError&) {
        throw;
    } catch (const std::exception& e) {
        throw CalculationError("The fine structure of " + what + " could not be calculated (" + e.what() + ").");
    }
    if (!(covered >= wanted))
        throw CalculationError("The fine structure of " + what + " covers only " + NumberToText(covered, kDecimalPoint)
                               + " of its probability, leaving out more than " + leftOutText() + ".");
    return covered;
}
