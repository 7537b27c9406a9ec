/*
 * Formats the outcome of a two-tracer correction or simulation, as a report for reading or as TSV
 * rows. Values are matched by position: index p means the same peak in the patterns, the
 * correction and a simulated cluster, and index t the same tracer throughout. TwoTracerTsvRows
 * walks a batch and hands each row, with its cluster's results, to TwoTracerTsvRow, whose columns
 * must stay in step with TwoTracerTsvHeader.
 */
#include "two_tracer_report.h"

#include "correction_report.h"
#include "number_text.h"

namespace {

constexpr char kDecimalMark = '.';
constexpr const char* kNoValue = "-";

// A missing value becomes an empty field in the TSV, where the readable report shows a dash
// instead.
std::string optionalField(const std::optional<double>& value)
{
    return value ? RoundTripNumberText(*value) : std::string();
}

}  // namespace

std::string TwoTracerCorrectionText(const std::string& heading, const TwoTracerPatterns& patterns,
                                    const std::array<TracerLabel, 2>& tracers, const std::vector<std::string>& notes,
                                    const TwoTracerCorrection& correction)
{
    std::string text = heading + ": " + std::to_string(patterns.labelable[0]) + " " + tracers[0].tracer.element
                       + " atoms can carry the label " + tracers[0].tracer.labelSymbol + ", "
                       + std::to_string(patterns.labelable[1]) + " " + tracers[1].tracer.element + " atoms the label "
                       + tracers[1].tracer.labelSymbol + "\n";
    for (const std::string& note : notes)
        text += note + "\n";
    text += "isotopologue\tarea\tcorrected area\tfraction\tresiduum\n";
    // The vectors of correction are read with the index of patterns.peaks, so they need an entry
    // for each peak, even one that was not measured.
    for (std::size_t p = 0; p < patterns.peaks.size(); ++p) {
        const std::optional<double>& measured = correction.measured[p];
        text += patterns.peaks[p].name + "\t" + (measured ? ReportAreaText(*measured) : kNoValue) + "\t"
                + ReportAreaText(correction.amounts[p]) + "\t" + ReportPercentText(correction.fractions[p]) + "\t"
                + (correction.residua[p] ? ReportPercentText(*correction.residua[p]) : kNoValue) + "\n";
    }
    for (std::size_t t = 0; t < 2; ++t) {
        // A missing mean has two explanations. The count of labelable atoms is tested first, since
        // with 0 atoms there is nothing to enrich; otherwise a merged peak is given as the reason.
        const std::optional<double>& mean = correction.meanEnrichment[t];
        text += "mean enrichment " + tracers[t].tracer.element + ": "
                + (mean ? ReportPercentText(*mean)
                        : patterns.labelable[t] == 0 ? std::string("none (no atom can carry the label)")
                                                     : std::string("none (a peak measured as one holds species of "
                                                                   "different counts)"))
                + "\n";
    }
    return text + "misfit: " + ReportPercentText(correction.misfit) + " of the measured sum\n";
}

std::string TwoTracerTsvHeader(const std::array<TracerLabel, 2>& tracers)
{
    return std::string(kCorrectionTsvHeader) + "\tmean_enrichment_" + tracers[0].tracer.element + "\tmean_enrichment_"
           + tracers[1].tracer.element + "\n";
}

std::string TwoTracerTsvRow(const BatchRow& row, const TwoTracerPatterns* patterns,
                            const std::array<TracerLabel, 2>& tracers, const TwoTracerCorrection* correction)
{
    const std::string text = MeasuredTsvFields(row);
    // The six tabs stand for amount, fraction, residuum, mean_enrichment and the two tracers'
    // enrichments, so a row without results has as many columns as a full one. Change both returns
    // together.
    if (correction == nullptr || patterns == nullptr)
        return text + "\t\t\t\t\t\t\n";
    // The isotopologue is kept as written in the row, so blanks around it are trimmed before the
    // lookup. The elements are passed in the order of tracers, the same order that indexes
    // meanEnrichment below.
    const std::size_t p = TwoTracerPeakIndex(*patterns, {tracers[0].tracer.element, tracers[1].tracer.element},
                                             TrimBlanks(row.isotopologue));
    // The double tab after the residuum leaves mean_enrichment empty, because each tracer has its
    // own column after it.
    return text + "\t" + RoundTripNumberText(correction->amounts[p]) + "\t"
           + RoundTripNumberText(correction->fractions[p]) + "\t" + optionalField(correction->residua[p]) + "\t\t"
           + optionalField(correction->meanEnrichment[0]) + "\t" + optionalField(correction->meanEnrichment[1])
           + "\n";
}

std::string TwoTracerSimulationText(const TwoTracerPatterns& patterns, const std::vector<double>& cluster, bool tsv)
{
    std::string text = "isotopologue\tintensity\n";
    // cluster may not be longer than patterns.peaks, which supplies the names.
    for (std::size_t p = 0; p < cluster.size(); ++p)
        text += patterns.peaks[p].name + "\t"
                + (tsv ? RoundTripNumberText(cluster[p]) : NumberToText(cluster[p], kDecimalMark)) + "\n";
    return text;
}

std::string TwoTracerTsvRows(const TwoTracerBatch& batch, const std::array<TracerLabel, 2>& tracers)
{
    std::string rows;
    for (const TwoTracerRow& row : batch.rows) {
        // Rows refer to their cluster by index, so rows of one cluster repeat its enrichments. The
        // pointers passed on lead into batch and are null where the cluster has no patterns or no
        // correction.
        const TwoTracerCluster& cluster = batch.clusters[row.cluster];
        rows += TwoTracerTsvRow(row.row, cluster.patterns ? &*cluster.patterns : nullptr, tracers,
                                cluster.correction ? &*cluster.correction : nullptr);
    }
    return rows;
}
