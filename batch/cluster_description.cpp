/*
 * Joins the parts of a cluster's name with commas, in the order sample, metabolite, derivative,
 * peak group.
 */
#include "cluster_description.h"

#include "message_text.h"
#include "number_text.h"

#include <limits>
#include <string_view>

namespace {

// A name or formula in a heading, whole, with control bytes escaped so that
// none reaches the terminal raw.
std::string shown(std::string_view text) { return InputExcerpt(text, std::numeric_limits<std::size_t>::max()); }

}  // namespace

std::string ClusterDescription(const BatchCluster& cluster, DescriptionStyle style)
{
    const bool heading = style == DescriptionStyle::Heading;
    // Decided from the metabolite alone, yet it also drops the kind word and the bracketed formula
    // from the derivative.
    const bool namedByFormula = heading && cluster.metabolite == cluster.molecule.formula;
    const auto named = [&](const char* kind, const std::string& name, const std::string& formula) {
        std::string text = namedByFormula ? std::string() : std::string(kind) + " ";
        text += heading ? shown(name) : InputExcerpt(name);
        if (heading && !namedByFormula && !formula.empty())
            text += " (" + shown(TrimBlanks(formula)) + ")";
        return text;
    };
    std::string text;
    const auto add = [&](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    if (!cluster.sample.empty())
        add("sample " + (heading ? shown(cluster.sample) : InputExcerpt(cluster.sample)));
    // A heading keeps the metabolite part even when the name is empty, so that the formula still
    // shows.
    if (!cluster.metabolite.empty() || heading)
        add(named("metabolite", cluster.metabolite, cluster.molecule.formula));
    if (!cluster.derivative.empty())
        add(named("derivative", cluster.derivative, cluster.molecule.derivative));
    // 0 stands for no peak group, so nothing is added for it.
    if (cluster.peakGroup != 0)
        add("peak group " + std::to_string(cluster.peakGroup));
    return text;
}
