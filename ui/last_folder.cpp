/*
 * Keeps one folder path in the user's settings between runs. Reader and writer must use the same
 * organization, application and key, or a remembered folder is not found again.
 */
#include "last_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

constexpr const char* kSettingsOrganization = "isotope-pattern-calculator";
constexpr const char* kSettingsApplication = "correction-window";
constexpr const char* kLastFolderKey = "lastFolder";

}  // namespace

QString LastFolder()
{
    const QSettings settings(QString::fromUtf8(kSettingsOrganization), QString::fromUtf8(kSettingsApplication));
    return settings.value(QString::fromUtf8(kLastFolderKey), QDir::homePath()).toString();
}

// Stores the folder part only: /data/run1.csv leaves /data.
void RememberFolderOf(const QString& file) { RememberFolder(QFileInfo(file).absolutePath()); }

void RememberFolder(const QString& folder)
{
    QSettings settings(QString::fromUtf8(kSettingsOrganization), QString::fromUtf8(kSettingsApplication));
    settings.setValue(QString::fromUtf8(kLastFolderKey), folder);
}
