#include "ms_nnls.h"

#include "calculation_error.h"
#include "nnls.h"
#include "number_text.h"
#include "scaled_values.h"
#include "user_messages.h"

#include <cmath>
#include <numeric>
#include <string>

namespace {

constexpr double kPercent = 100;

bool allFinite(const std::vector<double>& values)
{
    for (double value : values)
        if (!std::isfinite(value))
            return false;
    return true;
}

}  // namespace

LabeledSpeciesFit FitLabeledSpeciesNnls(const std::vector<double>& native, const std::vector<double>& labeled)
{
    if (native.empty() || native.size() != labeled.size())
        throw CalculationError("The native and the labeled column need the same number of values (native "
                               + std::to_string(native.size()) + ", labeled " + std::to_string(labeled.size())
                               + ").");
    if (native[0] == 0)
        throw CalculationError(kPleaseEnterValues);
    const std::size_t positions = native.size();

    std::vector<double> ratio(positions);  // native pattern relative to M, as the peeling takes it
    for (std::size_t j = 0; j < positions; ++j)
        ratio[j] = native[j] / native[0];
    // Summed scaled by a power of two near the largest value, which no sum of
    // them can take beyond the range of a double.
    const int exponent = allFinite(labeled) ? MeasuredScaleExponent(labeled) : 0;
    std::vector<double> scaled = ScaledByPowerOfTwo(labeled, exponent);
    const double labeledSum = std::accumulate(scaled.begin(), scaled.end(), 0.0);
    if (!(labeledSum > 0))
        throw CalculationError("The labeled intensities add up to 0 or less: enter the intensities of the "
                               "labeled sample.");

    // Fitting the labeled column scaled to a sum of 1 makes the amounts shares of
    // that sum, the misfit a fraction of it, and the solver's tolerances
    // independent of the unit the intensities were typed in.
    for (double& value : scaled)
        value /= labeledSum;
    if (!allFinite(ratio) || !allFinite(scaled))
        throw CalculationError("The intensities are too large compared with the native intensity at M to be "
                               "fitted.");

    MatrixColumns species(positions, std::vector<double>(positions, 0.0));
    for (std::size_t k = 0; k < positions; ++k)
        for (std::size_t j = k; j < positions; ++j)
            species[k][j] = ratio[j - k];
    const std::vector<double> fitted = SolveNnls(species, scaled);

    const double fittedSum = std::accumulate(fitted.begin(), fitted.end(), 0.0);
    if (!(fittedSum > 0))
        throw CalculationError("No labeled species fits the data: every amount comes out 0.");

    LabeledSpeciesFit fit;
    double misfit = 0;
    for (std::size_t j = 0; j < positions; ++j) {
        double model = 0;
        for (std::size_t k = 0; k <= j; ++k)
            model += fitted[k] * ratio[j - k];
        misfit += (scaled[j] - model) * (scaled[j] - model);
    }
    fit.residualPercent = std::sqrt(misfit) * kPercent;
    for (double a : fitted) {
        fit.amounts.push_back(std::ldexp(a * labeledSum, exponent));
        if (!std::isfinite(fit.amounts.back()))
            throw CalculationError("The labeled intensities are too large: the amount of species "
                                   + std::to_string(fit.amounts.size() - 1) + " lies beyond the range of numbers (about "
                                   + LargestNumberText() + ").");
        fit.sharePercent.push_back(a / fittedSum * kPercent);
    }
    return fit;
}
