/*
 * Tells each cause of a problem once and counts its repeats. Messages are grouped by their text
 * from the origin's causeAt on, so the same cause at different places falls together. Each cluster
 * goes through add once, and summary reads the counts after the last one.
 */
#include "problem_tally.h"

#include "label_grid.h"

namespace {

// The rows a repeated value problem names before its count.
constexpr std::size_t kLinesNamed = 3;

}  // namespace

std::vector<std::string> ProblemTally::add(const BatchCluster& cluster)
{
    ++clusters_;
    std::vector<std::string> tell;
    for (std::size_t p = 0; p < cluster.problems.size(); ++p) {
        const std::string& message = cluster.problems[p];
        const ProblemOrigin origin = p < cluster.problemOrigins.size() ? cluster.problemOrigins[p] : ProblemOrigin{};
        // A causeAt at or past the message's end makes the whole message the cause, which also
        // keeps substr in range.
        const std::string cause = origin.causeAt < message.size() ? message.substr(origin.causeAt) : message;
        const auto [found, added] = byText_.emplace(cause, causes_.size());
        if (added) {
            causes_.push_back(Cause{cause, 0, 0, {}, 0});
            tell.push_back(message);
        }
        Cause& counted = causes_[found->second];
        // clusters_ was raised on entry, so a new cause's lastCluster of 0 never matches. A cause
        // met three times in one cluster adds 3 problems but only 1 cluster.
        if (counted.lastCluster != clusters_) {
            counted.lastCluster = clusters_;
            ++counted.clusters;
        }
        if (origin.line != 0) {
            ++counted.rows;
            if (counted.firstLines.size() < kLinesNamed)
                counted.firstLines.push_back(origin.line);
        }
    }
    return tell;
}

std::vector<std::string> ProblemTally::summary() const
{
    std::vector<std::string> lines;
    for (const Cause& cause : causes_) {
        // Rows are checked first: 5 rows in 1 cluster are summed up here, although the cluster
        // count alone would give no line. The dots appear from the fourth row on.
        if (cause.rows > 1) {
            std::vector<std::string> named;
            for (const std::uint32_t line : cause.firstLines)
                named.push_back(std::to_string(line));
            lines.push_back("the same problem on " + std::to_string(cause.rows) + " rows (lines " + SpokenList(named)
                            + (cause.rows > cause.firstLines.size() ? " ..." : "") + ") of "
                            + std::to_string(cause.clusters) + (cause.clusters == 1 ? " cluster: " : " clusters: ")
                            + cause.text);
        } else if (cause.clusters > 1) {
            lines.push_back("the same problem stopped " + std::to_string(cause.clusters)
                            + " clusters, the first told above: " + cause.text);
        }
    }
    return lines;
}
