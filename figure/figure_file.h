#pragma once

#include "figure_layout.h"

#include <filesystem>
#include <optional>

enum class FigureFormat { Svg, Png };

// The format that path's extension names: ".svg" or ".png" in any case.
std::optional<FigureFormat> FigureFormatOf(const std::filesystem::path& path);

// Lays out content on size and writes it to path: SVG as vector drawing
// size.width x size.height units at 300 dpi, PNG as that many pixels. A file
// at path is replaced at once: afterwards it holds either the whole figure or,
// after a failure, what it held before. Throws CalculationError naming path.
// @pre a FigureSession exists.
void WriteFigure(const FigureContent& content, FigureSize size, FigureFormat format,
                 const std::filesystem::path& path);
