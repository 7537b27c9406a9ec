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

struct SvgFigure {
    std::string title;  // the document's <title>
    double width = 0;   // the view box
    double height = 0;
    std::vector<SvgRect> rects;
    std::vector<SvgText> texts;
};

// The rects and texts of an SVG file as QSvgGenerator writes them: each
// element's fill and turn come from its enclosing <g>. Records a failure for
// a file that is missing or not well-formed XML.
SvgFigure ReadSvgFigure(const std::filesystem::path& path);

// "#00ff00" for pen's colour.
std::string FillOf(const PlotPen& pen);

// The rects filled in pen's colour, left to right.
std::vector<SvgRect> RectsFilled(const SvgFigure& svg, const PlotPen& pen);

// The texts that read text exactly.
std::vector<SvgText> TextsReading(const SvgFigure& svg, const std::string& text);

// How the image fails to show rect in pen's colour: "" when the pixels 3
// pixels inside each edge (past the axis line over a bar's foot) and at the
// centre are exactly that colour and those 2 pixels beyond the middle of each
// edge are not; else which one is wrong. @pre rect is at least 8 pixels wide and high.
std::string RectMismatch(const QImage& image, const SvgRect& rect, const PlotPen& pen);
