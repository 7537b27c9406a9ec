/*
 * Turns a finished layout into QPainter calls and supplies the text widths for making one.
 * PaintFigure works from back to front, because later drawing covers earlier: ground, bars and
 * swatches, lines, points, then texts. Pen and brush stay set on the painter from one group to the
 * next, so the order of those calls matters as well. Measuring and drawing both get their font
 * from FigureFont, which keeps the two in agreement.
 */
#include "figure_painter.h"

#include <QColor>
#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace {

constexpr const char* kFontFamily = "Liberation Sans";
const QColor kGroundColor(255, 255, 255);
const QColor kInkColor(0, 0, 0);
constexpr double kQuarterTurnLeft = -90;  // degrees; Qt turns clockwise

QColor penColor(const PlotPen& pen) { return QColor(pen.red, pen.green, pen.blue); }

void drawLine(QPainter& painter, const PlotLine& line) { painter.drawLine(QLineF(line.x1, line.y1, line.x2, line.y2)); }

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
    // Center arrives here through its break, and so would a value outside the enumeration.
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
    // The box is given as if the text were horizontal, and is turned about its centre: 200 x 20
    // around (30, 150) ends up covering x 20 to 40 and y 50 to 250. restore() undoes the turn for
    // the texts that follow.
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
    // A size in pixels does not depend on the device's resolution, unlike one in points.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

TextWidth TextWidthOn(QPaintDevice& device)
{
    // The function keeps a reference to device, which must outlive it. It measures the regular
    // weight, so bold text can come out wider than it says.
    return [&device](const std::string& text, int pixelSize) {
        return QFontMetricsF(FigureFont(pixelSize, false), &device).horizontalAdvance(QString::fromStdString(text));
    };
}

void PaintFigure(QPainter& painter, const FigureLayout& layout, const FigureContent& content)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(QRectF(0, 0, layout.size.width, layout.size.height), kGroundColor);

    // Without an outline each bar covers exactly its rectangle; a pen would widen it by half the
    // stroke on every side.
    painter.setPen(Qt::NoPen);
    for (const FigureBar& bar : layout.bars) {
        painter.setBrush(penColor(bar.pen));
        painter.drawRect(toQt(bar.rect));
    }
    // The swatches as paths, so that an SVG's rect elements are the bars alone.
    for (const LegendEntry& entry : layout.legend) {
        QPainterPath swatch;
        swatch.addRect(toQt(entry.swatch));
        // entry.series is an unchecked index, so content must be the one that layout was made
        // from.
        painter.setBrush(penColor(content.series[entry.series].pen));
        painter.drawPath(swatch);
    }
    painter.setBrush(Qt::NoBrush);

    // Square caps lengthen each line by half its width at both ends, which fills the corner where
    // two lines meet.
    painter.setPen(QPen(kInkColor, layout.strokeWidth, Qt::SolidLine, Qt::SquareCap));
    for (const PlotLine& line : layout.axes)
        drawLine(painter, line);
    for (const PlotLine& line : layout.ticks)
        drawLine(painter, line);
    for (const FigureErrorBar& bar : layout.errorBars)
        for (const PlotLine& line : {bar.line, bar.lowerCap, bar.upperCap})
            drawLine(painter, line);
    // The single values as dots in ink with a white rim, seen on any bar.
    painter.setPen(QPen(kGroundColor, layout.strokeWidth / 2));
    painter.setBrush(kInkColor);
    // The rim is centred on the circle's edge: a strokeWidth of 4 gives a rim 2 wide, of which 1
    // lies outside the radius.
    for (const FigurePoint& point : layout.points)
        painter.drawEllipse(QPointF(point.x, point.y), point.radius, point.radius);
    painter.setBrush(Qt::NoBrush);
    // drawText sets no colour and uses the current pen, which would otherwise still be the white
    // one of the rims.
    painter.setPen(kInkColor);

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
