/*
 * Checks the order in which QuickSort leaves rows and the rounded percentages that BinPattern
 * makes of leaves holding a mass in column 0 and an abundance in column 1. Rows are numbered from
 * 1, as in the calls to QuickSort, so the helpers subtract 1 before they index a vector. A plain
 * recursive sort supplies the expected order for random input, and the CH2 leaves serve both
 * functions as a small known case. The order among equal masses matters throughout, because
 * BinPattern adds abundances in sorted order and floating-point sums depend on it.
 */
#include "calculation_error.h"
#include "calculation_error_matchers.h"
#include "number_text.h"
#include "pattern.h"
#include "pattern_printing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

// The sort's steps as a plain recursion on both parts, lower part first: the
// order the rows must end in.
void referenceQuickSort(std::vector<LeafRow>& rows, std::int32_t low, std::int32_t high, int key)
{
    auto at = [&](std::int32_t r) -> LeafRow& { return rows[static_cast<std::size_t>(r - 1)]; };
    std::int32_t i = low;
    std::int32_t j = high;
    // The pivot is copied as a value, not kept as a row number, because the swaps below may move
    // the row it came from.
    const double pivot = at(ToInt32((static_cast<double>(low) + high) / 2))[key];
    do {
        // Both scans stop at a key equal to the pivot, so equal keys are swapped too. That makes
        // the sort unstable and its order of ties worth testing.
        while (at(i)[key] < pivot)
            ++i;
        while (at(j)[key] > pivot)
            --j;
        // With i equal to j the row is swapped with itself, but both indices must still move, or
        // the outer loop would not end.
        if (i <= j) {
            const LeafRow copy = at(i);
            at(i) = at(j);
            at(j) = copy;
            ++i;
            --j;
        }
    } while (i <= j);
    if (low < j)
        referenceQuickSort(rows, low, j, key);
    if (i < high)
        referenceQuickSort(rows, i, high, key);
}

const double c12 = 0.99, c13 = 0.01, h1 = 0.99999, h2 = 0.00001;
// The CH2 leaves in the order of enumeration, numbered 1 to 6.
const std::vector<LeafRow> kCH2Leaves = {
    {14, c12 * h1 * h1}, {15, c12 * h1 * h2}, {15, c12 * h2 * h1},
    {16, c12 * h2 * h2}, {15, c13 * h1 * h1}, {16, c13 * h1 * h2},
};

// Turns leaf numbers, 1 to 6, into rows, so an expected order can be written as a short list; a
// number outside that range would index past the leaves.
std::vector<LeafRow> ordered(const std::vector<int>& numbers)
{
    std::vector<LeafRow> rows;
    for (int n : numbers)
        rows.push_back(kCH2Leaves[static_cast<std::size_t>(n - 1)]);
    return rows;
}

TEST(QuickSort, PutsTheCH2LeavesInItsOwnOrder)
{
    std::vector<LeafRow> rows = kCH2Leaves;
    QuickSort(rows, 1, 6, 0);
    // Leaves 2, 3 and 5 all have mass 15 and come out as 5, 3, 2, and leaves 6 and 4 of mass 16
    // change places too. A stable sort would give 1, 2, 3, 5, 4, 6 and fail here.
    EXPECT_EQ(rows, ordered({1, 5, 3, 2, 6, 4}));
}

TEST(QuickSort, ReversesThreeEqualKeys)
{
    std::vector<LeafRow> rows = {{7, 1}, {7, 2}, {7, 3}};  // a, b, c
    // With every key at 7, the first pass swaps rows 1 and 3, then row 2 with itself, and ends
    // with i = 3 and j = 1, so no part is left to sort.
    QuickSort(rows, 1, 3, 0);
    EXPECT_EQ(rows, (std::vector<LeafRow>{{7, 3}, {7, 2}, {7, 1}}));  // c, b, a
}

TEST(QuickSort, SortsByEitherColumnLikeThePlainRecursion)
{
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        const std::size_t size = 1 + random() % 400;
        // Column 1 holds the row's original index, so rows of equal mass stay distinguishable and
        // the comparison with the reference also checks the order of ties.
        std::vector<LeafRow> rows(size);
        for (std::size_t r = 0; r < size; ++r)  // few distinct masses, so equal keys abound
            rows[r] = {static_cast<double>(random() % 9), static_cast<double>(r)};
        const int key = static_cast<int>(round % 2);
        std::vector<LeafRow> expected = rows;
        referenceQuickSort(expected, 1, static_cast<std::int32_t>(size), key);
        QuickSort(rows, 1, static_cast<std::int32_t>(size), static_cast<std::int16_t>(key));
        ASSERT_EQ(rows, expected) << "round " << round;
        ASSERT_TRUE(std::is_sorted(rows.begin(), rows.end(),
                                   [key](const LeafRow& a, const LeafRow& b) { return a[key] < b[key]; }));
    }
}

TEST(QuickSort, SortsOnlyTheGivenRows)
{
    std::vector<LeafRow> rows = {{9, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}};
    // Both bounds are inclusive. The 9 in front and the 0 behind are out of order on purpose: they
    // would move if the sort reached past rows 2 to 4.
    QuickSort(rows, 2, 4, 0);
    EXPECT_EQ(rows, (std::vector<LeafRow>{{9, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 0}}));
}

struct BinCase {
    const char* name;
    std::vector<LeafRow> leaves;
    std::vector<PatternRow> expected;
};

TEST(BinPattern, SumsPerNominalMassAndNormalizes)
{
    // In the CH2 case mass 15 sums to about 0.01002 against 0.98998 for mass 14, which is 1.01 %
    // and rounds to 1.0. The two exact halves, 18.75 and 2.25, go to the even digit: 18.8 and 2.2.
    const BinCase cases[] = {
        {"CH2", kCH2Leaves, {{14, 100.0}, {15, 1.0}, {16, 0.0}}},
        {"one leaf", {{42, 0.3}}, {{42, 100.0}}},
        {"35/37: a row without leaves", {{35, 0.75}, {37, 0.25}}, {{35, 100.0}, {36, 0.0}, {37, 33.3}}},
        // 13.003355 is no whole step from 12: it adds to no row, and no row 14 is made.
        {"fractional mass", {{12.0, 0.99}, {13.003355, 0.01}}, {{12, 100.0}, {13, 0.0}}},
        {"3/16 is an exact half", {{1, 16}, {2, 3}}, {{1, 100.0}, {2, 18.8}}},
        {"0.0225 is an exact half", {{1, 1}, {2, 0.0225}}, {{1, 100.0}, {2, 2.2}}},
        {"the largest row need not be first", {{5, 0.1}, {6, 0.4}, {7, 0.4}}, {{5, 25.0}, {6, 100.0}, {7, 100.0}}},
        {"negative abundances keep their sign", {{1, 1}, {2, -0.5}}, {{1, 100.0}, {2, -50.0}}},
        {"negative masses", {{-2, 1}, {-1, 1}}, {{-2, 100.0}, {-1, 100.0}}},
    };
    for (const BinCase& c : cases) {
        SCOPED_TRACE(c.name);
        // BinPattern sorts the vector it is given, so each case works on a copy, whose order is
        // checked afterwards.
        std::vector<LeafRow> Leaves = c.leaves;
        EXPECT_EQ(BinPattern(Leaves), c.expected);
        EXPECT_TRUE(std::is_sorted(Leaves.begin(), Leaves.end(),
                                   [](const LeafRow& a, const LeafRow& b) { return a[0] < b[0]; }));
    }
}

TEST(BinPattern, AddsEqualMassesInTheSortedOrder)
{
    // Floating-point addition is not associative: the row must be the sum in the
    // order the sorted leaves stand, as a full scan for each mass would add them.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<LeafRow> Leaves;
    for (int r = 0; r < 5000; ++r)
        Leaves.push_back({static_cast<double>(100 + random() % 4), unit(random) * 1e-3});
    std::vector<LeafRow> sorted = Leaves;
    QuickSort(sorted, 1, static_cast<std::int32_t>(sorted.size()), 0);
    std::vector<double> sums(4, 0.0);
    for (const LeafRow& leaf : sorted)
        sums[static_cast<std::size_t>(leaf[0] - 100)] += leaf[1];
    const double maximum = *std::max_element(sums.begin(), sums.end());

    const std::vector<PatternRow> pattern = BinPattern(Leaves);
    EXPECT_EQ(Leaves, sorted);  // in QuickSort's own order, whatever way BinPattern sorts
    ASSERT_EQ(pattern.size(), 4u);
    // The comparison is exact, so the expected value must divide by the maximum first and multiply
    // by 100 after; another order of operations could differ in the last bit.
    for (std::size_t m = 0; m < 4; ++m)
        EXPECT_EQ(pattern[m].percent, RoundHalfEven((sums[m] / maximum) * 100, 1)) << "mass " << 100 + m;
}

TEST(BinPattern, RejectsWhatCannotBeNormalized)
{
    const struct {
        const char* name;
        std::vector<LeafRow> leaves;
        const char* expected;
    } cases[] = {
        {"no positive sum", {{1, 0}, {2, 0}}, "no positive abundance"},
        {"only negative sums", {{1, -0.5}}, "no positive abundance"},
        {"more than 32767 rows", {{0, 1}, {40000, 1}}, "32767"},
        {"a step of 1 no longer moves", {{1e17, 1}, {1e17 + 64, 1}}, "32767"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LeafRow> Leaves = c.leaves;
        EXPECT_THAT([&] { BinPattern(Leaves); }, ThrowsCalculationError(HasSubstr(c.expected)));
    }
    std::vector<LeafRow> Leaves = {{0, 1}, {32766, 1}};  // exactly 32767 rows
    EXPECT_EQ(BinPattern(Leaves).size(), 32767u);
}

}  // namespace
