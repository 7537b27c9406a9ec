/*
 * Runs whole calculations through Engine, from a table file on disk and a formula to the Pattern,
 * the leaves, the atom counts or an error message. The fixture writes tables under one fixed name,
 * so a test can change the file beneath an engine that is already built and see whether the next
 * calculation notices. TableReads tells whether the file was read or the kept table was used.
 * Expected patterns come from hand calculation, from an atom-by-atom run of the same input, or
 * from a convolution without pruning. Row percentages are relative to the largest peak and carry
 * one decimal.
 */
#include "calculation_error.h"
#include "calculation_error_matchers.h"
#include "engine.h"
#include "file_stamp.h"
#include "isotope_table.h"
#include "number_text.h"
#include "pattern_printing.h"
#include "temp_files.h"
#include "walk_outcomes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <thread>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// GoogleTest builds a new fixture for each test, so tests share neither the directory nor the
// table file in it.
class EngineTest : public ::testing::Test {
protected:
    // A second call in the same test replaces the content at the same path, which is how tests
    // change the table of an existing engine.
    std::filesystem::path table(const std::string& content) { return dir_.write("QOB_Isotopetable.txt", content); }

    // Expects the formula to fail and returns the message for the caller to check. The pattern
    // check here means that each failure tested through this helper also proves that no rows of an
    // earlier calculation were left behind.
    std::string failure(Engine& engine, const std::string& formula)
    {
        SCOPED_TRACE(formula);
        std::string message = CalculationErrorMessage([&] { engine.CalculateIsotopePattern(formula); });
        EXPECT_TRUE(engine.Pattern.empty()) << "a failed calculation leaves no pattern";
        return message;
    }

    TempDir dir_;
};

TEST_F(EngineTest, CalculatesTheCH2Pattern)
{
    Engine engine(table(kCH2Table));
    engine.CalculateIsotopePattern("CH2");
    EXPECT_EQ(engine.Pattern, (std::vector<PatternRow>{{14, 100.0}, {15, 1.0}, {16, 0.0}}));
    EXPECT_EQ(engine.LeafCount(), 6u);
    // SortedLeaves and Leaves must agree in order as well as content, and the next check pins that
    // order: ascending by the first column.
    EXPECT_TRUE(std::ranges::equal(engine.SortedLeaves(), engine.Leaves));
    EXPECT_TRUE(std::is_sorted(engine.Leaves.begin(), engine.Leaves.end(),
                               [](const LeafRow& a, const LeafRow& b) { return a[0] < b[0]; }));
    EXPECT_EQ(engine.AtomCountC, 1);
    EXPECT_EQ(engine.AtomCountX, 0);
    ASSERT_EQ(engine.ElementInfo().size(), 2u);
    EXPECT_EQ(engine.ElementInfo()[1].symbol, "H");
}

TEST_F(EngineTest, ReadsTheTableAgainAtEveryCalculation)
{
    const auto path = table(kCH2Table);
    Engine engine(path);
    engine.CalculateIsotopePattern("C 2 H 6");
    const std::vector<PatternRow> first = engine.Pattern;
    engine.CalculateIsotopePattern("C2H6");
    EXPECT_EQ(engine.Pattern, first);

    // Same path, new bytes, and Windows line endings, which must not end up in the last number of
    // a line.
    table("C,12,0.5,13,0.5\r\nH,1,1\r\n");
    engine.CalculateIsotopePattern("C2H6");
    // Two carbons at 0.5 each give 0.25, 0.5 and 0.25, which is 50, 100 and 50 % of the largest;
    // six hydrogens of mass 1 shift 24 to 30.
    EXPECT_EQ(engine.Pattern, (std::vector<PatternRow>{{30, 50.0}, {31, 100.0}, {32, 50.0}}));
}

TEST_F(EngineTest, ParsesTheTableAgainWheneverItsBytesChange)
{
    const auto path = table("C,12,0.5,13,0.5\nH,1,1\n");
    Engine engine(path);
    engine.CalculateIsotopePattern("C2");
    EXPECT_EQ(engine.Pattern, (std::vector<PatternRow>{{24, 50.0}, {25, 100.0}, {26, 50.0}}));

    // One digit changed, the size the same, written at once: no time stamp can tell.
    table("C,12,0.5,13,0.4\nH,1,1\n");
    engine.CalculateIsotopePattern("C2");
    // The abundances are used as written, though they sum to 0.9: 0.25, 2 * 0.5 * 0.4 = 0.4 and
    // 0.16, divided by 0.4, give 62.5, 100 and 40.
    EXPECT_EQ(engine.Pattern, (std::vector<PatternRow>{{24, 62.5}, {25, 100.0}, {26, 40.0}}));

    // A table broken and mended: the failure is reported, and nothing of it stays.
    table("C,12,0.5,13,x\nH,1,1\n");
    EXPECT_NE(failure(engine, "C2").find("\"x\" is not a number"), std::string::npos);
    // These are the bytes of the first table again, so the result must be the first one, with
    // neither the 0.4 table nor the failed parse showing through.
    table("C,12,0.5,13,0.5\nH,1,1\n");
    engine.CalculateIsotopePattern("C2");
    EXPECT_EQ(engine.Pattern, (std::vector<PatternRow>{{24, 50.0}, {25, 100.0}, {26, 50.0}}));
}

// The file system stamps a change with its clock's coarse tick: waits until
// that clock has passed the file's last change, so that the next change gets a
// later change time.
void waitForTheNextTimeStamp(const std::filesystem::path& file)
{
    const std::int64_t changed = FileStampOf(file)->changedNs;
    for (;;) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
        // The comparison is strict because a change made within the same tick would get an equal
        // stamp. The 64-bit factor keeps the nanosecond count from overflowing where the seconds
        // are a narrower type.
        if (now.tv_sec * std::int64_t{1'000'000'000} + now.tv_nsec > changed)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// With a settled stamp, one stat decides: every kind of change makes the next
// calculation read the file again, and an unchanged file is not read at all.
TEST_F(EngineTest, KeepsTheTableWhileOneStatFindsTheFileUnchanged)
{
    const std::string halves = "C,12,0.5,13,0.5\nH,1,1\n";
    const std::string fifths = "C,12,0.8,13,0.2\nH,1,1\n";  // the same size
    const std::vector<PatternRow> halvesC2{{24, 50.0}, {25, 100.0}, {26, 50.0}};
    // 0.8 and 0.2 give 0.64, 0.32 and 0.04; the last is 6.25 % of the first and appears with one
    // decimal as 6.2.
    const std::vector<PatternRow> fifthsC2{{24, 100.0}, {25, 50.0}, {26, 6.2}};
    namespace fs = std::filesystem;
    // Each case holds a change to the file, whether that change must cause a second read, and the
    // pattern expected afterwards. The pattern is a reference, so the two vectors above have to
    // outlive the array. Where only the stamp changes, the file is read again but the pattern
    // stays the same.
    const struct {
        const char* change;
        std::function<void(const fs::path&)> make;
        bool read;
        const std::vector<PatternRow>& pattern;
    } cases[] = {
        {"none", [](const fs::path&) {}, false, halvesC2},
        {"the modification time alone",
         [](const fs::path& p) { fs::last_write_time(p, fs::last_write_time(p) + std::chrono::hours(1)); }, true,
         halvesC2},
        {"the change time alone (the permissions set as they are)",
         [](const fs::path& p) { fs::permissions(p, fs::status(p).permissions()); }, true, halvesC2},
        {"the content at the same size and modification time",
         [&](const fs::path& p) {
             // Putting the old modification time back leaves size and modification time as they
             // were, so only the change time, which the system sets itself, can give the new
             // content away.
             const auto modified = fs::last_write_time(p);
             table(fifths);
             fs::last_write_time(p, modified);
         },
         true, fifthsC2},
        {"the size", [&](const fs::path&) { table(halves + "O,16,1\n"); }, true, halvesC2},
        {"another file of the same size and time renamed over it",
         [&](const fs::path& p) {
             // The replacement is written in the same directory, so the rename stays within one
             // file system and swaps the file in whole. It has the size and modification time of
             // the file it replaces.
             const fs::path other = dir_.write("other.txt", fifths);
             fs::last_write_time(other, fs::last_write_time(p));
             fs::rename(other, p);
         },
         true, fifthsC2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // A new engine and the original content for each case make the read count start at zero
        // and keep one change from affecting the next case.
        const fs::path path = table(halves);
        // A settle time of zero lets the stamp count as settled at once; with a longer one the
        // second calculation below could read the file again and the count of 1 would not hold.
        Engine engine(path, std::chrono::nanoseconds(0));
        engine.CalculateIsotopePattern("C2");
        engine.CalculateIsotopePattern("C2");
        EXPECT_EQ(engine.TableReads(), 1u) << "an unchanged file is not read again";
        // Without this wait the change could fall in the same clock tick as the write above and
        // leave the change time equal, and the cases that rely on it alone would fail by chance.
        waitForTheNextTimeStamp(path);
        c.make(path);
        engine.CalculateIsotopePattern("C2");
        EXPECT_EQ(engine.TableReads(), c.read ? 2u : 1u);
        EXPECT_EQ(engine.Pattern, c.pattern);
    }
}

// A file read within the settle time of its last change may change again with
// no new stamp: it is read at every calculation until its stamp has settled.
TEST_F(EngineTest, ReadsAFileChangedJustBeforeAtEveryCalculation)
{
    const auto path = table("C,12,0.5,13,0.5\nH,1,1\n");
    // The file was written a moment ago, far less than the hour asked for, so neither calculation
    // may rely on the stamp and both read.
    Engine engine(path, std::chrono::hours(1));
    engine.CalculateIsotopePattern("C2");
    engine.CalculateIsotopePattern("C2");
    EXPECT_EQ(engine.TableReads(), 2u);
}

TEST_F(EngineTest, KeepsTheCountsOfTheLastFormula)
{
    Engine engine(table("C,12,0.99,13,0.01\nH,1,1\nO,16,1\nX,12,0.01,13,0.99\n"));
    // The order matters: C6X2 shows that C and X are counted apart, and H2O, which has neither,
    // shows that the counts are replaced and not carried over from the formula before.
    const struct {
        const char* formula;
        int c;
        int x;
    } steps[] = {{"C6H12O6", 6, 0}, {"C6X2", 6, 2}, {"H2O", 0, 0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.formula);
        engine.CalculateIsotopePattern(step.formula);
        EXPECT_EQ(engine.AtomCountC, step.c);
        EXPECT_EQ(engine.AtomCountX, step.x);
    }
}

TEST_F(EngineTest, StartsEveryCalculationFromEmptyTables)
{
    Engine engine(NaturalTablePath());
    engine.CalculateIsotopePattern("C21H27N7O14P2");
    // A single atom after a large molecule: any leaf or row left from the first calculation would
    // show up beside the one expected here.
    engine.CalculateIsotopePattern("F");
    EXPECT_EQ(engine.LeafCount(), 1u);
    EXPECT_EQ(engine.Pattern, (std::vector<PatternRow>{{19, 100.0}}));
}

TEST_F(EngineTest, ReportsEveryFailureWithItsCause)
{
    // The table is valid as a whole but has two lines that fail only when used: Q has no isotopes,
    // and R has an abundance of 1e-7, below the 1e-6 threshold from its first atom on.
    const std::string tablePath = table("C,12,0.99,13,0.01\nH,1,1\nQ\nR,1,0.0000001\nP,31,1\n").string();
    Engine engine(tablePath);
    // Searching backwards from position 0 can only match at the start, so this tests that the
    // message begins with the text.
    EXPECT_EQ(failure(engine, "h2o").rfind("ERROR: The formula is incorrect. ", 0), 0U);
    EXPECT_EQ(failure(engine, "C0").rfind("ERROR: The formula is incorrect. ", 0), 0U);
    // Characters are counted from 1: C, 6, then the lower-case h.
    EXPECT_NE(failure(engine, "C6h12O6").find("at character 3"), std::string::npos);  // not calculated as C6
    EXPECT_EQ(failure(engine, "CH4Zn"), "The element Zn is not in the isotope table " + tablePath + ".");
    EXPECT_NE(failure(engine, "CQ").find("has no isotope"), std::string::npos);  // element line without isotopes
    EXPECT_NE(failure(engine, "R2").find("1e-6"), std::string::npos);           // every branch pruned
    EXPECT_NE(failure(engine, "C40000").find("32767"), std::string::npos);

    // Building an engine on a path that does not exist must succeed, since the error is expected
    // from the calculation, where the helper catches it.
    Engine missing(dir_.path() / "nothing-here.txt");
    EXPECT_NE(failure(missing, "CH2").find("nothing-here.txt"), std::string::npos);

    engine.CalculateIsotopePattern("P");  // the engine is usable after failures
    EXPECT_EQ(engine.Pattern.size(), 1u);
}

// One engine for many tables and formulas, good ones and failing ones mixed,
// as a session goes: whatever it kept from the calculations before, each one
// shows what the calculation done atom by atom shows, to the byte.
TEST_F(EngineTest, GivesTheCalculationAtomByAtomWhateverCameBefore)
{
    std::mt19937 random(2007);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const char* const symbols[] = {"C", "H", "N", "O", "Br", "Q"};
    // Terms the tables below lack or cannot calculate, and texts that are no formula.
    const char* const failing[] = {"Zz2", "Q", "C6h12", "(CH3)2", "C0"};
    // Low limits keep the atom-by-atom reference quick, as a formula here can have 48 atoms of up
    // to four isotopes. Both sides get the same limits, because where a calculation stops is part
    // of the outcome compared.
    const EnumerationLimits limits = {20'000, 200'000};
    // The empty file only fixes the path for the engine; a real table is written before the first
    // calculation.
    const std::filesystem::path path = table("");
    // Error messages name the table file, so the reference is given the engine's path, though its
    // own table is parsed under another name.
    const std::string tableName = path.string();
    Engine engine(path);
    engine.setLimits(limits);
    constexpr int kTables = 60;
    constexpr int kFormulasPerTable = 5;
    for (int t = 0; t < kTables; ++t) {
        std::string text;
        for (const char* symbol : symbols) {
            text += symbol;
            if (std::string(symbol) == "Q") {  // a line without isotopes
                text += "\n";
                continue;
            }
            const int isotopes = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < isotopes; ++i) {
                // Skewed abundances, some 0, some exactly 1, so that branches fall
                // below the threshold and some atoms only add their mass.
                const int kind = static_cast<int>(random() % 10);
                // Cubing pushes values towards 0, for example 0.1 to 0.001, so that products of a
                // few atoms soon drop below the threshold. One draw in ten gives exactly 0 and one
                // in ten exactly 1.
                const double a = kind == 0 ? 0.0 : kind == 1 ? 1.0 : std::pow(unit(random), 3);
                // Masses are drawn from 0 to 7 independently, so an element may list them out of
                // order or have the same mass twice.
                text += "," + std::to_string(static_cast<int>(random() % 8)) + "," + NumberToText(a, '.');
            }
            text += "\n";
        }
        table(text);
        const IsotopeTable parsed = ParseIsotopeTable(text, "t.txt");
        for (int f = 0; f < kFormulasPerTable; ++f) {
            std::string formula;
            if (random() % 5 == 0) {
                formula = failing[random() % std::size(failing)];
            } else {
                // One to four terms, whose symbols come from the first five only. Q is left out
                // here because it has no isotopes and would make the formula fail; it is covered
                // by the failing texts.
                const int terms = 1 + static_cast<int>(random() % 4);
                for (int term = 0; term < terms; ++term)
                    formula += std::string(symbols[random() % 5]) + std::to_string(1 + random() % 12);
            }
            SCOPED_TRACE(text + formula);
            EXPECT_EQ(EngineOutcomeDifference(OutcomeAtomByAtom(parsed, formula, tableName, limits),
                                              OutcomeOfEngine(engine, formula)),
                      "");
        }
    }
}

TEST_F(EngineTest, StopsATableWrittenInPercent)
{
    // Abundances a hundred times too large must be refused with a hint at the cause, not turned
    // into a pattern.
    Engine engine(table("C,12,98.93,13,1.07\nH,1,99.9885,2,0.0115\nO,16,99.757,17,0.038,18,0.205\n"));
    EXPECT_NE(failure(engine, "C6H12O6").find("percent"), std::string::npos);
}

TEST_F(EngineTest, PumpsEventsOnceThePatternIsComplete)
{
    Engine engine(table(kCH2Table));
    int pumps = 0;
    std::string nested;
    // The callback runs inside the outer calculation, while the engine still counts as running.
    // The nested error is caught within the callback, so it does not pass through the outer call
    // and end it.
    engine.PumpEvents = [&] {
        ++pumps;
        EXPECT_FALSE(engine.Pattern.empty());
        // a click handled here must not start a second calculation
        nested = CalculationErrorMessage([&] { engine.CalculateIsotopePattern("H"); });
    };
    engine.CalculateIsotopePattern("CH2");
    EXPECT_EQ(pumps, 1);
    EXPECT_EQ(nested, "A calculation is already running.");
    // Still the three rows of CH2: the refused call must not clear or replace the finished
    // pattern.
    EXPECT_EQ(engine.Pattern.size(), 3u);
    engine.CalculateIsotopePattern("H");  // and the next calculation runs again
    EXPECT_EQ(pumps, 2);
}

// The nominal-mass pattern without any pruning, by convolution atom by atom.
std::vector<PatternRow> exactPattern(const IsotopeTable& table, const std::map<std::string, int>& counts)
{
    // One entry of mass 0 and weight 1 is the neutral start. With two isotopes 12 and 13 at 0.5,
    // one atom makes it 12 and 13 at 0.5 each, a second makes it 24, 25 and 26 at 0.25, 0.5 and
    // 0.25.
    std::map<int, double> distribution = {{0, 1.0}};
    for (const auto& [symbol, count] : counts) {
        // Finds the element's line, which is the same index in ElementInfo and IsotopeData. The
        // search ends only at a match, so the symbols passed in must be in the table.
        std::size_t line = 0;
        while (table.ElementInfo[line].symbol != symbol)
            ++line;
        const int isotopes = static_cast<int>(table.ElementInfo[line].isotopeCount);
        for (int atom = 0; atom < count; ++atom) {
            // Each atom is added into a new map; adding in place would let masses already shifted
            // by this atom be shifted again. IsotopeData holds mass and abundance in turn, at 2i
            // and 2i + 1.
            std::map<int, double> next;
            for (const auto& [mass, abundance] : distribution)
                for (int i = 0; i < isotopes; ++i)
                    next[mass + static_cast<int>(table.IsotopeData[line][2 * i])] +=
                        abundance * table.IsotopeData[line][2 * i + 1];
            distribution = next;
        }
    }
    double maximum = 0;
    for (const auto& entry : distribution)
        maximum = std::max(maximum, entry.second);
    std::vector<PatternRow> rows;
    // Goes through each whole mass from the lightest to the heaviest, giving 0 to those no
    // combination reaches, so that rows can be compared with the engine's by index.
    for (int m = distribution.begin()->first; m <= distribution.rbegin()->first; ++m)
        rows.push_back({static_cast<double>(m), distribution.count(m) ? distribution[m] / maximum * 100 : 0});
    return rows;
}

TEST_F(EngineTest, AgreesWithTheUnprunedPatternForSmallMolecules)
{
    const IsotopeTable natural = LoadIsotopeTable(NaturalTablePath());
    // The atom counts are written out by hand, so the expected pattern does not depend on the
    // engine's reading of the formula.
    const struct {
        const char* formula;
        std::map<std::string, int> counts;
    } molecules[] = {
        {"C6H12O6", {{"C", 6}, {"H", 12}, {"O", 6}}},          // glucose
        {"C3H7NO2S", {{"C", 3}, {"H", 7}, {"N", 1}, {"O", 2}, {"S", 1}}},  // cysteine
        {"CH3Cl", {{"C", 1}, {"H", 3}, {"Cl", 1}}},
    };
    Engine engine(NaturalTablePath());
    for (const auto& molecule : molecules) {
        SCOPED_TRACE(molecule.formula);
        engine.CalculateIsotopePattern(molecule.formula);
        const std::vector<PatternRow> exact = exactPattern(natural, molecule.counts);
        // Pruned leaves may end the pattern before the exact one's tail of zeros.
        ASSERT_LE(engine.Pattern.size(), exact.size());
        // One decimal allows an error of up to 0.05; the extra 1e-9 covers floating-point noise at
        // exactly half a step. What pruning loses has to fit in the same margin.
        for (std::size_t r = 0; r < engine.Pattern.size(); ++r) {
            EXPECT_EQ(engine.Pattern[r].mass, exact[r].mass);
            EXPECT_NEAR(engine.Pattern[r].percent, exact[r].percent, 0.05 + 1e-9) << "mass " << exact[r].mass;
        }
        for (std::size_t r = engine.Pattern.size(); r < exact.size(); ++r)
            EXPECT_LT(exact[r].percent, 0.05) << "mass " << exact[r].mass;
    }
}

TEST_F(EngineTest, GivesTheSamePatternForTheSameFormulaWrittenTwoWays)
{
    Engine engine(NaturalTablePath());
    // Each group is one molecule with its terms reordered, spaced or split. The order of atoms
    // changes which branches are pruned and how sums round, yet the patterns must be equal, not
    // just close.
    const std::vector<std::vector<std::string>> spellings = {
        {"C6H12O6", "H12C6O6", "C 6 H 12 O 6", "C3H6O3C3H6O3"},
        {"C2H6O", "CH3CH2OH", "C2H5OH"},
    };
    for (const auto& group : spellings) {
        engine.CalculateIsotopePattern(group[0]);
        const std::vector<PatternRow> first = engine.Pattern;
        // Starts with the first spelling again, which also checks that repeating a formula gives
        // the same pattern.
        for (const std::string& formula : group) {
            SCOPED_TRACE(formula);
            engine.CalculateIsotopePattern(formula);
            EXPECT_EQ(engine.Pattern, first);
        }
    }
}

}  // namespace
