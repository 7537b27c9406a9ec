#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

// The isotopic fine structure of a molecule: every isotopologue with its exact
// mass, as IsoSpec enumerates them, most probable first.

// The probability that a fine structure may leave out, summed over what it
// leaves out.
inline constexpr double kFineStructureLeftOut = 1e-9;

// More isotopologues than this are refused rather than walked for minutes.
inline constexpr std::size_t kMaxFineStructurePeaks = 50'000'000;

// Atoms of one kind: the isotopes of positive abundance, lightest first, with
// their exact masses (u) and abundances that add up to 1; count atoms of it.
struct AtomKind {
    std::string symbol;  // the table symbol, or a name of the kind for messages
    std::vector<double> masses;
    std::vector<double> abundances;
    int count = 0;
};

// Isotopologues of a fine structure handed on together, in the order of the
// walk: the mass (u) and the probability of each.
struct FineStructurePeaks {
    std::span<const double> masses;
    std::span<const double> probabilities;
};

// At most this many isotopologues go to one call of a walk's visit.
inline constexpr std::size_t kFineStructurePeaksPerVisit = 1024;

// Calls visit with the isotopologues of atoms (kinds with a count of 0 hold
// no atom), kFineStructurePeaksPerVisit at a time, until less than
// kFineStructureLeftOut of the total probability is left; returns the
// probability visited (1 for no atom at all, when visit sees mass 0). Throws
// CalculationError naming `what` when that bound cannot be reached or more
// than kMaxFineStructurePeaks are needed; calls ThrowIfStopped before each
// visit's isotopologues are walked.
double VisitFineStructure(const std::vector<AtomKind>& atoms, const std::string& what,
                          const std::function<void(const FineStructurePeaks& peaks)>& visit);
