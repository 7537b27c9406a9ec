/*
 * Turns the standard deviations and intervals estimated from replicates into report text: columns
 * and fields for the TSV, a heading and lines for the text report. ConfidenceTsvColumns and
 * ConfidenceTsvFields have to stay in step, with three columns per figure in the same order: the
 * fraction, the tracers' enrichments, then the product ion's for MS/MS. A missing figure leaves
 * its TSV fields empty, so the row keeps its width.
 */
#include "confidence_report.h"

#include "correction_report.h"
#include "number_text.h"

namespace {

constexpr char kDecimalMark = '.';
constexpr const char* kBounds[] = {"_sd", "_low", "_high"};


// A null uncertainty still gives three tabs, which keeps later columns in place. The order sd,
// low, high must match kBounds.
void appendFields(std::string& text, const Uncertainty* uncertainty)
{
    for (const double* value : {uncertainty ? &uncertainty->sd : nullptr, uncertainty ? &uncertainty->low : nullptr,
                                uncertainty ? &uncertainty->high : nullptr}) {
        text += '\t';
        if (value != nullptr)
            text += RoundTripNumberText(*value);
    }
}

std::string confidenceLine(const std::string& name, const Uncertainty& uncertainty)
{
    return name + "\t" + UncertaintyText(uncertainty, kDecimalMark) + "\n";
}

}  // namespace

std::string ConfidenceTsvColumns(const std::vector<Tracer>& tracers, bool tandem)
{
    std::string columns;
    for (const char* bound : kBounds)
        columns += (columns.empty() ? "" : "\t") + std::string("isotopologue_fraction") + bound;
    for (std::size_t t = 0; t < tracers.size(); ++t)
        for (const char* bound : kBounds)
            columns += "\t" + EnrichmentColumn(tracers, t) + bound;
    for (const char* bound : kBounds)
        if (tandem)
            columns += "\t" + std::string(kProductEnrichmentColumn) + bound;
    return columns;
}

std::string ConfidenceTsvFields(const CorrectionUncertainty* uncertainty, std::optional<std::size_t> position,
                                std::size_t tracerCount, bool tandem)
{
    std::string text;
    // Positions past the fit species are peaks without a fraction of their own, so their fields
    // stay empty.
    const bool species = uncertainty != nullptr && position && *position < uncertainty->fractions.size();
    appendFields(text, species ? &uncertainty->fractions[*position] : nullptr);
    // For MS/MS the product ion's enrichment follows the tracers': with one tracer, index 0 is the
    // precursor's and index 1 the product's.
    for (std::size_t t = 0; t < tracerCount + (tandem ? 1 : 0); ++t) {
        const bool known = uncertainty != nullptr && t < uncertainty->enrichments.size() && uncertainty->enrichments[t];
        appendFields(text, known ? &*uncertainty->enrichments[t] : nullptr);
    }
    return text;
}

std::string ConfidenceHeading(const ReplicateSetup& setup, int uncorrected)
{
    std::string text = "confidence (standard deviation and 95 % interval) from " + std::to_string(setup.replicates)
                       + " noisy replicates (" + NoiseText(setup.noise) + ", seed " + std::to_string(setup.seed)
                       + ")";
    if (uncorrected > 0)
        text += "; " + std::to_string(uncorrected) + " of them could not be corrected";
    return text + ":\n";
}

std::string ConfidenceText(const SpeciesPatterns& patterns, const ClusterCorrection& correction,
                           const CorrectionUncertainty& uncertainty, const ReplicateSetup& setup)
{
    std::string text = ConfidenceHeading(setup, uncertainty.uncorrected);
    for (std::size_t k = 0; k < uncertainty.fractions.size(); ++k)
        text += confidenceLine(PeakName(patterns, k), uncertainty.fractions[k]);
    const std::vector<Tracer> tracers = PatternTracers(patterns);
    const TracerValues enrichments = ReportedEnrichments(correction);
    // Walks the correction's enrichments, not the uncertainty's, so one that the correction has
    // but the replicates could not settle still gets a line; one missing from both gets none.
    for (std::size_t t = 0; t < enrichments.size(); ++t) {
        // For MS/MS the entries are the precursor's, then the product's, not one per tracer.
        const std::string name = !patterns.productLabelable ? EnrichmentName(tracers, t)
                                 : t == 0                   ? std::string(kPrecursorEnrichmentName)
                                                            : std::string(kProductEnrichmentName);
        if (t < uncertainty.enrichments.size() && uncertainty.enrichments[t])
            text += confidenceLine(name, *uncertainty.enrichments[t]);
        else if (enrichments[t])
            text += name + "\tno confidence: in some replicates " + kUndefinedEnrichmentReason + "\n";
    }
    return text;
}
