/*
 * Builds the start texts of the MS columns, putting each CR LF before a further line so that none
 * trails.
 */
#include "ms_table.h"

#include "line_breaks.h"
#include "number_text.h"

std::string MsDescriptionText(int MsRowCount)
{
    std::string text = "M";
    for (int i = 0; i < MsRowCount; ++i) {
        text += kCrLf;
        text += "M+" + NumberToText(i + 1, '.');
    }
    return text;
}

std::string MsZeroColumnText(int MsRowCount)
{
    std::string text = "0";
    for (int i = 0; i < MsRowCount; ++i) {
        text += kCrLf;
        text += "0";
    }
    return text;
}
