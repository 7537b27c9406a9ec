#pragma once

#include "figure_layout.h"

#include <cstddef>

// The bars of one slot of a figure being laid out, side by side or stacked,
// with their error bars and points.

// Where the bars of one slot stand: its centre and width, and the value
// scale.
struct SlotFrame {
    std::size_t slot;
    double centre;
    double width;
    double zeroY;
    double span;  // of the value axis, which the plot's height shows
};

// The lower end of an error bar: a value of 0 or more is a share that cannot
// be negative, so its bar ends at 0 at the lowest.
double ErrorBarFoot(double value, double error);

// The slot's bars stacked from 0 up, in the order of the series, each value
// above 0 at least thinnest high; the tallest gives up what the thin ones gain.
void LayOutStack(FigureLayout& layout, const FigureContent& content, const SlotFrame& frame, double thinnest);

// The slot's bars side by side, in the order of the series, centred on the
// slot, each with its error bar and points; scale is the figure's.
void LayOutSideBySide(FigureLayout& layout, const FigureContent& content, const SlotFrame& frame, double scale);
