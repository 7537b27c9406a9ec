#pragma once

#include "exact_pattern.h"
#include "ms_data.h"
#include "pattern.h"

#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Engine;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SpectrumPlot;
class UserPrompts;

// How the window calculates its native and labeled patterns.
enum class PatternMode {
    Enumerated,  // every isotope choice atom by atom, branches cut at 1e-6
    Exact,       // the exact convolution (isotope-calculator --exact)
};

// The window's program, as it is started and as its messages name it.
inline constexpr const char* kWindowProgramName = "isotope-calculator";

inline constexpr const char* kWindowCaption =
    "Isotope pattern calculator for [13C] labeling experiments of small molecules - Veltrum 2006/07";

// The program's one window: its controls, the state that the calculations
// share, and the click handlers that run them. Closing it ends the program; a
// calculation that runs meanwhile stops at its next yield and writes nothing.
class Form1 : public QWidget {
    Q_OBJECT

public:
    // engine and prompts must outlive the window. The window lets the engine run
    // pending events (engine.PumpEvents) while it calculates. With mode Exact the
    // patterns come from the exact convolution of the engine's table file, and
    // the note on the 1e-6 cut never shows.
    Form1(Engine& engine, UserPrompts& prompts, PatternMode mode = PatternMode::Enumerated,
          QWidget* parent = nullptr);
    ~Form1() override;

    // True while a click handler runs a calculation; clicks on the calculation
    // and save buttons are ignored meanwhile.
    bool calculationRunning() const { return calculationRunning_; }

    // Where the About box says the help lies: the installed README
    // (InstalledReadme); empty, as in a build tree, for the sources' README.
    void setHelpFile(std::filesystem::path readme) { helpFile_ = std::move(readme); }

    // Window state, one set for the run; empty or 0 until first written.
    std::string MoleculeString;
    std::string IsotopologueFormula;
    std::vector<PatternRow> NativePattern;  // rows 1..NativePeakCount at index 0..
    std::int16_t NativePeakCount = 0;
    std::int16_t BaseMass = 0;
    std::int16_t CarbonCount = 0;
    std::int16_t XCount = 0;
    std::int16_t AxisStartMass = 0;
    std::int16_t MsRowCount = 0;
    MsDataMatrix MsMatrix;  // (column, position); empty until the first MS data calculation

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class BusyCursor { Shown, Hidden };

    void createControls();
    void setFocusOrder();
    void connectButtons();
    void InitMsTable();

    void CalculateNative();     // form1_native.cpp
    // The exact pattern of formula from the table file read again, then a yield.
    ExactPatternResult exactPattern(const std::string& formula);  // form1_native.cpp
    void DrawNativeSpectrum();  // form1_spectrum.cpp
    void SaveImage();           // form1_spectrum.cpp
    void CalculateLabeled();    // form1_labeled.cpp
    void CalculateFromMsData(); // form1_ms_data.cpp
    // The About box: program, version, the isotope table the window reads and
    // whether it is there, where the help is; form1_info.cpp.
    void ShowAbout();
    // A "Copy as table" entry in box's context menu that puts asTable of its
    // text on the clipboard; form1_copy_table.cpp.
    void addCopyAsTable(QPlainTextEdit* box, std::string (*asTable)(std::string_view));

    // Lets pending window events run, then returns; once the window has been
    // closed it ends the running calculation instead, by an exception that only
    // runGuarded catches.
    void PumpEvents();
    // Runs action unless another runs already (the click is then ignored), with
    // the busy cursor when asked. A CalculationError that it throws is shown as a
    // message and ends it; what it has not yet changed stays as it was. A close
    // of the window ends it without a message.
    void runGuarded(const std::function<void()>& action, BusyCursor cursor = BusyCursor::Shown);
    // The one way the window shows a message (modal, one OK button, no icon).
    void showMessage(const std::string& message);
    // The decimal separator of the user's locale, for every number shown or read.
    char decimalSeparator() const;

    Engine& engine_;
    UserPrompts& prompts_;
    PatternMode patternMode_;
    std::filesystem::path helpFile_;
    bool calculationRunning_ = false;
    bool closed_ = false;

    QLabel* Label5 = nullptr;
    QPushButton* cmdCalculate = nullptr;
    QPushButton* cmdExit = nullptr;
    QPushButton* cmdInfo = nullptr;
    QPushButton* cmdSaveImage = nullptr;
    QLineEdit* txtMolecule = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblCutNote = nullptr;  // what the 1e-6 cut changes in txtResult; hidden when nothing
    SpectrumPlot* pctGraf = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* txtResult = nullptr;
    QLabel* Label3 = nullptr;
    QPlainTextEdit* txtResult2 = nullptr;
    QPushButton* cmdCalcUnlabeled = nullptr;
    QPlainTextEdit* txtMarkierungsbeschreibung = nullptr;
    QPlainTextEdit* txtMarkierung = nullptr;
    QLabel* lblTotal = nullptr;
    QLabel* Label6 = nullptr;
    QPushButton* cmdCalcfromData = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtMass = nullptr;
    QLabel* Label4 = nullptr;
    QPlainTextEdit* txtMSdataDescription = nullptr;
    QPlainTextEdit* txtMSdataNative = nullptr;
    QPlainTextEdit* txtMSdataLabeled = nullptr;
    QLabel* Label7 = nullptr;
    QPlainTextEdit* txtMSdataResult = nullptr;
};
