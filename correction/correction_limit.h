#pragma once

#include <string>
#include <string_view>

// How far from a peak's centre an isotopologue may lie and still be measured in
// that peak, from the instrument's resolving power.

// How the resolving power changes with m/z: R ~ 1/sqrt(m/z) (Orbitrap), R ~ 1/(m/z)
// (FT-ICR) or the same R everywhere.
enum class ResolutionFormula { Orbitrap, FtIcr, Constant };

struct Resolution {
    double resolvingPower = 0;  // R at referenceMz, > 0
    double referenceMz = 400;   // the m/z at which R holds, > 0
    ResolutionFormula formula = ResolutionFormula::Orbitrap;
    int charge = 1;  // z, not 0; m/z = mass / |z|
    // What asked for high resolution, as a refusal names it ("--resolution
    // 70000"); empty where no user asked.
    std::string askedBy{};
};

// What a refusal of high resolution says of where it came from: " (asked for
// by --resolution 70000)"; "" when askedBy is empty.
std::string ResolutionOrigin(const Resolution& resolution);

// A limit of this or more means the peaks are not resolved at all.
inline constexpr double kMaxCorrectionLimit = 0.5;

// "orbitrap", "ft-icr" or "constant"; throws CalculationError naming the three otherwise.
ResolutionFormula ParseResolutionFormula(std::string_view name);

// The correction limit in u for a molecule of monoisotopic mass `mass` (u):
// |z| f(mass / |z|) with f(m) = 1.66 m^1.5 / (R sqrt(MZ)) (Orbitrap), 1.66 m^2 /
// (R MZ) (FT-ICR) or 1.66 m / R (constant); Orbitrap R = 70,000 at 200 gives
// 4.74 mDa at m = 200. Throws CalculationError for R or MZ not above 0 (or not
// finite), a charge of 0, and a limit of kMaxCorrectionLimit or more (naming
// what asked for the resolution).
double CorrectionLimit(const Resolution& resolution, double mass);

// The limit in mDa as a report writes it: "4.74 mDa" (two decimals).
std::string CorrectionLimitText(double limit);
