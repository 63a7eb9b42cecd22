#include "model/AssetsInUse.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonValue>

namespace tesk {

namespace {

void addIfSet(QSet<QString>& ids, const QString& id)
{
    if (!id.isEmpty())
        ids.insert(id);
}

QString stringOf(const QJsonObject& object, const QString& key)
{
    return object.value(key).toString();
}

// What one clip record refers to, typed or from a snapshot alike. The separated sound's source
// counts only for keeping: the timeline does not play it.
void addClipReferences(QSet<QString>& ids, const QString& assetId, const QJsonObject& timing,
    const QJsonObject& audioSettings, AssetUse use)
{
    addIfSet(ids, assetId);
    addIfSet(ids, stringOf(timing, QStringLiteral("sourceAsset")));
    if (use != AssetUse::OnTimeline)
        addIfSet(ids, stringOf(audioSettings, QStringLiteral("separationSourceAsset")));
}

void addSnapshotReferences(QSet<QString>& ids, const QJsonObject& snapshot)
{
    for (const QString& array : {QStringLiteral("clips"), QStringLiteral("music")}) {
        for (const QJsonValue& value : snapshot.value(array).toArray()) {
            const QJsonObject clip = value.toObject();
            addClipReferences(ids, stringOf(clip, QStringLiteral("assetId")),
                clip.value(QStringLiteral("timing")).toObject(), clip.value(QStringLiteral("audioSettings")).toObject(),
                AssetUse::Kept);
        }
    }
}

// The originals of effect-processed media by asset id. One walk over the library: it runs after
// every change, and a look-up per clip in a library of every asset costs more.
QHash<QString, QString> effectSources(const QJsonObject& library)
{
    QHash<QString, QString> sources;
    for (auto it = library.begin(); it != library.end(); ++it) {
        const QString source = stringOf(it.value().toObject(), QStringLiteral("effectSourceAsset"));
        if (!source.isEmpty())
            sources.insert(it.key(), source);
    }
    return sources;
}

QSet<QString> onTimeline(const Project& project)
{
    QSet<QString> ids;
    const QHash<QString, QString> sources = effectSources(project.library);
    for (const Clip& clip : project.clips) {
        addClipReferences(ids, clip.assetId, clip.timing, clip.audioSettings, AssetUse::OnTimeline);
        if (!sources.isEmpty())
            addIfSet(ids, sources.value(clip.assetId));
    }
    for (const MusicClip& clip : project.music)
        addClipReferences(ids, clip.assetId, clip.timing, clip.audioSettings, AssetUse::OnTimeline);
    return ids;
}

// What the timelines reach, for keeping (`Kept`) or for clearing (`Placed`).
QSet<QString> reached(const Project& project, AssetUse use)
{
    QSet<QString> ids;
    if (use == AssetUse::Kept) {
        for (const Asset& asset : project.assets) {
            if (!asset.internalGenerated)
                ids.insert(asset.id);
        }
    }
    for (const Clip& clip : project.clips)
        addClipReferences(ids, clip.assetId, clip.timing, clip.audioSettings, use);
    for (const MusicClip& clip : project.music)
        addClipReferences(ids, clip.assetId, clip.timing, clip.audioSettings, use);
    for (const QJsonObject& snapshot : project.otherTimelines)
        addSnapshotReferences(ids, snapshot);
    if (use == AssetUse::Kept) {
        // A converted voice keeps the asset it was made from, once, before the chains below.
        const QJsonObject voices = project.library.value(QStringLiteral("audioResources")).toObject();
        for (auto it = voices.begin(); it != voices.end(); ++it) {
            const QJsonObject voice = it.value().toObject();
            if (ids.contains(stringOf(voice, QStringLiteral("voiceResult"))))
                addIfSet(ids, stringOf(voice, QStringLiteral("voiceBase")));
        }
    }
    // Keeping follows chains of LUT bakes; clearing follows every origin, since removing an
    // origin removes what was made from it. Compounds inside compounds count to any depth.
    static const QStringList lutOrigin{QStringLiteral("lutOriginalAsset")};
    const QStringList& origins = use == AssetUse::Kept ? lutOrigin : assetOriginKeys();
    for (qsizetype before = -1; before != ids.size();) {
        before = ids.size();
        for (const Asset& asset : project.assets) {
            if (!ids.contains(asset.id))
                continue;
            addSnapshotReferences(ids, project.compoundState(asset.id));
            const QJsonObject entry = project.library.value(asset.id).toObject();
            for (const QString& key : origins)
                addIfSet(ids, stringOf(entry, key));
        }
    }
    return ids;
}

} // namespace

QSet<QString> assetIdsInUse(const Project& project, AssetUse use)
{
    return use == AssetUse::OnTimeline ? onTimeline(project) : reached(project, use);
}

const QStringList& assetOriginKeys()
{
    static const QStringList keys{QStringLiteral("lutOriginalAsset"), QStringLiteral("speedSourceAsset"),
        QStringLiteral("effectSourceAsset"), QStringLiteral("separationSourceAsset")};
    return keys;
}

} // namespace tesk
