#include "model/ProjectFile.h"
#include "platform/PathIdentity.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

namespace tesk {
namespace {

bool failWith(QString* error, const QString& message)
{
    if (error) {
        *error = message;
    }
    return false;
}

// The project folder of a file path, also for a relative path.
QDir projectFolderOf(const QString& path)
{
    return QDir(QFileInfo(path).absolutePath());
}

} // namespace

bool saveProject(const QString& path, const Project& project, QString* error)
{
    if (!project.valid()) {
        return failWith(error, QStringLiteral("工程素材、片段或画布设置无效。"));
    }
    const QString target = QFileInfo(path).absoluteFilePath();
    for (const Asset& asset : project.assets) {
        if (platform::samePath(target, QFileInfo(asset.path).absoluteFilePath())) {
            return failWith(error, QStringLiteral("工程文件不能覆盖素材。"));
        }
    }

    const QByteArray bytes = QJsonDocument(projectJson(project, projectFolderOf(path))).toJson(QJsonDocument::Compact);
    if (bytes.size() > kMaxProjectFileBytes) {
        return failWith(error, QStringLiteral("工程数据过大，无法保存。"));
    }

    // The old file is replaced only by a successful commit.
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        return failWith(error, file.errorString());
    }
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failWith(error, reason);
    }
    if (!file.commit()) {
        return failWith(error, file.errorString());
    }
    return true;
}

bool loadProject(const QString& path, Project& output, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return failWith(error, file.errorString());
    }
    const QString tooLarge = QStringLiteral("工程文件过大。");
    if (file.size() > kMaxProjectFileBytes) {
        return failWith(error, tooLarge);
    }
    // Never more than one byte past the limit, so a file that grows while it is
    // read, or a device without a size, cannot slip a larger text in.
    QByteArray bytes = file.read(file.size() + 1);
    if (bytes.size() <= kMaxProjectFileBytes && !file.atEnd()) {
        bytes += file.read(kMaxProjectFileBytes + 1 - bytes.size());
    }
    if (bytes.size() > kMaxProjectFileBytes) {
        return failWith(error, tooLarge);
    }
    if (file.error() != QFileDevice::NoError) {
        return failWith(error, file.errorString());
    }

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        return failWith(error, QStringLiteral("工程文件格式错误。"));
    }

    Project project;
    if (!readProjectJson(document.object(), projectFolderOf(path), project, error)) {
        return false;
    }
    project.migrateCompoundDrafts();
    output = project;
    return true;
}

} // namespace tesk
