#include "simulation_report.h"

#include "number_text.h"

namespace {

constexpr char kDecimalMark = '.';
constexpr double kPercent = 100;
constexpr int kPercentDigits = 6;  // significant digits of the precision text
constexpr const char* kClusterHeader = "isotopologue\tintensity\n";
constexpr const char* kPrecisionTsvHeader = "quantity\ttrue\tmean\tsd\tcorrected_replicates\n";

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

PrecisionReport OneTracerPrecisionReport(const ReplicatePrecision& precision)
{
    PrecisionReport report;
    for (std::size_t k = 0; k < precision.fractions.size(); ++k)
        report.rows.push_back({std::to_string(k), "fraction_" + std::to_string(k), precision.trueFractions[k],
                               precision.fractions[k], ""});
    if (precision.enrichment)
        report.rows.push_back(
            {"mean enrichment", "mean_enrichment", *precision.trueEnrichment, precision.enrichment, ""});
    report.corrected = precision.corrected;
    report.uncorrected = precision.uncorrected;
    return report;
}

std::string PrecisionText(const PrecisionReport& report, const ReplicateSetup& setup)
{
    std::string text = std::to_string(setup.replicates) + " noisy replicates (" + NoiseText(setup.noise)
                       + ", seed " + std::to_string(setup.seed) + "), " + std::to_string(report.corrected)
                       + " corrected";
    if (report.uncorrected > 0)
        text += "; " + std::to_string(report.uncorrected)
                + " could not be corrected and are left out of the figures";
    text += "\nspecies\ttrue\tmean\tsd\n";
    for (const PrecisionRow& row : report.rows)
        text += row.name + "\t" + percentText(row.trueValue) + "\t"
                + (row.recovered ? percentText(row.recovered->mean) + "\t" + percentText(row.recovered->sd)
                                 : row.noValue)
                + "\n";
    return text;
}

std::string PrecisionTsv(const PrecisionReport& report)
{
    const std::string corrected = std::to_string(report.corrected);
    std::string text = kPrecisionTsvHeader;
    for (const PrecisionRow& row : report.rows)
        text += row.tsvName + "\t" + RoundTripNumberText(row.trueValue) + "\t"
                + (row.recovered ? RoundTripNumberText(row.recovered->mean) + "\t"
                                       + RoundTripNumberText(row.recovered->sd)
                                 : std::string("\t"))
                + "\t" + corrected + "\n";
    return text;
}

std::string PrecisionText(const ReplicatePrecision& precision, const ReplicateSetup& setup)
{
    return PrecisionText(OneTracerPrecisionReport(precision), setup);
}

std::string PrecisionTsv(const ReplicatePrecision& precision)
{
    return PrecisionTsv(OneTracerPrecisionReport(precision));
}

std::string NoiseText(const MeasurementNoise& noise)
{
    if (noise.absolute)
        return "standard deviation " + NumberToText(noise.sd, kDecimalMark) + " of the cluster's sum of 1";
    return "standard deviation " + NumberToText(noise.sd * kPercent, kDecimalMark) + " % of each value";
}
