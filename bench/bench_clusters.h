#pragma once

#include "correction.h"
#include "simulation.h"

#include <random>
#include <vector>

// The metabolites that the correction benchmarks measure, and their simulated
// noisy clusters.

struct BenchMetabolite {
    const char* name;
    const char* formula;
};

// Central carbon metabolites, amino and fatty acids from 2 to 20 carbons.
inline constexpr BenchMetabolite kBenchMetabolites[] = {
    {"glycine", "C2H5NO2"},        {"pyruvate", "C3H4O3"},     {"lactate", "C3H6O3"},
    {"alanine", "C3H7NO2"},        {"serine", "C3H7NO3"},      {"succinate", "C4H6O4"},
    {"malate", "C4H6O5"},          {"aspartate", "C4H7NO4"},   {"glutamate", "C5H9NO4"},
    {"glutamine", "C5H10N2O3"},    {"citrate", "C6H8O7"},      {"glucose", "C6H12O6"},
    {"glucose-6-P", "C6H13O9P"},   {"sedoheptulose", "C7H14O7"}, {"phenylalanine", "C9H11NO2"},
    {"tryptophan", "C11H12N2O2"},  {"myristate", "C14H28O2"},  {"palmitate", "C16H32O2"},
    {"stearate", "C18H36O2"},      {"arachidonate", "C20H32O2"},
};

inline constexpr int kBenchExtraPeaks = 2;            // measured past M+n, as one does
inline constexpr double kBenchRelativeNoise = 0.01;   // 1 % of each value, so that some amounts hit their bound of 0

// Random fractions of species 0 .. species - 1: about half of them absent,
// species 0 always present.
inline std::vector<double> RandomSpeciesFractions(std::size_t species, std::mt19937_64& random)
{
    std::uniform_real_distribution<double> share(0, 1);
    std::vector<double> fractions(species);
    for (double& fraction : fractions)
        fraction = share(random) < 0.5 ? 0 : share(random);
    fractions.front() += 1;
    return fractions;
}

// A cluster of RandomSpeciesFractions measured at M+0 .. M+n+kBenchExtraPeaks,
// kBenchRelativeNoise on every value.
inline std::vector<double> NoisyBenchCluster(const SpeciesPatterns& patterns, std::mt19937_64& random)
{
    std::normal_distribution<double> noise(0, kBenchRelativeNoise);
    std::vector<double> cluster = SimulateCluster(patterns, RandomSpeciesFractions(patterns.species.size(), random),
                                                  patterns.tracers.front().labelable + kBenchExtraPeaks);
    for (double& value : cluster)
        value *= 1 + noise(random);
    return cluster;
}
