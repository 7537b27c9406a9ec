#pragma once

#include <string>
#include <string_view>

// The window's result lists as tab-separated rows for a spreadsheet: one row per
// value, the numbers exactly as the list shows them (its decimal separator),
// under a header row; every row ends with LF. A paste gives two columns.

// A pattern list ("Mass - Abund." and lines "14  -  100"): "mass<TAB>percent",
// then "14<TAB>100" per line. Lines of another form are left out.
std::string PatternListAsTable(std::string_view listText);

// The MS data report (lines "0 x: <TAB>83.19"): "species<TAB>percent", then
// "0<TAB>83.19" per species; the header, the empty lines and the total line are
// left out (the total is no species).
std::string SpeciesReportAsTable(std::string_view reportText);
