/*
 * Holds one request to save a batch's figures into a folder, from the check of existing files to
 * the closing message. The target paths are worked out once, at construction, so the caller can
 * compare them with other files and ask replaceQuestion() before write() begins. write() turns
 * exceptions into the outcome's error, and endText() and failuresMessage() put that outcome into
 * words. The methods are const, so the object can be shared between the writing thread and the
 * window.
 */
#include "figure_folder_save.h"

#include "path_text.h"

#include <algorithm>
#include <exception>
#include <new>
#include <system_error>
#include <utility>

namespace {

constexpr std::size_t kFailuresShown = 5;  // of a folder's figures, in one message box

}  // namespace

// The paths are computed from the members, since the parameters have been moved from by then.
// Members are initialised in the order of their declaration, so paths_ has to be declared after
// figures_, format_ and folder_.
FigureFolderSave::FigureFolderSave(std::vector<NamedFigure> figures, std::size_t withoutFigure, FigureFormat format,
                                   QString folder)
    : figures_(std::move(figures)), withoutFigure_(withoutFigure), format_(format), folder_(std::move(folder)),
      paths_(FigureFolderPaths(figures_, format_, PathOf(folder_)))
{
}

QString FigureFolderSave::replaceQuestion() const
{
    std::vector<std::filesystem::path> taken;
    for (const std::filesystem::path& path : paths_) {
        std::error_code error;
        // Looks at the entry itself and does not follow a link, so a link whose target is gone
        // still counts as taken. A directory, or a link to one, does not count, nor does a path
        // whose status cannot be read.
        const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
        if (!error && std::filesystem::exists(status) && !std::filesystem::is_directory(path, error))
            taken.push_back(path);
    }
    if (taken.empty())
        return {};
    // The last arg() fills %3 and %4 in one pass, so a folder name that contains a percent sign
    // and a digit is not mistaken for a marker.
    return QStringLiteral("%1 of the %2 figures' files are in %3 already, such as %4. Replace them?")
        .arg(taken.size())
        .arg(figures_.size())
        .arg(folder_, PathText(taken.front().filename()));
}

QString FigureFolderSave::keptText() const
{
    return QStringLiteral("No figure written; the files in %1 are as they were.").arg(folder_);
}

QString FigureFolderSave::startText() const { return QStringLiteral("Writing %1 figures...").arg(figures_.size()); }

FigureFolderRunOutcome FigureFolderSave::write(std::stop_token stop, const ProgressReport& progress) const
{
    FigureFolderRunOutcome outcome;
    try {
        outcome.written = WriteFigureFolder(figures_, kDefaultFigureSize, format_, PathOf(folder_), stop, progress);
    } catch (const std::bad_alloc&) {
        outcome.error = QStringLiteral("The figures need more memory than there is; the files written so far "
                                       "are whole.");
    } catch (const std::exception& e) {
        outcome.error = QStringLiteral("Writing the figures failed: ") + QString::fromStdString(e.what());
    } catch (...) {
        outcome.error = QStringLiteral("Writing the figures failed for a reason it cannot name.");
    }
    return outcome;
}

QString FigureFolderSave::endText(const FigureFolderRunOutcome& outcome) const
{
    // For 10 figures, stopped after 4 with 1 failure and 2 clusters without a figure, this gives
    // "Cancelled: 4 of the 10 figures written to", the folder, "each whole, 1 could not be; 2
    // clusters had none (not corrected)."
    QString text = outcome.written.stopped ? QStringLiteral("Cancelled: %1 of the %2 figures written to %3, each whole")
                                                 .arg(outcome.written.written)
                                                 .arg(figures_.size())
                                                 .arg(folder_)
                                           : QStringLiteral("%1 figures written to %2")
                                                 .arg(outcome.written.written)
                                                 .arg(folder_);
    if (const std::size_t failed = outcome.written.failures.size(); failed > 0)
        text += QStringLiteral(", %1 could not be").arg(failed);
    return text + QStringLiteral("; %1 clusters had none (not corrected).").arg(withoutFigure_);
}

QString FigureFolderSave::failuresMessage(const FigureFolderRunOutcome& outcome) const
{
    const std::vector<std::string>& failures = outcome.written.failures;
    if (failures.empty())
        return {};
    QString message = QStringLiteral("%1 of the figures could not be written:").arg(failures.size());
    for (std::size_t f = 0; f < std::min(failures.size(), kFailuresShown); ++f)
        message += QStringLiteral("\n") + QString::fromStdString(failures[f]);
    // Keeps the message box small: 7 failures list five and end with "... and 2 more.", while
    // exactly 5 are listed without that line.
    if (failures.size() > kFailuresShown)
        message += QStringLiteral("\n... and %1 more.").arg(failures.size() - kFailuresShown);
    return message;
}
