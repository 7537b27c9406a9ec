#include "normal_deviates.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int kDiscardedBits = 64 - 53;                        // a double holds 53 significant bits
constexpr double kUnitScale = 1.0 / 9007199254740992.0;       // 2^-53

}  // namespace

NormalDeviates::NormalDeviates(std::uint64_t seed) : engine_(seed) {}

double NormalDeviates::uniform()
{
    return static_cast<double>((engine_() >> kDiscardedBits) + 1) * kUnitScale;
}

double NormalDeviates::next()
{
    if (hasSpare_) {
        hasSpare_ = false;
        return spare_;
    }
    // Two uniforms give two independent normals: the radius from the first,
    // the angle from the second. u1 is never 0, so the logarithm is finite.
    const double radius = std::sqrt(-2.0 * std::log(uniform()));
    const double angle = 2.0 * std::numbers::pi * uniform();
    spare_ = radius * std::sin(angle);
    hasSpare_ = true;
    return radius * std::cos(angle);
}
