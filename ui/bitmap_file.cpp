#include "bitmap_file.h"

#include "saved_file.h"

#include <QSaveFile>

#include <cerrno>

namespace {

constexpr const char* kBitmapFormat = "BMP";

}  // namespace

std::optional<QString> WriteBitmapFile(const QImage& image, const QString& path)
{
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return WriteFailureReason(errno, path, file.errorString());
    errno = 0;
    if (!image.save(&file, kBitmapFormat)) {
        const int errorNumber = errno;
        const QString reason = file.error() != QFileDevice::NoError
                                   ? WriteFailureReason(errorNumber, path, file.errorString())
                                   : QStringLiteral("the image could not be encoded");
        file.cancelWriting();
        return reason;
    }
    errno = 0;
    if (!file.commit())
        return WriteFailureReason(errno, path, file.errorString());
    return std::nullopt;
}
