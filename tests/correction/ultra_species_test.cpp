#include "ultra_species.h"

#include "calculation_error_matchers.h"
#include "isotope_table.h"
#include "label_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

// The example table's abundances, whole-number masses: ultra-high resolution
// tells isotopes apart by their composition alone. X is 99 % 13C, D 99 % 2H,
// Q 98 % 18O.
constexpr const char* kTable = "C,12,0.9893,13,0.0107\n"
                               "H,1,0.999885,2,0.000115\n"
                               "O,16,0.99757,17,0.00038,18,0.00205\n"
                               "X,12,0.01,13,0.99\n"
                               "D,1,0.01,2,0.99\n"
                               "Q,16,0.02,18,0.98\n";

constexpr double kH1 = 0.999885;
constexpr double kH2 = 0.000115;

SpeciesPatterns ultra(const std::string& formula, const std::vector<TracerLabel>& tracers)
{
    return BuildUltraPatterns(ParseIsotopeTable(kTable, "table.txt"), "table.txt", {formula, "", std::nullopt},
                              tracers);
}

const TracerLabel kCarbon{{"C", "X"}, std::nullopt, {}};
const TracerLabel kDeuterium{{"H", "D"}, std::nullopt, {}};
const TracerLabel kOxygen{{"O", "Q"}, std::nullopt, {}};

// By hand. Methane with 13C: a peak holds only molecules whose four H are 1H
// (kH1^4 of them), species 0 at M+0 with its 12C and at M+1 with its 13C,
// species 1 (99 % 13C) the reverse; every 2H is resolved away.
// Water with 18O: 17O moves a molecule to a composition of its own, so
// species 0 puts 0.99757 kH1^2 at M+0 and 0.00205 kH1^2 at M+1, 18O the
// position's step of 2; species 1 0.02 and 0.98 kH1^2.
TEST(UltraSpecies, OneTracerByHand)
{
    const double h4 = std::pow(kH1, 4);
    const double h2 = kH1 * kH1;
    const struct {
        const char* formula;
        TracerLabel tracer;
        std::vector<std::vector<double>> columns;
        int massStep;
    } cases[] = {
        {"CH4", kCarbon, {{0.9893 * h4, 0.0107 * h4}, {0.01 * h4, 0.99 * h4}}, 1},
        {"H2O", kOxygen, {{0.99757 * h2, 0.00205 * h2}, {0.02 * h2, 0.98 * h2}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        const SpeciesPatterns patterns = ultra(c.formula, {c.tracer});
        EXPECT_TRUE(patterns.peaks.empty()) << "one tracer's peaks are its positions";
        EXPECT_EQ(patterns.tracers.front().massStep, c.massStep);
        ASSERT_EQ(patterns.species.size(), c.columns.size());
        for (std::size_t s = 0; s < c.columns.size(); ++s) {
            ASSERT_EQ(patterns.species[s].size(), c.columns[s].size());
            for (std::size_t j = 0; j < c.columns[s].size(); ++j)
                EXPECT_NEAR(patterns.species[s][j], c.columns[s][j], 1e-15) << "species " << s << " at M+" << j;
        }
    }
}

// Methane with 13C and 2H: species (c, d) shows in peak (a, b) with the share
// of a 13C among its carbon times that of b 2H among its d labeled and 4 - d
// natural hydrogens, worked out atom by atom; no peak is merged, though at
// low resolution C1H0 and C0H1 are one nominal mass.
TEST(UltraSpecies, TwoTracersByHand)
{
    const SpeciesPatterns patterns = ultra("CH4", {kCarbon, kDeuterium});
    ASSERT_EQ(patterns.species.size(), 2U * 5U);
    ASSERT_EQ(patterns.peaks.size(), 10U);
    EXPECT_TRUE(patterns.mergedNotes.empty());
    const double carbon[2][2] = {{0.9893, 0.0107}, {0.01, 0.99}};  // [labeled][13C]
    for (std::size_t s = 0; s < patterns.species.size(); ++s) {
        const int c = patterns.labels[s][0];
        const int d = patterns.labels[s][1];
        // The shares of 0 .. 4 heavy hydrogens, one atom at a time.
        std::vector<double> heavy{1.0};
        for (int h = 0; h < 4; ++h) {
            const double light = h < d ? 0.01 : kH1;
            const double deuterium = h < d ? 0.99 : kH2;
            std::vector<double> next(heavy.size() + 1, 0.0);
            for (std::size_t i = 0; i < heavy.size(); ++i) {
                next[i] += heavy[i] * light;
                next[i + 1] += heavy[i] * deuterium;
            }
            heavy = next;
        }
        for (std::size_t p = 0; p < patterns.peaks.size(); ++p) {
            const std::vector<int>& ab = patterns.labels[patterns.peaks[p].species.front()];
            EXPECT_NEAR(patterns.species[s][p], carbon[c][ab[0]] * heavy[static_cast<std::size_t>(ab[1])], 1e-15)
                << LabelName(patterns.tracers, patterns.labels[s]) << " in " << patterns.peaks[p].name;
        }
    }
}

TEST(UltraSpecies, RefusesWhatTheOtherModelsRefuse)
{
    EXPECT_THAT([] { ultra("CH4", {kCarbon, TracerLabel{{"C", "D"}, std::nullopt, {}}}); },
                ThrowsCalculationError(HasSubstr("Both tracers label C")));
    EXPECT_THAT([] { ultra("C2001H4", {kCarbon}); },
                ThrowsCalculationError(HasSubstr("2001 atoms of C can carry the label, more than the correction "
                                                 "handles (2000)")));
}

}  // namespace
