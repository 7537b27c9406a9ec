/*
 * Writes percentages and areas with the decimal mark of the system locale, which is asked for
 * again at each call.
 */
#include "locale_number.h"

#include "number_text.h"

#include <QLocale>

namespace {

constexpr char16_t kFirstNonAscii = 0x80;
constexpr double kPercent = 100;
constexpr int kPercentDecimals = 2;
constexpr int kAreaDigits = 6;

}  // namespace

char LocaleDecimalSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    // toLatin1() gives no ASCII character for other marks, so those fall through to the point.
    if (point.size() == 1 && point.at(0).unicode() < kFirstNonAscii)
        return point.at(0).toLatin1();
    return '.';
}

// 0.1234567 becomes 12.34567, is rounded to 12.35 and reads "12,35 %" with a comma locale.
std::string LocalePercentText(double fraction)
{
    return NumberToText(RoundHalfEven(fraction * kPercent, kPercentDecimals), LocaleDecimalSeparator()) + " %";
}

std::string LocaleAreaText(double area) { return NumberToText(area, LocaleDecimalSeparator(), kAreaDigits); }
