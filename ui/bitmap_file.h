#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Writes image as a Windows bitmap (BMP) file to path. The bytes go to a
// temporary file beside it that replaces path only once complete, so a failed
// write leaves no damaged file and keeps an older one; a path that is, or
// leads to, anything but a regular file is left alone. Returns the reason of a
// failure in words for the user ("no space left on the device", "no permission
// to write there", "a directory of that name is in the way", "a named pipe
// (FIFO) of that name is in the way", "the name is too long" ...), nothing on
// success.
std::optional<QString> WriteBitmapFile(const QImage& image, const QString& path);
