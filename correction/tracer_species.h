#pragma once

#include "correction.h"
#include "correction_limit.h"
#include "isotope_table.h"
#include "progress.h"
#include "species_atoms.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The species patterns of several tracers at once, 13C, 15N and 2H for
// example, from each species' fine structure. Species carry a count of
// labeled atoms of each tracer; the peak of counts (c1, c2 ...) stands at
// M0 + c1 * step1 + c2 * step2 ... (M0 the monoisotopic mass of the unlabeled
// molecule, step t the heavy minus the light isotope of tracer t).

// One tracer of a molecule, with how many of the formula's atoms of its
// element can carry the label (all when unset) and how it is modelled.
struct TracerLabel {
    Tracer tracer;
    std::optional<int> labelable;
    TracerOptions options;
};

// The tracers of labels, without their atoms' counts and options.
std::vector<Tracer> TracersOf(const std::vector<TracerLabel>& labels);

// A share of a cluster's sum above this lying within the limits of two peak
// centres is worth a warning.
inline constexpr double kSharedIsotopologueWarningShare = 0.001;

// Why the tracers cannot label one molecule together (two of one element or
// of one label symbol, a label symbol that is another's element); "" when
// they can.
std::string TracersProblem(const std::vector<Tracer>& tracers);

// The molecule's atoms read for each tracer (ReadSpeciesAtoms under match,
// each tracer's labelable atoms as it gives them), with its messages.
std::vector<SpeciesAtoms> ReadTracerAtoms(const IsotopeTable& table, const std::string& tableName,
                                          const LabeledMolecule& molecule, const std::vector<TracerLabel>& tracers,
                                          LabelMassMatch match);

// Every atom that no label changes, for several tracers: the first tracer's
// fixed atoms less the other tracers' labelable ones.
std::vector<AtomKind> FixedAtoms(const std::vector<SpeciesAtoms>& atoms, const std::vector<TracerLabel>& tracers);

// A molecule of several tracers read for its label grid: the patterns but
// for their columns (tracers, labels, the peaks merged, the correction limit
// and its note), the atoms, at low resolution every mass at its nearest whole
// number, and where the grid's peaks lie. Throws CalculationError as
// BuildTracerGridPatterns does before it builds a column.
struct TracerGrid {
    SpeciesPatterns patterns;
    std::vector<SpeciesAtoms> atoms;  // per tracer
    std::vector<AtomKind> fixed;      // FixedAtoms
    std::vector<double> steps;        // per tracer: its heavy minus its light isotope (u)
    double monoisotopicMass = 0;      // M0 (u)
    std::string what;                 // the molecule as messages name it
};
TracerGrid ReadTracerGrid(const IsotopeTable& table, const std::string& tableName, const LabeledMolecule& molecule,
                          const std::vector<TracerLabel>& tracers, const std::optional<Resolution>& resolution);

// The atoms of the grid's species of these label counts: the fixed ones, then
// per tracer its labeled and its unlabeled labelable atoms.
std::vector<AtomKind> GridSpeciesKinds(const TracerGrid& grid, const std::vector<int>& counts);

// "the molecule HCN (species C1N0)", for the messages of its fine structure.
std::string GridSpeciesWhat(const TracerGrid& grid, const std::vector<int>& counts);

// Where an isotopologue of a grid's species is measured: in the peak whose
// centre is nearest its mass, if within the correction limit. The grid points
// are found by their centres in ascending order: a scan of every point for
// each isotopologue would make the species' columns grow as their number
// times their size. Holds a reference to grid.
class GridPeakFinder {
public:
    explicit GridPeakFinder(const TracerGrid& grid);

    struct Found {
        std::optional<std::size_t> peak;   // none: resolved away, in no peak
        std::optional<std::size_t> other;  // the nearest other peak whose limit it lies within
    };
    Found find(double mass) const;

private:
    const SpeciesPatterns& patterns_;
    std::vector<double> steps_;
    double monoisotopicMass_ = 0;
    std::vector<std::size_t> peakOf_;
    std::vector<std::pair<double, std::size_t>> byCentre_;       // each grid point's offset from M0, and its species
    mutable std::vector<std::pair<double, std::size_t>> within_;  // distance and peak of each centre within the limit
};

// Builds the columns of two to kMaxTracers tracers from each species' fine
// structure: at high resolution (resolution given) from the exact masses,
// each isotopologue in the peak whose centre is nearest, if within the
// correction limit (one within the limits of two centres is counted in the
// nearer one only, never twice, and noted in shared); at low resolution (none)
// from the masses taken to their nearest whole numbers, peaks of equal nominal
// mass merged (MergePeaks). Grid points beyond the label counts are not
// measured. Throws CalculationError with ReadSpeciesAtoms's,
// BuildResolvedSpeciesPatterns's and TracersProblem's messages, for more than
// kMaxSpecies species (before any is built), and, at low resolution, for two
// tracers whose mass steps are equal. progress hears, after each species'
// column, how many are built; ThrowIfStopped is called before each.
SpeciesPatterns BuildTracerGridPatterns(const IsotopeTable& table, const std::string& tableName,
                                        const LabeledMolecule& molecule, const std::vector<TracerLabel>& tracers,
                                        const std::optional<Resolution>& resolution,
                                        const ProgressReport& progress = {});

// Where the molecules of these species shares (per species, any unit) put
// more than kSharedIsotopologueWarningShare of the cluster's sum within the
// correction limits of two peak centres: "0.35 % of the cluster's sum lies
// within the correction limit of 4.10 mDa of two peak centres, most of it
// between C1N1 and C2N0 (6.32 mDa apart): each such isotopologue is counted in
// the nearer peak only." Empty otherwise.
std::string SharedIsotopologueNote(const SpeciesPatterns& patterns, const std::vector<double>& speciesShares);
