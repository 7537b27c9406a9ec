#include "form1.h"

#include "engine.h"
#include "native_calculation.h"
#include "spectrum_plot.h"
#include "text_box.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <utility>

void Form1::CalculateNative()
{
    const std::string formula = txtMolecule->text().toStdString();
    engine_.CalculateIsotopePattern(formula);
    const char separator = decimalSeparator();
    // Everything that can fail comes before the first change below, so that a
    // failure leaves the window as it was, the status line included: it names
    // the formula whose pattern is shown.
    NativeState state = NativeStateOf(engine_.Pattern, engine_.AtomCountC, engine_.AtomCountX, separator);
    const std::string resultText = NativeResultText(state.NativePattern, separator);

    MoleculeString = formula;
    lblStatus->setText(QString::fromStdString(NativeStatusText(formula)));
    SetBoxText(*txtResult, resultText);
    NativePattern = std::move(state.NativePattern);
    NativePeakCount = state.NativePeakCount;
    CarbonCount = state.CarbonCount;
    XCount = state.XCount;
    BaseMass = state.BaseMass;
    PumpEvents();

    DrawNativeSpectrum();
    SetBoxText(*txtMarkierungsbeschreibung, LabelCountCaptions(CarbonCount));
    SetBoxText(*txtMarkierung, DefaultFractions(CarbonCount));
}
