#pragma once

#include "nice_steps.h"
#include "plot_geometry.h"

#include <cstddef>
#include <functional>
#include <optional>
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
// in the legend. With slotPens, bar i is drawn in slotPens[i] and the series
// has no legend entry (the slots name what the colours stand for). An error
// bar reaches errors[i] below and above value i, but not below 0 for a value
// of 0 or more (a share cannot be negative); points[i] are single values
// drawn as dots over bar i, such as the samples that a mean is taken over.
struct FigureSeries {
    std::string name;
    PlotPen pen;
    std::vector<double> values;  // one per slot; 0 draws no bar
    std::vector<PlotPen> slotPens = {};              // empty, or one per slot
    std::vector<std::optional<double>> errors = {};  // empty, or one per slot
    std::vector<std::vector<double>> points = {};    // empty, or one list per slot
};

// Side by side: the bars of a slot stand beside each other, in the order of
// the series. Stacked: they stand on each other from 0 up, first series at the
// foot, and every slot is labeled (turned when the labels do not fit side by side).
enum class BarArrangement { SideBySide, Stacked };

// A cell of a heat map: its column (an index of the slots), its row (an index
// of the rows, from the foot up), its value and its colour.
struct FigureCell {
    std::size_t column;
    std::size_t row;
    double value;
    PlotPen pen;
    std::string label;  // written in the cell, such as "40.0 %"
};

// What a figure shows, before it is laid out.
struct FigureContent {
    std::string title;
    std::string xTitle;
    std::string yTitle;
    std::vector<FigureSlot> slots;
    std::vector<FigureSeries> series;
    std::string note;  // written in the legend after the series, such as how they were calculated; may be empty
    BarArrangement arrangement = BarArrangement::SideBySide;
    // Every slot labeled, as a stacked figure's are, for slots whose labels
    // cannot be told from their neighbours' (peak names); otherwise the bars
    // side by side label every few slots where the labels do not fit.
    bool everySlotLabeled = false;
    // A heat map in place of bars, where cells are given: a column per slot,
    // a row per entry of rows from the foot up, each cell filled in its
    // colour with its label in it (places without a cell are left empty);
    // the series name the colours of its scale in the legend, their values unused.
    std::vector<FigureSlot> rows = {};
    std::vector<FigureCell> cells = {};
};

struct FigureSize {
    int width;
    int height;
};

// 1000 x 700 pixels: 84.7 x 59.3 mm at 300 dpi, one column of a journal page.
inline constexpr FigureSize kDefaultFigureSize{1000, 700};
inline constexpr int kSmallestFigureSide = 100;
inline constexpr int kLargestFigureSide = 10000;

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
    PlotPen pen;  // its colour
};

// A single value drawn as a dot of radius about its centre (x, y).
struct FigurePoint {
    double x;
    double y;
    double radius;
    std::size_t series;
    std::size_t slot;
    double value;
};

// An error bar: the vertical line from value - error to value + error, and a
// cap across each end.
struct FigureErrorBar {
    PlotLine line;  // from the lower end (y1) to the upper (y2)
    PlotLine lowerCap;
    PlotLine upperCap;
    std::size_t series;
    std::size_t slot;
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
    std::vector<FigureErrorBar> errorBars;
    std::vector<FigurePoint> points;
};

// In a stacked figure, a value above 0 is drawn at least this high (pixels
// at the default size), so that it stays visible; the tallest bar of its
// stack gives up what the thin ones gain, so that the stack's top is still
// at the sum of its values.
inline constexpr double kThinnestStackedBar = 3;

// The figure of content on size, text measured by textWidth. Text and strokes
// scale with the smaller of width / 1000 and height / 700. Only the slots from
// the first to the last with a value other than 0 are shown; a bar's height is
// its value's share of the y axis' span (in a stacked figure, but for the
// thinnest bars, see kThinnestStackedBar), and the axis covers the error bars
// and points as well. Throws CalculationError when no value is other than 0
// or one (an error or a point included) is not finite, for a negative value in
// a stacked figure, and when size leaves no room for the plot.
// @pre every series holds one value per slot (and so many pens, errors and
// point lists where it has them); the slots' keys ascend.
// A heat map (content.cells given) is laid out as a grid of equal cells
// filling the plot, each a bar of its cell's colour a little inside its
// place with its label in it, written smaller where it does not fit; the
// slots label the columns and the rows the rows, every one. It throws
// CalculationError for no cell, a cell value that is not finite, and when
// size leaves no room for the grid.
FigureLayout LayOutFigure(const FigureContent& content, FigureSize size, const TextWidth& textWidth);
