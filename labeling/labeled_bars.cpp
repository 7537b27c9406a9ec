/*
 * Turns the mixture values above 0 into bars in their order; zero and negative values get none.
 */
#include "labeled_bars.h"

std::vector<LabeledBar> LabeledBars(const std::vector<MixtureValue>& values, std::int16_t BaseMass)
{
    std::vector<LabeledBar> bars;
    for (const MixtureValue& v : values)
        if (v.value > 0)
            bars.push_back({MixtureBarX(v.mass, BaseMass), static_cast<float>(v.value)});
    return bars;
}
