#pragma once

#include <filesystem>
#include <iterator>

// The formulas that the benchmarks time, from a sugar to a small protein, and the
// table they use: the example table that the project ships.

inline const std::filesystem::path kBenchTable =
    std::filesystem::path(ISOTOPE_SOURCE_DIR) / "data" / "QOB_Isotopetable.txt";

inline constexpr const char* kBenchFormulas[] = {
    "C6H12O6",        // glucose
    "C3H7NO2S",       // cysteine
    "C10H16N5O13P3",  // ATP
    "C27H46O",        // cholesterol
    "C21H27N7O14P2",  // NAD
    "S20",
    "Br20",
    "C50H80N14O15S",     // a peptide
    "C254H377N65O75S6",  // a small protein
};
inline constexpr int kLastBenchFormula = static_cast<int>(std::size(kBenchFormulas)) - 1;

// The exact pattern of carbon chains from 10 to 10000 atoms, where a molecule's
// size alone sets the cost.
inline constexpr const char* kBenchCarbons[] = {"C10", "C30", "C100", "C300", "C1000", "C3000", "C10000"};
inline constexpr int kLastBenchCarbons = static_cast<int>(std::size(kBenchCarbons)) - 1;

// The labeled mixture timed: every label count 0..254 of the protein with a
// nonzero fraction. It stops, as the window does, at the first isotopologue whose
// pattern runs past the 101 masses of the mixture (95 labels).
inline constexpr const char* kMixtureFormula = "C254H377N65O75S6";
