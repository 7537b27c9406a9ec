/*
 * Sends clusters through PackCluster and UnpackCluster and compares the result with the original
 * field by field. Three kinds are covered, because they fill different fields: a corrected
 * cluster, a failed one without a correction, and one whose correction has no mean enrichment.
 */
#include "packed_cluster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

void expectSame(const BatchCluster& a, const BatchCluster& b)
{
    EXPECT_EQ(a.sample, b.sample);
    EXPECT_EQ(a.metabolite, b.metabolite);
    EXPECT_EQ(a.derivative, b.derivative);
    EXPECT_EQ(a.molecule.formula, b.molecule.formula);
    EXPECT_EQ(a.molecule.derivative, b.molecule.derivative);
    EXPECT_EQ(a.molecule.labelable, b.molecule.labelable);
    // Equality of doubles treats -0.0 and 0.0 as the same, so the sign needs the separate check at
    // the end of the test.
    EXPECT_EQ(a.measured, b.measured);
    EXPECT_EQ(a.outcome, b.outcome);
    // This must be an ASSERT: it returns before the block below could read a correction that b
    // does not have.
    ASSERT_EQ(a.correction.has_value(), b.correction.has_value());
    if (a.correction) {
        EXPECT_EQ(a.correction->amounts, b.correction->amounts);
        EXPECT_EQ(a.correction->fractions, b.correction->fractions);
        EXPECT_EQ(a.correction->meanEnrichments, b.correction->meanEnrichments);
        EXPECT_EQ(a.correction->residua, b.correction->residua);
        EXPECT_EQ(a.correction->misfit, b.correction->misfit);
    }
    EXPECT_EQ(a.problems, b.problems);
    EXPECT_EQ(a.notes, b.notes);
    EXPECT_EQ(a.warnings, b.warnings);
}

TEST(PackedCluster, GivesBackEveryFieldBitForBit)
{
    BatchCluster corrected;
    corrected.sample = "S1 \xC3\xA9";  // any bytes, UTF-8 too
    corrected.metabolite = "glucose";
    corrected.derivative = "TBDMS";
    corrected.molecule = {"C6H12O6", "C8H19Si2", 3};
    corrected.measured = {465120, 31790, -0.0, 1e-310};  // a negative zero and a subnormal stay as they are
    corrected.outcome = ClusterOutcome::Corrected;
    // 0.30000000000000004 is the next double above 0.3, so rounding to fewer digits would show up
    // here.
    corrected.correction =
        ClusterCorrection{{1, 0, 0.1}, {0.5, 0, 0.30000000000000004}, {0.25, std::nullopt}, {0, -1e-17, 0, 0}, 1e-9};
    corrected.notes = {"High resolution: Orbitrap", "Correction limit 4.74 mDa."};
    corrected.warnings = {"m.tsv, lines 2 to 5 (sample S1): C0N1 and C1N0 lie 6.32 mDa apart"};

    BatchCluster failed;
    // The length is given because construction from the literal alone would stop at the zero byte
    // and keep just the s.
    failed.sample = std::string("s\0x", 3);
    failed.metabolite = "unknown";
    failed.problems = {"m.tsv, line 2: first", "", "third"};

    BatchCluster noResult;  // a correction without a mean enrichment: n = 0
    noResult.outcome = ClusterOutcome::NoResult;
    noResult.correction = ClusterCorrection{{2}, {1}, {std::nullopt}, {0}, 0};

    for (const BatchCluster* cluster : {&corrected, &failed, &noResult}) {
        SCOPED_TRACE(cluster->metabolite);
        const BatchCluster unpacked = UnpackCluster(PackCluster(*cluster));
        expectSame(unpacked, *cluster);
    }
    EXPECT_TRUE(std::signbit(UnpackCluster(PackCluster(corrected)).measured[2]));
}

}  // namespace
