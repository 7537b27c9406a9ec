/*
 * Writes a batch's corrections out in two forms. CorrectionText builds one block per cluster, a
 * table of rounded figures if it was corrected or else the problems found; CorrectionTsv writes a
 * header and then one line per input row, looking up the row's cluster by index, with results at
 * round-trip precision. Header and rows come from separate functions, so their conditions on the
 * number of tracers and on tandem have to agree or the columns shift. Nothing is kept between
 * calls.
 */
#include "correction_report.h"

#include "cluster_description.h"
#include "message_text.h"
#include "number_text.h"
#include "tandem_species.h"
#include "tsv_table.h"

namespace {

constexpr char kDecimalMark = '.';
constexpr double kPercent = 100;
constexpr int kPercentDecimals = 2;
constexpr int kAreaDigits = 6;  // significant digits of areas in the text
constexpr const char* kNoValue = "-";
constexpr const char* kNotMeasured = "not measured";

// "3 of its 3 C atoms can carry the label X"; "3 C atoms can carry the label
// X, 1 N atoms the label Z" for several tracers.
std::string labelableText(const SpeciesPatterns& patterns)
{
    const std::vector<PatternTracer>& tracers = patterns.tracers;
    if (tracers.size() == 1)
        return std::to_string(tracers.front().labelable) + " of its " + std::to_string(tracers.front().elementCount)
               + " " + tracers.front().element + " atoms can carry the label " + tracers.front().labelSymbol;
    std::string text;
    for (std::size_t t = 0; t < tracers.size(); ++t)
        text += (t == 0 ? "" : ", ") + std::to_string(tracers[t].labelable) + " " + tracers[t].element
                + (t == 0 ? " atoms can carry the label " : " atoms the label ") + tracers[t].labelSymbol;
    return text;
}

// Needs cluster.modelled as well as the correction, since the patterns name the peaks and tracers;
// residua must reach as far as the measured values.
void appendCorrection(std::string& text, const BatchCluster& cluster, const ClusterCorrection& correction)
{
    const SpeciesPatterns& patterns = cluster.modelled->patterns;
    text += ClusterDescription(cluster, DescriptionStyle::Heading) + ": " + labelableText(patterns) + "\n";
    for (const std::string& note : cluster.notes)
        text += note + "\n";
    text += "isotopologue\tarea\tcorrected area\tfraction\tresiduum\n";
    for (std::size_t j = 0; j < cluster.measured.size(); ++j) {
        // There may be more measured peaks than fit species: with 5 peaks and 4 amounts, the row
        // at j = 4 shows "-" for corrected area and fraction, but still its residuum if it was
        // measured.
        const bool species = j < correction.amounts.size();
        const bool measured = !IsUnmeasured(cluster.measured[j]);
        text += PeakName(patterns, j) + "\t" + (measured ? ReportAreaText(cluster.measured[j]) : kNotMeasured) + "\t"
                + (species ? ReportAreaText(correction.amounts[j]) : kNoValue) + "\t"
                + (species ? ReportPercentText(correction.fractions[j]) : kNoValue) + "\t"
                + (measured ? ReportPercentText(correction.residua[j]) : kNoValue) + "\n";
    }
    const std::vector<Tracer> tracers = PatternTracers(patterns);
    // MS/MS has one precursor and one product enrichment, held in different members, so both are
    // written here and the condition of the loop over tracers below switches that loop off.
    if (patterns.productLabelable) {
        const auto enrichment = [](const std::optional<double>& mean) {
            return mean ? ReportPercentText(*mean) : std::string("none (no atom can carry the label)");
        };
        text += std::string(kPrecursorEnrichmentName) + ": " + enrichment(correction.meanEnrichments.front()) + "\n";
        text += std::string(kProductEnrichmentName) + ": " + enrichment(correction.productMeanEnrichment) + "\n";
    }
    for (std::size_t t = 0; t < tracers.size() && !patterns.productLabelable; ++t) {
        const std::optional<double>& mean = correction.meanEnrichments[t];
        // A missing mean is explained by the labelable count: at zero there is nothing to enrich,
        // otherwise a peak merges species of different counts.
        text += EnrichmentName(tracers, t) + ": "
                + (mean ? ReportPercentText(*mean)
                        : patterns.tracers[t].labelable == 0
                              ? std::string("none (no atom can carry the label)")
                              : std::string("none (a peak measured as one holds species of different counts)"))
                + "\n";
    }
    text += "misfit: " + ReportPercentText(correction.misfit) + " of the measured sum\n";
}

}  // namespace

std::string EnrichmentName(const std::vector<Tracer>& tracers, std::size_t t)
{
    return tracers.size() == 1 ? std::string("mean enrichment") : "mean enrichment " + tracers[t].element;
}

std::string EnrichmentColumn(const std::vector<Tracer>& tracers, std::size_t t)
{
    return tracers.size() == 1 ? std::string("mean_enrichment") : "mean_enrichment_" + tracers[t].element;
}

// Several tracers add a column each; a single one needs none, since its value goes into the mean
// enrichment field that each row has anyway. The tandem columns come last, as in CorrectionTsvRow.
std::string CorrectionTsvHeader(const std::vector<Tracer>& tracers, bool tandem)
{
    std::string header = kCorrectionTsvHeader;
    for (std::size_t t = 0; t < tracers.size() && tracers.size() > 1; ++t)
        header += "\t" + EnrichmentColumn(tracers, t);
    if (tandem)
        header += kTandemTsvColumns;
    return header;
}

// 0.12344 becomes 12.344 and is rounded to 12.34 before it is turned into text; ties go to the
// even digit.
std::string ReportPercentText(double fraction)
{
    return NumberToText(RoundHalfEven(fraction * kPercent, kPercentDecimals), kDecimalMark) + " %";
}

std::string ReportAreaText(double area) { return NumberToText(area, kDecimalMark, kAreaDigits); }

std::string MeasuredTsvFields(const BatchRow& row)
{
    return TsvField(row.sample) + "\t" + TsvField(row.metabolite) + "\t" + TsvField(row.derivative) + "\t"
           + TsvField(row.isotopologue) + "\t" + TsvField(row.area);
}

std::string CorrectionTsvRow(const BatchRow& row, const ClusterCorrection* correction, std::size_t tracerCount,
                             bool tandem)
{
    std::string text = MeasuredTsvFields(row);
    // Zero for one tracer, whose mean enrichment has its place among the four common fields.
    const std::size_t ownColumns = tracerCount > 1 ? tracerCount : 0;  // several tracers' mean enrichments
    // The product ion's shift is the row's own, with or without a correction.
    std::string productShift;
    if (const std::optional<std::pair<int, int>> position = ReadTandemPosition(row.isotopologue); tandem && position)
        productShift = std::to_string(position->second);
    if (correction == nullptr || !row.position) {
        // Four tabs stand for the empty amount, fraction, residuum and mean enrichment. Two
        // tracers add two more, six in all, which matches the width of a corrected row.
        text += "\t\t\t\t";
        text.append(ownColumns, '\t');
        if (tandem)
            text += "\t" + productShift + "\t";
        text += '\n';
        return text;
    }
    const std::size_t j = *row.position;
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "\t" + string at -O3.
    const auto field = [&text](const std::string& value) {
        text += '\t';
        text += value;
    };
    const auto optional = [](const std::optional<double>& value) {
        return value ? RoundTripNumberText(*value) : std::string();
    };
    if (j < correction->amounts.size()) {
        field(RoundTripNumberText(correction->amounts[j]));
        field(RoundTripNumberText(correction->fractions[j]));
    } else {
        field({});
        field({});
    }
    field(IsUnmeasured(correction->residua[j]) ? std::string() : RoundTripNumberText(correction->residua[j]));
    // With several tracers this common field stays empty, and the loop below fills one field per
    // tracer in the order of the header's columns.
    field(ownColumns == 0 ? optional(correction->meanEnrichments.front()) : std::string());
    for (std::size_t t = 0; t < ownColumns; ++t)
        field(optional(correction->meanEnrichments[t]));
    if (tandem) {
        field(productShift);
        field(optional(correction->productMeanEnrichment));
    }
    text += '\n';
    return text;
}

// Rows keep the batch's order, and each repeats its cluster's mean enrichments. A cluster without
// a correction passes null, so its rows still appear, with the result fields empty.
std::string CorrectionTsv(const CorrectionBatch& batch)
{
    std::string text = CorrectionTsvHeader(batch.model.tracers, batch.model.tandem) + "\n";
    for (const BatchRow& row : batch.rows) {
        const std::optional<ClusterCorrection>& correction = batch.clusters[row.cluster].correction;
        text += CorrectionTsvRow(row, correction ? &*correction : nullptr, batch.model.tracers.size(),
                                 batch.model.tandem);
    }
    return text;
}

std::string CorrectionTextBlock(const BatchCluster& cluster)
{
    std::string text;
    if (cluster.outcome == ClusterOutcome::Corrected) {
        appendCorrection(text, cluster, *cluster.correction);
        return text;
    }
    text += ClusterDescription(cluster, DescriptionStyle::Heading) + ": "
            + (cluster.outcome == ClusterOutcome::NoResult ? "no result" : "not corrected") + "\n";
    for (const std::string& problem : cluster.problems)
        text += problem + "\n";
    return text;
}

std::string CorrectionText(const CorrectionBatch& batch)
{
    std::string text;
    for (const BatchCluster& cluster : batch.clusters) {
        // Each block ends with a line feed, so one more gives a blank line between clusters, with
        // none before the first or after the last.
        if (!text.empty())
            text += "\n";
        text += CorrectionTextBlock(cluster);
    }
    return text;
}
