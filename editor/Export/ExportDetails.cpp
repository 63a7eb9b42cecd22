/*
 * Collects what surrounds an export: the target folder, the encoder preference and the values the
 * dialog opens with. timelineExportDetails takes the remembered folder or builds the default from
 * moviesFolder and defaultExportFolder, while the two remembering functions write one used folder
 * and tidy the stored list.
 */
#include "editor/Export/ExportDetails.h"

#include "app/Preferences.h"
#include "app/UiLanguage.h"
#include "app/UserLibraries.h"
#include "editor/Export/ExportEstimate.h"
#include "model/Project.h"
#include "platform/PathIdentity.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>

namespace tesk {

QString defaultExportFolder(const QString& moviesFolder, const QString& projectName)
{
    // The name is cleaned first and cut second, so a cleaned name of 130 units keeps its first
    // 100.
    return QDir(moviesFolder).filePath(QStringLiteral("TESK/") + exportOutputName(projectName).left(100));
}

QString moviesFolder()
{
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    return movies.isEmpty() ? QDir::homePath() + QStringLiteral("/Videos") : movies;
}

QVariantMap timelineExportDetails(const Project& project, const QString& projectName, const QString& rememberedFolder)
{
    QString folder = rememberedFolder;
    if (folder.isEmpty())
        folder = defaultExportFolder(moviesFolder(), projectName);
    // Creates missing parents such as TESK too, and changes nothing when the folder exists.
    QDir().mkpath(folder);
    const UiLanguage* language = UiLanguage::instance();
    const QString timeline
        = language ? language->timelineName(project.timelineName, project.timelineNameDefault) : project.timelineName;
    return {{QStringLiteral("timeline"), timeline}, {QStringLiteral("name"), projectName},
        {QStringLiteral("folder"), QUrl::fromLocalFile(folder)}, {QStringLiteral("duration"), project.length()},
        {QStringLiteral("width"), project.canvasWidth}, {QStringLiteral("height"), project.canvasHeight},
        {QStringLiteral("fps"), project.canvasFrameRate}, {QStringLiteral("subtitles"), !project.texts.isEmpty()}};
}

void rememberSelectionExportFolder(UserLibraries& libraries, const QString& folder)
{
    // Kept beside the projects' folders under a key no project path can have.
    libraries.saveExportFolder(QStringLiteral("selection:") + QDir::cleanPath(folder), folder);
}

EncoderChoice exportEncoderChoice()
{
    EncoderChoice choice;
    choice.hardware = Preferences::storedValue(QStringLiteral("hardwareEncoding")).toBool();
    // The struct's own default serves as the fallback, so an absent setting leaves the encoder as
    // it was.
    choice.encoder = Preferences::storedValue(QStringLiteral("availableEncoder"), choice.encoder).toString();
    return choice;
}

QStringList rememberedExportFolders(const QStringList& stored)
{
    QStringList folders;
    for (const QString& entry : stored) {
        const QString folder = QDir::cleanPath(entry);
        // The first spelling of a folder wins: "/a/b/" and "/a/b" both clean to "/a/b" and leave
        // one entry.
        const bool known = std::any_of(
            folders.cbegin(), folders.cend(), [&](const QString& other) { return platform::samePath(other, folder); });
        if (!folder.isEmpty() && !known)
            folders.append(folder);
    }
    return folders;
}

} // namespace tesk
