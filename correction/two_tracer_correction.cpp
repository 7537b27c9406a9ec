/*
 * Fits measured peak values of a two-tracer cluster to species amounts, and simulates the cluster
 * that given species fractions would show. Names such as "C2N1" are turned into label counts, then
 * into a species index, then into a peak index, and the functions here work on these indexes. The
 * correction collapses the species of each peak into one column and passes the result to
 * CorrectCluster as if it were a single-tracer problem. Going back to species, a merged peak's
 * fraction is split equally again, so the fitted cluster and the notes rest on the same assumption
 * as the fit.
 */
#include "two_tracer_correction.h"

#include "calculation_error.h"
#include "message_text.h"
#include "simulation.h"

#include <charconv>

namespace {

// The label counts that name gives, (a, b) of "C<a>N<b>".
std::array<int, 2> labelCounts(const TwoTracerPatterns& patterns, const std::array<std::string, 2>& elements,
                               std::string_view name)
{
    // Reads the name from left to right, once per tracer: for "C2N1" it strips "C", reads 2,
    // strips "N", reads 1, and must then have nothing left. The merged name "C0N1/C1N0" fails on
    // its leftover "/C1N0".
    std::array<int, 2> counts{};
    std::string_view rest = name;
    bool read = true;
    for (std::size_t t = 0; t < 2 && read; ++t) {
        read = rest.starts_with(elements[t]);
        if (!read)
            break;
        rest.remove_prefix(elements[t].size());
        const auto [stop, error] = std::from_chars(rest.data(), rest.data() + rest.size(), counts[t]);
        // A missing number or one too large for int sets error. from_chars accepts a minus sign,
        // so negative counts are refused here, before they could become an index.
        read = error == std::errc() && stop != rest.data() && counts[t] >= 0;
        rest.remove_prefix(static_cast<std::size_t>(stop - rest.data()));
    }
    if (!read || !rest.empty())
        throw CalculationError("\"" + InputExcerpt(name) + "\" names no peak of the tracers " + elements[0] + " and "
                               + elements[1] + ": write their label counts in that order, as " + elements[0] + "2"
                               + elements[1] + "1.");
    for (std::size_t t = 0; t < 2; ++t)
        if (counts[t] > patterns.labelable[t])
            throw CalculationError(InputExcerpt(name) + " counts " + std::to_string(counts[t]) + " labeled atoms of "
                                   + elements[t] + ", but only " + std::to_string(patterns.labelable[t])
                                   + " can carry the label.");
    return counts;
}

// The species order is the first tracer's count major, the second's minor, as
// BuildTwoTracerPatterns lays out its grid. With labelable {2, 1}, counts (1, 0) give 1 * 2 + 0 =
// 2. Counts must already be within labelable.
std::size_t speciesIndex(const TwoTracerPatterns& patterns, const std::array<int, 2>& counts)
{
    return static_cast<std::size_t>(counts[0] * (patterns.labelable[1] + 1) + counts[1]);
}

// The peak of each species.
std::vector<std::size_t> peakOfSpecies(const TwoTracerPatterns& patterns)
{
    // Inverts the peaks' label lists. Each species belongs to exactly one peak, so each entry gets
    // set.
    std::vector<std::size_t> peakOf(patterns.species.size());
    for (std::size_t p = 0; p < patterns.peaks.size(); ++p)
        for (const std::array<int, 2>& label : patterns.peaks[p].labels)
            peakOf[speciesIndex(patterns, label)] = p;
    return peakOf;
}

// The share of each peak that molecules of these species shares show, summing to 1 over the peaks.
std::vector<double> clusterOfSpecies(const TwoTracerPatterns& patterns, const std::vector<double>& shares)
{
    std::vector<double> cluster(patterns.peaks.size(), 0.0);
    for (std::size_t s = 0; s < shares.size(); ++s)
        for (std::size_t p = 0; p < cluster.size(); ++p)
            cluster[p] += shares[s] * patterns.columns[s][p];
    // A column can sum to less than 1, since isotopologues that lie in no peak are left out of it,
    // so the cluster is rescaled to what the peaks show.
    double sum = 0;
    for (double value : cluster)
        sum += value;
    for (double& value : cluster)
        value /= sum;
    return cluster;
}

}  // namespace

std::size_t TwoTracerPeakIndex(const TwoTracerPatterns& patterns, const std::array<std::string, 2>& elements,
                               std::string_view name)
{
    for (std::size_t p = 0; p < patterns.peaks.size(); ++p)
        if (patterns.peaks[p].name == name)
            return p;
    // No whole peak name matched, so the name has to be a single species. That species may be a
    // member of a merged peak, and its peak is then returned.
    return peakOfSpecies(patterns)[speciesIndex(patterns, labelCounts(patterns, elements, name))];
}

// With two species merged in a peak, each gives half of its column; an unmerged peak keeps its
// species' column unchanged.
MatrixColumns TwoTracerFitColumns(const TwoTracerPatterns& patterns)
{
    const std::vector<std::size_t> peakOf = peakOfSpecies(patterns);
    MatrixColumns columns(patterns.peaks.size(), std::vector<double>(patterns.peaks.size(), 0.0));
    for (std::size_t s = 0; s < patterns.species.size(); ++s) {
        const std::size_t group = peakOf[s];
        const double share = 1.0 / static_cast<double>(patterns.peaks[group].labels.size());
        for (std::size_t q = 0; q < columns[group].size(); ++q)
            columns[group][q] += share * patterns.columns[s][q];
    }
    return columns;
}

std::optional<TwoTracerCorrection> CorrectTwoTracerCluster(const TwoTracerPatterns& patterns,
                                                           const std::array<std::string, 2>& elements,
                                                           const std::vector<std::pair<std::string, double>>& measured,
                                                           const ProgressReport& progress)
{
    const std::size_t peaks = patterns.peaks.size();
    TwoTracerCorrection result;
    result.measured.assign(peaks, std::nullopt);
    result.residua.assign(peaks, std::nullopt);
    std::vector<std::size_t> rows;  // the peak of each measured value
    std::vector<double> values;
    for (const auto& [name, value] : measured) {
        // Different names can lead to the same peak, a merged peak's whole name and one of its
        // members for example, so duplicates are detected by index and not by name.
        const std::size_t p = TwoTracerPeakIndex(patterns, elements, name);
        if (result.measured[p])
            throw CalculationError("The peak " + patterns.peaks[p].name + " is given twice (as "
                                   + InputExcerpt(name) + ").");
        result.measured[p] = value;
        rows.push_back(p);
        values.push_back(value);
    }
    // Duplicates were refused above, so a count equal to peaks means that each peak was measured
    // exactly once, in whatever order the caller gave.
    if (rows.size() < peaks)
        throw CalculationError(std::to_string(rows.size()) + " peaks were measured, but telling the "
                               + std::to_string(peaks) + " species apart needs every peak from "
                               + patterns.peaks.front().name + " to " + patterns.peaks.back().name + ".");

    const MatrixColumns columns = TwoTracerFitColumns(patterns);
    SpeciesPatterns fitted;
    // CorrectCluster takes single-tracer patterns, whose species run from 0 to labelable. The
    // peaks stand in for those species, hence one less than their number.
    fitted.labelable = static_cast<int>(peaks) - 1;
    fitted.species.assign(peaks, std::vector<double>(rows.size(), 0.0));
    // The fit's rows follow the order of the measured values, not of the peaks, so each column is
    // reordered through rows. The residua come back in that same order and are put back per peak
    // below.
    for (std::size_t p = 0; p < peaks; ++p)
        for (std::size_t r = 0; r < rows.size(); ++r)
            fitted.species[p][r] = columns[p][rows[r]];
    const std::optional<ClusterCorrection> correction = CorrectCluster(fitted, values, progress);
    if (!correction)
        return std::nullopt;
    result.amounts = correction->amounts;
    result.fractions = correction->fractions;
    result.misfit = correction->misfit;
    for (std::size_t r = 0; r < rows.size(); ++r)
        result.residua[rows[r]] = correction->residua[r];

    for (std::size_t t = 0; t < 2; ++t) {
        // Without labelable atoms the enrichment would be a division by zero, so it stays unset.
        if (patterns.labelable[t] == 0)
            continue;
        double labeled = 0;
        bool split = false;
        for (std::size_t p = 0; p < peaks; ++p) {
            const std::vector<std::array<int, 2>>& labels = patterns.peaks[p].labels;
            // A merged peak whose species differ in this tracer's count leaves the mean
            // undetermined, but only if it has an amount. At fraction 0 it adds nothing, whichever
            // count is taken, and the mean is still reported.
            for (const std::array<int, 2>& label : labels)
                split = split || (label[t] != labels.front()[t] && result.fractions[p] > 0);
            labeled += labels.front()[t] * result.fractions[p];
        }
        // With two labelable atoms and fractions of 0.5 each for one and two labels, labeled is
        // 0.5 + 1.0 = 1.5 and the enrichment 1.5 / 2 = 0.75.
        if (!split)
            result.meanEnrichment[t] = labeled / patterns.labelable[t];
    }
    return result;
}

std::vector<double> TwoTracerSpeciesShares(const TwoTracerPatterns& patterns, const std::array<std::string, 2>& elements,
                                           const std::vector<std::pair<std::string, double>>& fractions)
{
    std::vector<double> bySpecies(patterns.species.size(), 0.0);
    // Fractions add up, so a species named twice gets the sum of both.
    for (const auto& [name, fraction] : fractions)
        bySpecies[speciesIndex(patterns, labelCounts(patterns, elements, name))] += fraction;
    SpeciesPatterns counted;  // only for SpeciesFractions' checks and scaling
    counted.labelable = static_cast<int>(bySpecies.size()) - 1;
    return SpeciesFractions(counted, bySpecies);
}

std::vector<double> TwoTracerPeakShares(const TwoTracerPatterns& patterns, const std::vector<double>& speciesShares)
{
    const std::vector<std::size_t> peakOf = peakOfSpecies(patterns);
    std::vector<double> peaks(patterns.peaks.size(), 0.0);
    for (std::size_t s = 0; s < speciesShares.size(); ++s)
        peaks[peakOf[s]] += speciesShares[s];
    return peaks;
}

std::vector<double> SimulateTwoTracerCluster(const TwoTracerPatterns& patterns, const std::array<std::string, 2>& elements,
                                             const std::vector<std::pair<std::string, double>>& fractions)
{
    return clusterOfSpecies(patterns, TwoTracerSpeciesShares(patterns, elements, fractions));
}

std::vector<double> CorrectedSpeciesShares(const TwoTracerPatterns& patterns, const TwoTracerCorrection& correction)
{
    const std::vector<std::size_t> peakOf = peakOfSpecies(patterns);
    std::vector<double> shares(patterns.species.size(), 0.0);
    // This must stay the same equal split as in TwoTracerFitColumns; otherwise
    // FittedTwoTracerCluster would not show the cluster that was fitted.
    for (std::size_t s = 0; s < shares.size(); ++s)
        shares[s] = correction.fractions[peakOf[s]] / static_cast<double>(patterns.peaks[peakOf[s]].labels.size());
    return shares;
}

std::vector<std::string> TwoTracerPeakNotes(const TwoTracerPatterns& patterns,
                                            const std::optional<TwoTracerCorrection>& correction)
{
    std::vector<std::string> notes = patterns.mergedNotes;
    // The shared isotopologues are weighted by the species shares, so this note needs a
    // correction, while the merged notes depend on the patterns alone.
    if (correction)
        if (std::string shared = SharedIsotopologueNote(patterns, CorrectedSpeciesShares(patterns, *correction));
            !shared.empty())
            notes.push_back(std::move(shared));
    return notes;
}

std::vector<double> FittedTwoTracerCluster(const TwoTracerPatterns& patterns, const TwoTracerCorrection& correction)
{
    return clusterOfSpecies(patterns, CorrectedSpeciesShares(patterns, correction));
}
