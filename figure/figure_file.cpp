/*
 * Renders a figure completely in memory, as SVG or PNG, and then hands the bytes to WriteWholeFile
 * in one piece. WriteFigure first makes sure that a font exists, then calls svgBytes or pngBytes.
 * Each of these sets up its own paint device, lays the content out with text widths measured on
 * that device, and draws through paintOn. Because the bytes are finished before the file is
 * written, a failure in layout, painting or encoding leaves path untouched.
 */
#include "figure_file.h"

#include "calculation_error.h"
#include "figure_painter.h"
#include "message_text.h"
#include "number_text.h"

#include "figure_file_names.h"
#include "whole_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cmath>
#include <string>

namespace {

constexpr int kDotsPerInch = 300;
constexpr double kMillimetresPerInch = 25.4;
constexpr double kMillimetresPerMetre = 1000;
constexpr const char* kPngFormat = "PNG";
constexpr const char* kPngTitleKey = "Title";
constexpr char kDecimalMark = '.';

// reason comes without a full stop, as one is added here.
CalculationError writeError(const std::filesystem::path& path, const std::string& reason)
{
    return CalculationError("The figure could not be written to " + PathForMessage(path) + ": " + reason + ".");
}

void paintOn(QPaintDevice& device, const FigureLayout& layout, const FigureContent& content,
             const std::filesystem::path& path)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw writeError(path, "Qt cannot draw on it");
    PaintFigure(painter, layout, content);
    // The SVG engine writes out its document when painting ends, so this must happen before the
    // caller reads the bytes.
    painter.end();
}

// XML 1.0 has no place for these, not even written as references.
bool isXmlCharacter(char16_t c)
{
    constexpr char16_t kFirstPrintable = 0x20;
    constexpr char16_t kNonCharacters = 0xFFFE;  // U+FFFE and U+FFFF
    // The test sees UTF-16 units, so both halves of a surrogate pair pass and characters above
    // U+FFFF survive, while a control character such as 0x07 fails.
    return c >= kFirstPrintable ? c < kNonCharacters : (c == u'\t' || c == u'\n' || c == u'\r');
}

// text with every character that XML does not allow replaced by U+FFFD.
std::string xmlCharacters(const std::string& text)
{
    QString characters = QString::fromStdString(text);
    for (QChar& c : characters)
        if (!isXmlCharacter(c.unicode()))
            c = QChar::ReplacementCharacter;
    return characters.toStdString();
}

// content whose texts an SVG file can hold.
FigureContent xmlContent(FigureContent content)
{
    // The list holds pointers so that the loop changes content's own strings; a list of strings
    // would hold copies. content itself came by value, so the caller's figure keeps its texts.
    for (std::string* text : {&content.title, &content.xTitle, &content.yTitle, &content.note})
        *text = xmlCharacters(*text);
    for (FigureSlot& slot : content.slots)
        slot.label = xmlCharacters(slot.label);
    for (FigureSeries& series : content.series)
        series.name = xmlCharacters(series.name);
    return content;
}

// The SVG in memory: QSvgGenerator reports no failed write, so the bytes are
// written to the file afterwards, where every failure is seen.
QByteArray svgBytes(const FigureContent& shown, FigureSize size, const std::filesystem::path& path)
{
    // Replaced before the layout, so that the widths are measured on the same characters that are
    // drawn.
    const FigureContent content = xmlContent(shown);
    QByteArray bytes;
    // buffer points to bytes and generator to buffer, so each is declared after what it uses and
    // is destroyed before it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(size.width, size.height));
    // The view box repeats the size's numbers, so layout coordinates go into the file unscaled.
    generator.setViewBox(QRectF(0, 0, size.width, size.height));
    // Sets the physical size: 1200 units at 300 dpi are 4 inches, or 101.6 mm. Like the other
    // settings it must precede painting.
    generator.setResolution(kDotsPerInch);
    // Qt writes the title into the file as it is given.
    generator.setTitle(QString::fromStdString(content.title).toHtmlEscaped());
    const FigureLayout layout = LayOutFigure(content, size, TextWidthOn(generator));
    paintOn(generator, layout, content, path);
    return bytes;
}

// The PNG in memory, so that a failed write is reported once, by the file,
// and not by the image library as well.
QByteArray pngBytes(const FigureContent& content, FigureSize size, const std::filesystem::path& path)
{
    // The new image's pixels are uninitialised, so PaintFigure has to fill the ground before it
    // draws anything else.
    QImage image(size.width, size.height, QImage::Format_RGB32);
    // QImage reports a failed allocation by being null, not by throwing.
    if (image.isNull())
        throw CalculationError("A figure of " + NumberToText(size.width, kDecimalMark) + " x "
                               + NumberToText(size.height, kDecimalMark)
                               + " pixels does not fit into memory; make it smaller.");
    // QImage takes the resolution as whole dots per metre: 300 / 25.4 * 1000 is 11811.02, rounded
    // to 11811.
    const int dotsPerMetre =
        static_cast<int>(std::lround(kDotsPerInch / kMillimetresPerInch * kMillimetresPerMetre));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.setText(QString::fromUtf8(kPngTitleKey), QString::fromStdString(content.title));
    const FigureLayout layout = LayOutFigure(content, size, TextWidthOn(image));
    paintOn(image, layout, content, path);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, kPngFormat))
        throw writeError(path, "Qt cannot encode it as PNG");
    return bytes;
}

}  // namespace

// Only the last extension counts: "a.svg.PNG" gives Png. A name without one, or a bare ".svg",
// which std::filesystem treats as a stem, gives nullopt.
std::optional<FigureFormat> FigureFormatOf(const std::filesystem::path& path)
{
    const std::string extension = AsciiLowerCase(path.extension().string());
    for (const FigureFormat format : {FigureFormat::Svg, FigureFormat::Png})
        if (extension == FigureExtension(format))
            return format;
    return std::nullopt;
}

// FigureFormatOf compares a lower-cased extension with these, so they must stay in lower case and
// keep their dot.
const char* FigureExtension(FigureFormat format) { return format == FigureFormat::Svg ? ".svg" : ".png"; }

void WriteFigure(const FigureContent& content, FigureSize size, FigureFormat format,
                 const std::filesystem::path& path)
{
    if (QFontDatabase::families().isEmpty())
        throw CalculationError("No font is installed to write the figure's text with; install Liberation Sans "
                               "(the Debian package fonts-liberation2).");
    const QByteArray bytes =
        format == FigureFormat::Svg ? svgBytes(content, size, path) : pngBytes(content, size, path);
    // The view borrows from bytes, which lives until the end of this function.
    if (const std::optional<FileWriteFailure> failure =
            WriteWholeFile(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
        throw writeError(path, FileWriteFailureText(*failure));
}
