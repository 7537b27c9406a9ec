#pragma once

#include <string>
#include <string_view>

// An isotope table that can be worked by hand: a natural carbon is 13C with
// 1 %, a labeled one (X) with 90 %, and hydrogen, oxygen and silicon have one
// isotope each. The one carbon of CH4 then gives species 0 as 0.99, 0.01 at
// M+0, M+1 and species 1 as 0.1, 0.9: 3 : 1 of them are measured as 3.07, 0.93.
inline constexpr std::string_view kOneCarbonElements = "C,12,0.99,13,0.01\nH,1,1\nO,16,1\nSi,28,1\n";
inline constexpr std::string_view kOneCarbonLabel = "X,12,0.1,13,0.9\n";

// The table's text: the elements above with label as the line of X.
inline std::string OneCarbonTable(std::string_view label = kOneCarbonLabel)
{
    return std::string(kOneCarbonElements) + std::string(label);
}
