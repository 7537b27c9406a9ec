#pragma once

#include "plot_geometry.h"

#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

// Reading back what a figure file holds, for tests that check the file itself.

struct SvgRect {
    double x;
    double y;
    double width;
    double height;
    std::string fill;  // "#00ff00", from the enclosing group
};

struct SvgText {
    std::string text;
    double x;  // where the text starts, in its group's coordinates
    double y;
    double fontSize;
    bool turned;  // its group turns it (the y axis title)
};

// A straight line: a polyline of two points.
struct SvgLine {
    double x1;
    double y1;
    double x2;
    double y2;
};

struct SvgCircle {
    double cx;
    double cy;
    double r;
    std::string fill;
};

struct SvgFigure {
    std::string title;  // the document's <title>
    double width = 0;   // the view box
    double height = 0;
    std::vector<SvgRect> rects;
    std::vector<SvgText> texts;
    std::vector<SvgLine> lines;
    std::vector<SvgCircle> circles;
};

// The rects and texts of an SVG file as QSvgGenerator writes them: each
// element's fill and turn come from its enclosing <g>. Records a failure for
// a file that is missing or not well-formed XML.
SvgFigure ReadSvgFigure(const std::filesystem::path& path);

// "#00ff00" for pen's colour.
std::string FillOf(const PlotPen& pen);

// The rects filled in pen's colour, left to right.
std::vector<SvgRect> RectsFilled(const SvgFigure& svg, const PlotPen& pen);

// The vertical lines at x (within 0.01) whose ends are both at y or above: an
// error bar over a bar whose centre is x and foot y, not the slot's tick.
std::vector<SvgLine> VerticalLinesAbove(const SvgFigure& svg, double x, double y);

// The circles whose centre's x lies in from .. to, top to bottom.
std::vector<SvgCircle> CirclesBetween(const SvgFigure& svg, double from, double to);

// The texts that read text exactly.
std::vector<SvgText> TextsReading(const SvgFigure& svg, const std::string& text);

// How the image fails to show rect in pen's colour: "" when the pixels 3
// pixels inside each edge (past the axis line over a bar's foot) and at the
// centre are exactly that colour and those 2 pixels beyond the middle of each
// edge are not; else which one is wrong. @pre rect is at least 8 pixels wide and high.
std::string RectMismatch(const QImage& image, const SvgRect& rect, const PlotPen& pen);
