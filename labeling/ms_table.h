#pragma once

#include <string>

// The start texts of the MS data columns for rows M, M+1 ... M+MsRowCount, lines
// separated by CR LF with none after the last: "M", "M+1" ... and the column of
// as many "0" lines. MsRowCount 14 gives 15 lines each.
std::string MsDescriptionText(int MsRowCount);
std::string MsZeroColumnText(int MsRowCount);
