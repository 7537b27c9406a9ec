/*
 * Turns an instrument's resolving power into the greatest mass difference at which an isotopologue
 * still counts as part of a peak, and words the result for reports. The parsed formula travels in
 * a Resolution with the power, its reference m/z and the charge to CorrectionLimit, which throws
 * CalculationError instead of returning a limit of kMaxCorrectionLimit or more.
 */
#include "correction_limit.h"

#include "calculation_error.h"
#include "message_text.h"
#include "number_text.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr char kDecimalPoint = '.';
// The limit is 1.66 times the width of a peak at half height, m / R(m), with
// R(m) the resolving power at m as the formula carries it over from MZ.
constexpr double kLimitFactor = 1.66;
constexpr double kMilliPerUnit = 1000;
constexpr int kLimitDecimals = 2;

}  // namespace

ResolutionFormula ParseResolutionFormula(std::string_view name)
{
    // The match is exact, case included: "Orbitrap", as reports spell it, is refused here.
    if (name == "orbitrap")
        return ResolutionFormula::Orbitrap;
    if (name == "ft-icr")
        return ResolutionFormula::FtIcr;
    if (name == "constant")
        return ResolutionFormula::Constant;
    throw CalculationError("The resolution formula " + InputExcerpt(name)
                           + " is none of orbitrap, ft-icr and constant.");
}

double CorrectionLimit(const Resolution& resolution, double mass)
{
    const double r = resolution.resolvingPower;
    const double at = resolution.referenceMz;
    if (!(std::isfinite(r) && r > 0))
        throw CalculationError("The resolving power " + NumberToText(r, kDecimalPoint) + " is not a number above 0.");
    if (!(std::isfinite(at) && at > 0))
        throw CalculationError("The m/z " + NumberToText(at, kDecimalPoint)
                               + " at which the resolving power holds is not a number above 0.");
    if (resolution.charge == 0)
        throw CalculationError("A charge of 0 has no m/z: give the ions' charge, for example 1 or -1.");
    const double z = std::abs(static_cast<double>(resolution.charge));
    const double mz = mass / z;
    double width = 0;
    // Each case is kLimitFactor * mz / R(mz). With R = 70000 at 200 and mz = 800, R(mz) is 35000
    // for Orbitrap, 17500 for FT-ICR and 70000 for constant, giving widths of about 0.038, 0.076
    // and 0.019.
    switch (resolution.formula) {
        case ResolutionFormula::Orbitrap:
            width = kLimitFactor * std::pow(mz, 1.5) / (r * std::sqrt(at));
            break;
        case ResolutionFormula::FtIcr:
            width = kLimitFactor * mz * mz / (r * at);
            break;
        case ResolutionFormula::Constant:
            width = kLimitFactor * mz / r;
            break;
    }
    // The width is in m/z; times z it is a mass difference in u again. At R = 70000 at 200
    // (Orbitrap), mass 400 with charge -2 has mz 200, width 0.00474 and limit 0.00949.
    const double limit = z * width;
    // The negated test also refuses a NaN limit, as a NaN mass gives, which limit >=
    // kMaxCorrectionLimit would let through.
    if (!(limit < kMaxCorrectionLimit))
        throw CalculationError("At a resolving power of " + NumberToText(r, kDecimalPoint)
                               + " the correction limit for m/z "
                               + NumberToText(RoundHalfEven(mz, kLimitDecimals), kDecimalPoint) + " is "
                               + NumberToText(RoundHalfEven(limit, kLimitDecimals + 1), kDecimalPoint)
                               + " u, at least half a mass unit: the peaks are not resolved; use low resolution"
                               + (resolution.askedBy.empty() ? std::string()
                                                             : " (high resolution is asked for by " + resolution.askedBy + ")")
                               + ".");
    return limit;
}

std::string ResolutionOrigin(const Resolution& resolution)
{
    return resolution.askedBy.empty() ? std::string() : " (asked for by " + resolution.askedBy + ")";
}

std::string CorrectionLimitText(double limit)
{
    return NumberToText(RoundHalfEven(limit * kMilliPerUnit, kLimitDecimals), kDecimalPoint) + " mDa";
}
