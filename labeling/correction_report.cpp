/*
 * Writes a corrected batch as two texts. CorrectionTsv goes row by row through the input and joins
 * each row to its cluster's result through the row's cluster index. CorrectionText goes cluster by
 * cluster and prints a heading with either a rounded table or the problems found. Both rely on a
 * cluster with the outcome Corrected holding a correction, since they dereference it without a
 * further check.
 */
#include "correction_report.h"

#include "number_text.h"

namespace {

constexpr char kDecimalMark = '.';
constexpr double kPercent = 100;
constexpr int kPercentDecimals = 2;
constexpr int kAreaDigits = 6;  // significant digits of areas in the text
constexpr const char* kNoValue = "-";

// Turns each tab, carriage return and line feed into a space, so that a name or an input cell can
// neither open a new column nor end the row early.
std::string tsvField(std::string_view text)
{
    std::string field(text);
    for (char& c : field)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return field;
}

// Takes a fraction, not a percentage: 0.12346 becomes 12.346 and is written as "12.35 %".
std::string percentText(double fraction)
{
    return NumberToText(RoundHalfEven(fraction * kPercent, kPercentDecimals), kDecimalMark) + " %";
}

std::string areaText(double area) { return NumberToText(area, kDecimalMark, kAreaDigits); }

// "sample S1, metabolite Glc (C6H12O6), derivative TBDMS (C12H30Si2)", or for a
// cluster typed on the command line, whose names are its formulas, "C6H12O6".
std::string heading(const BatchCluster& cluster)
{
    // Decided once from the metabolite and applied to the derivative too, so both are written
    // without their kind and without a formula in parentheses.
    const bool namedByFormula = cluster.metabolite == cluster.molecule.formula;
    auto named = [&](const char* kind, const std::string& name, const std::string& formula) {
        std::string text = namedByFormula ? std::string() : std::string(kind) + " ";
        text += name;
        if (!namedByFormula && !formula.empty())
            text += " (" + std::string(TrimBlanks(formula)) + ")";
        return text;
    };
    std::string text;
    if (!cluster.sample.empty())
        text += "sample " + cluster.sample + ", ";
    text += named("metabolite", cluster.metabolite, cluster.molecule.formula);
    if (!cluster.derivative.empty())
        text += ", " + named("derivative", cluster.derivative, cluster.molecule.derivative);
    return text;
}

void appendCorrection(std::string& text, const BatchCluster& cluster, const ClusterCorrection& correction,
                      const Tracer& tracer)
{
    // The amounts run from the unlabeled species up to the fully labeled one, so 4 amounts mean 3
    // labelable atoms. They must not be empty, or the unsigned subtraction wraps.
    const std::size_t labelable = correction.amounts.size() - 1;
    text += heading(cluster) + ": " + std::to_string(labelable) + " of its " + std::to_string(cluster.elementCount)
            + " " + tracer.element + " atoms can carry the label " + tracer.labelSymbol + "\n";
    text += "isotopologue\tarea\tcorrected area\tfraction\tresiduum\n";
    for (std::size_t j = 0; j < cluster.measured.size(); ++j) {
        // A cluster may be measured beyond its last species. With 3 labelable atoms and 6 measured
        // values, M+4 and M+5 show "-" for corrected area and fraction but still have a residuum.
        const bool species = j <= labelable;
        text += "M+" + std::to_string(j) + "\t" + areaText(cluster.measured[j]) + "\t"
                + (species ? areaText(correction.amounts[j]) : kNoValue) + "\t"
                + (species ? percentText(correction.fractions[j]) : kNoValue) + "\t"
                + percentText(correction.residua[j]) + "\n";
    }
    text += "mean enrichment: "
            + (correction.meanEnrichment ? percentText(*correction.meanEnrichment)
                                         : std::string("none (no atom can carry the label)"))
            + "\n";
    text += "misfit: " + percentText(correction.misfit) + " of the measured sum\n";
}

}  // namespace

std::string CorrectionTsv(const CorrectionBatch& batch)
{
    std::string text = std::string(kCorrectionTsvHeader) + "\n";
    for (const BatchRow& row : batch.rows) {
        text += tsvField(row.sample) + "\t" + tsvField(row.metabolite) + "\t" + tsvField(row.derivative) + "\t"
                + tsvField(row.isotopologue) + "\t" + tsvField(row.area);
        const BatchCluster& cluster = batch.clusters[row.cluster];
        // A row without a result keeps its five input columns, so the output has a line for every
        // input row.
        if (cluster.outcome != ClusterOutcome::Corrected || !row.position) {
            // Four tabs make four empty result columns: amount, fraction, residuum and mean
            // enrichment.
            text += "\t\t\t\t\n";
            continue;
        }
        const ClusterCorrection& correction = *cluster.correction;
        const std::size_t j = *row.position;
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "\t" + string at -O3.
        const auto field = [&text](const std::string& value) {
            text += '\t';
            text += value;
        };
        if (j < correction.amounts.size()) {
            field(RoundTripNumberText(correction.amounts[j]));
            field(RoundTripNumberText(correction.fractions[j]));
        } else {
            // Positions past the last species still get both empty fields; without them the
            // residuum would slip into the amount column.
            field({});
            field({});
        }
        field(RoundTripNumberText(correction.residua[j]));
        // A value of the whole cluster, repeated on each of its rows that has a position.
        field(correction.meanEnrichment ? RoundTripNumberText(*correction.meanEnrichment) : std::string());
        text += '\n';
    }
    return text;
}

std::string CorrectionText(const CorrectionBatch& batch)
{
    std::string text;
    for (const BatchCluster& cluster : batch.clusters) {
        // Puts a blank line between clusters but none before the first.
        if (!text.empty())
            text += "\n";
        if (cluster.outcome == ClusterOutcome::Corrected) {
            appendCorrection(text, cluster, *cluster.correction, batch.tracer);
            continue;
        }
        text += heading(cluster) + ": "
                + (cluster.outcome == ClusterOutcome::NoResult ? "no result" : "not corrected") + "\n";
        for (const std::string& problem : cluster.problems)
            text += problem + "\n";
    }
    return text;
}
