/*
 * Estimates the noise of a corrected cluster from what its fit leaves over, and words the result
 * for the report. Both functions count only the measured positions, so the numbers in the refusal
 * text are those that the estimate was refused on.
 */
#include "residual_noise.h"

#include "percent_text.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPercentDecimals = 2;

}  // namespace

std::optional<NoiseEstimate> EstimateNoise(const ClusterCorrection& correction)
{
    const auto positions = static_cast<int>(MeasuredCount(correction.residua));
    // Compares with all species, not just the active ones, so the freedom below is at least 1 and
    // the division is defined. With 6 positions and 4 species, one of them at 0, it is 6 - 3 = 3.
    if (positions <= static_cast<int>(correction.amounts.size()))
        return std::nullopt;
    const auto active = static_cast<int>(
        std::count_if(correction.amounts.begin(), correction.amounts.end(), [](double amount) { return amount > 0; }));
    double squares = 0;
    // Skips the same positions that the count left out, so that the sum and the freedom describe
    // the same data.
    for (double residuum : correction.residua)
        if (!IsUnmeasured(residuum))
            squares += residuum * residuum;
    const int freedom = positions - active;
    return NoiseEstimate{std::sqrt(squares / freedom), freedom};
}

std::string NoiseEstimateText(const std::optional<NoiseEstimate>& estimate, const ClusterCorrection& correction)
{
    if (!estimate)
        return "no noise estimate: " + std::to_string(MeasuredCount(correction.residua)) + " positions for "
               + std::to_string(correction.amounts.size()) + " species leave no residua to estimate it from";
    return "noise estimated from the residua: " + FixedPercentText(estimate->sd, kPercentDecimals)
           + " % of the cluster's sum (" + std::to_string(estimate->degreesOfFreedom) + " degree"
           + (estimate->degreesOfFreedom == 1 ? "" : "s") + " of freedom)";
}
