#pragma once

#include <string>
#include <vector>

// simulate's species fractions: words[1], words[2] ... (words[0] is the
// formula) as numbers, '.' as the decimal mark. Throws CalculationError naming
// the species of a word that is not a number.
std::vector<double> ParseSpeciesFractions(const std::vector<std::string>& words);
