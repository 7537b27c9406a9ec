#include "bitmap_file.h"

#include <QSaveFile>

namespace {

constexpr const char* kBitmapFormat = "BMP";

}  // namespace

std::optional<QString> WriteBitmapFile(const QImage& image, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (!image.save(&file, kBitmapFormat)) {
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString()
                                                                    : QStringLiteral("the image could not be encoded");
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}
