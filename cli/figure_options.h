#pragma once

#include "figure_file.h"
#include "figure_layout.h"
#include "option_scanner.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The options of plot's figure, CommandOptions("plot"): -o FILE, whose
// extension chooses SVG or PNG, or -o DIR/ (a trailing slash) for a folder of
// figures in the format of --image; --width N, --height N in pixels; --title
// TEXT; --cut for the window's calculation of a pattern instead of the exact
// one; and those that choose what plot correct draws of a batch: the clusters
// of --sample and --metabolite, a figure per group of --group-by COLUMN,
// --stacked bars, --heat-map of MS/MS clusters.

// The figure's options that only plot correct takes.
inline constexpr std::array<std::string_view, 5> kBatchFigureOptions = {"--sample", "--metabolite", "--group-by",
                                                                         "--stacked", "--heat-map"};

struct FigureOptions {
    std::filesystem::path output;  // the file, or the folder when toFolder
    bool toFolder = false;
    FigureFormat format = FigureFormat::Svg;
    FigureSize size = kDefaultFigureSize;
    std::optional<std::string> title;
    bool cut = false;
    std::optional<std::string> sample;
    std::optional<std::string> metabolite;
    std::optional<std::string> groupBy;
    bool stacked = false;
    bool heatMap = false;  // MS/MS clusters as heat maps of their species
};

// The figure options among scanned. Throws UsageError for a missing -o, a
// file name whose extension is not .svg or .png, --image other than svg or png
// or beside a file name, a size that is not a whole number in 100 ... 10000,
// and --cut beside --exact.
FigureOptions FigureOptionsOf(const ScannedWords& scanned);

// scanned's words without the figure options, for the options parser of the
// command that calculates: every other option as NAME=VALUE (a flag as its
// name), then "--" and the values in their order.
std::vector<std::string> WordsWithoutFigureOptions(const ScannedWords& scanned);
