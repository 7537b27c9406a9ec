#pragma once

#include "figure_reading.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <sstream>
#include <string>
#include <vector>

// What the tests of plot's figures share.

// No display, and a platform that needs one: plot must draw offscreen all the same.
inline const std::vector<std::string> kNoDisplay = {"QT_QPA_PLATFORM=xcb", "DISPLAY=", "WAYLAND_DISPLAY="};

// Column number column (from 0) of a tab-separated listing under its header,
// one value per row; an empty field reads as 0.
inline std::vector<double> TsvColumn(const std::string& tsv, std::size_t column)
{
    std::vector<double> values;
    std::istringstream lines(tsv);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string field;
        for (std::size_t c = 0; c <= column; ++c)
            std::getline(fields, field, '\t');
        double value = 0;
        std::from_chars(field.data(), field.data() + field.size(), value);
        values.push_back(value);
    }
    return values;
}

// values without their zeros, in their order.
inline std::vector<double> NonZero(const std::vector<double>& values)
{
    std::vector<double> kept;
    for (const double v : values)
        if (v != 0)
            kept.push_back(v);
    return kept;
}

inline double LargestOf(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

inline double TallestOf(const std::vector<SvgRect>& rects)
{
    double tallest = 0;
    for (const SvgRect& r : rects)
        tallest = std::max(tallest, r.height);
    return tallest;
}

class PlotCommand : public ::testing::Test {
protected:
    TempDir dir;
    std::string table = NaturalTablePath().string();
};
