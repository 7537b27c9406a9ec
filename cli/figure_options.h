#pragma once

#include "figure_file.h"
#include "figure_layout.h"
#include "option_scanner.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

// The options of plot's figure: -o FILE, whose extension chooses SVG or PNG,
// --width N, --height N in pixels, and --cut for the window's calculation of
// a pattern instead of the exact one.
inline constexpr std::array<KnownOption, 4> kFigureKnownOptions = {{
    {"-o", "FILE"}, {"--width", "N"}, {"--height", "N"}, {"--cut", ""},
}};

struct FigureOptions {
    std::filesystem::path output;
    FigureFormat format = FigureFormat::Svg;
    FigureSize size = kDefaultFigureSize;
    bool cut = false;
};

// The figure options among scanned. Throws UsageError for a missing -o, an
// extension other than .svg and .png, a size that is not a whole number in
// 100 ... 10000, and --cut beside --exact.
FigureOptions FigureOptionsOf(const ScannedWords& scanned);

// scanned's words without the figure options, for the options parser of the
// command that calculates: every other option as NAME=VALUE (a flag as its
// name), then "--" and the values in their order.
std::vector<std::string> WordsWithoutFigureOptions(const ScannedWords& scanned);
