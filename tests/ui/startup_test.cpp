/*
 * Checks the window as it stands before any work is done: geometry, captions, fonts, colours, tab
 * order, initial data, icon and blank plot. The layout table holds twips, which pixels() converts
 * and one loop compares with the real widgets. The later tests go on to the info box, which
 * reports the state of the isotope table at the moment of the click, the mass field, which must
 * not influence the native result, and the exit button, which needs a running event loop. Each
 * test works on the fixture's window and reads dialogs back from prompts_.
 */
#include "window_fixture.h"

#include <QFontInfo>
#include <QTimer>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using Form1StartUp = WindowTest;

// A twip is 1/1440 inch, so at 96 dpi 15 twips make one pixel. The result is rounded, not cut:
// 7212 / 15 = 480.8 gives 481.
int pixels(int twips)
{
    return static_cast<int>(std::lround(twips / 15.0));
}

struct ControlLayout {
    const char* name;
    // Null switches the text check off. The three MS data columns are null as well;
    // MsDataColumnsAndStateAreFilled compares their longer texts.
    const char* text;  // caption or start text; nullptr for the surface
    int left, top, width, height;  // twips
};

// The window's layout, in twips from the top-left corner of its client area.
const ControlLayout kLayout[] = {
    {"Label5", "theoretical calculation", 120, 120, 7212, 252},
    {"cmdCalculate", "calculate native molecule", 120, 600, 1332, 972},
    {"cmdExit", "exit", 1560, 600, 1212, 252},
    {"cmdInfo", "info", 1560, 960, 1212, 252},
    {"cmdSaveImage", "save image", 1560, 1320, 1212, 252},
    {"txtMolecule", "CH2", 120, 2160, 2652, 372},
    {"lblStatus", "", 120, 3000, 2532, 1332},
    {"pctGraf", nullptr, 120, 4560, 5772, 5532},
    {"Label2", "native molecule:", 2880, 600, 1452, 252},
    {"txtResult", "", 2880, 960, 1452, 3492},
    {"Label3", "labeled molecules:", 4440, 600, 1452, 252},
    {"txtResult2", "", 4440, 960, 1452, 3492},
    {"cmdCalcUnlabeled", "calculate labeled molecules", 6000, 600, 1332, 972},
    {"txtMarkierungsbeschreibung", "", 6000, 2040, 492, 7692},
    {"txtMarkierung", "", 6600, 2040, 732, 7692},
    {"lblTotal", "", 6000, 9840, 1332, 252},
    {"Label6", "calculation from MS data", 7920, 120, 4452, 252},
    {"cmdCalcfromData", "calculation from MS data", 7920, 600, 2172, 972},
    {"Label1", "Mass (M):", 8280, 1680, 972, 252},
    {"txtMass", "0", 9360, 1680, 732, 288},
    {"Label4", " rel. abundance native - labeled", 9000, 2040, 1332, 372},
    {"txtMSdataDescription", nullptr, 7920, 2520, 732, 7212},
    {"txtMSdataNative", nullptr, 8760, 2520, 612, 7212},
    {"txtMSdataLabeled", nullptr, 9480, 2520, 612, 7212},
    {"Label7", "Result - calculation from data", 10320, 600, 2052, 372},
    {"txtMSdataResult", "", 10320, 1080, 2052, 4212},
};

// Tries the widget classes in turn, since Qt has no common text accessor for them. Any other class
// yields an empty string; the plot does not get here because its expected text is null.
std::string textOf(const QWidget& control)
{
    if (const auto* label = qobject_cast<const QLabel*>(&control))
        return label->text().toStdString();
    if (const auto* push = qobject_cast<const QPushButton*>(&control))
        return push->text().toStdString();
    if (const auto* line = qobject_cast<const QLineEdit*>(&control))
        return line->text().toStdString();
    if (const auto* box = qobject_cast<const QPlainTextEdit*>(&control))
        return BoxText(*box);
    return {};
}

TEST_F(Form1StartUp, EveryControlHasItsPlaceSizeAndText)
{
    EXPECT_EQ(form_.windowTitle().toStdString(),
              "Isotope pattern calculator for [13C] labeling experiments of small molecules - Veltrum 2006/07");
    EXPECT_EQ(form_.size(), QSize(840, 687));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    EXPECT_EQ(form_.minimumSize(), form_.maximumSize()) << "the client area is fixed";
    for (const ControlLayout& expected : kLayout) {
        SCOPED_TRACE(expected.name);
        const QWidget& widget = control<QWidget>(expected.name);
        // Both corners are rounded as positions, and QRect counts its second corner as inside,
        // hence the - 1. Label5 starts at 120 / 15 = 8 and ends at 7332 / 15 = 488.8, rounded to
        // 489, so its last pixel is 488 and its width 481.
        const QRect edges(QPoint(pixels(expected.left), pixels(expected.top)),
                          QPoint(pixels(expected.left + expected.width) - 1,
                                 pixels(expected.top + expected.height) - 1));
        EXPECT_EQ(widget.geometry(), edges);
        if (expected.text != nullptr) {
            EXPECT_EQ(textOf(widget), expected.text);
        }
    }
}

// Point sizes become pixels by the factor 96 / 72: 9.6 pt is 12.8 and rounds to 13, 8.25 pt is
// exactly 11, and 6.6 pt is 8.8 and rounds to 9.
TEST_F(Form1StartUp, FontsAndColorsFollowTheLayout)
{
    const char* const bold[] = {"Label5", "cmdCalculate", "cmdCalcUnlabeled", "Label6", "cmdCalcfromData"};
    for (const char* name : bold) {
        SCOPED_TRACE(name);
        const QFont font = control<QWidget>(name).font();
        EXPECT_TRUE(font.bold());
        EXPECT_EQ(font.pixelSize(), 13);  // 9.6 pt at 96 dpi
    }
    EXPECT_FALSE(control<QWidget>("cmdExit").font().bold());
    EXPECT_EQ(control<QWidget>("txtResult").font().pixelSize(), 11);  // the window's 8.25 pt
    EXPECT_EQ(plot().font().pixelSize(), 9);                          // 6.6 pt
    // families() holds the names asked for, not the font finally used, so this passes where that
    // font is not installed.
    EXPECT_TRUE(plot().font().families().contains("MS Sans Serif"));

    struct Header {
        const char* name;
        QColor background;
    };
    for (const Header& header : {Header{"Label5", QColor(255, 128, 0)}, Header{"Label6", QColor(0, 255, 0)}}) {
        SCOPED_TRACE(header.name);
        QLabel& label = control<QLabel>(header.name);
        // A plain label paints its palette's Window colour only with this flag set; the colour
        // check below would mean little without it.
        EXPECT_TRUE(label.autoFillBackground());
        EXPECT_EQ(label.palette().color(QPalette::Window), header.background);
        EXPECT_EQ(label.palette().color(QPalette::WindowText), QApplication::palette().color(QPalette::WindowText));
        EXPECT_EQ(label.frameShape(), QFrame::Box);
        // alignment() is a set of flags; the mask leaves the vertical alignment open.
        EXPECT_TRUE(label.alignment() & Qt::AlignHCenter);
    }
}

TEST_F(Form1StartUp, FocusStartsOnCalculateAndFollowsTheTabIndices)
{
    // focusWidget() names the child that has or would get the focus, so the window need not be the
    // active one.
    EXPECT_EQ(form_.focusWidget(), &button("cmdCalculate"));
    const std::vector<std::string> expected{
        "cmdCalculate",  "pctGraf",         "txtMarkierung",    "txtMarkierungsbeschreibung",
        "txtResult",     "txtResult2",      "cmdCalcUnlabeled", "cmdExit",
        "cmdSaveImage",  "cmdInfo",         "txtMolecule",      "txtMSdataNative",
        "txtMSdataLabeled", "cmdCalcfromData", "txtMSdataDescription", "txtMass",
        "txtMSdataResult"};
    std::vector<std::string> order;
    const QWidget* start = &button("cmdCalculate");
    const QWidget* widget = start;
    // The focus chain is a ring, so the walk ends on returning to its start, and the test comes
    // last because the first widget is the start itself. The ring also holds labels and the inner
    // widgets of text boxes; the parent and focus policy checks drop those.
    do {
        if (widget->parentWidget() == &form_ && (widget->focusPolicy() & Qt::TabFocus))
            order.push_back(widget->objectName().toStdString());
        widget = widget->nextInFocusChain();
    } while (widget != start);
    EXPECT_EQ(order, expected);
    for (const QLabel* label : form_.findChildren<QLabel*>())
        EXPECT_EQ(label->focusPolicy(), Qt::NoFocus) << label->objectName().toStdString();
}

// Each column has 15 lines, M and M+1 to M+14, with a break between lines but none after the last.
TEST_F(Form1StartUp, MsDataColumnsAndStateAreFilled)
{
    std::string captions = "M";
    std::string zeros = "0";
    for (int i = 1; i <= 14; ++i) {
        captions += "\r\nM+" + std::to_string(i);
        zeros += "\r\n0";
    }
    EXPECT_EQ(boxText("txtMSdataDescription"), captions);
    EXPECT_EQ(boxText("txtMSdataNative"), zeros);
    EXPECT_EQ(boxText("txtMSdataLabeled"), zeros);
    // This is the index of the last row, not the number of lines: M itself is row 0.
    EXPECT_EQ(form_.MsRowCount, 14);
    EXPECT_FALSE(button("cmdCalcUnlabeled").isEnabled());
    EXPECT_TRUE(form_.MoleculeString.empty());
    EXPECT_TRUE(form_.NativePattern.empty());
    EXPECT_EQ(form_.NativePeakCount, 0);
    EXPECT_EQ(form_.BaseMass, 0);
    EXPECT_EQ(form_.CarbonCount, 0);
    EXPECT_TRUE(form_.MsMatrix.empty());
    // Comparing with nullptr first leaves gtest two bools to print instead of the callback.
    EXPECT_EQ(engine_.PumpEvents != nullptr, true) << "the engine can let events run";
}

TEST_F(Form1StartUp, TheWindowShowsTheProgramsIcon)
{
    const QIcon icon = form_.windowIcon();
    ASSERT_FALSE(icon.isNull()) << "no icon, or no SVG icon engine";
    // RGB32 makes every pixel opaque, so the exact comparison with qRgb values can match.
    const QImage drawn = icon.pixmap(QSize(64, 64)).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(drawn.isNull());
    // One exact match is enough: pixels at a bar's edge may be blended, those inside it are not.
    EXPECT_GT(countColor(drawn, drawn.rect(), qRgb(0, 0xc0, 0)), 0) << "green bars";
    EXPECT_GT(countColor(drawn, drawn.rect(), qRgb(0xe0, 0, 0)), 0) << "red bars";
}

TEST_F(Form1StartUp, ThePlotStartsBlank)
{
    const QImage& image = plot().image();
    EXPECT_EQ(image.size(), plot().size());
    const QRgb background = plot().palette().color(QPalette::Base).rgb();
    // ASSERT stops at the first wrong pixel, where EXPECT could report every pixel of the image.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y), background) << x << ", " << y;
}

// The cases share one table path and run in order, each starting from what the one before left
// there: intact, overwritten, restored but locked, removed, replaced by a directory.
TEST_F(Form1StartUp, InfoShowsTheProgramItsTableAndWhereTheHelpIs)
{
    struct Case {
        const char* why;
        std::function<void()> prepare;
        // Text expected right after the table's path. A state ending in a line break is the whole
        // line; one ending in a colon leaves the cause that follows unchecked.
        const char* state;
    };
    const std::filesystem::path table = tablePath_;
    // Read before the second case overwrites the table, so that the third can put it back.
    const std::string content = FileContents(table);
    const Case cases[] = {
        {"the table is there", [] {}, "The file is there.\n"},
        {"a file that holds no table", [this] { directory_.write(tablePath_.filename().string(), "C,12,twelve\n"); },
         "The file is there, but the calculations cannot read it: "},
        {"a table that cannot be opened",
         [this, content] {
             // The good content returns first, so that the permissions are the only thing wrong.
             directory_.write(tablePath_.filename().string(), content);
             std::filesystem::permissions(tablePath_, std::filesystem::perms::none);
         },
         ::geteuid() == 0 ? "The file is there.\n"  // permissions do not stop root
                          : "The file is there, but the calculations cannot read it: "},
        {"no table", [table] { std::filesystem::remove(table); },
         "There is no file there: every calculation will say so.\n"},
        {"a directory of that name", [table] { std::filesystem::create_directory(table); },
         "Something other than a regular file is there: the calculations cannot read it.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        c.prepare();  // asked when the box opens, not at start-up
        prompts_.abouts.clear();
        // Taken after prepare() and just before the click, so that a difference can only come from
        // the info box.
        const auto before = snapshot();
        QTest::mouseClick(&button("cmdInfo"), Qt::LeftButton);
        EXPECT_EQ(snapshot(), before) << "the box changes nothing";
        EXPECT_TRUE(prompts_.messages.empty());
        ASSERT_EQ(prompts_.abouts.size(), 1U);
        EXPECT_EQ(prompts_.abouts[0].title, "About Isotope pattern calculator");
        const std::string& text = prompts_.abouts[0].prompt;
        // rfind with position 0 can match only at the start, which makes this a "starts with"
        // check.
        EXPECT_EQ(text.rfind(std::string("isotope-calculator ") + ISOTOPE_VERSION + "\n", 0), 0U) << text;
        EXPECT_NE(text.find("\n" + table.string() + "\n" + c.state), std::string::npos) << text;
        EXPECT_NE(text.find("isotope-calculator --help"), std::string::npos) << text;
        EXPECT_NE(text.find("isotope-pattern --help"), std::string::npos) << text;
        EXPECT_NE(text.find("Help: README.md of the sources, and in a terminal\n"), std::string::npos)
            << "a build tree's window names the sources' README: " << text;
    }
}

// An installed program's user has no sources: the box names the README that
// the installation put beside the programs.
TEST_F(Form1StartUp, InfoNamesTheInstalledReadme)
{
    // The file is not created here; the box only has to name it. The blank and the apostrophe must
    // appear unchanged, without quoting or escaping.
    const std::filesystem::path readme = "/opt/it's here/share/doc/isotope-pattern-calculator/README.md";
    form_.setHelpFile(readme);
    prompts_.abouts.clear();
    QTest::mouseClick(&button("cmdInfo"), Qt::LeftButton);
    ASSERT_EQ(prompts_.abouts.size(), 1U);
    const std::string& text = prompts_.abouts[0].prompt;
    EXPECT_NE(text.find("Help: " + readme.string() + ", and in a terminal\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("of the sources"), std::string::npos) << text;
}

TEST_F(Form1StartUp, MassChangesNothing)
{
    QLineEdit& mass = control<QLineEdit>("txtMass");
    // The keys add to the starting "0", so the first calculation runs with a mass other than zero.
    QTest::keyClicks(&mass, "99");
    calculateNative("CH2");
    const std::string withMass = boxText("txtResult");
    mass.setText("0");
    calculateNative("CH2");
    EXPECT_EQ(boxText("txtResult"), withMass);
}

TEST_F(Form1StartUp, ExitEndsTheProgram)
{
    bool timedOut = false;
    // A zero timer fires once exec() is running. Clicking earlier would be lost, because a request
    // to quit has no effect before the event loop starts.
    QTimer::singleShot(0, &form_, [this] { QTest::mouseClick(&button("cmdExit"), Qt::LeftButton); });
    // Keeps a broken exit button from hanging the test run: after five seconds the loop ends with
    // code 1 instead of 0, and the flag tells why.
    QTimer::singleShot(5000, qApp, [&timedOut] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(timedOut) << "the event loop did not end";
    EXPECT_FALSE(form_.isVisible());
    EXPECT_TRUE(prompts_.messages.empty()) << "nothing is asked";
}

}  // namespace
