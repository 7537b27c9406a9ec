#pragma once

#include "plot_geometry.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QWidget>

#include <optional>

// The drawing surface pctGraf: every drawing goes into a persistent image of the
// widget's size, which survives repaints and is what image() hands out; the
// screen only shows a copy of it. Coordinates are user coordinates of the scale
// last set (pixels from the top-left corner until one is set).
class SpectrumPlot : public QWidget {
public:
    explicit SpectrumPlot(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // Fills the whole image with the background (the window-background color)
    // and puts the text position back to (0, 0).
    void clear();
    void setScale(const PlotScale& scale);
    // Starts as the window-text color, width 1.
    void setPenColor(const QColor& color);
    void setPenWidth(int pixels);
    // A straight line between two user points, in the pen's color and width;
    // what falls outside the surface is clipped.
    void drawLine(float x1, float y1, float x2, float y2);
    void drawLine(const PlotLine& line);
    // Where the next text's top-left corner goes; writeText leaves it there.
    void setTextPosition(double x, double y);
    // text in the widget's font and the pen color, over the drawing; not
    // smoothed, so its pixels are all exactly the pen color.
    void writeText(const QString& text);
    QColor penColor() const { return penColor_; }
    int penWidth() const { return penWidth_; }
    const QImage& image() const { return image_; }
    // Where the user point (x, y) lies on the image, in pixels.
    QPointF toPixels(double x, double y) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QColor backgroundColor() const;

    QImage image_;
    std::optional<PlotScale> scale_;
    QColor penColor_;
    int penWidth_ = 1;
    QPointF textPosition_;
};
