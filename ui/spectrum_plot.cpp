/*
 * Draws lines and text into an image that outlives repaints, and copies that image to the screen
 * on demand. Drawing calls convert user coordinates with toPixels, paint with the current pen into
 * the image and call update(), which schedules paintEvent. Scale, pen and text position are kept
 * between calls and affect only later drawing, so they must be set before the lines or text that
 * need them.
 */
#include "spectrum_plot.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QResizeEvent>

namespace {

constexpr int kPreferredWidth = 385;   // the size of pctGraf in the window
constexpr int kPreferredHeight = 369;
constexpr QImage::Format kImageFormat = QImage::Format_RGB32;

}  // namespace

// The image exists at the preferred size from the start, so drawing works even before the first
// resize event.
SpectrumPlot::SpectrumPlot(QWidget* parent)
    : QWidget(parent),
      image_(kPreferredWidth, kPreferredHeight, kImageFormat),
      penColor_(palette().color(QPalette::Text))
{
    // paintEvent covers every exposed pixel from the image, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    image_.fill(backgroundColor());
}

QSize SpectrumPlot::sizeHint() const
{
    return {kPreferredWidth, kPreferredHeight};
}

void SpectrumPlot::clear()
{
    // Scale and pen survive a clear; only the picture and the text position are reset.
    image_.fill(backgroundColor());
    textPosition_ = {0.0, 0.0};
    update();
}

void SpectrumPlot::setScale(const PlotScale& scale)
{
    scale_ = scale;
}

void SpectrumPlot::setPenColor(const QColor& color)
{
    penColor_ = color;
}

void SpectrumPlot::setPenWidth(int pixels)
{
    penWidth_ = pixels;
}

void SpectrumPlot::drawLine(float x1, float y1, float x2, float y2)
{
    QPainter painter(&image_);
    // Flat ends: a bar ends exactly at its height, as the axis does at 100.
    painter.setPen(QPen(penColor_, penWidth_, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(toPixels(x1, y1), toPixels(x2, y2));
    update();
}

void SpectrumPlot::drawLine(const PlotLine& line)
{
    drawLine(static_cast<float>(line.x1), static_cast<float>(line.y1), static_cast<float>(line.x2),
             static_cast<float>(line.y2));
}

void SpectrumPlot::setTextPosition(double x, double y)
{
    textPosition_ = {x, y};
}

void SpectrumPlot::writeText(const QString& text)
{
    QPainter painter(&image_);
    // Unsmoothed glyphs: every pixel of a label is exactly the pen color, on the
    // screen and in the saved bitmap, not a grey edge of it.
    QFont unsmoothed = font();
    unsmoothed.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(unsmoothed);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setPen(penColor_);
    const QPointF topLeft = toPixels(textPosition_.x(), textPosition_.y());
    // The rectangle runs from the text position to the image's lower right corner. TextDontClip
    // lets a label overrun it, for instance when the position lies near the edge.
    const QRectF room(topLeft, QPointF(image_.width(), image_.height()));
    painter.drawText(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    update();
}

QPointF SpectrumPlot::toPixels(double x, double y) const
{
    // Without a scale the coordinates already are pixels: (10, 20) stays (10, 20).
    if (!scale_)
        return {x, y};
    const PixelPoint pixel = UserToPixel(*scale_, x, y, image_.width(), image_.height());
    return {pixel.x, pixel.y};
}

void SpectrumPlot::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Source and target are the same rectangle, so only the exposed part is copied, unscaled.
    painter.drawImage(event->rect(), image_, event->rect());
}

void SpectrumPlot::resizeEvent(QResizeEvent* event)
{
    if (event->size() == image_.size())
        return;
    // The old drawing is kept unscaled at the top left. Growing from 385 x 369 to 500 x 400 adds
    // 115 columns and 31 rows of background; shrinking cuts off the right and bottom for good.
    QImage resized(event->size(), kImageFormat);
    resized.fill(backgroundColor());
    QPainter painter(&resized);
    painter.drawImage(0, 0, image_);
    // With painting ended, the assignment below can share the pixels; a QImage still being painted
    // on would be copied in full.
    painter.end();
    image_ = resized;
}

QColor SpectrumPlot::backgroundColor() const
{
    return palette().color(QPalette::Base);
}
