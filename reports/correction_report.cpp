#include "correction_report.h"

#include "message_text.h"
#include "number_text.h"
#include "tsv_table.h"

#include <limits>

namespace {

constexpr char kDecimalMark = '.';
constexpr double kPercent = 100;
constexpr int kPercentDecimals = 2;
constexpr int kAreaDigits = 6;  // significant digits of areas in the text
constexpr const char* kNoValue = "-";


// A name or formula in the text, whole, with control bytes escaped so that
// none reaches the terminal raw.
std::string shown(std::string_view text) { return InputExcerpt(text, std::numeric_limits<std::size_t>::max()); }

}  // namespace

std::string ClusterHeading(const BatchCluster& cluster)
{
    const bool namedByFormula = cluster.metabolite == cluster.molecule.formula;
    auto named = [&](const char* kind, const std::string& name, const std::string& formula) {
        std::string text = namedByFormula ? std::string() : std::string(kind) + " ";
        text += shown(name);
        if (!namedByFormula && !formula.empty())
            text += " (" + shown(TrimBlanks(formula)) + ")";
        return text;
    };
    std::string text;
    if (!cluster.sample.empty())
        text += "sample " + shown(cluster.sample) + ", ";
    text += named("metabolite", cluster.metabolite, cluster.molecule.formula);
    if (!cluster.derivative.empty())
        text += ", " + named("derivative", cluster.derivative, cluster.molecule.derivative);
    return text;
}

namespace {

void appendCorrection(std::string& text, const BatchCluster& cluster, const ClusterCorrection& correction,
                      const Tracer& tracer)
{
    const std::size_t labelable = correction.amounts.size() - 1;
    text += ClusterHeading(cluster) + ": " + std::to_string(labelable) + " of its " + std::to_string(cluster.elementCount)
            + " " + tracer.element + " atoms can carry the label " + tracer.labelSymbol + "\n";
    for (const std::string& note : cluster.notes)
        text += note + "\n";
    text += "isotopologue\tarea\tcorrected area\tfraction\tresiduum\n";
    for (std::size_t j = 0; j < cluster.measured.size(); ++j) {
        const bool species = j <= labelable;
        text += "M+" + std::to_string(j) + "\t" + ReportAreaText(cluster.measured[j]) + "\t"
                + (species ? ReportAreaText(correction.amounts[j]) : kNoValue) + "\t"
                + (species ? ReportPercentText(correction.fractions[j]) : kNoValue) + "\t"
                + ReportPercentText(correction.residua[j]) + "\n";
    }
    text += "mean enrichment: "
            + (correction.meanEnrichment ? ReportPercentText(*correction.meanEnrichment)
                                         : std::string("none (no atom can carry the label)"))
            + "\n";
    text += "misfit: " + ReportPercentText(correction.misfit) + " of the measured sum\n";
}

}  // namespace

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

std::string CorrectionTsvRow(const BatchRow& row, const ClusterCorrection* correction)
{
    std::string text = MeasuredTsvFields(row);
    if (correction == nullptr || !row.position)
        return text + "\t\t\t\t\n";
    const std::size_t j = *row.position;
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "\t" + string at -O3.
    const auto field = [&text](const std::string& value) {
        text += '\t';
        text += value;
    };
    if (j < correction->amounts.size()) {
        field(RoundTripNumberText(correction->amounts[j]));
        field(RoundTripNumberText(correction->fractions[j]));
    } else {
        field({});
        field({});
    }
    field(RoundTripNumberText(correction->residua[j]));
    field(correction->meanEnrichment ? RoundTripNumberText(*correction->meanEnrichment) : std::string());
    text += '\n';
    return text;
}

std::string CorrectionTsv(const CorrectionBatch& batch)
{
    std::string text = std::string(kCorrectionTsvHeader) + "\n";
    for (const BatchRow& row : batch.rows) {
        const std::optional<ClusterCorrection>& correction = batch.clusters[row.cluster].correction;
        text += CorrectionTsvRow(row, correction ? &*correction : nullptr);
    }
    return text;
}

std::string CorrectionTextBlock(const BatchCluster& cluster, const Tracer& tracer)
{
    std::string text;
    if (cluster.outcome == ClusterOutcome::Corrected) {
        appendCorrection(text, cluster, *cluster.correction, tracer);
        return text;
    }
    text += ClusterHeading(cluster) + ": " + (cluster.outcome == ClusterOutcome::NoResult ? "no result" : "not corrected")
            + "\n";
    for (const std::string& problem : cluster.problems)
        text += problem + "\n";
    return text;
}

std::string CorrectionText(const CorrectionBatch& batch)
{
    std::string text;
    for (const BatchCluster& cluster : batch.clusters) {
        if (!text.empty())
            text += "\n";
        text += CorrectionTextBlock(cluster, batch.tracer);
    }
    return text;
}
