/*
 * Converts both ways between Qt text and filesystem paths, using Qt's encoding of file names.
 */
#include "path_text.h"

#include <QByteArray>
#include <QFile>

std::filesystem::path PathOf(const QString& text) { return std::filesystem::path(QFile::encodeName(text).toStdString()); }

QString PathText(const std::filesystem::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.native())); }
