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

// Calls visit(mass, probability) for the isotopologues of atoms (kinds with a
// count of 0 hold no atom) until less than kFineStructureLeftOut of the total
// probability is left; returns the probability visited (1 for no atom at all,
// when visit sees mass 0). Throws CalculationError naming `what` when that
// bound cannot be reached or more than kMaxFineStructurePeaks are needed;
// calls ThrowIfStopped after every thousand or so isotopologues.
double VisitFineStructure(const std::vector<AtomKind>& atoms, const std::string& what,
                          const std::function<void(double mass, double probability)>& visit);

// The same, visit also told each isotopologue's isotopes: counts holds, kind
// after kind of atoms (those of count 0 too), how many of its atoms are each
// of its isotopes, in the order of its masses.
double VisitFineStructureCounts(const std::vector<AtomKind>& atoms, const std::string& what,
                                const std::function<void(double mass, double probability,
                                                         std::span<const int> counts)>& visit);
