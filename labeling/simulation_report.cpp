/*
 * Turns a simulated cluster and the statistics of its noisy replicates into tab-separated text,
 * and a typed noise level into a MeasurementNoise. The Text functions format numbers for reading,
 * while the Tsv ones use RoundTripNumberText so that a program gets the same values back.
 * PrecisionText takes part of its heading from NoiseText. The functions share constants but no
 * state, so they can be called in any order.
 */
#include "simulation_report.h"

#include "number_text.h"

namespace {

constexpr char kDecimalMark = '.';
constexpr double kPercent = 100;
constexpr int kPercentDigits = 6;  // significant digits of the precision text
constexpr const char* kClusterHeader = "isotopologue\tintensity\n";
constexpr const char* kPrecisionTsvHeader = "quantity\ttrue\tmean\tsd\tcorrected_replicates\n";

// Scaling comes before rounding, so the six significant digits are those of the percentage:
// 0.1234567 gives 12.3457 %.
std::string percentText(double fraction)
{
    return NumberToText(fraction * kPercent, kDecimalMark, kPercentDigits) + " %";
}


}  // namespace

std::string SimulatedClusterText(const std::vector<double>& cluster)
{
    std::string text = kClusterHeader;
    for (std::size_t j = 0; j < cluster.size(); ++j)
        text += "M+" + std::to_string(j) + "\t" + NumberToText(cluster[j], kDecimalMark) + "\n";
    return text;
}

std::string SimulatedClusterTsv(const std::vector<double>& cluster)
{
    std::string text = kClusterHeader;
    for (std::size_t j = 0; j < cluster.size(); ++j)
        text += std::to_string(j) + "\t" + RoundTripNumberText(cluster[j]) + "\n";
    return text;
}

std::string PrecisionText(const ReplicatePrecision& precision, const ReplicateSetup& setup)
{
    std::string text = std::to_string(setup.replicates) + " noisy replicates (" + NoiseText(setup.noise)
                       + ", seed " + std::to_string(setup.seed) + "), " + std::to_string(precision.corrected)
                       + " corrected";
    if (precision.uncorrected > 0)
        text += "; " + std::to_string(precision.uncorrected)
                + " could not be corrected and are left out of the figures";
    text += "\nspecies\ttrue\tmean\tsd\n";
    // k indexes both fractions and trueFractions, so trueFractions needs at least as many entries.
    for (std::size_t k = 0; k < precision.fractions.size(); ++k)
        text += std::to_string(k) + "\t" + percentText(precision.trueFractions[k]) + "\t"
                + percentText(precision.fractions[k].mean) + "\t" + percentText(precision.fractions[k].sd) + "\n";
    // trueEnrichment is dereferenced on the strength of this test alone, so it must hold a value
    // whenever enrichment does.
    if (precision.enrichment)
        text += "mean enrichment\t" + percentText(*precision.trueEnrichment) + "\t"
                + percentText(precision.enrichment->mean) + "\t" + percentText(precision.enrichment->sd) + "\n";
    return text;
}

std::string PrecisionTsv(const ReplicatePrecision& precision)
{
    const std::string corrected = std::to_string(precision.corrected);
    // The count of corrected replicates is the same for the whole estimate and is repeated in each
    // row to keep the table rectangular.
    auto row = [&](const std::string& quantity, double trueValue, const Spread& spread) {
        return quantity + "\t" + RoundTripNumberText(trueValue) + "\t" + RoundTripNumberText(spread.mean) + "\t"
               + RoundTripNumberText(spread.sd) + "\t" + corrected + "\n";
    };
    std::string text = kPrecisionTsvHeader;
    for (std::size_t k = 0; k < precision.fractions.size(); ++k)
        text += row("fraction_" + std::to_string(k), precision.trueFractions[k], precision.fractions[k]);
    if (precision.enrichment)
        text += row("mean_enrichment", *precision.trueEnrichment, *precision.enrichment);
    return text;
}

std::string NoiseText(const MeasurementNoise& noise)
{
    // An absolute level is printed as stored; a relative one is held as a fraction and scaled
    // below, so 0.02 reads as 2 %.
    if (noise.absolute)
        return "standard deviation " + NumberToText(noise.sd, kDecimalMark) + " of the cluster's sum of 1";
    return "standard deviation " + NumberToText(noise.sd * kPercent, kDecimalMark) + " % of each value";
}

std::optional<MeasurementNoise> ParseNoiseLevel(std::string_view text, char decimalMark)
{
    constexpr std::string_view kAbsoluteSuffix = "abs";
    MeasurementNoise noise;
    // The length test must come first, because the unsigned subtraction would wrap for text
    // shorter than the suffix. With 0.001abs the last three characters match and 0.001 is left for
    // TextToNumber.
    if (text.size() >= kAbsoluteSuffix.size() && text.substr(text.size() - kAbsoluteSuffix.size()) == kAbsoluteSuffix) {
        noise.absolute = true;
        text.remove_suffix(kAbsoluteSuffix.size());
    }
    const std::optional<double> sd = TextToNumber(text, decimalMark);
    // Zero is accepted as a level.
    if (!sd || *sd < 0)
        return std::nullopt;
    noise.sd = *sd;
    return noise;
}
