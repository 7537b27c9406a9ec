/*
 * Converts between values given by name and the vectors, ordered by peak or species, that a
 * correction works on. Names are resolved to indices through the patterns, so the order in which
 * they are given does not matter. In the other direction, the fractions of fit species are spread
 * over their member species, and the note on shared isotopologues is built from those shares.
 */
#include "peak_values.h"

#include "calculation_error.h"
#include "label_grid.h"
#include "message_text.h"
#include "tandem_species.h"
#include "tracer_species.h"

#include <optional>

std::vector<double> NamedPeakValues(const SpeciesPatterns& patterns,
                                    const std::vector<std::pair<std::string, double>>& named,
                                    std::vector<std::string>* filled)
{
    // An empty optional marks a peak not yet named, which keeps it distinct from one measured as
    // 0.
    std::vector<std::optional<double>> byPeak(patterns.peaks.size());
    for (const auto& [name, value] : named) {
        const std::size_t p = PeakIndex(patterns, name);
        if (byPeak[p])
            throw CalculationError("The peak " + patterns.peaks[p].name + " is given twice (as " + InputExcerpt(name)
                                   + ").");
        byPeak[p] = value;
    }
    // Duplicates have already thrown, so the number of names is the number of peaks that have a
    // value. This check has to come before the loop below, which writes through filled for a peak
    // without one.
    if (filled == nullptr)
        if (std::string problem = MeasuredCountProblem(patterns, named.size()); !problem.empty())
            throw CalculationError(problem);
    std::vector<double> values;
    for (std::size_t p = 0; p < byPeak.size(); ++p) {
        if (!byPeak[p])
            filled->push_back(patterns.peaks[p].name);
        values.push_back(byPeak[p].value_or(0));
    }
    return values;
}

std::vector<double> NamedSpeciesFractions(const SpeciesPatterns& patterns,
                                          const std::vector<std::pair<std::string, double>>& named)
{
    std::vector<double> bySpecies(patterns.species.size(), 0.0);
    for (const auto& [name, fraction] : named)
        bySpecies[patterns.productLabelable ? TandemSpeciesIndex(patterns, name)
                                            : SpeciesIndex(patterns, ReadLabelName(patterns, name))]
            += fraction;
    return bySpecies;
}

std::vector<double> CorrectedSpeciesShares(const SpeciesPatterns& patterns, const std::vector<double>& fractions)
{
    std::vector<double> shares(patterns.species.size(), 0.0);
    for (std::size_t g = 0; g < fractions.size(); ++g) {
        const std::span<const std::size_t> members = FitSpeciesMembers(patterns, g);
        // A merged peak's fraction of 0.6 with two members gives each 0.3; a lone member takes the
        // whole fraction.
        for (const std::size_t s : members)
            shares[s] = fractions[g] / static_cast<double>(members.size());
    }
    return shares;
}

std::string CorrectedSharedNote(const SpeciesPatterns& patterns, const ClusterCorrection& correction)
{
    if (patterns.shared.empty())
        return {};
    return SharedIsotopologueNote(patterns, CorrectedSpeciesShares(patterns, correction.fractions));
}
