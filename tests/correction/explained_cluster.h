#pragma once

#include "correction.h"
#include "share_attribution.h"
#include "simulation.h"

#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <string>
#include <vector>

// The cluster of these species fractions at peaks 0 .. peaks, with a misfit
// of its own on every position so that the fit cannot be exact, corrected and
// explained: each position's fitted value is the measured value less the
// residuum the correction reports, and its shares, none below 0, add up to it
// (to 1e-12 of it).
inline void ExpectSharesAddUpToTheFittedValues(const SpeciesPatterns& patterns, const SpeciesSources& sources,
                                               const std::vector<double>& fractions, int peaks)
{
    std::vector<double> measured = SimulateCluster(patterns, fractions, peaks);
    for (std::size_t j = 0; j < measured.size(); ++j)
        measured[j] = 1e5 * (measured[j] + (j % 2 == 0 ? 0.003 : -0.002));
    const double sum = std::accumulate(measured.begin(), measured.end(), 0.0);
    const std::optional<ClusterCorrection> correction = CorrectCluster(patterns, measured);
    ASSERT_TRUE(correction.has_value());
    const ClusterExplanation explanation = ExplainCluster(patterns, sources, *correction);
    ASSERT_EQ(explanation.fitted.size(), measured.size());
    for (std::size_t j = 0; j < measured.size(); ++j) {
        SCOPED_TRACE(PeakName(patterns, j));
        EXPECT_NEAR(explanation.fitted[j], measured[j] - correction->residua[j] * sum, 1e-9 * sum);
        double shares = 0;
        for (const std::vector<double>& species : explanation.shares[j])
            for (const double share : species) {
                EXPECT_GE(share, 0);
                shares += share;
            }
        EXPECT_NEAR(shares, explanation.fitted[j], 1e-12 * explanation.fitted[j]);
    }
}
