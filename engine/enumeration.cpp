#include "enumeration.h"

#include "calculation_error.h"
#include "number_text.h"

#include <charconv>
#include <string>

namespace {

struct AtomIsotopes {
    const double* cells;  // mass, abundance, mass, abundance ...
    int count;
};

constexpr std::size_t kNumberTextSize = 32;

}  // namespace

std::string TooLargeMessage(const EnumerationLimits& limits)
{
    return "The calculation was stopped: it would need more than " + std::to_string(limits.maxLeaves)
           + " isotopologues or " + std::to_string(limits.maxCalls)
           + " enumeration steps. The likely cause is an isotope table whose abundances are written in "
             "percent (98.93) instead of fractions of 1 (0.9893); otherwise the formula is far too large "
             "for this calculation.";
}

std::string AbundanceThresholdText()
{
    // The shortest text that reads back as the threshold, its exponent without
    // leading zeros ("1e-06" becomes "1e-6").
    char buffer[kNumberTextSize];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, kAbundanceThreshold);
    std::string text(buffer, written.ptr);
    const std::size_t exponent = text.find('e');
    if (exponent != std::string::npos) {
        std::size_t digits = exponent + 1;
        if (digits < text.size() && (text[digits] == '-' || text[digits] == '+'))
            ++digits;
        while (digits + 1 < text.size() && text[digits] == '0')
            text.erase(digits, 1);
    }
    return text;
}

std::uint64_t EnumerateIsotopes(std::int16_t depth, std::int16_t atomCount, double mass, double abundance,
                                const std::vector<ElementRow>& ElementInfo,
                                const std::vector<IsotopeRow>& IsotopeData,
                                const std::vector<std::int16_t>& AtomIndex,
                                std::vector<LeafRow>& Leaves, const EnumerationLimits& limits)
{
    // The recursion of the walk is unrolled into explicit levels, so that a
    // formula of 32767 atoms needs no call stack of that depth. Level L stands
    // for the call that chooses the isotope of atom depth + L.
    const int levels = depth > atomCount ? 0 : atomCount - depth + 1;
    std::vector<AtomIsotopes> atoms(static_cast<std::size_t>(levels));
    for (int level = 0; level < levels; ++level) {
        const std::size_t atom = static_cast<std::size_t>(depth + level);
        const int line = atom <= AtomIndex.size() ? AtomIndex[atom - 1] : 0;
        if (line < 1 || static_cast<std::size_t>(line) > ElementInfo.size())
            throw CalculationError("Atom " + std::to_string(atom) + " has no line in the isotope table.");
        atoms[static_cast<std::size_t>(level)] = {IsotopeData[line - 1].data(),
                                                  ToInt16(ElementInfo[line - 1].isotopeCount)};
    }

    std::vector<double> levelMass(static_cast<std::size_t>(levels) + 1);
    std::vector<double> levelAbundance(static_cast<std::size_t>(levels) + 1);
    std::vector<int> nextIsotope(static_cast<std::size_t>(levels) + 1, 0);
    levelMass[0] = mass;
    levelAbundance[0] = abundance;
    std::uint64_t calls = 1;
    int level = 0;
    for (;;) {
        const auto l = static_cast<std::size_t>(level);
        if (level == levels) {
            if (Leaves.size() >= limits.maxLeaves)
                throw CalculationError(TooLargeMessage(limits));
            Leaves.push_back({levelMass[l], levelAbundance[l]});
        } else if (nextIsotope[l] < atoms[l].count && levelAbundance[l] > kAbundanceThreshold) {
            const int i = nextIsotope[l]++;
            if (++calls > limits.maxCalls)
                throw CalculationError(TooLargeMessage(limits));
            const double childAbundance = levelAbundance[l] * atoms[l].cells[2 * i + 1];
            // A child below the leaves whose abundance is not above the threshold
            // is a step that makes no children: counted, not entered.
            if (level + 1 < levels && !(childAbundance > kAbundanceThreshold))
                continue;
            levelMass[l + 1] = levelMass[l] + atoms[l].cells[2 * i];
            levelAbundance[l + 1] = childAbundance;
            nextIsotope[l + 1] = 0;
            ++level;
            continue;
        }
        if (level == 0)
            return calls;
        --level;
    }
}
