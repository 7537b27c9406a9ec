#pragma once

#include <string>

// The decimal separator of the user's locale as the number texts take it: one
// ASCII character, '.' for a locale whose mark is none.
char LocaleDecimalSeparator();

// fraction (0.5) in percent with 2 decimals and the locale's mark: "50 %", "49,98 %".
std::string LocalePercentText(double fraction);

// An area with at most 6 significant digits and the locale's mark: "504115", "51388,8".
std::string LocaleAreaText(double area);
