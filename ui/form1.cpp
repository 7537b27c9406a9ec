#include "form1.h"

#include "calculation_error.h"
#include "classic_font.h"
#include "engine.h"
#include "list_box.h"
#include "list_table.h"
#include "precondition.h"
#include "scroll_link.h"
#include "spectrum_plot.h"
#include "text_box.h"
#include "user_messages.h"
#include "user_prompts.h"
#include "wrapping_button.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <optional>

namespace {

// The layout is given in twips; 15 twips make one pixel at 96 dpi.
constexpr double kTwipsPerPixel = 15.0;
constexpr int kClientWidthTwips = 12600;
constexpr int kClientHeightTwips = 10308;

constexpr const char* kWindowIconResource = ":/isotope-calculator.svg";

constexpr double kFormFontPoints = 8.25;  // the classic default font of a form
constexpr double kBoldFontPoints = 9.6;
constexpr double kPlotFontPoints = 6.6;

const QColor kTheoryHeaderColor(255, 128, 0);
const QColor kMsDataHeaderColor(0, 255, 0);

constexpr char16_t kFirstNonAscii = 0x80;

// Thrown at a yield once the window is closed, so that the calculation unwinds
// and the program can end. Not a std::exception: no failure handler takes it for
// a failure.
struct CalculationCancelled {};

int pixels(int twips)
{
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

// Where every control stands, in twips from the client area's top-left corner.
struct ControlGeometry {
    const char* name;
    int left;
    int top;
    int width;
    int height;
};

constexpr ControlGeometry kControlLayout[] = {
    {"Label5", 120, 120, 7212, 252},
    {"cmdCalculate", 120, 600, 1332, 972},
    {"cmdExit", 1560, 600, 1212, 252},
    {"cmdInfo", 1560, 960, 1212, 252},
    {"cmdSaveImage", 1560, 1320, 1212, 252},
    {"txtMolecule", 120, 2160, 2652, 372},
    {"lblStatus", 120, 3000, 2532, 1332},
    // In the room that the status line leaves free above the plot: below its
    // first two lines (a formula has no blank to wrap at), left of txtResult.
    {"lblCutNote", 120, 3480, 2652, 1020},
    {"pctGraf", 120, 4560, 5772, 5532},
    {"Label2", 2880, 600, 1452, 252},
    {"txtResult", 2880, 960, 1452, 3492},
    {"Label3", 4440, 600, 1452, 252},
    {"txtResult2", 4440, 960, 1452, 3492},
    {"cmdCalcUnlabeled", 6000, 600, 1332, 972},
    {"txtMarkierungsbeschreibung", 6000, 2040, 492, 7692},
    {"txtMarkierung", 6600, 2040, 732, 7692},
    {"lblTotal", 6000, 9840, 1332, 252},
    {"Label6", 7920, 120, 4452, 252},
    {"cmdCalcfromData", 7920, 600, 2172, 972},
    {"Label1", 8280, 1680, 972, 252},
    {"txtMass", 9360, 1680, 732, 288},
    {"Label4", 9000, 2040, 1332, 372},
    {"txtMSdataDescription", 7920, 2520, 732, 7212},
    {"txtMSdataNative", 8760, 2520, 612, 7212},
    {"txtMSdataLabeled", 9480, 2520, 612, 7212},
    {"Label7", 10320, 600, 2052, 372},
    {"txtMSdataResult", 10320, 1080, 2052, 4212},
};

// Puts control where kControlLayout places its name. Edges are rounded, not
// sizes, so that controls that touch in twips touch on the screen too.
void place(QWidget* control)
{
    const std::string name = control->objectName().toStdString();
    const auto* geometry = std::find_if(std::begin(kControlLayout), std::end(kControlLayout),
                                        [&](const ControlGeometry& g) { return name == g.name; });
    ISOTOPE_EXPECTS(geometry != std::end(kControlLayout));
    const int left = geometry->left;
    const int top = geometry->top;
    control->setGeometry(pixels(left), pixels(top), pixels(left + geometry->width) - pixels(left),
                         pixels(top + geometry->height) - pixels(top));
}

// Names a control and puts it where the layout places that name.
template <typename Control>
Control* named(Control* control, const char* name)
{
    control->setObjectName(QString::fromLatin1(name));
    place(control);
    return control;
}

QLabel* makeLabel(QWidget* parent, const char* name, const char* caption)
{
    auto* label = named(new QLabel(QString::fromUtf8(caption), parent), name);
    label->setTextFormat(Qt::PlainText);  // a formula such as "<b>" is shown as typed
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// A header of one half of the window: colored, framed, centered, bold.
QLabel* makeHeader(QWidget* parent, const char* name, const char* caption, const QColor& background)
{
    QLabel* header = makeLabel(parent, name, caption);
    header->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    header->setFrameStyle(QFrame::Box | QFrame::Plain);
    header->setLineWidth(1);
    header->setIndent(0);  // a framed label would otherwise push its text 3 pixels down
    header->setFont(ClassicSansFont(kBoldFontPoints, true));
    QPalette colors = header->palette();
    colors.setColor(QPalette::Window, background);
    header->setPalette(colors);
    header->setAutoFillBackground(true);
    return header;
}

QPushButton* makeButton(QWidget* parent, const char* name, const char* caption, bool bold = false)
{
    auto* button = named(new WrappingButton(QString::fromUtf8(caption), parent), name);
    if (bold)
        button->setFont(ClassicSansFont(kBoldFontPoints, true));
    return button;
}

// A text box whose accessible name is its control name, so that a screen
// reader (or a test tool) finds it by that name.
template <typename Box>
Box* namedBox(Box* box, const char* name)
{
    named(box, name)->setAccessibleName(QString::fromLatin1(name));
    return box;
}

QLineEdit* makeLine(QWidget* parent, const char* name, const char* text)
{
    return namedBox(new QLineEdit(QString::fromUtf8(text), parent), name);
}

QPlainTextEdit* makeBox(QWidget* parent, const char* name, ListBox::Kind kind)
{
    return namedBox(new ListBox(kind, parent), name);
}

}  // namespace

Form1::Form1(Engine& engine, UserPrompts& prompts, PatternMode mode, QWidget* parent)
    : QWidget(parent), engine_(engine), prompts_(prompts), patternMode_(mode)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(kWindowCaption));
    setWindowIcon(QIcon(QString::fromLatin1(kWindowIconResource)));
    setFont(ClassicSansFont(kFormFontPoints));
    setFixedSize(pixels(kClientWidthTwips), pixels(kClientHeightTwips));
    createControls();
    setFocusOrder();
    connectButtons();
    engine_.PumpEvents = [this] { PumpEvents(); };

    MsRowCount = kMsRowCount;
    InitMsTable();
}

Form1::~Form1()
{
    engine_.PumpEvents = nullptr;
}

void Form1::createControls()
{
    Label5 = makeHeader(this, "Label5", "theoretical calculation", kTheoryHeaderColor);
    cmdCalculate = makeButton(this, "cmdCalculate", "calculate native molecule", true);
    cmdExit = makeButton(this, "cmdExit", "exit");
    cmdInfo = makeButton(this, "cmdInfo", "info");
    cmdSaveImage = makeButton(this, "cmdSaveImage", "save image");
    txtMolecule = makeLine(this, "txtMolecule", "CH2");
    lblStatus = makeLabel(this, "lblStatus", "");
    lblCutNote = makeLabel(this, "lblCutNote", "");
    lblCutNote->hide();
    pctGraf = named(new SpectrumPlot(this), "pctGraf");
    pctGraf->setFont(ClassicSansFont(kPlotFontPoints));
    pctGraf->setFocusPolicy(Qt::TabFocus);

    Label2 = makeLabel(this, "Label2", "native molecule:");
    txtResult = makeBox(this, "txtResult", ListBox::Kind::Result);
    Label3 = makeLabel(this, "Label3", "labeled molecules:");
    txtResult2 = makeBox(this, "txtResult2", ListBox::Kind::Result);
    cmdCalcUnlabeled = makeButton(this, "cmdCalcUnlabeled", "calculate labeled molecules", true);
    cmdCalcUnlabeled->setEnabled(false);
    txtMarkierungsbeschreibung = makeBox(this, "txtMarkierungsbeschreibung", ListBox::Kind::Caption);
    txtMarkierung = makeBox(this, "txtMarkierung", ListBox::Kind::Input);
    lblTotal = makeLabel(this, "lblTotal", "");

    Label6 = makeHeader(this, "Label6", "calculation from MS data", kMsDataHeaderColor);
    cmdCalcfromData = makeButton(this, "cmdCalcfromData", "calculation from MS data", true);
    Label1 = makeLabel(this, "Label1", "Mass (M):");
    txtMass = makeLine(this, "txtMass", "0");
    Label4 = makeLabel(this, "Label4", " rel. abundance native - labeled");
    txtMSdataDescription = makeBox(this, "txtMSdataDescription", ListBox::Kind::Caption);
    txtMSdataNative = makeBox(this, "txtMSdataNative", ListBox::Kind::Input);
    txtMSdataLabeled = makeBox(this, "txtMSdataLabeled", ListBox::Kind::Input);
    Label7 = makeLabel(this, "Label7", "Result - calculation from data");
    txtMSdataResult = makeBox(this, "txtMSdataResult", ListBox::Kind::Result);

    for (ListBox* box : findChildren<ListBox*>())
        box->setRefusalHandler([this](const std::string& message) { showMessage(message); });
    addCopyAsTable(txtResult, PatternListAsTable);
    addCopyAsTable(txtResult2, PatternListAsTable);
    addCopyAsTable(txtMSdataResult, SpeciesReportAsTable);
    ScrollTogether({txtMarkierungsbeschreibung, txtMarkierung});
    ScrollTogether({txtMSdataDescription, txtMSdataNative, txtMSdataLabeled});
    // Measured areas run to seven digits and more, wider than these narrow
    // columns: a bar, as under the result lists, rather than a number cut off.
    for (QPlainTextEdit* column : {txtMSdataDescription, txtMSdataNative, txtMSdataLabeled})
        column->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void Form1::setFocusOrder()
{
    // Labels take no focus; the rest follows the layout's tab indices 0, 2, 3 ...
    QWidget* const order[] = {
        cmdCalculate,     pctGraf,         txtMarkierung,    txtMarkierungsbeschreibung,
        txtResult,        txtResult2,      cmdCalcUnlabeled, cmdExit,
        cmdSaveImage,     cmdInfo,         txtMolecule,      txtMSdataNative,
        txtMSdataLabeled, cmdCalcfromData, txtMSdataDescription, txtMass,
        txtMSdataResult,
    };
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    cmdCalculate->setFocus();
}

void Form1::connectButtons()
{
    connect(cmdCalculate, &QPushButton::clicked, this, [this] {
        runGuarded([this] {
            CalculateNative();
            cmdCalcUnlabeled->setEnabled(true);
        });
    });
    connect(cmdCalcUnlabeled, &QPushButton::clicked, this, [this] { runGuarded([this] { CalculateLabeled(); }); });
    connect(cmdCalcfromData, &QPushButton::clicked, this,
            [this] { runGuarded([this] { CalculateFromMsData(); }); });
    connect(cmdSaveImage, &QPushButton::clicked, this,
            [this] { runGuarded([this] { SaveImage(); }, BusyCursor::Hidden); });
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);
    connect(txtMolecule, &QLineEdit::returnPressed, cmdCalculate, &QPushButton::click);
    // The box calculates nothing, so it also opens while a calculation waits at a yield.
    connect(cmdInfo, &QPushButton::clicked, this, &Form1::ShowAbout);
}

void Form1::InitMsTable()
{
    SetBoxText(*txtMSdataDescription, MsDescriptionText(MsRowCount));
    SetBoxText(*txtMSdataNative, MsZeroColumnText(MsRowCount));
    SetBoxText(*txtMSdataLabeled, MsZeroColumnText(MsRowCount));
}

void Form1::PumpEvents()
{
    QCoreApplication::processEvents();
    if (closed_)
        throw CalculationCancelled{};
}

void Form1::closeEvent(QCloseEvent* event)
{
    // The window goes at once; a calculation running below this event notices
    // at its next yield.
    closed_ = true;
    QWidget::closeEvent(event);
}

void Form1::runGuarded(const std::function<void()>& action, BusyCursor cursor)
{
    // The engine's tables serve one calculation at a time, and a click handled
    // inside PumpEvents would start a second one inside the first.
    if (calculationRunning_)
        return;
    calculationRunning_ = true;
    if (cursor == BusyCursor::Shown)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<std::string> failure;
    try {
        action();
    } catch (const CalculationCancelled&) {
        // The window was closed: no message, the program ends.
    } catch (const CalculationError& error) {
        failure = error.what();
    } catch (const std::bad_alloc&) {
        failure = kOutOfMemoryMessage;
    } catch (const std::exception& error) {
        // Not a failure the calculations foresee; shown rather than let out of
        // the click handler, which would end the program.
        failure = std::string("The calculation failed unexpectedly: ") + error.what();
    }
    if (cursor == BusyCursor::Shown)
        QGuiApplication::restoreOverrideCursor();
    if (failure)
        showMessage(*failure);
    calculationRunning_ = false;
}

void Form1::showMessage(const std::string& message)
{
    prompts_.showMessage(this, QString::fromStdString(message));
}

char Form1::decimalSeparator() const
{
    const QString point = QLocale::system().decimalPoint();
    // The number texts take one byte; a locale with another mark falls back to '.'.
    if (point.size() == 1 && point.at(0).unicode() < kFirstNonAscii)
        return point.at(0).toLatin1();
    return '.';
}
