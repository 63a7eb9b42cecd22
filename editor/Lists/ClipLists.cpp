/*
 * Turns clips, music clips and their assets into the variant maps that timeline rows are made of.
 * ClipAssetFactsCache supplies the asset side and works out each asset once, from the listed
 * assets when it has them and otherwise from the project and the disk. clipMap and musicClipMap
 * share a common set of keys and add their own. clipMaps and musicClipMaps run them over a whole
 * project with a cache that lasts for that one call.
 */
#include "editor/Lists/ClipLists.h"

#include "model/settings/Speed.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonValue>
#include <QUrl>
#include <QVariantMap>

namespace tesk {

namespace {

// The marks of the effects rendered into the clip's media, in source form: the timeline words
// them as it shows the label, so a change of language rewords them.
QStringList effectMarks(const QJsonObject& entry)
{
    // Until effectReady is set the other flags are ignored, so a clip gets no mark for an effect
    // that is not yet in its media.
    if (!entry.value(QStringLiteral("effectReady")).toBool())
        return {};
    QStringList marks;
    if (entry.value(QStringLiteral("effectStabilized")).toBool())
        marks.append(QStringLiteral("[防抖] "));
    if (entry.value(QStringLiteral("effectMotion")).toBool())
        marks.append(QStringLiteral("[运动模糊] "));
    return marks;
}

// The keys clip and music rows share.
template <typename AnyClip> void insertCommon(QVariantMap& row, const AnyClip& clip, const ClipAssetFacts& facts)
{
    row.insert(QStringLiteral("id"), clip.id);
    row.insert(QStringLiteral("source"), facts.source);
    row.insert(QStringLiteral("missing"), facts.missing);
    row.insert(QStringLiteral("length"), clip.length());
    row.insert(QStringLiteral("inPoint"), clip.inMs);
    row.insert(QStringLiteral("outPoint"), clip.outMs);
    // The limit depends on the clip's timing as well as the media's duration; an asset that is not
    // present gives 0.
    row.insert(QStringLiteral("sourceDuration"),
        facts.present ? qint64(speedLimit(clip.timing, facts.durationMs)) : qint64(0));
    row.insert(QStringLiteral("lane"), clip.lane);
    row.insert(QStringLiteral("volume"), clip.volume);
    row.insert(QStringLiteral("enabled"), clip.enabled);
    row.insert(QStringLiteral("reversed"), clip.reversed);
    row.insert(QStringLiteral("groupId"), clip.groupId);
    row.insert(QStringLiteral("timing"), clip.timing.toVariantMap());
    row.insert(QStringLiteral("markers"), markerOffsets(clip.markers, clip.inMs, clip.outMs, clip.reversed));
}

QString displayName(const QJsonObject& entry, const Asset& asset)
{
    // Any string counts as a name, even an empty one. Only an entry without the key, or with a
    // value of another type, falls back to the file name.
    const QJsonValue name = entry.value(QStringLiteral("name"));
    if (name.isString())
        return name.toString();
    return QFileInfo(asset.path).fileName();
}

} // namespace

QString assetDisplayName(const Project& project, const Asset* asset)
{
    if (!asset)
        return {};
    return displayName(project.library.value(asset->id).toObject(), *asset);
}

// Gives marker positions relative to the clip's start as played, leaving out markers outside the
// trimmed range. With in 1000 and out 5000, a marker at 1500 gives 500, or 5000 - 1500 - 1 = 3499
// when reversed.
QVariantList markerOffsets(const QList<qint64>& markers, qint64 inMs, qint64 outMs, bool reversed)
{
    QVariantList offsets;
    const auto add = [&](qint64 time) {
        // The end point is excluded, and the extra 1 matches that in reverse: for 1000 to 5000 the
        // times 1000 and 4999 become 3999 and 0, so offsets stay within 0 to 3999.
        if (time >= inMs && time < outMs)
            offsets.append(reversed ? outMs - time - 1 : time - inMs);
    };
    // Mirroring turns the order round, so walking backwards keeps the offsets ascending when the
    // markers are.
    if (reversed) {
        for (auto it = markers.crbegin(); it != markers.crend(); ++it)
            add(*it);
    } else {
        for (qint64 time : markers)
            add(time);
    }
    return offsets;
}

ClipAssetFactsCache::ClipAssetFactsCache(const Project& project, const ListedAssets* listed,
    const KnownClipAssets* earlier, const ListedInputs* earlierListed)
    : m_project(project)
    , m_listed(listed)
    , m_earlier(earlier)
{
    // Earlier facts are taken over whole only when the listed inputs are equal. Otherwise the
    // cache starts empty, and `of` compares with the earlier facts asset by asset, so `earlier`
    // must outlive the cache.
    if (listed && earlier && earlierListed && *earlierListed == listed->inputs())
        m_known = *earlier;
}

// Tries the facts already known, then those of the earlier build, and works them out only if
// neither fits. The reference points into the cache, so a caller that keeps the facts has to copy
// them.
const ClipAssetFacts& ClipAssetFactsCache::of(const QString& assetId)
{
    // A look-up that does not detach: the facts are often shared with the earlier build's.
    const auto found = m_known.constFind(assetId);
    if (found != m_known.constEnd())
        return found->facts;
    KnownClipAsset known;
    const Asset* asset = nullptr;
    bool virtualAsset = false;
    // With listed assets the disk is not touched here, since they bring their own file state. An
    // id they lack is treated as absent, without a second search in the project.
    if (m_listed) {
        if (const ListedAsset* listed = m_listed->find(assetId)) {
            asset = listed->asset;
            known.entry = listed->entry;
            known.regularFile = listed->disk.regularFile;
            virtualAsset = listed->virtualAsset;
        }
    } else if ((asset = m_project.asset(assetId))) {
        known.entry = m_project.library.value(assetId).toObject();
        known.regularFile = QFileInfo(asset->path).isFile();
        virtualAsset = m_project.virtualAsset(assetId);
    }
    // For an unknown id the default asset stays in place. The entry is still stored, so the next
    // request for the same id ends at the first look-up.
    if (asset)
        known.asset = *asset;
    if (m_earlier) {
        const auto before = m_earlier->constFind(assetId);
        // The old facts fit only if the asset, its library entry and its file state are all
        // unchanged; a file deleted since the earlier build, for instance, makes them be worked
        // out again.
        if (before != m_earlier->constEnd() && before->asset == known.asset && before->entry == known.entry
            && before->regularFile == known.regularFile) {
            known.facts = before->facts;
            return m_known.insert(assetId, known)->facts;
        }
    }
    ClipAssetFacts& facts = known.facts;
    if (asset) {
        facts.present = true;
        facts.name = displayName(known.entry, *asset);
        facts.source = QUrl::fromLocalFile(asset->path);
        facts.hasAudio = asset->hasAudio;
        facts.durationMs = asset->durationMs;
        facts.virtualCompound = virtualAsset;
        // A virtual compound is not reported as missing, even when its path names no regular file.
        facts.missing = !facts.virtualCompound && !known.regularFile;
        facts.effectMarks = effectMarks(known.entry);
    }
    return m_known.insert(assetId, known)->facts;
}

// The start is passed in because it is derived from the project, unlike a music clip's, which the
// clip stores itself.
QVariantMap clipMap(const Clip& clip, qint64 start, const ClipAssetFacts& asset, const QVariantList& keyframes)
{
    const QJsonObject& visual = clip.transform.visual;
    QVariantMap row;
    insertCommon(row, clip, asset);
    row.insert(QStringLiteral("assetId"), clip.assetId);
    row.insert(QStringLiteral("name"), asset.present ? asset.name : QString());
    row.insert(QStringLiteral("effectMarks"), asset.effectMarks);
    row.insert(QStringLiteral("virtualCompound"), asset.virtualCompound);
    row.insert(QStringLiteral("hasAudio"), asset.hasAudio);
    row.insert(QStringLiteral("start"), start);
    row.insert(QStringLiteral("keyframes"), keyframes);
    // A missing or differently typed value turns into an empty array, so the key always holds a
    // list.
    row.insert(QStringLiteral("effects"), visual.value(QStringLiteral("clipEffects")).toArray().toVariantList());
    row.insert(QStringLiteral("codeAnimation"), !clip.codeAnimation.isEmpty());
    row.insert(QStringLiteral("filter"), clip.filterLayer());
    row.insert(QStringLiteral("adjustment"), clip.adjustmentLayer());
    return row;
}

QVariantList clipMaps(const Project& project, const ClipKeyframeTimes& keyframes)
{
    // One cache serves the whole list, so an asset used by ten clips costs one check of its file
    // instead of ten.
    ClipAssetFactsCache facts(project);
    QVariantList list;
    list.reserve(project.clips.size());
    for (int i = 0; i < project.clips.size(); ++i) {
        const Clip& clip = project.clips.at(i);
        list.append(
            clipMap(clip, project.startOf(i), facts.of(clip.assetId), keyframes ? keyframes(i) : QVariantList()));
    }
    return list;
}

// Adds the fades as plain keys and leaves out the visual ones, such as effects, keyframes and
// filter, that clipMap writes.
QVariantMap musicClipMap(const MusicClip& clip, const ClipAssetFacts& asset)
{
    QVariantMap row;
    insertCommon(row, clip, asset);
    row.insert(QStringLiteral("name"), asset.name);
    row.insert(QStringLiteral("start"), clip.startMs);
    row.insert(QStringLiteral("fadeIn"), clip.fadeInMs);
    row.insert(QStringLiteral("fadeOut"), clip.fadeOutMs);
    return row;
}

QVariantList musicClipMaps(const Project& project)
{
    ClipAssetFactsCache facts(project);
    QVariantList list;
    list.reserve(project.music.size());
    for (const MusicClip& clip : project.music)
        list.append(musicClipMap(clip, facts.of(clip.assetId)));
    return list;
}

} // namespace tesk
