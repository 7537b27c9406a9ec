/*
 * Writes the uncertainty of a correction as text in two forms: tab-separated fields to append to a
 * table row, and a readable block with a heading. The fields keep their number even when nothing
 * is known, so rows stay aligned, whereas the block needs an uncertainty to exist.
 */
#include "confidence_report.h"

#include "number_text.h"

namespace {

constexpr char kDecimalMark = '.';

// Each field brings its own leading tab, and a null uncertainty still writes three tabs, so the
// columns after it keep their place.
void appendFields(std::string& text, const Uncertainty* uncertainty)
{
    for (const double* value : {uncertainty ? &uncertainty->sd : nullptr, uncertainty ? &uncertainty->low : nullptr,
                                uncertainty ? &uncertainty->high : nullptr}) {
        text += '\t';
        if (value != nullptr)
            text += RoundTripNumberText(*value);
    }
}

}  // namespace

// The species and the enrichment are blanked separately: position 4 with three fractions leaves
// the first three fields empty and still writes the enrichment.
std::string ConfidenceTsvFields(const CorrectionUncertainty* uncertainty, std::optional<std::size_t> position)
{
    std::string text;
    const bool species = uncertainty != nullptr && position && *position < uncertainty->fractions.size();
    appendFields(text, species ? &uncertainty->fractions[*position] : nullptr);
    appendFields(text, uncertainty != nullptr && uncertainty->enrichment ? &*uncertainty->enrichment : nullptr);
    return text;
}

std::string ConfidenceText(const CorrectionUncertainty& uncertainty, const ReplicateSetup& setup)
{
    std::string text = "confidence (standard deviation and 95 % interval) from " + std::to_string(setup.replicates)
                       + " noisy replicates (" + NoiseText(setup.noise) + ", seed " + std::to_string(setup.seed)
                       + ")";
    if (uncertainty.uncorrected > 0)
        text += "; " + std::to_string(uncertainty.uncorrected) + " of them could not be corrected";
    text += ":\n";
    for (std::size_t k = 0; k < uncertainty.fractions.size(); ++k)
        text += "M+" + std::to_string(k) + "\t" + UncertaintyText(uncertainty.fractions[k], kDecimalMark) + "\n";
    if (uncertainty.enrichment)
        text += "mean enrichment\t" + UncertaintyText(*uncertainty.enrichment, kDecimalMark) + "\n";
    return text;
}
