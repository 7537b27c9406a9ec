#pragma once

#include "labeled_mixture.h"

#include <cstdint>
#include <vector>

// Where the red bars of a labeled mixture stand on pctGraf, in the plot's user
// coordinates (x -10..110, y -10..110, y upward), drawn over the native plot.

// A bar from (x, 0) up to (x, height).
struct LabeledBar {
    int x;
    float height;
};

struct MixturePlotLine {
    float x1;
    float y1;
    float x2;
    float y2;
};

// A pen: color as red, green, blue (0..255) and width in pixels.
struct MixturePlotPen {
    int red;
    int green;
    int blue;
    int width;
};

// The pen of the bars, and the pen and line that redraw the x axis over their
// feet once every bar is drawn; the surface is left with the axis pen.
inline constexpr MixturePlotPen kLabeledBarPen{255, 0, 0, 2};
inline constexpr MixturePlotPen kAxisRedrawPen{0, 0, 0, 1};
inline constexpr MixturePlotLine kAxisRedrawLine{0, 0, 100, 0};

// One bar for every value above 0, in the order of values, at
// x = (mass - BaseMass) × 5 + 11: one unit right of the native bar of that mass.
std::vector<LabeledBar> LabeledBars(const std::vector<MixtureValue>& values, std::int16_t BaseMass);
