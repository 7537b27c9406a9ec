#include "confidence_report.h"

#include "number_text.h"

namespace {

constexpr char kDecimalMark = '.';

}  // namespace

void AppendConfidenceTsvFields(std::string& text, const Uncertainty* uncertainty)
{
    for (const double* value : {uncertainty ? &uncertainty->sd : nullptr, uncertainty ? &uncertainty->low : nullptr,
                                uncertainty ? &uncertainty->high : nullptr}) {
        text += '\t';
        if (value != nullptr)
            text += RoundTripNumberText(*value);
    }
}

std::string ConfidenceTsvFields(const CorrectionUncertainty* uncertainty, std::optional<std::size_t> position)
{
    std::string text;
    const bool species = uncertainty != nullptr && position && *position < uncertainty->fractions.size();
    AppendConfidenceTsvFields(text, species ? &uncertainty->fractions[*position] : nullptr);
    AppendConfidenceTsvFields(text, uncertainty != nullptr && uncertainty->enrichment ? &*uncertainty->enrichment : nullptr);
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

std::string ConfidenceLine(const std::string& name, const Uncertainty& uncertainty)
{
    return name + "\t" + UncertaintyText(uncertainty, kDecimalMark) + "\n";
}

std::string ConfidenceText(const CorrectionUncertainty& uncertainty, const ReplicateSetup& setup)
{
    std::string text = ConfidenceHeading(setup, uncertainty.uncorrected);
    for (std::size_t k = 0; k < uncertainty.fractions.size(); ++k)
        text += ConfidenceLine("M+" + std::to_string(k), uncertainty.fractions[k]);
    if (uncertainty.enrichment)
        text += ConfidenceLine("mean enrichment", *uncertainty.enrichment);
    return text;
}
