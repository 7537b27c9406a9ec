#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The cause of a failed write in words a user understands ("no space left on
// the device", "no permission to write there", "a directory of that name is
// in the way" ...), from the system's error number right after the failing
// call; qtReason for the rest.
QString WriteFailureReason(int errorNumber, const QString& path, const QString& qtReason);

// Why nothing may be written to path although something is there: "a directory
// of that name is in the way", or that it is no regular file (a named pipe, a
// device ...); symbolic links followed. Nothing when path is free or a regular file.
std::optional<QString> NotARegularFile(const QString& path);

// Writes bytes to path whole or not at all: they go to a temporary file beside
// it that replaces path only once complete, and only a regular file (or none)
// is replaced. Returns the reason of a failure in words, nothing on success.
std::optional<QString> WriteWholeFile(const QByteArray& bytes, const QString& path);
