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
    if (use == AssetUse::Kept)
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

QSet<QString> kept(const Project& project)
{
    QSet<QString> ids;
    for (const Asset& asset : project.assets) {
        if (!asset.internalGenerated)
            ids.insert(asset.id);
    }
    for (const Clip& clip : project.clips)
        addClipReferences(ids, clip.assetId, clip.timing, clip.audioSettings, AssetUse::Kept);
    for (const MusicClip& clip : project.music)
        addClipReferences(ids, clip.assetId, clip.timing, clip.audioSettings, AssetUse::Kept);
    for (const QJsonObject& snapshot : project.otherTimelines)
        addSnapshotReferences(ids, snapshot);
    // A converted voice keeps the asset it was made from, once, before the chains below.
    const QJsonObject voices = project.library.value(QStringLiteral("audioResources")).toObject();
    for (auto it = voices.begin(); it != voices.end(); ++it) {
        const QJsonObject voice = it.value().toObject();
        if (ids.contains(stringOf(voice, QStringLiteral("voiceResult"))))
            addIfSet(ids, stringOf(voice, QStringLiteral("voiceBase")));
    }
    // Compounds inside compounds and chains of LUT bakes, to any depth.
    for (qsizetype before = -1; before != ids.size();) {
        before = ids.size();
        for (const Asset& asset : project.assets) {
            if (!ids.contains(asset.id))
                continue;
            addSnapshotReferences(ids, project.compoundState(asset.id));
            addIfSet(ids, stringOf(project.library.value(asset.id).toObject(), QStringLiteral("lutOriginalAsset")));
        }
    }
    return ids;
}

} // namespace

QSet<QString> assetIdsInUse(const Project& project, AssetUse use)
{
    return use == AssetUse::OnTimeline ? onTimeline(project) : kept(project);
}

} // namespace tesk
