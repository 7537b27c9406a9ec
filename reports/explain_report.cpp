/*
 * Writes how much each fit species adds to each fitted position, split by source, once as a table
 * to read and once as tab-separated rows. Both functions walk the same nested shares, by position
 * j, species k and source i. The table gives a species one line with a column per source, while
 * the rows give each source its own line. Zeros are left out in both, in the table by a species'
 * sum and in the rows by the single share.
 */
#include "explain_report.h"

#include "number_text.h"
#include "tsv_table.h"

namespace {

constexpr char kDecimalMark = '.';
constexpr int kAreaDigits = 6;  // significant digits of areas in the text, as in the correction's table

std::string areaText(double area) { return NumberToText(area, kDecimalMark, kAreaDigits); }

double speciesPart(const std::vector<double>& sources)
{
    double part = 0;
    for (double share : sources)
        part += share;
    return part;
}

}  // namespace

std::string ExplanationText(const SpeciesPatterns& patterns, const ClusterExplanation& explanation)
{
    std::string text = "what each species puts at each position, and from which source:\n";
    text += "isotopologue\tfitted\tspecies\tpart";
    for (const ShareSource& source : explanation.sources)
        text += "\t" + ShareSourceName(source);
    text += "\n";
    for (std::size_t j = 0; j < explanation.fitted.size(); ++j)
        for (std::size_t k = 0; k < explanation.shares[j].size(); ++k) {
            const std::vector<double>& sources = explanation.shares[j][k];
            const double part = speciesPart(sources);
            // The test is exact, so a part as small as 1e-12 still gets its line.
            if (part == 0)
                continue;
            text += PeakName(patterns, j) + "\t" + areaText(explanation.fitted[j]) + "\t" + PeakTsvName(patterns, k)
                    + "\t" + areaText(part);
            // The fields follow the order of the header's source columns, so shares[j][k] must
            // hold one entry per source.
            for (double share : sources)
                text += "\t" + areaText(share);
            text += "\n";
        }
    return text;
}

std::string ExplanationTsvRows(const BatchCluster& cluster, const SpeciesPatterns& patterns,
                               const ClusterExplanation& explanation)
{
    const std::string names =
        TsvField(cluster.sample) + "\t" + TsvField(cluster.metabolite) + "\t" + TsvField(cluster.derivative) + "\t";
    std::string text;
    for (std::size_t j = 0; j < explanation.fitted.size(); ++j) {
        const std::string position
            = names + PeakTsvName(patterns, j) + "\t" + RoundTripNumberText(explanation.fitted[j]);
        for (std::size_t k = 0; k < explanation.shares[j].size(); ++k)
            for (std::size_t i = 0; i < explanation.sources.size(); ++i) {
                // The index i reads the share and its source together, so both vectors must run in
                // the same order.
                const double share = explanation.shares[j][k][i];
                if (share != 0)
                    text += position + "\t" + PeakTsvName(patterns, k) + "\t" + ShareSourceName(explanation.sources[i])
                            + "\t" + RoundTripNumberText(share) + "\n";
            }
    }
    return text;
}
