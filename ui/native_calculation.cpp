/*
 * Builds CR LF separated texts by plain appending: a result list with its header, and two column
 * texts whose lines correspond by number.
 */
#include "native_calculation.h"

#include "number_text.h"

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char* kNativeHeader = "Mass - Abund.";
constexpr const char* kRowSeparator = "  -  ";

}  // namespace

std::string NativeResultText(const std::vector<PatternRow>& Pattern, char decimalSeparator)
{
    std::string text = kNativeHeader;
    // The break goes before each row, so an empty Pattern gives the header alone.
    for (const PatternRow& row : Pattern) {
        text += kCrLf;
        text += NumberToText(row.mass, decimalSeparator);
        text += kRowSeparator;
        text += NumberToText(row.percent, decimalSeparator);
    }
    return text;
}

std::string LabelCountCaptions(int carbonCount)
{
    std::string text;
    // Both ends count: carbonCount 2 gives three lines, 0 to 2, and a negative count gives an
    // empty text.
    for (int n = 0; n <= carbonCount; ++n)
        text += NumberToText(n, '.') + "x:" + kCrLf;
    return text;
}

std::string DefaultFractions(int carbonCount)
{
    std::string text;
    for (int n = 0; n <= carbonCount; ++n)
        text += std::string("0") + kCrLf;
    return text;
}
