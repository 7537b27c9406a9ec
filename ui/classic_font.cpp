#include "classic_font.h"

#include <QStringList>

#include <cmath>

namespace {

constexpr double kPixelsPerPoint = 96.0 / 72.0;

}  // namespace

QFont ClassicSansFont(double points, bool bold)
{
    QFont font;
    // Its TrueType successor first, then faces of Helvetica's proportions, then
    // whatever sans serif the font matcher picks.
    font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans", "Nimbus Sans",
                      "Helvetica", "DejaVu Sans"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(static_cast<int>(std::lround(points * kPixelsPerPoint)));
    font.setBold(bold);
    return font;
}
