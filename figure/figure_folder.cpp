/*
 * Writes a batch of figures into one folder and carries on past those that fail. FigureFolderPaths
 * works out the paths, and WriteFigureFolder walks figures and paths by the same index.
 */
#include "figure_folder.h"

#include "calculation_error.h"
#include "figure_file_names.h"

std::vector<std::filesystem::path> FigureFolderPaths(const std::vector<NamedFigure>& figures, FigureFormat format,
                                                     const std::filesystem::path& folder)
{
    std::vector<std::string> stems;
    stems.reserve(figures.size());
    for (const NamedFigure& figure : figures)
        stems.push_back(figure.stem);
    std::vector<std::filesystem::path> paths;
    paths.reserve(figures.size());
    // WriteFigureFolder relies on one stem for each figure, in the same order.
    for (const std::string& stem : UniqueFileStems(stems))
        paths.push_back(folder / (stem + FigureExtension(format)));
    return paths;
}

FigureFolderOutcome WriteFigureFolder(const std::vector<NamedFigure>& figures, FigureSize size, FigureFormat format,
                                      const std::filesystem::path& folder, std::stop_token stop,
                                      const ProgressReport& progress)
{
    // Named from the whole list before the first write, so a failure or a stop changes no later
    // name.
    const std::vector<std::filesystem::path> paths = FigureFolderPaths(figures, format, folder);
    FigureFolderOutcome outcome;
    for (std::size_t f = 0; f < figures.size(); ++f) {
        if (stop.stop_requested()) {
            outcome.stopped = true;
            break;
        }
        try {
            WriteFigure(figures[f].content, size, format, paths[f]);
            ++outcome.written;
        } catch (const CalculationError& e) {
            outcome.failures.emplace_back(e.what());
        }
        // A failed file counts as done too: with three figures and the second failing, progress
        // still hears 1, 2 and 3.
        if (progress)
            progress(f + 1, figures.size());
    }
    return outcome;
}
