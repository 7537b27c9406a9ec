/*
 * Turns the values of a labeled mixture into bars: with BaseMass 180, a value at mass 182 stands
 * at 2 * 5 + 11 = 21.
 */
#include "labeled_bars.h"

namespace {

constexpr int kUnitsPerMass = 5;
constexpr int kFirstBarX = 11;

}  // namespace

std::vector<LabeledBar> LabeledBars(const std::vector<MixtureValue>& values, std::int16_t BaseMass)
{
    std::vector<LabeledBar> bars;
    for (const MixtureValue& v : values)
        if (v.value > 0)
            bars.push_back({(v.mass - BaseMass) * kUnitsPerMass + kFirstBarX, static_cast<float>(v.value)});
    return bars;
}
