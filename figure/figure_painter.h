#pragma once

#include "figure_layout.h"

#include <QFont>

class QPainter;
class QPaintDevice;

// The figure's font at pixelSize: Liberation Sans, or the system's sans-serif
// where it is not installed.
QFont FigureFont(int pixelSize, bool bold);

// Text widths as the figure's font writes them on device.
TextWidth TextWidthOn(QPaintDevice& device);

// Draws layout of content with painter on a white ground: the bars in their
// colours, then the axes, ticks, error bars, points (dots with a white rim),
// texts and legend in black.
void PaintFigure(QPainter& painter, const FigureLayout& layout, const FigureContent& content);
