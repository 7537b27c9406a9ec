#pragma once

#include "two_tracer_species.h"

#include <array>
#include <optional>
#include <string>

// HCN labeled by 13C and 15N, worked out by hand.

// Every element of one isotope (13C and 15N listed at 0), the labels impure:
// a labeled carbon is 90 % 13C, a labeled nitrogen 80 % 15N. HCN's peaks
// C0N0, C0N1, C1N0, C1N1 then hold products of those shares alone.
inline constexpr const char* kHcnFixture = "C,12,1,13.00335483507,0\n"
                                           "H,1.00782503223,1\n"
                                           "N,14.00307400443,1,15.00010889888,0\n"
                                           "X,12,0.1,13.00335483507,0.9\n"
                                           "Z,14.00307400443,0.2,15.00010889888,0.8\n";

inline const std::array<TracerLabel, 2> kCarbonNitrogen{TracerLabel{{"C", "X"}, std::nullopt, {}},
                                                        TracerLabel{{"N", "Z"}, std::nullopt, {}}};
inline const std::array<std::string, 2> kCarbonNitrogenElements{"C", "N"};
