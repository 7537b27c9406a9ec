/*
 * Reads the words after the formula as numbers in their given order, so that index 0 of the result
 * belongs to species 0.
 */
#include "species_fractions.h"

#include "calculation_error.h"
#include "message_text.h"
#include "number_text.h"

#include <optional>

namespace {

constexpr char kDecimalMark = '.';

}  // namespace

std::vector<double> ParseSpeciesFractions(const std::vector<std::string>& words)
{
    std::vector<double> fractions;
    for (std::size_t k = 1; k < words.size(); ++k) {
        const std::optional<double> value = TextToNumber(words[k], kDecimalMark);
        // The species number is one less than the word's index: a bad words[3] is reported as
        // species 2.
        if (!value)
            throw CalculationError("The fraction of species " + std::to_string(k - 1) + ", \""
                                   + InputExcerpt(words[k]) + "\", is not a number."
                                   + DecimalSeparatorHint(words[k], kDecimalMark));
        fractions.push_back(*value);
    }
    return fractions;
}
