/*
 * Reads the fractions typed for simulate and settles how far its cluster reaches and which notes
 * go with it. Patterns with an empty peaks list take fractions by position and a last peak from
 * the options; the others take them by species name, and their peaks list sets the last peak.
 */
#include "species_fractions.h"

#include "calculation_error.h"
#include "message_text.h"
#include "number_text.h"
#include "peak_values.h"
#include "tracer_species.h"

#include <optional>
#include <string>
#include <utility>

namespace {

constexpr char kDecimalMark = '.';

}  // namespace

std::vector<double> ParseSpeciesFractions(const std::vector<TypedValue>& words, const SpeciesPatterns& patterns)
{
    std::vector<std::pair<std::string, double>> named;
    for (const TypedValue& word : words) {
        const std::optional<double> value = TextToNumber(word.value, kDecimalMark);
        if (!value)
            throw CalculationError("The fraction of species " + InputExcerpt(word.isotopologue) + ", \""
                                   + InputExcerpt(word.value) + "\", is not a number."
                                   + DecimalSeparatorHint(word.value, kDecimalMark));
        named.emplace_back(word.isotopologue, *value);
    }
    // MS/MS fractions may come in the species' order, unnamed.
    const bool inOrder = patterns.productLabelable && !words.empty() && words.front().isotopologue.empty();
    if (!patterns.peaks.empty() && !inOrder)
        return NamedSpeciesFractions(patterns, named);
    std::vector<double> fractions;
    for (const auto& [species, fraction] : named)
        fractions.push_back(fraction);
    return fractions;
}

int SimulatedPeaks(const SpeciesPatterns& patterns, std::optional<int> peaks)
{
    // The result is the number of the last peak, not a count: a list of 12 peaks gives 11, and 6
    // labelable atoms without --peaks give 6, which is seven peaks counted from 0.
    return patterns.peaks.empty() ? peaks.value_or(patterns.tracers.front().labelable)
                                  : static_cast<int>(patterns.peaks.size()) - 1;
}

std::vector<std::string> SimulationNotes(const SpeciesPatterns& patterns, const std::vector<double>& fractions)
{
    std::vector<std::string> notes = patterns.mergedNotes;
    // An empty string means that there is nothing to say, so no blank note is added.
    if (std::string shared = SharedIsotopologueNote(patterns, fractions); !shared.empty())
        notes.push_back(std::move(shared));
    return notes;
}
