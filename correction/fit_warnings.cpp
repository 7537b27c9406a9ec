#include "fit_warnings.h"

#include "number_text.h"
#include "percent_text.h"
#include "residual_spread.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr int kPercentDecimals = 2;
constexpr int kSdsDigits = 3;
// Bisection steps for ResiduumWarningSds: each halves an interval of kLargestSds.
constexpr int kQuantileSteps = 100;
constexpr double kLargestSds = 40;

const std::string kLikelyCauses =
    " Likely causes: a wrong formula or derivative, a co-eluting peak, or the wrong resolution model.";

// A relative noise on a tiny fitted value gives figures far below 0.01 %; they must not read as 0.
std::string percent(double fraction) { return ReadablePercentText(fraction, kPercentDecimals) + " %"; }

// A figure with as many decimals as a difference needs to show: the measured and
// fitted values of a residuum of 0.0016 % differ where it does.
std::string percent(double fraction, int decimals) { return FixedPercentText(fraction, decimals) + " %"; }

// The normal distribution's upper tail beyond z.
double upperTail(double z) { return 0.5 * std::erfc(z / std::sqrt(2.0)); }

// Why the residuum of w is more than noise: its limit in words.
std::string residuumLimit(const FitWarning& w, const std::optional<MeasurementNoise>& noise, double sds)
{
    if (!noise)
        return "more than the " + percent(w.limit) + " that noise explains";
    if (!noise->absolute && w.measured == 0)
        return "more than the " + percent(w.limit)
               + " that a value measured 0 may hide: the instrument writes 0 below its detection, where a relative "
                 "noise says nothing";
    return "more than " + NumberToText(sds, '.', kSdsDigits) + " noise standard deviations (" + percent(w.limit / sds)
           + ")";
}

std::string residuumMessage(const FitWarning& w, const std::optional<MeasurementNoise>& noise, double sds)
{
    const double residuum = w.measured - w.fitted;
    const int decimals = ReadablePercentDecimals(residuum, kPercentDecimals);
    return w.peak + ": the fit "
           + (residuum > 0 ? "leaves " + percent(residuum, decimals) + " of the cluster's sum unexplained"
                           : "puts " + percent(-residuum, decimals) + " of the cluster's sum more than was measured")
           + " (measured " + percent(w.measured, decimals) + ", fitted " + percent(w.fitted, decimals) + "), "
           + residuumLimit(w, noise, sds) + "." + kLikelyCauses;
}

// The species whose own peak is peak w of patterns: "the species with 2
// labeled atoms", "the species of C2N1".
std::string zeroSpecies(const SpeciesPatterns& patterns, const FitWarning& w)
{
    if (!patterns.peaks.empty())
        return "the species of " + w.peak;
    return "the species with " + std::to_string(w.position) + " labeled atom" + (w.position == 1 ? "" : "s");
}

std::string zeroSpeciesMessage(const SpeciesPatterns& patterns, const FitWarning& w)
{
    const std::string& position = w.peak;
    const int decimals = ReadablePercentDecimals(w.measured - w.fitted, kPercentDecimals);
    return position + ": " + zeroSpecies(patterns, w) + " came out 0, though " + position + " was measured at "
           + percent(w.measured, decimals) + " of the cluster's sum, " + percent(w.measured - w.fitted, decimals)
           + " more than the fit puts there ("
           + "limit " + percent(w.limit) + ")." + kLikelyCauses;
}

}  // namespace

double ResiduumWarningSds(std::size_t positions)
{
    const double tail = kFalseWarningShare / (2.0 * static_cast<double>(std::max<std::size_t>(positions, 1)));
    double below = 0;
    double above = kLargestSds;
    for (int step = 0; step < kQuantileSteps; ++step) {
        const double middle = 0.5 * (below + above);
        (upperTail(middle) > tail ? below : above) = middle;
    }
    return above;
}

bool MayWarn(const ClusterCorrection& correction, const std::optional<MeasurementNoise>& noise)
{
    return noise || std::any_of(correction.residua.begin(), correction.residua.end(),
                                [](double residuum) { return std::abs(residuum) > kResiduumWarningShare; });
}

namespace {

// The sum of the values measured: a peak not measured has no residuum and
// warns of nothing.
double measuredSum(const std::vector<double>& measured)
{
    double sum = 0;
    for (const double value : measured)
        if (!IsUnmeasured(value))
            sum += value;
    return sum;
}

// The fit's columns over the peaks measured.
MatrixColumns fitColumns(const SpeciesPatterns& patterns, const std::vector<double>& measured)
{
    MatrixColumns matrix = FitMatrix(patterns, measured.size());
    ClearUnmeasuredRows(matrix, measured);
    return matrix;
}

// Each position's share of the measured sum that the fit puts there.
std::vector<double> fittedShares(const MatrixColumns& matrix, const std::vector<double>& measured,
                                 const ClusterCorrection& correction)
{
    const double sum = measuredSum(measured);
    std::vector<double> fitted(measured.size(), 0.0);
    for (std::size_t k = 0; k < matrix.size(); ++k)
        for (std::size_t j = 0; j < matrix[k].size(); ++j)
            fitted[j] += matrix[k][j] * correction.amounts[k] / sum;
    return fitted;
}

// ResiduumScales on the fit's columns (matrix) and fitted shares, made once by the caller.
std::vector<double> residuumScales(const MatrixColumns& matrix, const std::vector<double>& fitted,
                                   const std::vector<double>& measured, const ClusterCorrection& correction,
                                   const MeasurementNoise& noise)
{
    const double sum = measuredSum(measured);
    // Relative noise scales with the true value, which the fit misses by
    // its own noise: where it falls short, the fitted value alone would
    // understate the noise of a value measured above it.
    std::vector<double> variances(measured.size());
    for (std::size_t j = 0; j < measured.size(); ++j) {
        const double sd = IsUnmeasured(measured[j])
                              ? 0.0
                              : noise.sd * (noise.absolute ? 1.0 : std::max(std::abs(fitted[j]), std::abs(measured[j] / sum)));
        variances[j] = sd * sd;
    }
    MatrixColumns active;
    for (std::size_t k = 0; k < matrix.size(); ++k)
        if (correction.amounts[k] > 0) {
            active.push_back(matrix[k]);
            active.back().resize(measured.size(), 0.0);
        }
    // At a position the fit follows closely the residuum carries the noise
    // of other positions, which can exceed its own. With few degrees of
    // freedom an outlier spreads residua over every position, each as many
    // of its own standard deviations from 0 as the outlier's; below its own
    // noise a position is no sign of being off, which leaves the outlier
    // named alone.
    std::vector<double> scales = ResiduumDeviations(active, variances);
    for (std::size_t j = 0; j < measured.size(); ++j)
        scales[j] = IsUnmeasured(measured[j]) || (!noise.absolute && measured[j] == 0)
                        ? 0.0
                        : std::max(scales[j], std::sqrt(variances[j]));
    return scales;
}

}  // namespace

std::vector<double> ResiduumScales(const SpeciesPatterns& patterns, const std::vector<double>& measured,
                                   const ClusterCorrection& correction, const MeasurementNoise& noise)
{
    const MatrixColumns matrix = fitColumns(patterns, measured);
    return residuumScales(matrix, fittedShares(matrix, measured, correction), measured, correction, noise);
}

std::vector<double> ReplicateResiduumScales(const SpeciesPatterns& patterns, const std::vector<double>& measured,
                                            const ClusterCorrection& correction, const MeasurementNoise& noise)
{
    const MatrixColumns matrix = fitColumns(patterns, measured);
    const std::vector<double> fitted = fittedShares(matrix, measured, correction);
    std::vector<double> scales = residuumScales(matrix, fitted, measured, correction, noise);
    if (noise.absolute)
        return scales;
    const double fitShare = std::accumulate(fitted.begin(), fitted.end(), 0.0);
    if (fitShare > 0)
        for (double& scale : scales)
            scale /= fitShare;
    return scales;
}

double LargestScaledResiduum(const std::vector<double>& residua, const std::vector<double>& scales)
{
    double largest = 0;
    for (std::size_t j = 0; j < std::min(residua.size(), scales.size()); ++j)
        if (scales[j] > 0 && std::abs(residua[j]) > kResiduumRoundingShare)
            largest = std::max(largest, std::abs(residua[j]) / scales[j]);
    return largest;
}

std::vector<FitWarning> FitWarnings(const SpeciesPatterns& patterns, const std::vector<double>& measured,
                                    const ClusterCorrection& correction, const std::optional<MeasurementNoise>& noise,
                                    std::optional<double> replicateSds)
{
    const double sum = measuredSum(measured);
    const MatrixColumns matrix = fitColumns(patterns, measured);
    const std::vector<double> fitted = fittedShares(matrix, measured, correction);
    const double sds = std::max(ResiduumWarningSds(MeasuredCount(measured)), replicateSds.value_or(0.0));
    const std::vector<double> scales = noise ? residuumScales(matrix, fitted, measured, correction, *noise)
                                             : std::vector<double>();
    std::vector<FitWarning> warnings;
    for (std::size_t j = 0; j < measured.size(); ++j) {
        if (IsUnmeasured(measured[j]))
            continue;
        FitWarning w{FitWarningKind::Residuum,
                     static_cast<int>(j),
                     PeakName(patterns, j),
                     patterns.peaks.empty() ? std::to_string(j) : PeakName(patterns, j),
                     measured[j] / sum,
                     fitted[j],
                     kResiduumWarningShare,
                     {}};
        if (noise && (noise->absolute || measured[j] != 0))
            w.limit = sds * scales[j];
        const double residuum = correction.residua[j];
        if (!(std::abs(residuum) > std::max(w.limit, kResiduumRoundingShare)))
            continue;
        if (residuum > 0 && j < correction.amounts.size() && correction.amounts[j] == 0) {
            w.kind = FitWarningKind::ZeroSpecies;
            w.message = zeroSpeciesMessage(patterns, w);
        } else {
            w.message = residuumMessage(w, noise, sds);
        }
        warnings.push_back(std::move(w));
    }
    return warnings;
}
