#pragma once

#include <QString>

#include <filesystem>

// A file's name as a field shows it and as the system takes it, in the
// encoding of file names (QFile::encodeName): the two read back as each other.
std::filesystem::path PathOf(const QString& text);
QString PathText(const std::filesystem::path& path);
