#pragma once

#include "labeled_mixture.h"
#include "plot_geometry.h"

#include <cstdint>
#include <vector>

// Where the red bars of a labeled mixture stand on pctGraf, drawn over the
// native plot in its user coordinates.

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

// The pen of the bars, and the pen and line that redraw the x axis over their
// feet once every bar is drawn; the surface is left with the axis pen.
inline constexpr PlotPen kLabeledBarPen{255, 0, 0, 2};
inline constexpr PlotPen kAxisRedrawPen{0, 0, 0, 1};
inline constexpr PlotLine kAxisRedrawLine{0, 0, 100, 0};

// One bar for every value above 0, in the order of values, at MixtureBarX: one
// unit right of the native bar of that mass.
std::vector<LabeledBar> LabeledBars(const std::vector<MixtureValue>& values, std::int16_t BaseMass);
