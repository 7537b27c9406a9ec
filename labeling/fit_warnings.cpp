/*
 * Compares a measured cluster with the one rebuilt from the fitted amounts and words a warning for
 * each position that differs by more than a limit. FitWarnings rebuilds the fit as shares of the
 * measured sum, takes the limit from the noise or a fixed share, and hands each excess to one of
 * two message builders. MayWarn needs only the residua and the noise, so it can be asked before
 * that work.
 */
#include "fit_warnings.h"

#include "percent_text.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr int kPercentDecimals = 2;

const std::string kLikelyCauses =
    " Likely causes: a wrong formula or derivative, a co-eluting peak, or the wrong resolution model.";

// A relative noise on a tiny fitted value gives figures far below 0.01 %; they must not read as 0.
std::string percent(double fraction) { return ReadablePercentText(fraction, kPercentDecimals) + " %"; }

// A figure with as many decimals as a difference needs to show: the measured and
// fitted values of a residuum of 0.0016 % differ where it does.
std::string percent(double fraction, int decimals) { return FixedPercentText(fraction, decimals) + " %"; }

std::string residuumMessage(const FitWarning& w, const std::optional<MeasurementNoise>& noise)
{
    const double residuum = w.measured - w.fitted;
    // Dividing the limit by its factor gives back one standard deviation as a share of the sum:
    // with a relative noise of 0.01 and a fitted share of 0.2, that is 0.002.
    const std::string why = noise ? "more than " + std::to_string(static_cast<int>(kResiduumWarningSds))
                                        + " noise standard deviations (" + percent(w.limit / kResiduumWarningSds)
                                        + ")"
                                  : "more than the " + percent(w.limit) + " that noise explains";
    const int decimals = ReadablePercentDecimals(residuum, kPercentDecimals);
    return "M+" + std::to_string(w.position) + ": the fit "
           + (residuum > 0 ? "leaves " + percent(residuum, decimals) + " of the cluster's sum unexplained"
                           : "puts " + percent(-residuum, decimals) + " of the cluster's sum more than was measured")
           + " (measured " + percent(w.measured, decimals) + ", fitted " + percent(w.fitted, decimals) + "), " + why
           + "." + kLikelyCauses;
}

std::string zeroSpeciesMessage(const FitWarning& w)
{
    const std::string position = "M+" + std::to_string(w.position);
    const int decimals = ReadablePercentDecimals(w.measured - w.fitted, kPercentDecimals);
    return position + ": the species with " + std::to_string(w.position) + " labeled atom"
           + (w.position == 1 ? "" : "s") + " came out 0, though " + position + " was measured at "
           + percent(w.measured, decimals) + " of the cluster's sum, " + percent(w.measured - w.fitted, decimals)
           + " more than the fit puts there (limit " + percent(w.limit) + ")." + kLikelyCauses;
}

}  // namespace

// With noise the limit can depend on the fitted shares, which are not at hand here, so the answer
// is true. Without it, false means FitWarnings finds nothing, as its threshold is never below
// kResiduumWarningShare.
bool MayWarn(const ClusterCorrection& correction, const std::optional<MeasurementNoise>& noise)
{
    return noise || std::any_of(correction.residua.begin(), correction.residua.end(),
                                [](double residuum) { return std::abs(residuum) > kResiduumWarningShare; });
}

std::vector<FitWarning> FitWarnings(const SpeciesPatterns& patterns, const std::vector<double>& measured,
                                    const ClusterCorrection& correction, const std::optional<MeasurementNoise>& noise)
{
    const double sum = std::accumulate(measured.begin(), measured.end(), 0.0);
    const MatrixColumns matrix = FitMatrix(patterns, measured.size());
    std::vector<double> fitted(measured.size(), 0.0);
    // Column k holds the pattern of one species: an entry of 0.9, an amount of 50 and a sum of 100
    // add 0.45 to that position's share.
    for (std::size_t k = 0; k < matrix.size(); ++k)
        for (std::size_t j = 0; j < matrix[k].size(); ++j)
            fitted[j] += matrix[k][j] * correction.amounts[k] / sum;

    std::vector<FitWarning> warnings;
    for (std::size_t j = 0; j < measured.size(); ++j) {
        FitWarning w{FitWarningKind::Residuum, static_cast<int>(j), measured[j] / sum, fitted[j],
                     kResiduumWarningShare, {}};
        if (noise)
            w.limit = kResiduumWarningSds * noise->sd * (noise->absolute ? 1.0 : std::abs(fitted[j]));
        const double residuum = correction.residua[j];
        // A relative noise on a fitted share of 0 gives a limit of 0, so the rounding share serves
        // as a floor. The negated comparison also skips a NaN residuum.
        if (!(std::abs(residuum) > std::max(w.limit, kResiduumRoundingShare)))
            continue;
        // Only signal above the fit can point to a species wrongly left at 0. There may be more
        // positions than species, hence the bounds check before amounts[j].
        if (residuum > 0 && j < correction.amounts.size() && correction.amounts[j] == 0) {
            w.kind = FitWarningKind::ZeroSpecies;
            w.message = zeroSpeciesMessage(w);
        } else {
            w.message = residuumMessage(w, noise);
        }
        warnings.push_back(std::move(w));
    }
    return warnings;
}
