#include "classic_font.h"

#include <QStringList>

#include <cmath>

namespace {

constexpr double kPixelsPerPoint = 96.0 / 72.0;

}  // namespace

QFont ClassicSansFont(double points, bool bold)
{
    QFont font;
    // Its TrueType successor first, then Arial's metric twin, then DejaVu Sans,
    // wider but as low; it comes before Arial because a font matcher may answer
    // "Arial" with a face of Helvetica's height, too tall for the 17-pixel
    // buttons and labels.
    font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "DejaVu Sans", "Arial",
                      "Helvetica"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(static_cast<int>(std::lround(points * kPixelsPerPoint)));
    font.setBold(bold);
    return font;
}
