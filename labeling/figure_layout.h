#pragma once

#include "plot_geometry.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The arithmetic of a figure for a paper: a bar chart with a title, a legend
// row, a y axis with a value scale and an x axis with one slot per mass (or
// M+k). Everything is in pixels of the figure, (0, 0) at its top-left corner,
// y downward. Drawing it is left to a painter.

// One place on the x axis: a nominal mass or a mass shift k of M+k. key orders
// the slots and picks the labeled ones (multiples of the label step).
struct FigureSlot {
    int key;
    std::string label;  // "180", "M+2"
};

// One kind of bar, drawn in pen's colour (its width is not used) and named
// in the legend.
struct FigureSeries {
    std::string name;
    PlotPen pen;
    std::vector<double> values;  // one per slot; 0 draws no bar
};

// What a figure shows, before it is laid out.
struct FigureContent {
    std::string title;
    std::string xTitle;
    std::string yTitle;
    std::vector<FigureSlot> slots;
    std::vector<FigureSeries> series;
    std::string note;  // written in the legend after the series, such as how they were calculated; may be empty
};

struct FigureSize {
    int width;
    int height;
};

// 1000 x 700 pixels: 84.7 x 59.3 mm at 300 dpi, one column of a journal page.
inline constexpr FigureSize kDefaultFigureSize{1000, 700};
inline constexpr int kSmallestFigureSide = 100;
inline constexpr int kLargestFigureSide = 10000;

// A value axis from min to max (min <= 0 <= max) in intervals of step:
// min = -below * step and max = above * step.
struct ValueAxis {
    double min;
    double max;
    double step;
    int below;
    int above;
};

// The axis with the fewest intervals, at most maxIntervals, of a step 1, 2 or
// 5 times a power of ten that covers smallest..largest and 0: (0, 100, 6)
// gives 0..100 in steps of 20, (0, 0.62, 6) 0..0.8 in steps of 0.2.
// @pre smallest <= largest, smallest < 0 or largest > 0, both finite, maxIntervals >= 1.
ValueAxis NiceValueAxis(double smallest, double largest, int maxIntervals);

// The smallest label step 1, 2, 5, 10, 20, 50 ... whose labels keep apart:
// step * slotWidth >= labelWidth. @pre slotWidth > 0.
int NiceLabelStep(double slotWidth, double labelWidth);

// The width in pixels of text written in the figure's font at pixelSize.
using TextWidth = std::function<double(const std::string& text, int pixelSize)>;

struct FigureRect {
    double x;
    double y;
    double width;
    double height;
};

enum class TextAlign { Left, Center, Right };

// A text vertically centred in box and aligned in it; a vertical text is
// turned a quarter left about the box's centre, box being its unturned extent.
struct FigureText {
    std::string text;
    FigureRect box;
    int pixelSize;
    TextAlign align = TextAlign::Center;
    bool bold = false;
    bool vertical = false;
};

struct FigureBar {
    FigureRect rect;
    std::size_t series;
    std::size_t slot;
    double value;
};

struct LegendEntry {
    FigureRect swatch;
    FigureText text;
    std::size_t series;
};

struct FigureLayout {
    FigureSize size;
    FigureRect plot;           // the area inside the axes
    ValueAxis yAxis;
    double strokeWidth;        // axes and ticks
    FigureText title;
    std::vector<LegendEntry> legend;
    FigureText note;              // after the legend's entries, in its flow; empty text when there is none
    std::vector<PlotLine> axes;   // the y axis, the x axis at the plot's foot, and the 0 line if min < 0
    std::vector<PlotLine> ticks;
    std::vector<FigureText> tickLabels;
    FigureText xTitle;
    FigureText yTitle;
    std::vector<FigureBar> bars;
};

// The figure of content on size, text measured by textWidth. Text and strokes
// scale with the smaller of width / 1000 and height / 700. Only the slots from
// the first to the last with a value other than 0 are shown; a bar's height is
// its value's share of the y axis' span, the series of a slot stand side by side.
// Throws CalculationError when no value is other than 0 or one is not finite,
// and when size leaves no room for the plot.
// @pre every series holds one value per slot; the slots' keys ascend.
FigureLayout LayOutFigure(const FigureContent& content, FigureSize size, const TextWidth& textWidth);
