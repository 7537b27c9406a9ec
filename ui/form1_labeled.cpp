/*
 * Calculates the pattern of a labeled mixture and draws it over the native spectrum. The molecule
 * and the fractions are read from their boxes, while BaseMass, CarbonCount and XCount are those
 * that the last CalculateNative stored.
 */
#include "form1.h"

#include "labeled_mixture.h"
#include "plot_geometry.h"
#include "spectrum_plot.h"
#include "text_box.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

QColor penColor(const PlotPen& pen) { return QColor(pen.red, pen.green, pen.blue); }

}  // namespace

void Form1::CalculateLabeled()
{
    const LabeledMixtureInput input{
        .molecule = txtMolecule->text().toStdString(),
        .fractions = BoxText(*txtMarkierung),
        .BaseMass = BaseMass,
        .CarbonCount = CarbonCount,
        .XCount = XCount,
        .decimalSeparator = decimalSeparator(),
    };
    // Everything is checked and computed before the first control changes, so a
    // failure leaves the list, the sum line and the plot as they were.
    const auto pump = [this] { PumpEvents(); };
    // In exact mode the patterns come through exactPattern, which yields after each one, so
    // closing the window ends the calculation there by an exception.
    const LabeledMixtureResult result =
        patternMode_ == PatternMode::Exact
            ? CalculateLabeledMixture([this](const std::string& formula) { return exactPattern(formula).Pattern; },
                                      input, pump)
            : CalculateLabeledMixture(engine_, input, pump);

    IsotopologueFormula = result.IsotopologueFormula;
    lblTotal->setText(QString::fromStdString(result.totalCaption));
    SetBoxText(*txtResult2, result.resultText);

    // Has to come before the bars, because it clears the plot and sets the scale they are drawn
    // in.
    DrawNativeSpectrum();
    pctGraf->setPenColor(penColor(kLabeledBarPen));
    pctGraf->setPenWidth(kLabeledBarPen.width);
    for (const LabeledBar& bar : LabeledBars(result.values, BaseMass))
        pctGraf->drawLine(static_cast<float>(bar.x), 0.0F, static_cast<float>(bar.x), bar.height);
    // Thin again, also for the next DrawNativeSpectrum, which sets no width before it draws the
    // axes.
    pctGraf->setPenWidth(kAxisRedrawPen.width);
    pctGraf->setPenColor(penColor(kAxisRedrawPen));
    pctGraf->drawLine(kAxisRedrawLine);
    PumpEvents();
}
