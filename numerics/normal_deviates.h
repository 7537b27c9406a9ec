#pragma once

#include <cstdint>
#include <random>

// Standard normal deviates (mean 0, standard deviation 1) for simulated noise.
// std::mt19937_64 is defined bit for bit by the standard, but
// std::normal_distribution is not, so the deviates are drawn here by the
// Box-Muller transform on the engine's raw 64-bit outputs: the same seed gives
// the same numbers with every standard library (up to the last bit of
// std::log, std::sin and std::cos).
class NormalDeviates {
public:
    explicit NormalDeviates(std::uint64_t seed);

    double next();

private:
    // A uniform deviate in (0, 1]: 53 bits of the engine's output, never 0.
    double uniform();

    std::mt19937_64 engine_;
    double spare_ = 0;
    bool hasSpare_ = false;
};
