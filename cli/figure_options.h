#pragma once

#include "figure_file.h"
#include "figure_layout.h"

#include <filesystem>
#include <string>
#include <vector>

// The options of plot: -o FILE (or --output FILE), whose extension chooses SVG
// or PNG, and --width N, --height N in pixels.
struct FigureOptions {
    std::filesystem::path output;
    FigureFormat format = FigureFormat::Svg;
    FigureSize size = kDefaultFigureSize;
};

// Takes the figure options out of words, from anywhere among them, and leaves
// the others in order. Throws UsageError for a missing -o, an extension other
// than .svg and .png, and a size that is not a whole number in 100 ... 10000.
FigureOptions TakeFigureOptions(std::vector<std::string>& words);
