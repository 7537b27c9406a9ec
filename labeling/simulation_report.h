#pragma once

#include "simulation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The texts of a simulation, lines ending with LF, '.' as the decimal mark.

// The cluster M+0 .. M+K as fractions of 1: text "M+k<TAB>value" lines under
// "isotopologue<TAB>intensity"; TSV the same header and "k<TAB>value" rows with
// values that read back exactly.
std::string SimulatedClusterText(const std::vector<double>& cluster);
std::string SimulatedClusterTsv(const std::vector<double>& cluster);

// How the replicates were made, for the text's heading.
// The seed of the replicates' noise when none is given.
inline constexpr std::uint64_t kDefaultSeed = 1;
// How many replicates a correction's confidence draws when not told.
inline constexpr int kDefaultCorrectReplicates = 1000;

struct ReplicateSetup {
    MeasurementNoise noise;
    int replicates = 0;
    std::uint64_t seed = 0;
};

// "standard deviation 2 % of each value", "standard deviation 0.001 of the
// cluster's sum of 1": the noise in words.
std::string NoiseText(const MeasurementNoise& noise);

// A noise level as it is typed: "0.02" is 2 % of each value, "0.001abs" an
// absolute 0.001 of the cluster's sum of 1, with decimalMark; nullopt for
// anything else or a level below 0.
std::optional<MeasurementNoise> ParseNoiseLevel(std::string_view text, char decimalMark = '.');

// The precision estimate: text with a heading naming noise, replicates and
// seed, then per species and for the mean enrichment the true value and the
// mean and standard deviation recovered, in percent; TSV the header
// "quantity, true, mean, sd, corrected_replicates" and rows fraction_0 ..
// fraction_n and mean_enrichment, values as fractions of 1.
std::string PrecisionText(const ReplicatePrecision& precision, const ReplicateSetup& setup);
std::string PrecisionTsv(const ReplicatePrecision& precision);
