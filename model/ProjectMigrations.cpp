/*
 * Brings old project data into the current model: a single top-level media file becomes one asset
 * with clips on it, an automatic timeline name is recognised by its text, and clips on an
 * editor-made still get the adjustment flag. The functions share no state. The flagging step finds
 * assets by clip, so it needs a project whose assets and clips are already filled in.
 */
#include "model/ProjectMigrations.h"
#include "model/ProjectFile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonValue>

namespace tesk::projectmigrations {

bool readSingleMedia(const QJsonObject& json, int version, const QDir& projectFolder, Project& project, QString* error)
{
    Asset asset;
    asset.id = newId();
    asset.path = resolveProjectPath(json.value(QStringLiteral("source")).toString(), projectFolder);
    asset.durationMs = integer(json, QStringLiteral("durationMs"));
    asset.hasAudio = json.value(QStringLiteral("hasAudio")).toBool(false);
    // A file without a frame rate gets 30 and leaves the canvas rate alone. A value that is
    // present but not a number becomes -1 in both places.
    asset.frameRate = 30.0;
    if (json.contains(QStringLiteral("frameRate"))) {
        asset.frameRate = json.value(QStringLiteral("frameRate")).toDouble(-1.0);
        project.canvasFrameRate = asset.frameRate;
    }
    project.assets.append(asset);

    if (version == 1) {
        project.clips.append(
            makeClip(asset.id, integer(json, QStringLiteral("inMs")), integer(json, QStringLiteral("outMs"))));
        return true;
    }

    const QJsonValue clips = json.value(QStringLiteral("clips"));
    // An empty list is accepted and gives a project without clips. On failure the asset has
    // already been added, so the project is then only partly filled.
    if (!clips.isArray()) {
        if (error) {
            *error = QStringLiteral("工程缺少片段列表。");
        }
        return false;
    }
    for (const QJsonValue& element : clips.toArray()) {
        const QJsonObject object = element.toObject();
        Clip clip;
        clip.id = object.value(QStringLiteral("id")).toString();
        clip.inMs = integer(object, QStringLiteral("inMs"));
        clip.outMs = integer(object, QStringLiteral("outMs"));
        clip.assetId = asset.id;
        project.clips.append(clip);
    }
    return true;
}

bool generatedTimelineName(const QString& name, qint64 ordinal)
{
    // The ordinal counts from zero: ordinal 0 matches "时间线 1".
    return name == QStringLiteral("主时间线") || name == QStringLiteral("时间线 %1").arg(ordinal + 1);
}

void markAdjustmentLayers(Project& project)
{
    for (Clip& clip : project.clips) {
        const Asset* asset = project.asset(clip.assetId);
        if (!asset || !asset->internalGenerated || !asset->stillImage) {
            continue;
        }
        // Names compared exactly: these are the names the editor itself gave.
        const QFileInfo file(asset->path);
        if (file.fileName() == QStringLiteral("canvas.png") && file.dir().dirName() == QStringLiteral("Adjustments")) {
            clip.transform.visual.insert(QStringLiteral("gradeAdjustmentLayer"), true);
        }
    }
}

} // namespace tesk::projectmigrations
