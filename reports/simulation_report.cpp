/*
 * Writes simulated clusters and the precision found from noisy replicates, each as text and as
 * tab-separated rows. A precision estimate is first turned into a PrecisionReport, whose rows
 * carry both the name for the text and the one for the columns. PrecisionText and PrecisionTsv
 * then need only that report, not the patterns or the kind of tracer. Values stay fractions of 1
 * up to the text, where they become percent.
 */
#include "simulation_report.h"

#include "correction_report.h"
#include "number_text.h"

namespace {

constexpr char kDecimalMark = '.';
constexpr double kPercent = 100;
constexpr int kPercentDigits = 6;  // significant digits of the precision text
constexpr const char* kClusterHeader = "isotopologue\tintensity\n";
constexpr const char* kPrecisionTsvHeader = "quantity\ttrue\tmean\tsd\tcorrected_replicates\n";

std::string percentText(double fraction)
{
    // Scaled only here, at the moment of writing: 0.25 becomes "25 %".
    return NumberToText(fraction * kPercent, kDecimalMark, kPercentDigits) + " %";
}

}  // namespace

std::string PeakTsvName(const SpeciesPatterns& patterns, std::size_t p)
{
    // Patterns without named peaks are numbered by the mass shift itself, so p = 3 gives "3"; with
    // named peaks p must be below their count.
    return patterns.peaks.empty() ? std::to_string(p) : patterns.peaks[p].name;
}

std::string SimulatedClusterText(const SpeciesPatterns& patterns, const std::vector<double>& cluster)
{
    std::string text = kClusterHeader;
    for (std::size_t j = 0; j < cluster.size(); ++j)
        text += PeakName(patterns, j) + "\t" + NumberToText(cluster[j], kDecimalMark) + "\n";
    return text;
}

std::string SimulatedClusterTsv(const SpeciesPatterns& patterns, const std::vector<double>& cluster)
{
    std::string text = kClusterHeader;
    for (std::size_t j = 0; j < cluster.size(); ++j)
        text += PeakTsvName(patterns, j) + "\t" + RoundTripNumberText(cluster[j]) + "\n";
    return text;
}

PrecisionReport PrecisionReportOf(const SpeciesPatterns& patterns, const ReplicatePrecision& precision)
{
    PrecisionReport report;
    // The true and the recovered fractions are read with the same k, so trueFractions must be at
    // least as long as fractions.
    for (std::size_t k = 0; k < precision.fractions.size(); ++k)
        report.rows.push_back({PeakTsvName(patterns, k), "fraction_" + PeakTsvName(patterns, k),
                               precision.trueFractions[k], precision.fractions[k], ""});
    const std::vector<Tracer> tracers = PatternTracers(patterns);
    for (std::size_t t = 0; t < precision.trueEnrichments.size(); ++t) {
        // Without a true value there is nothing to compare the replicates with, so the quantity
        // gets no row at all.
        if (!precision.trueEnrichments[t])
            continue;
        // MS/MS: the precursor's, then the product ion's.
        const bool tandem = patterns.productLabelable.has_value();
        // For MS/MS, t counts the two ions rather than tracers: 0 is the precursor, which keeps
        // the usual column, and 1 the product ion. EnrichmentName and EnrichmentColumn are
        // therefore not asked for t = 1.
        PrecisionRow row{!tandem ? EnrichmentName(tracers, t)
                         : t == 0 ? std::string(kPrecursorEnrichmentName)
                                  : std::string(kProductEnrichmentName),
                         !tandem || t == 0 ? EnrichmentColumn(tracers, t) : std::string(kProductEnrichmentColumn),
                         *precision.trueEnrichments[t], precision.enrichments[t], ""};
        // The true value exists but the replicates gave no spread, so the row stays and says in
        // how many replicates the enrichment was undefined.
        if (!row.recovered)
            row.noValue = "none: in " + std::to_string(precision.withoutEnrichment[t]) + " of the "
                          + std::to_string(precision.corrected) + " corrected replicates "
                          + kUndefinedEnrichmentReason;
        report.rows.push_back(std::move(row));
    }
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
    // Where nothing was recovered, the reason takes the place of both mean and sd, so such a line
    // has three fields instead of four.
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
    // The single tab in the empty case separates an empty mean from an empty sd, which keeps the
    // replicate count in the fifth column. That count is the same on each row.
    for (const PrecisionRow& row : report.rows)
        text += row.tsvName + "\t" + RoundTripNumberText(row.trueValue) + "\t"
                + (row.recovered ? RoundTripNumberText(row.recovered->mean) + "\t"
                                       + RoundTripNumberText(row.recovered->sd)
                                 : std::string("\t"))
                + "\t" + corrected + "\n";
    return text;
}


std::string NoiseText(const MeasurementNoise& noise)
{
    // An absolute sd is written as it is, such as 0.001, while a relative one is a fraction shown
    // in percent: 0.02 gives "2 %".
    if (noise.absolute)
        return "standard deviation " + NumberToText(noise.sd, kDecimalMark) + " of the cluster's sum of 1";
    return "standard deviation " + NumberToText(noise.sd * kPercent, kDecimalMark) + " % of each value";
}
