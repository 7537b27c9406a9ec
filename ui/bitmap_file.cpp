#include "bitmap_file.h"

#include "whole_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <filesystem>
#include <string_view>

namespace {

constexpr const char* kBitmapFormat = "BMP";

// The cause of a failed write in words a user understands.
QString failureReason(const FileWriteFailure& failure)
{
    if (!failure.kind.empty())
        return QString::fromStdString(failure.kind) + QStringLiteral(" of that name is in the way");
    switch (failure.error.value()) {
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
    return QString::fromStdString(FileWriteFailureText(failure));
}

}  // namespace

std::optional<QString> WriteBitmapFile(const QImage& image, const QString& path)
{
    // Encoded in memory first: Qt's image writer does not report every failed write.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, kBitmapFormat))
        return QStringLiteral("the image could not be encoded");
    const QByteArray name = QFile::encodeName(path);
    const std::optional<FileWriteFailure> failure =
        WriteWholeFile(std::filesystem::path(std::string(name.constData(), static_cast<std::size_t>(name.size()))),
                       std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (failure)
        return failureReason(*failure);
    return std::nullopt;
}
