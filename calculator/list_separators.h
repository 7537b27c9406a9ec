#pragma once

// What stands between the two numbers of a line of the window's result lists.

// A pattern line: "14  -  100" (the mass, then the percent).
inline constexpr const char* kPatternRowSeparator = "  -  ";

// A line of the MS data report: "0 x: <TAB>83.19" (the label count, then the percent).
inline constexpr const char* kSpeciesSeparator = " x: \t";
