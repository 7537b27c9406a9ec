#include "replicate_centre.h"

#include "correction.h"
#include "isotope_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// No natural 13C and a pure label: the species of Cn are the peaks
// themselves, so each species' share of the cluster is its fraction, and its
// standard deviation the noise of its own peak.
MatrixColumns plainColumns(const char* formula)
{
    const SpeciesPatterns patterns = BuildSpeciesPatterns(ParseIsotopeTable("C,12,1,13,0\nX,13,1\n", "fixture.txt"),
                                                          "fixture.txt", {formula, "", std::nullopt}, Tracer{});
    return FitMatrix(patterns, patterns.species.size());
}

std::vector<double> absolute(std::size_t positions, double sd) { return std::vector<double>(positions, sd * sd); }

TEST(ReplicateCentreFractions, SpeciesWithinTwoSdsOfZeroAreLeftOut)
{
    struct Case {
        const char* why;
        const char* formula;
        std::vector<double> fractions;
        std::vector<double> variances;
        std::optional<std::vector<double>> expected;
    };
    std::vector<double> sixths(12, 0.0);
    std::fill(sixths.begin(), sixths.begin() + 6, 1.0 / 6);
    const std::vector<Case> cases = {
        {"0.3 % within 2 sd of 0.2 %", "C3", {0.6, 0.003, 0, 0.397}, absolute(4, 0.002),
         std::vector<double>{0.6 / 0.997, 0, 0, 0.397 / 0.997}},
        {"0.5 % beyond them", "C3", {0.6, 0.005, 0, 0.395}, absolute(4, 0.002), std::nullopt},
        {"relative noise of 1 % tells 0.3 % from 0", "C3", {0.6, 0.003, 0, 0.397},
         {0.006 * 0.006, 0.00003 * 0.00003, 0, 0.00397 * 0.00397}, std::nullopt},
        {"no species held at 0: none taken for absent", "C2", {0.6, 0.003, 0.397}, absolute(3, 0.002), std::nullopt},
        {"one held at 0: only the least distinct of two", "C4", {0.6, 0.003, 0.001, 0, 0.396}, absolute(5, 0.002),
         std::vector<double>{0.6 / 0.999, 0.003 / 0.999, 0, 0, 0.396 / 0.999}},
        {"noise of 20 % of the sum: a tenth could be a main species", "C3", {0.6, 0.3, 0, 0.1}, absolute(4, 0.2),
         std::nullopt},
        {"every species with an amount within the noise: nothing to draw from", "C11", sixths, absolute(12, 0.09),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::optional<std::vector<double>> reduced =
            ReplicateCentreFractions(plainColumns(c.formula), c.fractions, c.variances);
        ASSERT_EQ(reduced.has_value(), c.expected.has_value());
        if (!reduced)
            continue;
        ASSERT_EQ(reduced->size(), c.expected->size());
        for (std::size_t k = 0; k < reduced->size(); ++k)
            EXPECT_NEAR((*reduced)[k], (*c.expected)[k], 1e-15) << "species " << k;
    }
}

// A species' share of the cluster is its fraction times the sum of its
// column over the positions: the columns' own scale does not matter, but a
// species that shows some of its molecules beyond the measured positions
// holds a smaller share of the cluster than its fraction.
TEST(ReplicateCentreFractions, SharesOfTheClusterNotFractionsAreTested)
{
    const std::vector<double> fractions = {0.5, 0.006, 0, 0.494};
    const std::vector<double> variances = absolute(4, 0.002);
    MatrixColumns columns = plainColumns("C3");
    EXPECT_FALSE(ReplicateCentreFractions(columns, fractions, variances)) << "0.6 % is 3 sd from 0";
    for (double& value : columns[1])
        value *= 7;
    EXPECT_FALSE(ReplicateCentreFractions(columns, fractions, variances)) << "in any scale";
    // Half of species 1's molecules lie beyond the positions: 0.3 % of the cluster.
    columns[1] = {0, 0.5};
    const std::optional<std::vector<double>> reduced = ReplicateCentreFractions(columns, fractions, variances);
    ASSERT_TRUE(reduced);
    EXPECT_EQ((*reduced)[1], 0);
    EXPECT_NEAR((*reduced)[0], 0.5 / 0.994, 1e-15);
}

}  // namespace
