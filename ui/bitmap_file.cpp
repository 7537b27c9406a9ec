#include "bitmap_file.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace {

constexpr const char* kBitmapFormat = "BMP";

// The cause of a failed write in words a user understands, from the system's
// error number right after the failing call. Qt's own text is kept for the rest;
// it says "Unknown error" for a disk that fills up during the write.
QString failureReason(int errorNumber, const QString& path, const QString& qtReason)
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

}  // namespace

std::optional<QString> WriteBitmapFile(const QImage& image, const QString& path)
{
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return failureReason(errno, path, file.errorString());
    errno = 0;
    if (!image.save(&file, kBitmapFormat)) {
        const int errorNumber = errno;
        const QString reason = file.error() != QFileDevice::NoError
                                   ? failureReason(errorNumber, path, file.errorString())
                                   : QStringLiteral("the image could not be encoded");
        file.cancelWriting();
        return reason;
    }
    errno = 0;
    if (!file.commit())
        return failureReason(errno, path, file.errorString());
    return std::nullopt;
}
