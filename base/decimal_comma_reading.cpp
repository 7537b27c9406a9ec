/*
 * Decides whether a table line split at its commas makes more sense with decimal commas, and if so
 * rebuilds it. The fields are first judged as they stand; only when their abundances fail are they
 * walked again, each "0" joined to the digits after it. Both readings add their abundances to the
 * same kind of sum and so are held to one standard. An empty result means that there is nothing to
 * rewrite.
 */
#include "decimal_comma_reading.h"

#include "number_text.h"

#include <cmath>
#include <optional>

namespace {

constexpr char kDecimalMark = '.';

bool allDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

struct AbundanceSum {
    double sum = 0;
    bool fractions = true;  // every abundance between 0 and 1

    void add(double abundance)
    {
        sum += abundance;
        fractions = fractions && abundance >= 0 && abundance <= 1;
    }
    bool makesSense() const { return fractions && std::abs(sum - 1) <= kAbundanceSumTolerance; }
};

// Looks at the abundances alone, at indices 2, 4 and so on: C,12,0,9893,13,0,0107 gives 0, 13 and
// 107, and 13 is no fraction of 1.
bool makesSenseAsWritten(const std::vector<std::string_view>& fields)
{
    AbundanceSum abundances;
    for (std::size_t j = 2; j < fields.size(); j += 2) {
        const auto abundance = TextToNumber(fields[j], kDecimalMark);
        if (!abundance)
            return false;
        abundances.add(*abundance);
    }
    return abundances.makesSense();
}

// The comma reading: mass fields are whole numbers, and an abundance field "0"
// followed by a field of digits is one decimal. nullopt when the fields do not
// read that way or the line uses no decimal comma.
std::optional<std::string> readWithDecimalCommas(const std::vector<std::string_view>& fields)
{
    std::string line(fields[0]);
    AbundanceSum abundances;
    bool anyDecimalComma = false;
    std::size_t j = 1;
    while (j < fields.size()) {
        // The test of j + 1 also keeps the read of the abundance field below in range.
        if (!allDigits(fields[j]) || j + 1 >= fields.size())
            return std::nullopt;
        line += ',';
        line += fields[j];
        std::string abundanceText(fields[j + 1]);
        j += 2;
        // Mass 12 with "0" and "9893" becomes 0.9893 and uses three fields; an abundance "1" uses
        // two.
        if (abundanceText == "0" && j < fields.size() && allDigits(fields[j])) {
            abundanceText += kDecimalMark;
            abundanceText += fields[j];
            anyDecimalComma = true;
            ++j;
        }
        const auto abundance = TextToNumber(abundanceText, kDecimalMark);
        if (!abundance)
            return std::nullopt;
        abundances.add(*abundance);
        line += ',';
        line += abundanceText;
    }
    if (!anyDecimalComma || !abundances.makesSense())
        return std::nullopt;
    return line;
}

}  // namespace

std::string DecimalCommaReading(const std::vector<std::string_view>& fields)
{
    // The size test must come first, as the comma reading takes fields[0] unchecked.
    if (fields.size() < 2 || makesSenseAsWritten(fields))
        return {};
    return readWithDecimalCommas(fields).value_or(std::string());
}
