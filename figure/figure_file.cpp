#include "figure_file.h"

#include "calculation_error.h"
#include "figure_painter.h"
#include "message_text.h"
#include "number_text.h"

#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace {

constexpr int kDotsPerInch = 300;
constexpr double kMillimetresPerInch = 25.4;
constexpr double kMillimetresPerMetre = 1000;
constexpr const char* kPngFormat = "PNG";
constexpr const char* kPngTitleKey = "Title";
constexpr char kDecimalMark = '.';

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

QString qtPath(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

CalculationError writeError(const std::filesystem::path& path, const QString& reason)
{
    return CalculationError("The figure could not be written to " + PathForMessage(path) + ": "
                            + reason.toStdString() + ".");
}

void paintOn(QPaintDevice& device, const FigureLayout& layout, const FigureContent& content,
             const std::filesystem::path& path)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw writeError(path, QStringLiteral("Qt cannot draw on it"));
    PaintFigure(painter, layout, content);
    painter.end();
}

void writeSvg(QSaveFile& file, const FigureContent& content, FigureSize size, const std::filesystem::path& path)
{
    QSvgGenerator generator;
    generator.setOutputDevice(&file);
    generator.setSize(QSize(size.width, size.height));
    generator.setViewBox(QRectF(0, 0, size.width, size.height));
    generator.setResolution(kDotsPerInch);
    generator.setTitle(QString::fromStdString(content.title));
    const FigureLayout layout = LayOutFigure(content, size, TextWidthOn(generator));
    paintOn(generator, layout, content, path);
}

void writePng(QSaveFile& file, const FigureContent& content, FigureSize size, const std::filesystem::path& path)
{
    QImage image(size.width, size.height, QImage::Format_RGB32);
    if (image.isNull())
        throw CalculationError("A figure of " + NumberToText(size.width, kDecimalMark) + " x "
                               + NumberToText(size.height, kDecimalMark)
                               + " pixels does not fit into memory; make it smaller.");
    const int dotsPerMetre =
        static_cast<int>(std::lround(kDotsPerInch / kMillimetresPerInch * kMillimetresPerMetre));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.setText(QString::fromUtf8(kPngTitleKey), QString::fromStdString(content.title));
    const FigureLayout layout = LayOutFigure(content, size, TextWidthOn(image));
    paintOn(image, layout, content, path);
    if (!image.save(&file, kPngFormat))
        throw writeError(path, file.error() != QFileDevice::NoError ? file.errorString()
                                                                     : QStringLiteral("Qt cannot write PNG"));
}

}  // namespace

std::optional<FigureFormat> FigureFormatOf(const std::filesystem::path& path)
{
    const std::string extension = lowerCase(path.extension().string());
    if (extension == ".svg")
        return FigureFormat::Svg;
    if (extension == ".png")
        return FigureFormat::Png;
    return std::nullopt;
}

void WriteFigure(const FigureContent& content, FigureSize size, FigureFormat format,
                 const std::filesystem::path& path)
{
    if (QFontDatabase::families().isEmpty())
        throw CalculationError("No font is installed to write the figure's text with; install Liberation Sans "
                               "(the Debian package fonts-liberation2).");
    QSaveFile file(qtPath(path));
    if (!file.open(QIODevice::WriteOnly))
        throw writeError(path, file.errorString());
    if (format == FigureFormat::Svg)
        writeSvg(file, content, size, path);
    else
        writePng(file, content, size, path);
    // QSaveFile removes its temporary file when it is destroyed without a commit.
    if (!file.commit())
        throw writeError(path, file.errorString());
}
