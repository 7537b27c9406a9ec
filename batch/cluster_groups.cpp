/*
 * Reads one extra column of the measurements table for each cluster and averages the corrected
 * clusters that share its value. ClusterColumnValues matches rows to clusters by name and reports
 * rows that disagree; GroupClusters sorts the clusters into groups and keeps running moments for
 * each figure, turned into statistics once every cluster is in. GroupClustersByColumn joins the
 * two and must mark disputed clusters between them, as GroupClusters goes by the outcome. Values
 * travel by position: entry i belongs to cluster i throughout.
 */
#include "cluster_groups.h"

#include "message_text.h"
#include "number_text.h"
#include "precondition.h"
#include "running_moments.h"
#include "tsv_table.h"

#include <cmath>
#include <map>
#include <tuple>

namespace {

using ClusterKey = std::tuple<std::string, std::string, std::string>;
using GroupKey = std::tuple<std::string, std::string, std::string, std::string>;

// A group's running moments, as the statistic the report gives.
class Running : public RunningMoments {
public:
    GroupStatistic statistic() const
    {
        GroupStatistic s;
        s.mean = mean();
        s.count = count();
        // The n - 1 divisor would be 0 for one value, so sd stays empty. For 0.2 and 0.4 the mean
        // is 0.3 and sd about 0.141.
        if (count() > 1)
            s.sd = sampleSd();
        return s;
    }
};

}  // namespace

void CheckGroupColumn(std::string_view measurements, const std::string& measurementsName, std::string_view column)
{
    // The columns ClusterColumnValues reads: a layout without them fails here, before any cluster.
    const TsvTable table(measurements, measurementsName);
    // Looked up only for the exception a missing column raises. The derivative column is not asked
    // for, because ClusterColumnValues does without it.
    for (const std::string_view needed : {column, std::string_view("sample"), std::string_view("metabolite")})
        table.column(needed);
}

std::vector<ClusterColumnValue> ClusterColumnValues(std::string_view measurements, const std::string& measurementsName,
                                                    std::string_view column, const std::vector<BatchCluster>& clusters)
{
    const TsvTable table(measurements, measurementsName);
    const std::size_t wanted = table.column(column);
    const std::size_t sample = table.column("sample");
    const std::size_t metabolite = table.column("metabolite");
    const std::optional<std::size_t> derivative = table.findColumn("derivative");

    std::map<ClusterKey, std::size_t> clusterOf;
    for (std::size_t c = 0; c < clusters.size(); ++c)
        clusterOf.emplace(ClusterKey{clusters[c].sample, clusters[c].metabolite, clusters[c].derivative}, c);

    std::vector<ClusterColumnValue> values(clusters.size());
    std::vector<const TsvRecord*> firstRecord(clusters.size(), nullptr);
    for (const TsvRecord& record : table.records()) {
        // Blanks are trimmed on the table's side only, so a cluster's names must already be
        // without them to match. Without a derivative column the key holds "", which finds the
        // clusters that have no derivative.
        const ClusterKey key{std::string(TrimBlanks(table.field(record, sample))),
                             std::string(TrimBlanks(table.field(record, metabolite))),
                             derivative ? std::string(TrimBlanks(table.field(record, *derivative))) : std::string()};
        const auto found = clusterOf.find(key);
        if (found == clusterOf.end())
            continue;
        const std::size_t c = found->second;
        const std::string value(TrimBlanks(table.field(record, wanted)));
        // The pointer, not an empty value, tells whether a row was seen: a blank field counts as a
        // value, so a blank followed by "A" is a disagreement.
        if (!firstRecord[c]) {
            firstRecord[c] = &record;
            values[c].value = value;
        } else if (value != values[c].value && values[c].problem.empty()) {
            // Only the first disagreement is kept: for rows A, A, B, C the message names the rows
            // of B and of the first A, and C changes nothing.
            values[c].problem = table.place(record, wanted) + " gives " + QuotedExcerpt(value) + ", but "
                                + table.place(*firstRecord[c], wanted) + " of the same cluster gives "
                                + QuotedExcerpt(values[c].value) + ".";
        }
    }
    return values;
}

std::vector<ClusterGroup> GroupClusters(const std::vector<BatchCluster>& clusters,
                                        const std::vector<std::string>& values)
{
    ISOTOPE_EXPECTS(values.size() == clusters.size());
    std::map<GroupKey, std::size_t> groupOf;
    std::vector<ClusterGroup> groups;
    std::vector<std::vector<Running>> fractions;
    std::vector<std::vector<Running>> enrichments;
    for (std::size_t c = 0; c < clusters.size(); ++c) {
        const BatchCluster& cluster = clusters[c];
        // Both tests are needed: the outcome leaves out clusters failed over their column value,
        // and the correction is dereferenced below.
        if (cluster.outcome != ClusterOutcome::Corrected || !cluster.correction)
            continue;
        // A new key gets the present size as its index, so groups, fractions and enrichments must
        // each grow by one entry together. With two groups held, the next key gets 2, where
        // push_back then puts it.
        const auto [found, isNew] = groupOf.try_emplace(
            GroupKey{values[c], cluster.metabolite, cluster.derivative, PeakLayout(cluster.modelled.get())}, groups.size());
        if (isNew) {
            groups.push_back(
                {values[c], cluster.metabolite, cluster.derivative, cluster.molecule, {}, {}, {}, cluster.modelled});
            fractions.emplace_back();
            enrichments.emplace_back(cluster.correction->meanEnrichments.size());
        }
        const std::size_t g = found->second;
        groups[g].members.push_back(c);
        const std::vector<double>& f = cluster.correction->fractions;
        // One metabolite and derivative have one species count; a longer list only pads.
        if (fractions[g].size() < f.size())
            fractions[g].resize(f.size());
        // A member with a shorter list adds nothing to the species beyond it: after lists of 3 and
        // 4 fractions, species 3 has a count of 1, not 2.
        for (std::size_t k = 0; k < f.size(); ++k)
            fractions[g][k].add(f[k]);
        const TracerValues& means = cluster.correction->meanEnrichments;
        // A tracer without a mean is skipped, not counted as 0: 0.3, none and 0.5 give a mean of
        // 0.4 over 2 samples.
        for (std::size_t t = 0; t < means.size() && t < enrichments[g].size(); ++t)
            if (means[t])
                enrichments[g][t].add(*means[t]);
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (const Running& r : fractions[g])
            groups[g].fractions.push_back(r.statistic());
        for (const Running& r : enrichments[g])
            groups[g].meanEnrichments.push_back(r.count() > 0 ? std::optional(r.statistic()) : std::nullopt);
    }
    return groups;
}

std::vector<ClusterGroup> GroupClustersByColumn(
    std::string_view measurements, const std::string& measurementsName, std::string_view column,
    std::vector<BatchCluster>& clusters,
    const std::function<void(const BatchCluster& cluster, const std::string& problem)>& disputed)
{
    // Read before any outcome is changed, so an exception for a missing column leaves the clusters
    // as they were.
    const std::vector<ClusterColumnValue> columnValues =
        ClusterColumnValues(measurements, measurementsName, column, clusters);
    std::vector<std::string> values;
    for (std::size_t c = 0; c < clusters.size(); ++c) {
        // Pushed for every cluster, failed ones too, because GroupClusters expects one value per
        // cluster.
        values.push_back(columnValues[c].value);
        // A cluster that is not Corrected keeps its outcome and is not reported again.
        if (!columnValues[c].problem.empty() && clusters[c].outcome == ClusterOutcome::Corrected) {
            // Left out of every group: its samples' value is not known.
            clusters[c].outcome = ClusterOutcome::Failed;
            // The cluster is already Failed when disputed sees it. The call is unconditional, so
            // disputed must hold a function.
            disputed(clusters[c], columnValues[c].problem);
        }
    }
    return GroupClusters(clusters, values);
}
