/*
 * Walks a timeline's clips and texts and passes each path it finds to one helper, which makes it
 * relative to the folder or absolute again. The timeline is taken by value and the changed copy is
 * returned, so the caller's object stays as it was.
 */
#include "model/ProjectPaths.h"

#include <QJsonArray>
#include <QJsonValue>

namespace tesk {

namespace {

QString rewrittenPath(const QString& path, const QDir& directory, bool relative)
{
    if (relative) {
        return directory.relativeFilePath(path);
    }
    // Example: with the folder "/p/a", "../b.cube" becomes "/p/b.cube", while an absolute path
    // passes through untouched.
    if (QDir::isAbsolutePath(path)) {
        return path;
    }
    // Cleaned so that writing and reading again gives the same text.
    return QDir::cleanPath(directory.absoluteFilePath(path));
}

} // namespace

QJsonObject timelineVisionPaths(QJsonObject timeline, const QDir& directory, bool relative)
{
    static const QString pathKeys[]
        = {QStringLiteral("visionData"), QStringLiteral("portraitData"), QStringLiteral("gradeLutPath")};

    // Values read from Qt's JSON classes are copies, so each changed object has to be put back
    // into its parent, from the innermost outward, or the new path would be lost.
    QJsonArray clips = timeline.value(QStringLiteral("clips")).toArray();
    for (qsizetype i = 0; i < clips.size(); ++i) {
        QJsonObject clip = clips.at(i).toObject();
        QJsonObject transform = clip.value(QStringLiteral("transform")).toObject();
        QJsonObject visual = transform.value(QStringLiteral("visual")).toObject();
        for (const QString& key : pathKeys) {
            const QString path = visual.value(key).toString();
            // A missing or non-string value also reads as empty. It is skipped because an empty
            // path would otherwise resolve to the folder itself.
            if (!path.isEmpty()) {
                visual.insert(key, rewrittenPath(path, directory, relative));
            }
        }
        transform.insert(QStringLiteral("visual"), visual);
        clip.insert(QStringLiteral("transform"), transform);
        clips.replace(i, clip);
    }
    timeline.insert(QStringLiteral("clips"), clips);

    QJsonArray texts = timeline.value(QStringLiteral("texts")).toArray();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QJsonObject text = texts.at(i).toObject();
        QJsonObject subtitle = text.value(QStringLiteral("subtitle")).toObject();
        QJsonObject graphic = subtitle.value(QStringLiteral("graphic")).toObject();
        const QString path = graphic.value(QStringLiteral("path")).toString();
        if (path.isEmpty()) {
            continue;
        }
        graphic.insert(QStringLiteral("path"), rewrittenPath(path, directory, relative));
        subtitle.insert(QStringLiteral("graphic"), graphic);
        text.insert(QStringLiteral("subtitle"), subtitle);
        texts.replace(i, text);
    }
    timeline.insert(QStringLiteral("texts"), texts);
    return timeline;
}

} // namespace tesk
