/*
 * Writes files through a temporary one and puts failures into words. WriteWholeFile first asks
 * NotARegularFile whether the target may be replaced, then opens, writes and commits; a step that
 * fails hands errno and Qt's message to WriteFailureReason, which falls back on Qt's message when
 * the number says nothing.
 */
#include "saved_file.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

// Qt's own text is kept where no error number tells; it says "Unknown error" for a
// disk that fills up during the write.
QString WriteFailureReason(int errorNumber, const QString& path, const QString& qtReason)
{
    switch (errorNumber) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return QStringLiteral("no space left on the device");
    case EACCES:
    case EPERM:
        return QStringLiteral("no permission to write there");
    case EROFS:
        return QStringLiteral("the device is read-only");
    case ENAMETOOLONG:
        return QStringLiteral("the name is too long");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("the directory does not exist");
    case EISDIR:
        return QStringLiteral("a directory of that name is in the way");
    case EFBIG:
        return QStringLiteral("the file is too large for the device");
    case EIO:
        return QStringLiteral("the device reported an error");
    default:
        break;
    }
    // Qt finds a directory in the way before any system call fails.
    if (QFileInfo(path).isDir())
        return QStringLiteral("a directory of that name is in the way");
    return qtReason;
}


std::optional<QString> NotARegularFile(const QString& path)
{
    const QFileInfo info(path);
    // A path where nothing exists passes, since the write will create the file.
    if (!info.exists() || info.isFile())
        return std::nullopt;
    if (info.isDir())
        return QStringLiteral("a directory of that name is in the way");
    return QStringLiteral("something other than a regular file is there (a named pipe, a device ...)");
}

std::optional<QString> WriteWholeFile(const QByteArray& bytes, const QString& path)
{
    if (const std::optional<QString> inTheWay = NotARegularFile(path))
        return inTheWay;
    QSaveFile file(path);
    // Successful calls need not reset errno, so an older error could be reported as the cause.
    // Zero matches no case and leads to Qt's text.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return WriteFailureReason(errno, path, file.errorString());
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        // The reason is fetched before cancelWriting, whose own system calls may change errno.
        const QString reason = WriteFailureReason(errno, path, file.errorString());
        file.cancelWriting();
        return reason;
    }
    errno = 0;
    // Only commit puts the new content at path; until then an existing file keeps its old bytes.
    if (!file.commit())
        return WriteFailureReason(errno, path, file.errorString());
    return std::nullopt;
}
