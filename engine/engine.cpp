#include "engine.h"

#include "calculation_error.h"
#include "composition_walk.h"
#include "formula_parser.h"
#include "isotope_checks.h"
#include "message_text.h"
#include "number_text.h"

#include <optional>
#include <utility>

namespace {

std::string noIsotopologueMessage(const std::string& tableName)
{
    return "No isotopologue is left: every branch fell to an abundance of " + AbundanceThresholdText()
           + " or below before its last atom. The formula is too large for this calculation, or the "
             "abundances of its elements in the isotope table "
           + tableName + " are 0 or very small.";
}

}  // namespace

Engine::Engine(std::filesystem::path tablePath)
    : tableFile_(std::move(tablePath)), tableName_(tableFile_.path().string())
{
}

void Engine::CalculateIsotopePattern(const std::string& formula)
{
    // The tables serve one calculation at a time; a second one started from an
    // event handled inside PumpEvents would overwrite them under the first.
    if (calculating_)
        throw CalculationError("A calculation is already running.");
    calculating_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{calculating_};

    Pattern.clear();
    loadTable();
    ComputePattern(formula);
}

void Engine::loadTable()
{
    // The file is opened and read at every calculation, so an edit takes effect
    // at once; parsing, the larger part of loading, is left out while the bytes
    // are exactly those parsed last. Content that fails to parse replaces
    // nothing: the last table parsed stays with its own bytes.
    const std::string_view content = tableFile_.Read();
    if (hasTable_ && content == tableBytes_)
        return;
    table_ = ParseIsotopeTable(content, tableFile_.fileName());
    tableBytes_.assign(content);
    hasTable_ = true;
}

void Engine::ComputePattern(const std::string& formula)
{
    Leaves.clear();
    leafCount_ = 0;
    AtomCountC = 0;
    AtomCountX = 0;

    const ParsedFormula parsed = ParseFormula(formula);
    AtomCountC = parsed.AtomCountC;
    AtomCountX = parsed.AtomCountX;

    const std::vector<std::int16_t> AtomIndex = StringToIndices(parsed.AtomSymbols, ElementInfo());
    const std::string& tableName = tableName_;
    CheckAtomIndices(parsed.AtomSymbols, AtomIndex, ElementInfo(), tableName);
    CheckIsotopeNumbers(AtomIndex, ElementInfo(), IsotopeData(), tableName);
    CheckAbundanceProducts(AtomIndex, ElementInfo(), IsotopeData(), tableName);

    const auto n = static_cast<std::int16_t>(parsed.AtomSymbols.size());
    if (!computeByComposition(n, AtomIndex))
        computeByWalk(n, AtomIndex);
    if (PumpEvents)
        PumpEvents();
}

// The walk's result from its compositions: the same leaves, counts, messages
// and, where the check below passes, the same percentages to the last decimal.
// False where that cannot be promised; nothing is written then.
bool Engine::computeByComposition(std::int16_t atomCount, const std::vector<std::int16_t>& AtomIndex)
{
    std::optional<CompositionWalkResult> grouped =
        WalkCompositions(atomCount, ElementInfo(), IsotopeData(), AtomIndex, limits_);
    if (!grouped)
        return false;
    if (grouped->LeafCount == 0)
        throw CalculationError(noIsotopologueMessage(tableName_));
    const std::vector<LeafRow> bins = MassSteps(grouped->Leaves);
    std::vector<PatternRow> pattern = NormalizePattern(bins);
    // The walk adds the same leaves in another order; where a percentage lies so
    // near a rounding step that this could move it, the walk itself decides.
    if (!PercentsAreSettled(bins, grouped->relativeError))
        return false;
    Leaves = std::move(grouped->Leaves);
    leafCount_ = grouped->LeafCount;
    Pattern = std::move(pattern);
    return true;
}

void Engine::computeByWalk(std::int16_t atomCount, const std::vector<std::int16_t>& AtomIndex)
{
    std::vector<LeafRow> leaves;
    EnumerateIsotopes(1, atomCount, 0.0, 1.0, ElementInfo(), IsotopeData(), AtomIndex, leaves, limits_);
    if (leaves.empty())
        throw CalculationError(noIsotopologueMessage(tableName_));
    std::vector<PatternRow> pattern = BinPattern(leaves);
    Leaves = MergeEqualMasses(leaves);
    leafCount_ = leaves.size();
    Pattern = std::move(pattern);
}
