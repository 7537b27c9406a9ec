#pragma once

#include "figure_layout.h"

#include <filesystem>
#include <optional>

enum class FigureFormat { Svg, Png };

// The format that path's extension names: ".svg" or ".png" in any case.
std::optional<FigureFormat> FigureFormatOf(const std::filesystem::path& path);

// ".svg" or ".png".
const char* FigureExtension(FigureFormat format);

// Lays out content on size and writes it to path: SVG as vector drawing
// size.width x size.height units at 300 dpi, every text escaped, PNG as that
// many pixels. The figure is drawn in memory and written with WriteWholeFile:
// path afterwards holds either the whole figure or, after a failure, what it
// held before; what is no regular file is refused. Throws CalculationError
// naming path and the reason ("No space left on device").
// @pre a FigureSession exists.
void WriteFigure(const FigureContent& content, FigureSize size, FigureFormat format,
                 const std::filesystem::path& path);
