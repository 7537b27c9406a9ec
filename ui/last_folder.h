#pragma once

#include <QString>

// The folder that a file was last chosen in or saved to from the correction
// window, remembered between runs (QSettings): its dialogs open there.

// The folder remembered; the home folder before any.
QString LastFolder();
// Remembers the folder that holds file.
void RememberFolderOf(const QString& file);
void RememberFolder(const QString& folder);
