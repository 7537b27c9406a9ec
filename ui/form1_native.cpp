#include "form1.h"

#include "cut_note.h"
#include "engine.h"
#include "native_calculation.h"
#include "spectrum_plot.h"
#include "text_box.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <optional>
#include <string>
#include <utility>

ExactPatternResult Form1::exactPattern(const std::string& formula)
{
    ExactPatternResult exact = ExactPattern(engine_.tablePath(), formula);
    // Where the engine yields after each pattern, so a close is noticed here too.
    PumpEvents();
    return exact;
}

void Form1::CalculateNative()
{
    const std::string formula = txtMolecule->text().toStdString();
    const char separator = decimalSeparator();
    // Everything that can fail comes before the first change below, so that a
    // failure leaves the window as it was, the status line included: it names
    // the formula whose pattern is shown.
    NativeState state;
    std::optional<std::string> cutNote;
    if (patternMode_ == PatternMode::Exact) {
        const ExactPatternResult exact = exactPattern(formula);
        state = NativeStateOf(exact.Pattern, exact.AtomCountC, exact.AtomCountX, separator);
    } else {
        engine_.CalculateIsotopePattern(formula);
        state = NativeStateOf(engine_.Pattern, engine_.AtomCountC, engine_.AtomCountX, separator);
        // The exact pattern of the table the engine has just read, where the cut
        // may change a printed value: microseconds, and it never fails the calculation.
        if (engine_.CutMayChangePattern())
            cutNote = CutNote(engine_.isotopeTable(), formula, state.NativePattern, separator);
    }
    const std::string resultText = NativeResultText(state.NativePattern, separator);

    MoleculeString = formula;
    lblStatus->setText(QString::fromStdString(NativeStatusText(formula)));
    lblCutNote->setText(QString::fromStdString(cutNote.value_or(std::string())));
    lblCutNote->setVisible(cutNote.has_value());
    SetBoxText(*txtResult, resultText);
    // The mixture and its sum belong to the molecule before; its red bars go
    // with the plot drawn below.
    SetBoxText(*txtResult2, "");
    lblTotal->clear();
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
