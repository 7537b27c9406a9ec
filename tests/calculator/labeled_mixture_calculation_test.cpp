#include "calculation_error.h"
#include "calculation_error_matchers.h"
#include "engine.h"
#include "labeled_mixture.h"
#include "line_breaks.h"
#include "number_text.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::StrEq;

// Every element has one isotope, so every isotopologue's pattern is the single
// row 100 and the mixture values are the fractions themselves, normalized.
constexpr const char* kOneIsotopeTable = "C,12,1\r\nH,1,1\r\nX,13,1\r\n";
// Q spreads one atom over 101 masses (1 and 101, nothing between).
constexpr const char* kWideTable = "C,12,1\r\nX,13,1\r\nQ,1,0.5,101,0.5\r\n";

using Counts = std::pair<int, int>;  // AtomCountC, AtomCountX of one engine call

class LabeledMixtureCalculation : public ::testing::Test {
protected:
    // An engine on a table of this content, or on the table at path, recording
    // the counts of every formula it calculates.
    Engine& engineOn(const char* table) { return engineAt(dir_.write("table.txt", table)); }
    Engine& engineAt(const std::filesystem::path& path)
    {
        engine_ = std::make_unique<Engine>(path);
        engine_->PumpEvents = [this] { calls.push_back({engine_->AtomCountC, engine_->AtomCountX}); };
        return *engine_;
    }

    // What the window holds after a native calculation of molecule.
    LabeledMixtureInput afterNative(const std::string& molecule, const std::string& fractions)
    {
        engine_->CalculateIsotopePattern(molecule);
        calls.clear();
        return {molecule, fractions, ToInt16(engine_->Pattern.front().mass), engine_->AtomCountC,
                engine_->AtomCountX, '.'};
    }

    LabeledMixtureResult run(const LabeledMixtureInput& input)
    {
        return CalculateLabeledMixture(*engine_, input, [this] { ++pumps; });
    }

    std::vector<Counts> calls;
    int pumps = 0;

private:
    TempDir dir_;
    std::unique_ptr<Engine> engine_;
};

double valueAt(const LabeledMixtureResult& result, int mass)
{
    for (const MixtureValue& v : result.values)
        if (v.mass == mass)
            return v.value;
    ADD_FAILURE() << "no value for mass " << mass;
    return -1;
}

TEST_F(LabeledMixtureCalculation, WeightsTheIsotopologuesWithNonzeroFractions)
{
    engineOn(kOneIsotopeTable);
    // C2H6: B = 30, C = 2; 30 % of one label and 70 % of two.
    const LabeledMixtureResult result = run(afterNative("C2H6", "0\r\n30\r\n70\r\n"));

    EXPECT_EQ(calls, (std::vector<Counts>{{1, 1}, {0, 2}}));  // H6C1X1, H6C0X2; none for 0x:
    EXPECT_EQ(pumps, 2);
    EXPECT_EQ(result.totalCaption, "sum: 100");
    EXPECT_EQ(result.IsotopologueFormula, "H6C0X2");
    ASSERT_EQ(result.values.size(), static_cast<std::size_t>(kMixtureMassCount));
    for (int i = 0; i < kMixtureMassCount; ++i) {
        const int mass = 30 + i;
        SCOPED_TRACE(mass);
        EXPECT_EQ(result.values[static_cast<std::size_t>(i)].mass, mass);
        const double expected = mass == 31 ? 42.86 : mass == 32 ? 100 : 0;  // 3000 / 7000 and 7000 / 7000
        EXPECT_EQ(result.values[static_cast<std::size_t>(i)].value, expected);
    }
    const std::string start = "Mass - Abun.\r\n30  -  0\r\n31  -  42.86\r\n32  -  100\r\n33  -  0\r\n";
    EXPECT_EQ(result.resultText.substr(0, start.size()), start);
    EXPECT_EQ(SplitAtCrLf(result.resultText).size(), 1u + kMixtureMassCount);
    EXPECT_EQ(SplitAtCrLf(result.resultText).back(), "130  -  0");
}

TEST_F(LabeledMixtureCalculation, EmptyAndUnreadLinesChangeNothing)
{
    engineOn(kOneIsotopeTable);
    const LabeledMixtureResult reference = run(afterNative("C2H6", "0\r\n30\r\n70\r\n"));
    const std::vector<std::string> sameFractions = {
        "\r\n30\r\n70",                // line 0 empty instead of 0
        "0\r\n30\r\n70\r\nnot read",  // a line after C
        "0\r\n30\r\n70\r\n50",        // a number after C, neither weighed nor summed
        "0\r\n30\r\n70\r\n\r\n\r\n",  // more empty lines
    };
    for (const std::string& fractions : sameFractions) {
        SCOPED_TRACE(::testing::PrintToString(fractions));
        const LabeledMixtureResult result = run(afterNative("C2H6", fractions));
        EXPECT_EQ(calls, (std::vector<Counts>{{1, 1}, {0, 2}}));
        EXPECT_EQ(result.resultText, reference.resultText);
        EXPECT_EQ(result.IsotopologueFormula, reference.IsotopologueFormula);
        EXPECT_EQ(result.totalCaption, "sum: 100");
    }
}

TEST_F(LabeledMixtureCalculation, LastFormulaIsEmptyWhenTheLastCountIsSkipped)
{
    engineOn(kOneIsotopeTable);
    const LabeledMixtureResult result = run(afterNative("C2H6", "30\r\n70\r\n0"));
    EXPECT_EQ(result.IsotopologueFormula, "");
    EXPECT_EQ(valueAt(result, 30), 42.86);
    EXPECT_EQ(valueAt(result, 31), 100);
    EXPECT_EQ(valueAt(result, 32), 0);
}

TEST_F(LabeledMixtureCalculation, BlanksAroundTheFormulaGo)
{
    engineOn(kOneIsotopeTable);
    const LabeledMixtureResult result = run(afterNative(" CH4 ", "1\r\n1\r\n"));
    EXPECT_EQ(calls, (std::vector<Counts>{{1, 0}, {0, 1}}));  // H4C1X0 and H4C0X1
    EXPECT_EQ(result.IsotopologueFormula, "H4C0X1");
    EXPECT_EQ(valueAt(result, 16), 100);
    EXPECT_EQ(valueAt(result, 17), 100);
}

TEST_F(LabeledMixtureCalculation, NegativeFractionsAddNothing)
{
    engineOn(kOneIsotopeTable);
    const LabeledMixtureResult result = run(afterNative("CH4", "-50\r\n100"));
    EXPECT_EQ(calls.size(), 2u);  // the negative fraction is calculated ...
    EXPECT_EQ(valueAt(result, 16), 0);  // ... and left out of the sums
    EXPECT_EQ(valueAt(result, 17), 100);
    EXPECT_EQ(result.totalCaption, "sum: 50") << "the sum line adds the fractions as they were read";
}

TEST_F(LabeledMixtureCalculation, OneIsotopologueGivesItsOwnPatternAtItsOwnMasses)
{
    Engine& engine = engineAt(NaturalTablePath());
    const LabeledMixtureInput input = afterNative("C6H12O6", "0\r\n0\r\n1");  // lines 3x: to 6x: missing
    engine.CalculateIsotopePattern("H12O6C4X2");
    const std::vector<PatternRow> own = engine.Pattern;
    calls.clear();

    const LabeledMixtureResult result = run(input);
    EXPECT_EQ(calls, (std::vector<Counts>{{4, 2}}));
    EXPECT_EQ(result.IsotopologueFormula, "");
    // The natural table's X line holds 1 % 12C, so the pattern of two labels
    // starts at the native base mass; its main peak is two masses up.
    const int offset = static_cast<int>(own.front().mass) - input.BaseMass;
    EXPECT_EQ(offset, 0);
    for (int i = 0; i < kMixtureMassCount; ++i) {
        SCOPED_TRACE(input.BaseMass + i);
        const int r = i - offset;  // row of the own pattern at this mass
        const double expected =
            r >= 0 && r < static_cast<int>(own.size()) ? own[static_cast<std::size_t>(r)].percent : 0;
        EXPECT_EQ(result.values[static_cast<std::size_t>(i)].value, expected);
    }
    EXPECT_EQ(valueAt(result, input.BaseMass + 2), 100);
}

TEST_F(LabeledMixtureCalculation, PutsTheMainPeakOfEachLabelCountAtBasePlusLabels)
{
    engineAt(NaturalTablePath());
    const LabeledMixtureResult result = run(afterNative("C6H12O6", "0\r\n30\r\n70"));
    // 70 parts of two labels at 182, 30 parts of one label at 181, nothing of
    // the unlabeled molecule at 180 but what imperfect labels put there.
    EXPECT_EQ(valueAt(result, 182), 100);
    EXPECT_GT(valueAt(result, 181), 40);
    EXPECT_LT(valueAt(result, 181), 46);
    EXPECT_LT(valueAt(result, 180), 1);
    EXPECT_LT(valueAt(result, 184), 2);
}

struct FailureCase {
    const char* table;
    std::string molecule;
    std::string fractions;
    std::string expectedPart;
    std::size_t engineCalls;
};

TEST_F(LabeledMixtureCalculation, FailuresReturnNothing)
{
    const std::vector<FailureCase> cases = {
        {kOneIsotopeTable, "C2H6", "0\r\nabc\r\n70", "1x:", 0},     // not a number: before any engine call
        {kOneIsotopeTable, "C2H6", "0\r\n \r\n70", "1x:", 0},       // a line of blanks
        {kOneIsotopeTable, "C2H6", "0\r\n0\r\n0\r\n", kPleaseEnterValues, 0},  // as a native run leaves it
        {kOneIsotopeTable, "C2H6", "", kPleaseEnterValues, 0},     // no line at all
        {kOneIsotopeTable, "C2H6", "0\r\n0.001", "too small", 1},   // largest sum 0.1
        {kOneIsotopeTable, "C2H6", "-5\r\n-5", "too small", 2},     // no positive cell
        {kOneIsotopeTable, "C2H6", "0\r\n1000", "too large", 1},    // largest sum 100000
        {kWideTable, "CQ", "1\r\n1", "runs past mass 113", 2},      // 101 rows from B + 1
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.molecule + " " + ::testing::PrintToString(c.fractions));
        engineOn(c.table);
        const LabeledMixtureInput input = afterNative(c.molecule, c.fractions);
        const std::string message = CalculationErrorMessage([&] { run(input); });
        EXPECT_NE(message.find(c.expectedPart), std::string::npos) << message;
        if (c.expectedPart.back() == ':') {
            EXPECT_NE(message.find("not a number"), std::string::npos) << message;
        }
        EXPECT_EQ(calls.size(), c.engineCalls);
    }
}

TEST_F(LabeledMixtureCalculation, AnEngineFailureKeepsItsMessage)
{
    Engine& engine = engineOn(kCH2Table);  // a table without the line X
    const LabeledMixtureInput input = afterNative("CH4", "0\r\n1");
    const std::string engineMessage = CalculationErrorMessage([&] { engine.CalculateIsotopePattern("H4C0X1"); });
    ASSERT_FALSE(engineMessage.empty());
    EXPECT_THAT([&] { run(input); }, ThrowsCalculationError(StrEq(engineMessage)));
}

}  // namespace
