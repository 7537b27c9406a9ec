#include "engine.h"

#include "calculation_error.h"
#include "cut_reach.h"
#include "number_text.h"
#include "rounding_error.h"

#include <optional>
#include <string_view>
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

Engine::Engine(std::filesystem::path tablePath, std::chrono::nanoseconds tableSettleTime)
    : tableFile_(std::move(tablePath), tableSettleTime), tableName_(tableFile_.path().string())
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
    Leaves.clear();
    leafCount_ = 0;
    cutMayChange_ = false;
    loadTable();
    ComputePattern(formula);
}

void Engine::loadTable()
{
    // An edit of the file takes effect at the next calculation: one stat tells
    // whether the file is still the one read last. Read again, it is parsed
    // only when its bytes differ from those parsed last. Content that fails to
    // parse replaces nothing: the last table parsed stays with its own bytes,
    // and the next calculation reads the file again.
    if (tableIsLastRead_ && tableFile_.Unchanged())
        return;
    tableIsLastRead_ = false;
    const std::string_view content = tableFile_.Read();
    if (!(hasTable_ && content == tableBytes_)) {
        IsotopeTable table = ParseIsotopeTable(content, tableFile_.fileName());
        SymbolIndex symbols(table.ElementInfo);
        std::vector<LineCheckValues> lineChecks = LineCheckValuesOf(table);
        CompositionLines compositionLines(table.ElementInfo, table.IsotopeData);
        table_ = std::move(table);
        symbols_ = symbols;
        lineChecks_ = std::move(lineChecks);
        compositionLines_ = std::move(compositionLines);
        tableBytes_.assign(content);
        hasTable_ = true;
    }
    tableIsLastRead_ = true;
}

void Engine::ComputePattern(const std::string& formula)
{
    AtomCountC = 0;
    AtomCountX = 0;

    ParseFormulaTerms(formula, terms_);
    AtomCountC = terms_.AtomCountC;
    AtomCountX = terms_.AtomCountX;
    try {
        calculate();
    } catch (...) {
        // A failed calculation leaves no result, whichever step it reached.
        Leaves.clear();
        leafCount_ = 0;
        Pattern.clear();
        throw;
    }
    if (PumpEvents)
        PumpEvents();
}

// The formula's terms as runs of table lines, checked, then the pattern: the
// symbols looked up as StringToIndices does and checked as CheckAtomIndices,
// CheckIsotopeNumbers and CheckAbundanceProducts check them, in that order,
// with their messages.
void Engine::calculate()
{
    TermsToRuns(terms_, symbols_, ElementInfo(), tableName_, runs_);
    CheckIsotopeRuns(runs_, table_, lineChecks_, tableName_);
    if (!computeByComposition())
        computeByWalk();
}

// The walk's result from its compositions: the same leaves, counts, messages
// and, where the check below passes, the same percentages to the last decimal.
// False where that cannot be promised; Leaves and Pattern are empty then.
bool Engine::computeByComposition()
{
    const std::optional<CompositionWalkCounts> grouped =
        walker_.Walk(runs_, compositionLines_, limits_, Leaves);
    if (!grouped)
        return false;
    if (grouped->LeafCount == 0)
        throw CalculationError(noIsotopologueMessage(tableName_));
    MassSteps(Leaves, bins_);
    NormalizePattern(bins_, Pattern);
    // The walk adds the same leaves in another order; where a percentage lies so
    // near a rounding step that this could move it, the walk itself decides.
    if (!PercentsAreSettled(bins_, grouped->relativeError)) {
        Leaves.clear();
        Pattern.clear();
        return false;
    }
    leafCount_ = grouped->LeafCount;
    // The grouped rows against the walk's leaves, and those, products of one
    // rounding an atom, against the exact products.
    checkCut(grouped->relativeError + RoundingBound(static_cast<std::uint64_t>(terms_.atoms)));
    return true;
}

void Engine::computeByWalk()
{
    std::vector<std::int16_t> AtomIndex;
    AtomIndexOf(runs_, AtomIndex);
    std::vector<LeafRow> leaves;
    EnumerateIsotopes(1, terms_.atoms, 0.0, 1.0, ElementInfo(), IsotopeData(), AtomIndex, leaves, limits_);
    if (leaves.empty())
        throw CalculationError(noIsotopologueMessage(tableName_));
    // BinPattern's steps, each once: the merged leaves and the mass steps are kept.
    QuickSort(leaves, 1, static_cast<std::int32_t>(leaves.size()), 0);
    Leaves = MergeEqualMasses(leaves);
    leafCount_ = leaves.size();
    MassSteps(Leaves, bins_);
    NormalizePattern(bins_, Pattern);
    checkCut(RoundingBound(static_cast<std::uint64_t>(terms_.atoms) + leafCount_));
}

void Engine::checkCut(double sumError)
{
    double totalError = 0;
    const double total = IsotopologueTotal(runs_, table_, totalError);
    cutMayChange_ = CutMayChangePercents(bins_, sumError, total, totalError);
}
