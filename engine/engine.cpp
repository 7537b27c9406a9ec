#include "engine.h"

#include "calculation_error.h"
#include "formula_parser.h"
#include "isotope_checks.h"
#include "number_text.h"

#include <utility>

Engine::Engine(std::filesystem::path tablePath) : tablePath_(std::move(tablePath)) {}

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
    IsotopeTable table = LoadIsotopeTable(tablePath_);
    ElementInfo = std::move(table.ElementInfo);
    IsotopeData = std::move(table.IsotopeData);
    ComputePattern(formula);
}

void Engine::ComputePattern(const std::string& formula)
{
    Leaves.clear();
    SortedLeaves.clear();
    AtomCountC = 0;
    AtomCountX = 0;

    const ParsedFormula parsed = ParseFormula(formula);
    AtomCountC = parsed.AtomCountC;
    AtomCountX = parsed.AtomCountX;

    const std::vector<std::int16_t> AtomIndex = StringToIndices(parsed.AtomSymbols, ElementInfo);
    const std::string tableName = tablePath_.string();
    CheckAtomIndices(parsed.AtomSymbols, AtomIndex, ElementInfo, tableName);
    CheckIsotopeNumbers(AtomIndex, ElementInfo, IsotopeData, tableName);
    CheckAbundanceProducts(AtomIndex, ElementInfo, IsotopeData, tableName);

    const auto n = static_cast<std::int16_t>(parsed.AtomSymbols.size());
    EnumerateIsotopes(1, n, 0.0, 1.0, ElementInfo, IsotopeData, AtomIndex, Leaves, limits);
    if (Leaves.empty())
        throw CalculationError("No isotopologue is left: every branch fell to an abundance of 1e-6 or below "
                               "before its last atom. The formula is too large for this calculation, or the "
                               "abundances of its elements in the isotope table " + tableName
                               + " are 0 or very small.");

    Pattern = BinPattern(Leaves, SortedLeaves);
    if (PumpEvents)
        PumpEvents();
}
