/*
 * Writes the statistics of groups of samples as tab-separated rows and as text for reading. In
 * both, the group's modelled patterns decide how species are named: by peak name where
 * SeveralTracerPatterns gives patterns, by the number k otherwise. The rows take their columns
 * from the tracers passed in, so header and rows must be given the same ones. The text works out
 * the tracers from each group itself.
 */
#include "group_report.h"

#include "correction_report.h"
#include "message_text.h"
#include "number_text.h"
#include "percent_text.h"
#include "tsv_table.h"

#include <limits>

namespace {

constexpr char kDecimalMark = '.';
constexpr int kPercentDecimals = 2;
constexpr const char* kNoValue = "-";

std::string shown(std::string_view text) { return InputExcerpt(text, std::numeric_limits<std::size_t>::max()); }

// "\tmean\tsd\tcount", fractions of 1.
std::string statisticFields(const GroupStatistic* statistic)
{
    // A missing statistic still gives its three tabs, so that the fields after it stay under their
    // columns.
    if (statistic == nullptr)
        return "\t\t\t";
    // Without a standard deviation its field stays empty between two tabs: mean 0.5 of one sample
    // gives 0.5, nothing, 1.
    return "\t" + RoundTripNumberText(statistic->mean) + "\t"
           + (statistic->sd ? RoundTripNumberText(*statistic->sd) : std::string()) + "\t"
           + std::to_string(statistic->count);
}

// "\tmean %\tsd", in percent.
std::string statisticText(const GroupStatistic& statistic)
{
    return "\t" + FixedPercentText(statistic.mean, kPercentDecimals, kDecimalMark) + " %\t"
           + (statistic.sd ? FixedPercentText(*statistic.sd, kPercentDecimals, kDecimalMark) : kNoValue);
}

std::string named(const char* kind, const std::string& name, const std::string& formula)
{
    std::string text = std::string(kind) + " " + shown(name);
    // A name that is itself the formula is shown once: the metabolite C5H10N2O3 with that same
    // formula gets no brackets.
    if (!formula.empty() && formula != name)
        text += " (" + shown(TrimBlanks(formula)) + ")";
    return text;
}

}  // namespace

std::string GroupTsvHeader(const std::vector<Tracer>& tracers)
{
    std::string header = "group\tmetabolite\tderivative\tisotopologue";
    // Round 0 names the fraction's columns, and round t those of tracer t - 1. Two tracers thus
    // give 3 x 3 = 9 columns after the first four.
    for (std::size_t t = 0; t <= tracers.size(); ++t)
        for (const char* statistic : {"_mean", "_sd", "_count"})
            header += "\t" + (t == 0 ? std::string("isotopologue_fraction") : EnrichmentColumn(tracers, t - 1))
                      + statistic;
    return header;
}

std::string GroupTsv(const std::vector<ClusterGroup>& groups, const std::vector<Tracer>& tracers)
{
    std::string text = GroupTsvHeader(tracers) + "\n";
    for (const ClusterGroup& group : groups) {
        std::string enrichment;
        // The loop runs over tracers, not over the group's own enrichments, so a group with fewer
        // of them still fills every column of the header. The text is built once because each row
        // of the group repeats it.
        for (std::size_t t = 0; t < tracers.size(); ++t)
            enrichment += statisticFields(t < group.meanEnrichments.size() && group.meanEnrichments[t]
                                              ? &*group.meanEnrichments[t]
                                              : nullptr);
        const SpeciesPatterns* several = SeveralTracerPatterns(group.modelled.get());
        for (std::size_t k = 0; k < group.fractions.size(); ++k)
            text += TsvField(group.value) + "\t" + TsvField(group.metabolite) + "\t" + TsvField(group.derivative) + "\t"
                    + (several ? TsvField(PeakName(*several, k)) : std::to_string(k))
                    + statisticFields(&group.fractions[k]) + enrichment + "\n";
    }
    return text;
}

std::string GroupText(const std::vector<ClusterGroup>& groups, std::string_view column)
{
    std::string text;
    for (const ClusterGroup& group : groups) {
        // The blank line goes before each group but the first, so the text doesn't end with one.
        if (!text.empty())
            text += "\n";
        const std::size_t samples = group.members.size();
        text += shown(column) + " " + shown(group.value) + ", " + named("metabolite", group.metabolite,
                                                                      group.molecule.formula);
        if (!group.derivative.empty())
            text += ", " + named("derivative", group.derivative, group.molecule.derivative);
        text += ": " + std::to_string(samples) + (samples == 1 ? " sample" : " samples") + "\n";
        text += "isotopologue\tmean fraction\tstandard deviation\n";
        const SpeciesPatterns* several = SeveralTracerPatterns(group.modelled.get());
        for (std::size_t k = 0; k < group.fractions.size(); ++k)
            text += (several ? PeakName(*several, k) : "M+" + std::to_string(k)) + statisticText(group.fractions[k])
                    + "\n";
        // One default Tracer is enough for a single tracer, as EnrichmentName then gives plain
        // "mean enrichment" without an element.
        const std::vector<Tracer> tracers = several ? PatternTracers(*several) : std::vector<Tracer>{Tracer{}};
        for (std::size_t t = 0; t < group.meanEnrichments.size(); ++t)
            if (group.meanEnrichments[t])
                text += EnrichmentName(tracers, t) + statisticText(*group.meanEnrichments[t]) + "\n";
    }
    return text;
}
