#pragma once

#include "cluster_figures.h"
#include "figure_file.h"
#include "progress.h"

#include <cstddef>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

// Where each of figures goes in folder, in their order: its stem made unique
// as UniqueFileStems makes it, then format's extension ("S1_alanine.svg").
std::vector<std::filesystem::path> FigureFolderPaths(const std::vector<NamedFigure>& figures, FigureFormat format,
                                                     const std::filesystem::path& folder);

// What WriteFigureFolder did.
struct FigureFolderOutcome {
    std::size_t written = 0;            // files written whole
    std::vector<std::string> failures;  // WriteFigure's message for each file not written, in order
    bool stopped = false;               // stop came before the last figure was written
};

// Writes each of figures at size to its path of FigureFolderPaths with
// WriteFigure: a file that fails keeps what it held and the others are still
// written. stop is looked at before each file, so a stop leaves every file
// either written whole or untouched; progress hears (files done, figures)
// after each file. Other exceptions than CalculationError (std::bad_alloc)
// leave it. @pre folder exists; a FigureSession (or another Qt GUI application) exists.
FigureFolderOutcome WriteFigureFolder(const std::vector<NamedFigure>& figures, FigureSize size, FigureFormat format,
                                      const std::filesystem::path& folder, std::stop_token stop = {},
                                      const ProgressReport& progress = {});
