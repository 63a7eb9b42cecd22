/*
 * Saves a project as compact JSON through one atomic write and loads it back through the JSON
 * reader. Both ways hand the project file's folder to the JSON code and keep the same size limit.
 * Each refusal leaves through failWith or the reader, as a false result with an optional message.
 */
#include "model/ProjectFile.h"
#include "platform/AtomicFile.h"
#include "platform/LocalFiles.h"
#include "platform/PathIdentity.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

namespace tesk {
namespace {

// The result is false in each case, so a caller can report and leave in one return statement; a
// null `error` drops the message.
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

bool saveProject(const QString& path, const Project& project, QString* error, QJsonObject* written)
{
    if (!project.valid()) {
        return failWith(error, QStringLiteral("工程素材、片段或画布设置无效。"));
    }
    // Both sides are made absolute first, so a relative path naming an asset is still caught.
    const QString target = QFileInfo(path).absoluteFilePath();
    for (const Asset& asset : project.assets) {
        if (platform::samePath(target, QFileInfo(asset.path).absoluteFilePath())) {
            return failWith(error, QStringLiteral("工程文件不能覆盖素材。"));
        }
    }

    const QJsonObject json = projectJson(project, projectFolderOf(path));
    const QByteArray bytes = QJsonDocument(json).toJson(QJsonDocument::Compact);
    if (bytes.size() > kMaxProjectFileBytes) {
        return failWith(error, QStringLiteral("工程数据过大，无法保存。"));
    }

    // The old file is replaced only by a successful commit.
    QString reason;
    if (!platform::writeFileAtomically(path, bytes, &reason)) {
        return failWith(error, reason);
    }
    // Filled only after the commit, so a failed save leaves the caller's object as it was.
    if (written) {
        *written = json;
    }
    return true;
}

bool loadProject(const QString& path, Project& output, QString* error)
{
    // Project files come from anywhere: a pipe or device in their place must not hold the read.
    const platform::FileRead read = platform::readRegularFile(path, kMaxProjectFileBytes);
    if (read.error == platform::FileReadError::TooLarge) {
        return failWith(error, QStringLiteral("工程文件过大。"));
    }
    if (!read.ok()) {
        return failWith(error, read.reason);
    }
    const QByteArray& bytes = read.bytes;

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // A top-level array parses without error, hence the separate test for an object.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        return failWith(error, QStringLiteral("工程文件格式错误。"));
    }

    // Read into a local project: on any failure `output` keeps its old content.
    Project project;
    if (!readProjectJson(document.object(), projectFolderOf(path), project, error)) {
        return false;
    }
    project.migrateCompoundDrafts();
    output = project;
    return true;
}

} // namespace tesk
