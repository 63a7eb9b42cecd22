/*
 * Creates the shared transparent picture that layer clips show, adds adjustment layers to a
 * project and reads and names their presets. The picture's path ties the parts together: the file
 * is made at it, and a layer reuses the asset that already has it. File work and project edits are
 * separate calls, so adding a layer does not check that the picture exists.
 */
#include "editor/Canvas/AdjustmentLayers.h"

#include "model/settings/ColorGrade.h"
#include "platform/AtomicFile.h"
#include "platform/PathIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>

namespace tesk {

namespace {

// Asks about the entry itself, so a link whose target is missing still counts.
bool isLink(const QString& path)
{
    return QFileInfo(path).isSymLink();
}

} // namespace

QString adjustmentCanvasPath(const QString& projectFolder)
{
    return layerCanvasPath(projectFolder, QStringLiteral("Media/Adjustments"));
}

QString layerCanvasPath(const QString& base, const QString& folder)
{
    return QDir(base).filePath(folder + QStringLiteral("/canvas.png"));
}

bool ensureAdjustmentCanvas(const QString& projectFolder)
{
    return ensureLayerCanvas(projectFolder, QStringLiteral("Media/Adjustments"));
}

bool ensureLayerCanvas(const QString& base, const QString& folder)
{
    const QDir root(base);
    const QString path = layerCanvasPath(base, folder);
    QString part;
    // Tests each prefix in turn, for example `Media` and then `Media/Adjustments`. This has to
    // come before mkpath, which would follow a link and create folders at its target.
    for (const QString& name : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        part = part.isEmpty() ? name : part + QLatin1Char('/') + name;
        if (isLink(root.filePath(part)))
            return false;
    }
    if (isLink(path) || !QDir().mkpath(root.filePath(folder)))
        return false;
    const QFileInfo canvas(path);
    // The content is not inspected: a file of any kind is accepted, while a folder of that name
    // fails.
    if (canvas.exists())
        return canvas.isFile();
    QImage image(2, 2, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so the fill is what makes it transparent.
    image.fill(Qt::transparent);
    return platform::saveImageAtomically(image, path, "PNG");
}

Asset layerCanvasAsset(const Project& project, const QString& canvasPath)
{
    Asset asset;
    asset.id = newId();
    asset.path = canvasPath;
    asset.durationMs = kAdjustmentAssetMs;
    asset.width = project.canvasWidth;
    asset.height = project.canvasHeight;
    asset.frameRate = project.canvasFrameRate;
    asset.stillImage = true;
    asset.internalGenerated = true;
    return asset;
}

bool addAdjustmentLayer(Project& project, const QString& canvasPath, qint64 start, const QString& name)
{
    // Runs before the limit is tested, so the project may be altered even when the result is
    // false.
    project.makeExplicit();
    if (project.videoLaneCount >= kMaxVideoLanes)
        return false;
    // Lanes count from 0, so the old count is the new top lane: with 3 lanes the layer goes on
    // lane 3 and the count becomes 4.
    const int lane = project.videoLaneCount;
    ++project.videoLaneCount;
    QString assetId;
    for (const Asset& asset : project.assets) {
        if (platform::samePath(asset.path, canvasPath))
            assetId = asset.id;
    }
    if (assetId.isEmpty()) {
        const Asset asset = layerCanvasAsset(project, canvasPath);
        project.assets.append(asset);
        assetId = asset.id;
    }
    Clip clip = makeClip(assetId, 0, kAdjustmentClipMs);
    clip.startMs = start;
    clip.lane = lane;
    clip.transform.visual = QJsonObject{{QStringLiteral("gradeAdjustmentLayer"), true}};
    project.clips.append(clip);
    // Replaces the asset's whole library entry. Layers share the asset, so the latest name stands.
    project.library.insert(assetId, QJsonObject{{QStringLiteral("name"), name}});
    return true;
}

QJsonArray readAdjustmentPresets(const QByteArray& stored)
{
    return QJsonDocument::fromJson(stored).array();
}

QJsonObject adjustmentPresetProperties(const QJsonObject& settings)
{
    QJsonObject properties;
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        if (colorProperty(it.key()) && colorSection(it.key()) != QLatin1String("Identity"))
            properties.insert(it.key(), it.value());
    }
    return properties;
}

QString adjustmentPresetName(const QString& name, const QString& numbered)
{
    if (name.trimmed().isEmpty())
        return numbered;
    // The length counts UTF-16 units. When unit 80 is the first half of a surrogate pair and more
    // follows, the name is cut to 79.
    qsizetype length = std::min<qsizetype>(name.size(), kPresetNameLength);
    // A character outside the basic plane is kept whole or not at all.
    if (length < name.size() && name.at(length - 1).isHighSurrogate())
        --length;
    return name.left(length);
}

} // namespace tesk
