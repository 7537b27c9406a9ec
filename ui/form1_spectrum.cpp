/*
 * Draws the native pattern as a bar spectrum on pctGraf and saves that surface's image as a bitmap
 * under a name the user types. Drawing leaves its scale, the axis color, the thin pen and
 * AxisStartMass behind. Saving redraws nothing: it writes the image as it stands.
 */
#include "form1.h"

#include "bitmap_file.h"
#include "engine.h"
#include "input_files.h"
#include "number_text.h"
#include "plot_geometry.h"
#include "spectrum_plot.h"
#include "user_prompts.h"

#include <QDir>
#include <QFile>

namespace {

const QColor kAxisColor(0, 0, 0);
const QColor kNativeBarColor(kNativeBarPen.red, kNativeBarPen.green, kNativeBarPen.blue);
constexpr int kThinPen = 1;
constexpr int kBarPen = kNativeBarPen.width;

constexpr const char* kSavePrompt = "enter a filename without extension";
constexpr const char* kSaveTitle = "save image";
// Appended to whatever was typed: "peaks" gives peaks.bmp, and "peaks.bmp" gives peaks.bmp.bmp.
constexpr const char* kBitmapExtension = ".bmp";

}  // namespace

void Form1::DrawNativeSpectrum()
{
    pctGraf->clear();
    // Has to come before the first line, since every coordinate below is in this scale's units.
    pctGraf->setScale(kSpectrumScale);
    pctGraf->setPenColor(kAxisColor);
    for (const PlotLine& axis : SpectrumAxes())
        pctGraf->drawLine(axis);

    pctGraf->setPenColor(kNativeBarColor);
    pctGraf->setPenWidth(kBarPen);
    // Needs at least one row in NativePattern. The bars are placed by their distance from this
    // unrounded mass.
    const double firstMass = NativePattern.front().mass;
    for (std::int16_t i = 0; i < NativePeakCount; ++i) {
        const PatternRow& row = NativePattern[static_cast<std::size_t>(i)];
        const double x = NativeBarX(row.mass, firstMass);
        pctGraf->drawLine(static_cast<float>(x), 0.0F, static_cast<float>(x), static_cast<float>(row.percent));
    }
    // The axes at the top set no width of their own, so the next drawing relies on the thin pen
    // being restored here.
    pctGraf->setPenWidth(kThinPen);
    PumpEvents();

    // The axis labels count from this 16-bit whole number, while the bars above kept the
    // fractional mass.
    AxisStartMass = ToInt16(firstMass);
    pctGraf->setPenColor(kAxisColor);
    for (const AxisMark& mark : MajorAxisMarks(AxisStartMass)) {
        pctGraf->drawLine(mark.tick);
        pctGraf->setTextPosition(mark.labelX, mark.labelY);
        pctGraf->writeText(QString::fromStdString(mark.label));
    }
    for (const PlotLine& tick : MinorTicks())
        pctGraf->drawLine(tick);
}

void Form1::SaveImage()
{
    const QString typed = prompts_.askText(this, QString::fromUtf8(kSavePrompt), QString::fromUtf8(kSaveTitle));
    if (typed.isEmpty() || closed_)  // a window closed meanwhile writes nothing
        return;
    const QString directory = QDir::currentPath();
    if (directory.isEmpty()) {
        showMessage("The image was not saved: the current directory cannot be determined.");
        return;
    }
    // The working directory, not the program's; the typed name is taken as is.
    const QString path = QDir::toNativeSeparators(directory) + QDir::separator() + typed + kBitmapExtension;
    // A name that leads to the isotope table is turned down here, before anything is written.
    InputFiles read;
    read.add(kIsotopeTableRole, engine_.tablePath());
    if (const std::string* input = read.find(QFile::encodeName(path).toStdString())) {
        showMessage(("The image was not saved: " + path + " would write over " + QString::fromStdString(*input)
                     + ", which the window reads.")
                        .toStdString());
        return;
    }
    // A returned reason means failure; a successful save shows no message.
    if (const std::optional<QString> reason = WriteBitmapFile(pctGraf->image(), path))
        showMessage(("The image could not be saved as " + path + ": " + *reason).toStdString());
}
