/*
 * Writes the corrections, confidences, simulations and precision of clusters labelled with two
 * tracers, as text and as tab-separated rows. Vectors of peak values are read by the index of
 * patterns.peaks, and pairs by the index of the tracer, so patterns, tracers and results must come
 * from the same model and order. For a batch, each row finds its cluster by index and passes that
 * cluster's patterns, correction and uncertainty to TwoTracerTsvRow. The precision goes into the
 * same PrecisionReport as other simulations use.
 */
#include "two_tracer_report.h"

#include "confidence_report.h"
#include "correction_report.h"
#include "number_text.h"

#include <utility>

namespace {

constexpr char kDecimalMark = '.';
constexpr const char* kNoValue = "-";
// Why replicates can lack a tracer's mean enrichment.
constexpr const char* kUndefinedEnrichment = "a peak measured as one, which holds species of different counts, "
                                             "takes an amount, so that their mean enrichment is not defined";

std::string optionalField(const std::optional<double>& value)
{
    // A missing value becomes an empty field, which a reader can tell from a true 0.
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
    // One p picks the peak's name, measured area, amount, fraction and residuum, so these vectors
    // must all be as long as patterns.peaks.
    for (std::size_t p = 0; p < patterns.peaks.size(); ++p) {
        const std::optional<double>& measured = correction.measured[p];
        text += patterns.peaks[p].name + "\t" + (measured ? ReportAreaText(*measured) : kNoValue) + "\t"
                + ReportAreaText(correction.amounts[p]) + "\t" + ReportPercentText(correction.fractions[p]) + "\t"
                + (correction.residua[p] ? ReportPercentText(*correction.residua[p]) : kNoValue) + "\n";
    }
    for (std::size_t t = 0; t < 2; ++t) {
        const std::optional<double>& mean = correction.meanEnrichment[t];
        // The reason depends on the atoms: with none labelable the enrichment has nothing to refer
        // to, otherwise a pooled peak is named as the cause. The atom count is looked at only when
        // the mean is missing.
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
    // The shared header already ends with mean_enrichment, which the rows leave empty here; the
    // two columns per element follow it. The line break is included, so further columns have to go
    // in before it.
    return std::string(kCorrectionTsvHeader) + "\tmean_enrichment_" + tracers[0].tracer.element + "\tmean_enrichment_"
           + tracers[1].tracer.element + "\n";
}

std::string TwoTracerConfidenceTsvColumns(const std::array<TracerLabel, 2>& tracers)
{
    // The leading tab lets these columns be joined to a header line without its break. The order,
    // fractions first and then sd, low and high of each tracer, must match the one in which
    // TwoTracerTsvRow appends its fields.
    std::string text = std::string("\t") + kFractionConfidenceTsvColumns;
    for (const TracerLabel& tracer : tracers)
        for (const char* bound : {"_sd", "_low", "_high"})
            text += "\tmean_enrichment_" + tracer.tracer.element + bound;
    return text;
}

std::string TwoTracerTsvRow(const BatchRow& row, const TwoTracerPatterns* patterns,
                            const std::array<TracerLabel, 2>& tracers, const TwoTracerCorrection* correction,
                            std::optional<const TwoTracerUncertainty*> confidence)
{
    std::string text = MeasuredTsvFields(row);
    std::optional<std::size_t> p;
    if (correction == nullptr || patterns == nullptr) {
        // Six tabs leave six empty fields: corrected area, fraction, residuum, mean_enrichment and
        // the two tracers' enrichments. The branch below writes six as well, so both kinds of row
        // have the same width.
        text += "\t\t\t\t\t\t";
    } else {
        // The row's name is trimmed and looked up by both elements. A row with a correction must
        // name one of the patterns' peaks, because the index is used at once below.
        p = TwoTracerPeakIndex(*patterns, {tracers[0].tracer.element, tracers[1].tracer.element},
                               TrimBlanks(row.isotopologue));
        // The doubled tab after the residuum is the empty mean_enrichment column, which belongs to
        // one tracer only.
        text += "\t" + RoundTripNumberText(correction->amounts[*p]) + "\t"
                + RoundTripNumberText(correction->fractions[*p]) + "\t" + optionalField(correction->residua[*p])
                + "\t\t" + optionalField(correction->meanEnrichment[0]) + "\t"
                + optionalField(correction->meanEnrichment[1]);
    }
    // The argument has three states: no value means the table has no confidence columns, a null
    // pointer means it has them but this cluster has no figures, and a pointer fills them. Only
    // the first adds no fields.
    if (confidence) {
        // p is set only for a corrected row, so an uncorrected one gets empty confidence fields
        // even when figures are passed.
        const TwoTracerUncertainty* uncertainty = p ? *confidence : nullptr;
        // The size is checked because a peak may lie past the fractions that have a confidence;
        // its fields then stay empty.
        AppendConfidenceTsvFields(text, uncertainty != nullptr && *p < uncertainty->fractions.size()
                                            ? &uncertainty->fractions[*p]
                                            : nullptr);
        for (std::size_t t = 0; t < 2; ++t)
            AppendConfidenceTsvFields(text, uncertainty != nullptr && uncertainty->enrichments[t]
                                                ? &*uncertainty->enrichments[t]
                                                : nullptr);
    }
    return text + "\n";
}

std::string TwoTracerSimulationText(const TwoTracerPatterns& patterns, const std::vector<double>& cluster, bool tsv)
{
    std::string text = "isotopologue\tintensity\n";
    // The loop is bounded by the cluster, which may therefore hold no more values than there are
    // peaks.
    for (std::size_t p = 0; p < cluster.size(); ++p)
        text += patterns.peaks[p].name + "\t"
                + (tsv ? RoundTripNumberText(cluster[p]) : NumberToText(cluster[p], kDecimalMark)) + "\n";
    return text;
}

std::string TwoTracerTsvRows(const TwoTracerBatch& batch, const std::array<TracerLabel, 2>& tracers,
                             const std::vector<TwoTracerClusterUncertainty>* uncertainties)
{
    std::string rows;
    // Shares the row loop with callers that take rows one at a time, so both give the same text;
    // here the whole batch is held in memory.
    ForEachTwoTracerTsvRow(batch, tracers, uncertainties, [&rows](const std::string& row) { rows += row; });
    return rows;
}

void ForEachTwoTracerTsvRow(const TwoTracerBatch& batch, const std::array<TracerLabel, 2>& tracers,
                            const std::vector<TwoTracerClusterUncertainty>* uncertainties,
                            const std::function<void(const std::string&)>& take)
{
    for (const TwoTracerRow& row : batch.rows) {
        const TwoTracerCluster& cluster = batch.clusters[row.cluster];
        std::optional<const TwoTracerUncertainty*> confidence;
        // uncertainties runs parallel to batch.clusters and needs an entry for each cluster a row
        // points to. Without it confidence stays unset and the rows carry no such columns.
        if (uncertainties != nullptr) {
            const std::optional<TwoTracerUncertainty>& uncertainty = (*uncertainties)[row.cluster].uncertainty;
            // Assigning a null pointer still sets the outer optional, so a cluster without figures
            // keeps its empty columns.
            confidence = uncertainty ? &*uncertainty : nullptr;
        }
        take(TwoTracerTsvRow(row.row, cluster.patterns ? &*cluster.patterns : nullptr, tracers,
                             cluster.correction ? &*cluster.correction : nullptr, confidence));
    }
}

std::string TwoTracerConfidenceText(const TwoTracerPatterns& patterns, const std::array<TracerLabel, 2>& tracers,
                                    const TwoTracerCorrection& correction, const TwoTracerUncertainty& uncertainty,
                                    const ReplicateSetup& setup)
{
    std::string text = ConfidenceHeading(setup, uncertainty.uncorrected);
    for (std::size_t p = 0; p < uncertainty.fractions.size(); ++p)
        text += ConfidenceLine(patterns.peaks[p].name, uncertainty.fractions[p]);
    for (std::size_t t = 0; t < 2; ++t) {
        const std::string name = "mean enrichment " + tracers[t].tracer.element;
        // Three cases: figures give a full line, a corrected mean without figures gives the
        // reason, and a tracer with neither gets no line, as there is no mean to qualify.
        if (uncertainty.enrichments[t])
            text += ConfidenceLine(name, *uncertainty.enrichments[t]);
        else if (correction.meanEnrichment[t])
            text += name + "\tno confidence: in some replicates " + kUndefinedEnrichment + "\n";
    }
    return text;
}

PrecisionReport TwoTracerPrecisionReport(const TwoTracerPatterns& patterns, const std::array<TracerLabel, 2>& tracers,
                                         const TwoTracerPrecision& precision)
{
    PrecisionReport report;
    // Each species gets its bare peak name for the text and a prefixed one for the columns, such
    // as C2N1 and fraction_C2N1.
    for (std::size_t p = 0; p < precision.fractions.size(); ++p)
        report.rows.push_back({patterns.peaks[p].name, "fraction_" + patterns.peaks[p].name,
                               precision.trueFractions[p], precision.fractions[p], ""});
    for (std::size_t t = 0; t < 2; ++t) {
        // A tracer without a true enrichment is skipped, so the report can hold no, one or two
        // enrichment rows.
        if (!precision.trueEnrichments[t])
            continue;
        const std::string& element = tracers[t].tracer.element;
        PrecisionRow row{"mean enrichment " + element, "mean_enrichment_" + element, *precision.trueEnrichments[t],
                         precision.enrichments[t], ""};
        // Missing figures are explained by the count of this tracer's undefined replicates, set
        // against the corrected ones only; replicates that could not be corrected are reported
        // separately through uncorrected.
        if (!row.recovered)
            row.noValue = "none: in " + std::to_string(precision.withoutEnrichment[t]) + " of the "
                          + std::to_string(precision.corrected)
                          + " corrected replicates " + kUndefinedEnrichment;
        report.rows.push_back(std::move(row));
    }
    report.corrected = precision.corrected;
    report.uncorrected = precision.uncorrected;
    return report;
}
