#pragma once

#include "correction.h"
#include "progress.h"
#include "simulation.h"

#include <cstdint>
#include <vector>

// How precisely noisy measurements of a simulated cluster recover its species.

// Simulates `replicates` noisy measurements of the cluster of peaks 0 ..
// peaks (several tracers: every peak), corrects each and summarizes the
// recovered fractions and mean enrichments. One tracer's noise comes from
// NormalDeviates(seed), one deviate per value in order, replicate after
// replicate; several tracers' replicate r is NoisyCluster(clean, noise,
// ReplicateSeed(seed, 0, r)), drawn on `jobs` threads (RunReplicates) with
// the same figures for any number. Either way a seed gives the same result
// every run. Throws CalculationError as SimulateCluster, for peaks below n
// (one tracer) or other than the last peak (several), sd outside 0 ..
// kMaxNoise, replicates outside 2 .. kMaxReplicates, when the noise-free
// cluster does not correct, and when fewer than 2 replicates could be
// corrected. progress hears of the replicates done.
ReplicatePrecision SimulateReplicates(const SpeciesPatterns& patterns, const std::vector<double>& fractions,
                                      int peaks, const MeasurementNoise& noise, int replicates, std::uint64_t seed,
                                      const ProgressReport& progress = {}, int jobs = 1);
