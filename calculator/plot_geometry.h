#pragma once

#include "labeled_mixture.h"

#include <cstdint>
#include <string>
#include <vector>

// The spectrum plot's arithmetic in its user coordinates: x grows to the right,
// y upward; the axes run from (0, 0) to (100, 0) and to (0, 100).

// A user coordinate system by the values at the surface's four edges.
struct PlotScale {
    double left;
    double top;
    double right;
    double bottom;
};

// x from -10 (left edge) to 110 (right edge), y from 110 (top) to -10 (bottom).
inline constexpr PlotScale kSpectrumScale{-10.0, 110.0, 110.0, -10.0};

struct PlotLine {
    double x1;
    double y1;
    double x2;
    double y2;
};

// A tick of the mass axis with the label under it: the label's top-left corner
// goes to (labelX, labelY).
struct AxisMark {
    PlotLine tick;
    double labelX;
    double labelY;
    std::string label;
};

// x of the native bar of mass: 10 for firstMass (the lightest native mass), 5 per
// mass unit above it; 14 gives 10 and 15 gives 15 when firstMass is 14.
double NativeBarX(double mass, double firstMass);

// x of the labeled mixture's bar of mass, one unit right of the native bar of the
// same mass: (mass - baseMass) * 5 + 11, a whole number.
int MixtureBarX(int mass, int baseMass);

// The x axis (0, 0)-(100, 0) and the y axis (0, 0)-(0, 100).
std::vector<PlotLine> SpectrumAxes();

// The four labeled ticks at x = 10, 35, 60, 85 from y = 0 down to -3, labeled
// axisStartMass, +5, +10, +15 at (x - 3, -4).
std::vector<AxisMark> MajorAxisMarks(int axisStartMass);

// The 18 ticks at x = 10, 15 ... 95 from y = 0 down to -2, one per mass unit.
std::vector<PlotLine> MinorTicks();

// A whole number as the plot writes it: a blank (the place of the sign) or "-",
// the digits and a trailing blank: 14 gives " 14 ", -3 gives "-3 ".
std::string AxisLabelText(int mass);

// A point on the surface in pixels, (0, 0) at its top-left corner.
struct PixelPoint {
    double x;
    double y;
};

// Where the user point (x, y) falls on a surface of widthPixels x heightPixels
// under scale; the edges map to 0 and to the width (height).
PixelPoint UserToPixel(const PlotScale& scale, double x, double y, int widthPixels, int heightPixels);

// The red bars of a labeled mixture, drawn over the native plot in its user
// coordinates.

// A bar from (x, 0) up to (x, height).
struct LabeledBar {
    int x;
    float height;
};

// A pen: color as red, green, blue (0..255) and width in pixels.
struct PlotPen {
    int red;
    int green;
    int blue;
    int width;
};

// The pen of the native bars: green, 2 pixels.
inline constexpr PlotPen kNativeBarPen{0, 255, 0, 2};

// The pen of the bars, and the pen and line that redraw the x axis over their
// feet once every bar is drawn; the surface is left with the axis pen.
inline constexpr PlotPen kLabeledBarPen{255, 0, 0, 2};
inline constexpr PlotPen kAxisRedrawPen{0, 0, 0, 1};
inline constexpr PlotLine kAxisRedrawLine{0, 0, 100, 0};

// One bar for every value above 0, in the order of values, at MixtureBarX: one
// unit right of the native bar of that mass.
std::vector<LabeledBar> LabeledBars(const std::vector<MixtureValue>& values, std::int16_t BaseMass);
