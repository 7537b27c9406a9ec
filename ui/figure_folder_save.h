#pragma once

#include "cluster_figures.h"
#include "figure_file.h"
#include "figure_folder.h"
#include "progress.h"

#include <QString>

#include <cstddef>
#include <filesystem>
#include <stop_token>
#include <vector>

// What writing a folder of figures off the user-interface thread gives: what
// WriteFigureFolder did, and the message of a failure that ended it early
// (memory), else empty.
struct FigureFolderRunOutcome {
    FigureFolderOutcome written;
    QString error;
};

// Save all figures...: the figures of the batch shown, one file per corrected
// cluster, into a folder the user picked, with the window's words on it.
class FigureFolderSave {
public:
    // figures into folder in format; withoutFigure clusters of the batch have none.
    FigureFolderSave(std::vector<NamedFigure> figures, std::size_t withoutFigure, FigureFormat format, QString folder);

    // Where the figures' files go, in their order (FigureFolderPaths).
    const std::vector<std::filesystem::path>& paths() const { return paths_; }
    // The question to ask before replacing the files that are in the folder
    // already; empty when there are none (a folder of such a name is no file:
    // writing over it fails and says so).
    QString replaceQuestion() const;
    // The status line when the files stay as they were, the question answered No.
    QString keptText() const;
    QString startText() const;

    // Writes the figures at the figures' default size with WriteFigureFolder:
    // touches no widget and lets no exception out. stop is honoured between
    // files; progress hears of each file. @pre the process has its QApplication.
    FigureFolderRunOutcome write(std::stop_token stop, const ProgressReport& progress) const;
    // The status line after the save: how many figures were written, could
    // not be, and how many clusters had none.
    QString endText(const FigureFolderRunOutcome& outcome) const;
    // The message naming the files that could not be written (the first few); empty for none.
    QString failuresMessage(const FigureFolderRunOutcome& outcome) const;

private:
    std::vector<NamedFigure> figures_;
    std::size_t withoutFigure_;
    FigureFormat format_;
    QString folder_;
    std::vector<std::filesystem::path> paths_;
};
