/*
 * Drives the window as a user would and judges the result by pixels and files. The plot tests run
 * a calculation, convert plot units to pixels with toPixels and look for bar, axis and label
 * colours in the image the plot keeps. The SaveImage tests script the answer to the file name
 * prompt, click the button, and then compare the recorded messages and the directory's contents
 * with what the save should have left. Messages pile up in prompts_, so tests that save more than
 * once clear them before each save.
 */
#include "window_fixture.h"

#include "plot_geometry.h"
#include "small_file_system.h"

#include <QFile>
#include <QImageReader>

#include <gmock/gmock.h>

#include <unistd.h>

#include <fstream>

namespace {

using ::testing::HasSubstr;

const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kBlack = qRgb(0, 0, 0);

// Counts pixels whose grey value is below 128. QRect's right() and bottom() are the last pixels
// inside, hence <=, and valid() lets an area reach past the image edge. Pure green counts as dark
// too: qGray gives 255 * 16 / 32 = 127, so an area must stay clear of the bars.
int countDark(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.valid(x, y) && qGray(image.pixel(x, y)) < 128)
                ++count;
    return count;
}

// Pixels of area that are neither black nor the background: the grey edges of
// smoothed text.
int countShaded(const QImage& image, const QRect& area, QRgb background)
{
    // Anything but exact black or exact background counts, a green bar included, so the area must
    // hold nothing but text.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.valid(x, y) && image.pixel(x, y) != kBlack && image.pixel(x, y) != background)
                ++count;
    return count;
}

using SpectrumPlotWindow = WindowTest;

// Plot units run from 0 to 100 on both axes, with y in percent. Neighbouring masses lie 5 units
// apart from x = 10, so mass 19 is at 10 + 5 * 5 = 35, where a major tick and a label belong.
TEST_F(SpectrumPlotWindow, CH2DrawsGreenBarsOverBlackAxes)
{
    calculateNative("CH2");
    const SpectrumPlot& surface = plot();
    // Mass 14 (100 %) at x = 10, mass 15 (1 %) at x = 15, mass 16 (0 %) has no bar.
    EXPECT_TRUE(colorNear(surface, 10, 50, kGreen));
    EXPECT_TRUE(colorNear(surface, 10, 98, kGreen)) << "the largest bar reaches the top";
    EXPECT_FALSE(colorNear(surface, 10, 103, kGreen)) << "and no further";
    // The 1 % bar is probed inside its height at 0.5 and well clear of its top at 3.
    EXPECT_TRUE(colorNear(surface, 15, 0.5, kGreen));
    EXPECT_FALSE(colorNear(surface, 15, 3, kGreen)) << "a 1 % bar is short";
    const QPointF zeroBar = surface.toPixels(20, 0);
    // The strip is 5 pixels wide and runs from 40 pixels above the base line to 39 below it, so
    // even a stub of a bar would be found.
    EXPECT_EQ(countColor(surface.image(), QRect(zeroBar.toPoint() - QPoint(2, 40), QSize(5, 80)), kGreen), 0);
    // 12.5 is halfway between the bars at 10 and 15.
    const QPointF between = surface.toPixels(12.5, 50);
    EXPECT_EQ(countColor(surface.image(), QRect(between.toPoint() - QPoint(3, 100), QSize(7, 200)), kGreen), 0)
        << "nothing green between the bars";

    for (double x : {1.0, 30.0, 62.5, 99.0})
        EXPECT_TRUE(colorNear(surface, x, 0, kBlack)) << "x axis at " << x;
    for (double y : {1.0, 50.0, 99.0})
        EXPECT_TRUE(colorNear(surface, 0, y, kBlack)) << "y axis at " << y;
    EXPECT_FALSE(colorNear(surface, 0, 104, kBlack)) << "the y axis ends at 100";
    // The two kinds of tick are told apart by depth: the major one still shows at -2.5, while the
    // minor one shows at -1.5 and is gone by -2.8.
    EXPECT_TRUE(colorNear(surface, 35, -2.5, kBlack)) << "a major tick";
    EXPECT_TRUE(colorNear(surface, 40, -1.5, kBlack)) << "a minor tick";
    EXPECT_FALSE(colorNear(surface, 40, -2.8, kBlack)) << "minor ticks are shorter";

    // The four labels 14, 19, 24, 29 under x = 10, 35, 60, 85; none beyond.
    for (double x : {7.0, 32.0, 57.0, 82.0}) {
        // The box starts 3 units left of the tick, because the label extends to both sides of it,
        // and at -4 to stay below the ticks.
        const QPoint corner = surface.toPixels(x, -4).toPoint();
        EXPECT_GT(countDark(surface.image(), QRect(corner, QSize(25, 12))), 5) << "label at " << x;
    }
    // The 30 pixel box may run off the image; countDark skips the part outside.
    const QPoint right = surface.toPixels(100, -4).toPoint();
    EXPECT_EQ(countDark(surface.image(), QRect(right, QSize(30, 12))), 0);
    EXPECT_EQ(surface.penColor(), QColor(kBlack));
    EXPECT_EQ(surface.penWidth(), 1);
}

TEST_F(SpectrumPlotWindow, AxisLabelsArePureBlackWithoutSmoothing)
{
    calculateNative("CH2");
    const SpectrumPlot& surface = plot();
    // The background comes from the palette, so the test holds under any colour scheme.
    const QRgb background = surface.palette().color(QPalette::Base).rgb();
    for (double x : {7.0, 32.0, 57.0, 82.0}) {
        const QRect label(surface.toPixels(x, -4).toPoint(), QSize(25, 14));
        EXPECT_GT(countColor(surface.image(), label, kBlack), 5) << "label at " << x << " is drawn in black";
        EXPECT_EQ(countShaded(surface.image(), label, background), 0) << "label at " << x << " has grey pixels";
    }
}

// The first mass is drawn at x = 10 whatever its value: H2 starts at 2 where CH2 starts at 14. As
// the only row it is also the largest, so its bar has full height.
TEST_F(SpectrumPlotWindow, ASingleRowGivesOneFullBarAtTen)
{
    // This must precede the calculation, which is to find hydrogen with a single isotope and so
    // give one peak.
    directory_.write("QOB_Isotopetable.txt", "H,1,1\r\n");
    calculateNative("H2");
    ASSERT_EQ(form_.NativePeakCount, 1);
    EXPECT_TRUE(colorNear(plot(), 10, 1, kGreen));
    EXPECT_TRUE(colorNear(plot(), 10, 99, kGreen));
    const QImage& image = plot().image();
    // The two-point QRect covers everything right of x = 12 from the 100 % line down to the
    // image's corner.
    EXPECT_EQ(countColor(image, QRect(plot().toPixels(12, 100).toPoint(), image.rect().bottomRight()), kGreen), 0);
}

// C2H2 has other masses and so other labels; any trace of it left under the second CH2 drawing
// would make the images differ.
TEST_F(SpectrumPlotWindow, EveryDrawingStartsFromAClearedSurface)
{
    calculateNative("CH2");
    const QImage once = plot().image().copy();
    calculateNative("C2H2");
    calculateNative("CH2");
    EXPECT_EQ(plot().image(), once);
}

TEST_F(SpectrumPlotWindow, TheScreenShowsThePersistentImage)
{
    calculateNative("CH2");
    // grab() renders the widget through its own painting. Both images are brought to one format
    // because QImage's comparison also takes the format into account.
    const QImage shown = plot().grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, plot().image().convertToFormat(QImage::Format_RGB32));
}

class SaveImage : public WindowTest {
protected:
    SaveImage() : cwd_(saveDirectory_.path()) {}

    // The answer has to be in place before the click, since mouseClick returns only after the
    // button's handler has run, prompt included.
    void save(const QString& answer)
    {
        prompts_.answers = {answer};
        QTest::mouseClick(&button("cmdSaveImage"), Qt::LeftButton);
    }
    // Appends the extension as plain text and keeps any directory in the name: "missing/spectrum"
    // becomes missing/spectrum.bmp below the save directory.
    std::filesystem::path expectedPath(const std::string& typed) const
    {
        return saveDirectory_.path() / (typed + ".bmp");
    }

    // Must stay declared before cwd_, whose initialiser reads its path; members are built in this
    // order and destroyed in reverse.
    TempDir saveDirectory_;
    WorkingDirectory cwd_;
};

TEST_F(SaveImage, WritesTheSurfaceAsABitmapInTheWorkingDirectory)
{
    calculateNative("CH2");
    save(QStringLiteral("spectrum"));
    ASSERT_EQ(prompts_.prompts.size(), 1U);
    EXPECT_EQ(prompts_.prompts[0].prompt, "enter a filename without extension");
    EXPECT_EQ(prompts_.prompts[0].title, "save image");
    EXPECT_TRUE(prompts_.messages.empty());
    EXPECT_EQ(NamesIn(saveDirectory_.path()), std::vector<std::string>{"spectrum.bmp"});

    QFile file(QString::fromStdString(expectedPath("spectrum").string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // peek leaves the read position at the start, where the image reader needs the header.
    EXPECT_EQ(file.peek(2), QByteArray("BM"));
    QImageReader reader(&file, "BMP");
    const QImage written = reader.read();
    ASSERT_FALSE(written.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(written.size(), plot().size());
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), plot().image().convertToFormat(QImage::Format_RGB32))
        << "bars, axes and labels as drawn";
    const QPoint bar = plot().toPixels(10, 50).toPoint();
    EXPECT_GT(countColor(written, QRect(bar - QPoint(1, 0), QSize(3, 1)), kGreen), 0);
}

TEST_F(SaveImage, ReplacesAnEarlierFileWithoutAsking)
{
    saveDirectory_.write("spectrum.bmp", "not a bitmap");
    calculateNative("CH2");
    save(QStringLiteral("spectrum"));
    EXPECT_TRUE(prompts_.messages.empty());
    // The old content could not be loaded as a bitmap, so a non-null image shows that it was
    // replaced.
    EXPECT_FALSE(QImage(QString::fromStdString(expectedPath("spectrum").string()), "BMP").isNull());
    EXPECT_EQ(NamesIn(saveDirectory_.path()), std::vector<std::string>{"spectrum.bmp"});
}

TEST_F(SaveImage, NeverWritesOverTheIsotopeTableTheWindowReads)
{
    const std::string table = FileContents(tablePath_);
    // The typed name and the table's path differ as text; only following the link shows that they
    // are the same file.
    std::filesystem::create_symlink(tablePath_, saveDirectory_.path() / "table.bmp");
    calculateNative("CH2");
    save(QStringLiteral("table"));
    ASSERT_EQ(prompts_.messages.size(), 1U);
    EXPECT_THAT(prompts_.messages.front(), HasSubstr("The image was not saved: " + expectedPath("table").string()
                                                     + " would write over the isotope table "
                                                     + tablePath_.string() + ", which the window reads."));
    EXPECT_EQ(FileContents(tablePath_), table);
    EXPECT_TRUE(std::filesystem::is_symlink(saveDirectory_.path() / "table.bmp"));
}

TEST_F(SaveImage, BeforeAnyCalculationWritesABlankSurface)
{
    save(QStringLiteral("blank"));
    const QImage written(QString::fromStdString(expectedPath("blank").string()), "BMP");
    ASSERT_FALSE(written.isNull());
    // The count equals width times height only if every pixel has the background colour.
    EXPECT_EQ(countColor(written, written.rect(), plot().palette().color(QPalette::Base).rgb()),
              written.width() * written.height());
}

TEST_F(SaveImage, CancelOrAnEmptyNameWritesNothing)
{
    calculateNative("CH2");
    save(QString());  // RecordingPrompts answers cancel and an empty field alike
    EXPECT_EQ(prompts_.prompts.size(), 1U);
    EXPECT_TRUE(prompts_.messages.empty());
    EXPECT_TRUE(NamesIn(saveDirectory_.path()).empty());
}

TEST_F(SaveImage, AFailedWriteNamesThePathTheCauseAndLeavesNoFile)
{
    calculateNative("CH2");
    struct Case {
        const char* why;
        std::string typed;
        const char* reason;
    };
    // Made once before the loop, so it is the one name expected in the directory after each case.
    std::filesystem::create_directory(saveDirectory_.path() / "taken.bmp");
    const Case cases[] = {
        {"a directory that does not exist", "missing/spectrum", "the directory does not exist"},
        {"a directory in the file's place", "taken", "a directory of that name is in the way"},
        {"a name longer than a file system takes", std::string(300, 'n'), "the name is too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        prompts_.messages.clear();
        save(QString::fromStdString(c.typed));
        ASSERT_EQ(prompts_.messages.size(), 1U);
        EXPECT_EQ(prompts_.messages[0],
                  "The image could not be saved as " + expectedPath(c.typed).string() + ": " + c.reason);
        EXPECT_EQ(NamesIn(saveDirectory_.path()), std::vector<std::string>{"taken.bmp"}) << "no file, no leftovers";
    }
    EXPECT_TRUE(std::filesystem::is_directory(saveDirectory_.path() / "taken.bmp"));
}

TEST_F(SaveImage, ADeviceThatFillsUpSaysNoSpaceLeftAndKeepsTheOldFile)
{
    // As a local it is destroyed before the fixture's saveDirectory_, inside which it is mounted.
    const SmallFileSystem device(saveDirectory_.path() / "device", "64k");
    if (!device.mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    calculateNative("CH2");
    const std::string old = "an older bitmap";
    std::ofstream(expectedPath("device/spectrum"), std::ios::binary) << old;
    struct Case {
        const char* why;
        std::uintmax_t filler;  // bytes written before the save
    };
    // The bitmap is over 400 KB: it fills the device up during the write, or
    // finds it full from the start.
    const Case cases[] = {{"full during the write", 0}, {"full before the save", 64 * 1024}};
    // The order matters: the filler stays on the device, so the case that starts without it must
    // come first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.filler > 0) {
            // The inner block closes the stream, which flushes the filler to the device before the
            // save begins. Its size equals the whole device, so it takes whatever room the old
            // bitmap leaves.
            std::ofstream filler(saveDirectory_.path() / "device" / "filler", std::ios::binary);
            filler << std::string(c.filler, 'x');
        }
        prompts_.messages.clear();
        save(QStringLiteral("device/spectrum"));
        ASSERT_EQ(prompts_.messages.size(), 1U);
        EXPECT_EQ(prompts_.messages[0], "The image could not be saved as " + expectedPath("device/spectrum").string()
                                            + ": no space left on the device");
        EXPECT_EQ(FileContents(expectedPath("device/spectrum")), old);
        const std::vector<std::string> kept =
            c.filler > 0 ? std::vector<std::string>{"filler", "spectrum.bmp"} : std::vector<std::string>{"spectrum.bmp"};
        EXPECT_EQ(NamesIn(saveDirectory_.path() / "device"), kept) << "nothing left beside it";
    }
}

// Opening a pipe for writing normally blocks until a reader appears, and there is none here, so a
// save that simply opened it would hang.
TEST_F(SaveImage, ANameThatIsNoRegularFileIsLeftAlone)
{
    calculateNative("CH2");
    ASSERT_EQ(::mkfifo(expectedPath("pipe").c_str(), 0600), 0);
    // The target is relative and resolves against the link's own directory, not the working
    // directory.
    std::filesystem::create_symlink("pipe.bmp", expectedPath("to-pipe"));
    for (const char* typed : {"pipe", "to-pipe"}) {
        SCOPED_TRACE(typed);
        prompts_.messages.clear();
        save(QString::fromUtf8(typed));
        ASSERT_EQ(prompts_.messages.size(), 1U);
        EXPECT_EQ(prompts_.messages[0], "The image could not be saved as " + expectedPath(typed).string()
                                            + ": a named pipe (FIFO) of that name is in the way");
        // is_fifo follows links, so for "to-pipe" this checks the pipe behind the link.
        EXPECT_TRUE(std::filesystem::is_fifo(expectedPath(typed)));
    }

    // A link to a regular file stays a link, and the file it leads to is the bitmap.
    std::ofstream(expectedPath("older"), std::ios::binary) << "an older bitmap";
    std::filesystem::create_symlink("older.bmp", expectedPath("latest"));
    prompts_.messages.clear();
    save(QStringLiteral("latest"));
    EXPECT_TRUE(prompts_.messages.empty());
    EXPECT_TRUE(std::filesystem::is_symlink(expectedPath("latest")));
    // The old text starts with "an", so "BM" proves that the bitmap went through the link.
    EXPECT_EQ(FileContents(expectedPath("older")).substr(0, 2), "BM");
    EXPECT_EQ(NamesIn(saveDirectory_.path()),
              (std::vector<std::string>{"latest.bmp", "older.bmp", "pipe.bmp", "to-pipe.bmp"}));
}

TEST_F(SaveImage, AnUnwritableDirectoryGivesTheMessageAndNoFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    calculateNative("CH2");
    // Without write permission no entry can be created, while read and execute still let the
    // directory be listed and entered.
    std::filesystem::permissions(saveDirectory_.path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    save(QStringLiteral("spectrum"));
    // Restored before the assertions, because a failing ASSERT leaves the test at once and the
    // directory could then not be emptied.
    std::filesystem::permissions(saveDirectory_.path(), std::filesystem::perms::owner_all);
    ASSERT_EQ(prompts_.messages.size(), 1U);
    EXPECT_EQ(prompts_.messages[0], "The image could not be saved as " + expectedPath("spectrum").string()
                                        + ": no permission to write there");
    EXPECT_TRUE(NamesIn(saveDirectory_.path()).empty());
}

}  // namespace
