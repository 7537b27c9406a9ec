#include "figure_painter.h"

#include <QColor>
#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QString>

namespace {

constexpr const char* kFontFamily = "Liberation Sans";
const QColor kGroundColor(255, 255, 255);
const QColor kInkColor(0, 0, 0);
constexpr double kQuarterTurnLeft = -90;  // degrees; Qt turns clockwise

QColor seriesColor(const FigureSeries& series)
{
    return QColor(series.pen.red, series.pen.green, series.pen.blue);
}

QRectF toQt(const FigureRect& r) { return QRectF(r.x, r.y, r.width, r.height); }

int alignmentFlags(TextAlign align)
{
    switch (align) {
    case TextAlign::Left:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case TextAlign::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case TextAlign::Center:
        break;
    }
    return Qt::AlignCenter;
}

void drawText(QPainter& painter, const FigureText& text)
{
    painter.setFont(FigureFont(text.pixelSize, text.bold));
    // Not clipped to its box: a glyph a little wider than measured stays whole.
    const int flags = alignmentFlags(text.align) | Qt::TextDontClip | Qt::TextSingleLine;
    const QString words = QString::fromStdString(text.text);
    if (!text.vertical) {
        painter.drawText(toQt(text.box), flags, words);
        return;
    }
    const QRectF box = toQt(text.box);
    painter.save();
    painter.translate(box.center());
    painter.rotate(kQuarterTurnLeft);
    painter.drawText(QRectF(-box.width() / 2, -box.height() / 2, box.width(), box.height()), flags, words);
    painter.restore();
}

}  // namespace

QFont FigureFont(int pixelSize, bool bold)
{
    QFont font(QString::fromUtf8(kFontFamily));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

TextWidth TextWidthOn(QPaintDevice& device)
{
    return [&device](const std::string& text, int pixelSize) {
        return QFontMetricsF(FigureFont(pixelSize, false), &device).horizontalAdvance(QString::fromStdString(text));
    };
}

void PaintFigure(QPainter& painter, const FigureLayout& layout, const FigureContent& content)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(QRectF(0, 0, layout.size.width, layout.size.height), kGroundColor);

    painter.setPen(Qt::NoPen);
    for (const FigureBar& bar : layout.bars) {
        painter.setBrush(seriesColor(content.series[bar.series]));
        painter.drawRect(toQt(bar.rect));
    }
    // The swatches as paths, so that an SVG's rect elements are the bars alone.
    for (const LegendEntry& entry : layout.legend) {
        QPainterPath swatch;
        swatch.addRect(toQt(entry.swatch));
        painter.setBrush(seriesColor(content.series[entry.series]));
        painter.drawPath(swatch);
    }
    painter.setBrush(Qt::NoBrush);

    painter.setPen(QPen(kInkColor, layout.strokeWidth, Qt::SolidLine, Qt::SquareCap));
    for (const PlotLine& line : layout.axes)
        painter.drawLine(QLineF(line.x1, line.y1, line.x2, line.y2));
    for (const PlotLine& line : layout.ticks)
        painter.drawLine(QLineF(line.x1, line.y1, line.x2, line.y2));

    drawText(painter, layout.title);
    for (const LegendEntry& entry : layout.legend)
        drawText(painter, entry.text);
    if (!layout.note.text.empty())
        drawText(painter, layout.note);
    for (const FigureText& label : layout.tickLabels)
        drawText(painter, label);
    drawText(painter, layout.xTitle);
    drawText(painter, layout.yTitle);
}
