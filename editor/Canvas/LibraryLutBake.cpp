/*
 * Covers the parts of baking a colour table into a library asset that deal with names and project
 * data: checking the picked file, naming the results, and writing the outcome into the project.
 * The two functions that change the project look up the asset they need first and return false
 * before touching anything.
 */
#include "editor/Canvas/LibraryLutBake.h"

#include <QFileInfo>

namespace tesk {

bool cubeFileName(const QUrl& lut)
{
    if (!lut.isLocalFile())
        return false;
    const QString name = QFileInfo(lut.toLocalFile()).fileName();
    // Only the text after the last dot counts: "look.v2.CUBE" passes, a name without a dot does
    // not.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && name.mid(dot + 1).compare(QLatin1String("cube"), Qt::CaseInsensitive) == 0;
}

LibraryLutFiles libraryLutFiles(const QString& mediaFolder, const QString& id, bool still)
{
    LibraryLutFiles files;
    files.cubeName = id + QStringLiteral(".cube");
    files.cubePath = mediaFolder + QLatin1Char('/') + files.cubeName;
    files.output
        = mediaFolder + QStringLiteral("/lut-") + id + (still ? QStringLiteral(".png") : QStringLiteral(".mp4"));
    return files;
}

bool pointClipAtLutSource(Project& project, const QString& clipId, const QString& bakedId, const QString& sourceId)
{
    if (sourceId.isEmpty() || project.asset(sourceId) == nullptr)
        return false;
    static const QString sourceAsset = QStringLiteral("sourceAsset");
    for (Clip& clip : project.clips) {
        if (clip.id != clipId)
            continue;
        clip.assetId = sourceId;
        // Retimed media made from some other asset keeps its own source. True is returned even if
        // no clip had the id.
        if (clip.timing.value(sourceAsset).toString() == bakedId)
            clip.timing.insert(sourceAsset, sourceId);
    }
    return true;
}

bool applyLibraryLutBake(
    Project& project, const QString& assetId, const Asset& probed, const LutOrigin& origin, const QString& cubePath)
{
    auto found = std::find_if(
        project.assets.begin(), project.assets.end(), [&assetId](const Asset& asset) { return asset.id == assetId; });
    if (found == project.assets.end())
        return false;
    // The probed media under the asset's own id, no longer marked as made by the editor.
    *found = probed;
    found->id = assetId;
    found->internalGenerated = false;

    // A missing entry reads as an empty object, so the inserts below create it; other fields of an
    // existing entry survive.
    QJsonObject entry = project.library.value(assetId).toObject();
    entry.insert(QStringLiteral("lutOriginalPath"), origin.path);
    entry.insert(QStringLiteral("lutOriginalAsset"), origin.assetId);
    entry.insert(QStringLiteral("lut"), cubePath);
    // A name already stored as text is kept.
    if (!entry.value(QStringLiteral("name")).isString())
        entry.insert(QStringLiteral("name"), QFileInfo(origin.path).fileName());
    project.library.insert(assetId, entry);
    return true;
}

} // namespace tesk
