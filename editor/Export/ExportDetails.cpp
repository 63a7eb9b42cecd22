#include "editor/Export/ExportDetails.h"

#include "app/PreferenceKeys.h"
#include "app/UiLanguage.h"
#include "editor/Export/ExportEstimate.h"
#include "model/Project.h"
#include "platform/PathIdentity.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>

namespace tesk {

QString defaultExportFolder(const QString& moviesFolder, const QString& projectName)
{
    return QDir(moviesFolder).filePath(QStringLiteral("TESK/") + exportOutputName(projectName).left(100));
}

QString moviesFolder()
{
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    return movies.isEmpty() ? QDir::homePath() + QStringLiteral("/Videos") : movies;
}

QVariantMap timelineExportDetails(const Project& project, const QString& projectName, const QString& projectPath)
{
    QString folder = QSettings().value(exportFolderKey(projectPath)).toString();
    if (folder.isEmpty())
        folder = defaultExportFolder(moviesFolder(), projectName);
    QDir().mkpath(folder);
    const UiLanguage* language = UiLanguage::instance();
    const QString timeline
        = language ? language->timelineName(project.timelineName, project.timelineNameDefault) : project.timelineName;
    return {{QStringLiteral("timeline"), timeline}, {QStringLiteral("name"), projectName},
        {QStringLiteral("folder"), QUrl::fromLocalFile(folder)}, {QStringLiteral("duration"), project.length()},
        {QStringLiteral("width"), project.canvasWidth}, {QStringLiteral("height"), project.canvasHeight},
        {QStringLiteral("fps"), project.canvasFrameRate}, {QStringLiteral("subtitles"), !project.texts.isEmpty()}};
}

void rememberExportFolder(const QString& projectPath, const QString& folder)
{
    QSettings().setValue(exportFolderKey(projectPath), folder);
}

void rememberSelectionExportFolder(const QString& folder)
{
    // Kept beside the projects' folders under a key no project path can have.
    QSettings().setValue(exportFolderKey(QStringLiteral("selection:") + QDir::cleanPath(folder)), folder);
}

EncoderChoice exportEncoderChoice()
{
    const QSettings settings;
    EncoderChoice choice;
    choice.hardware = settings.value(preferenceSettingsKey(QStringLiteral("hardwareEncoding")), false).toBool();
    choice.encoder
        = settings.value(preferenceSettingsKey(QStringLiteral("availableEncoder")), choice.encoder).toString();
    return choice;
}

QStringList rememberedExportFolders()
{
    QSettings settings;
    settings.beginGroup(exportFoldersGroup());
    QStringList folders;
    for (const QString& key : settings.childKeys()) {
        const QString folder = QDir::cleanPath(settings.value(key).toString());
        const bool known = std::any_of(
            folders.cbegin(), folders.cend(), [&](const QString& other) { return platform::samePath(other, folder); });
        if (!folder.isEmpty() && !known)
            folders.append(folder);
    }
    return folders;
}

} // namespace tesk
