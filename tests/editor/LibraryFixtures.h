#pragma once

#include "../model/RenderingTestSupport.h"
#include "EditorTestSupport.h"

#include <QJsonObject>

namespace tesk::test {

// A video of `duration` ms with sound, at /media/<id>.mp4 (a file no test makes).
inline Asset libraryAsset(const QString& id, qint64 duration = 10000)
{
    return TestAsset(id, QStringLiteral("/media/") + id + QStringLiteral(".mp4"))
        .lasting(duration)
        .picture(1920, 1080)
        .rate(30)
        .sound();
}

// A main clip `id` showing the first `length` ms of `assetId`, end to end with the others.
inline Clip clipOf(const QString& id, const QString& assetId, qint64 length = 4000)
{
    Clip clip = makeClip(assetId, 0, length);
    clip.id = id;
    return clip;
}

inline MusicClip musicOf(const QString& id, const QString& assetId, qint64 start, qint64 length)
{
    MusicClip clip = musicClip(assetId, 0, length, start);
    clip.id = id;
    return clip;
}

// Sets `key` of asset `id`'s library entry.
inline void setEntry(Project& project, const QString& id, const QString& key, const QJsonValue& value)
{
    QJsonObject entry = project.library.value(id).toObject();
    entry.insert(key, value);
    project.library.insert(id, entry);
}

// The snapshot of a timeline `id` of `base`'s media holding only the given clips.
inline QJsonObject timelineSnapshot(
    const Project& base, const QString& id, int ordinal, const QList<Clip>& clips, const QList<MusicClip>& music = {})
{
    Project timeline = renderingtest::timelineOf(base, id, clips, music);
    timeline.timelineOrdinal = ordinal;
    timeline.clearEmptyTracks();
    return timeline.captureTimeline();
}

// Makes `assetId` a compound asset of `length` ms whose contents are `contents`.
inline void addCompound(Project& project, const QString& assetId, const QJsonObject& contents, qint64 length)
{
    Asset asset = libraryAsset(assetId, length);
    asset.path = QStringLiteral("tesk-compound:") + contents.value(QStringLiteral("timelineId")).toString();
    asset.internalGenerated = true;
    project.assets.append(asset);
    project.library.insert(assetId,
        QJsonObject{{QStringLiteral("virtualCompound"), true}, {QStringLiteral("compoundSnapshot"), contents},
            {QStringLiteral("compoundTimeline"), contents.value(QStringLiteral("timelineId"))}});
}

// The asset ids of the clips and music clips of a timeline snapshot, in order.
inline QStringList snapshotAssets(const QJsonObject& snapshot)
{
    QStringList ids;
    for (const char* array : {"clips", "music"}) {
        for (const QJsonValue& clip : snapshot.value(QLatin1String(array)).toArray())
            ids.append(clip.toObject().value(QStringLiteral("assetId")).toString());
    }
    return ids;
}

inline QStringList assetIds(const Project& project)
{
    QStringList ids;
    for (const Asset& asset : project.assets)
        ids.append(asset.id);
    return ids;
}

inline QStringList clipIds(const Project& project)
{
    QStringList ids;
    for (const Clip& clip : project.clips)
        ids.append(clip.id);
    for (const MusicClip& clip : project.music)
        ids.append(clip.id);
    return ids;
}

// The current sequential timeline a, b, a with a compound clip of "nest" and a music clip of b;
// the other timeline "t2" holds b then c; "nest" holds b and c.
struct Spread {
    Project project;

    Spread()
    {
        for (const char* id : {"a", "b", "c"})
            project.assets.append(libraryAsset(QString::fromLatin1(id)));
        addCompound(project, QStringLiteral("nest"),
            timelineSnapshot(project, QStringLiteral("inner"), 2,
                {clipOf(QStringLiteral("in-b"), QStringLiteral("b")),
                    clipOf(QStringLiteral("in-c"), QStringLiteral("c"))}),
            8000);
        project.clips = {clipOf(QStringLiteral("a1"), QStringLiteral("a")),
            clipOf(QStringLiteral("b1"), QStringLiteral("b")), clipOf(QStringLiteral("a2"), QStringLiteral("a")),
            clipOf(QStringLiteral("n1"), QStringLiteral("nest"))};
        project.music = {musicOf(QStringLiteral("mb"), QStringLiteral("b"), 0, 3000)};
        project.otherTimelines = {timelineSnapshot(project, QStringLiteral("t2"), 1,
            {clipOf(QStringLiteral("t2-b"), QStringLiteral("b")),
                clipOf(QStringLiteral("t2-c"), QStringLiteral("c"))})};
    }
};

// Every way an asset stays in use, and two that are not: "unused", and "madeFromUnused", which
// was made from it.
inline Project clearingProject()
{
    Project project;
    for (const char* id : {"onMain", "onOther", "inCompound", "lutSource", "effectSource", "unused", "madeFromUnused"})
        project.assets.append(libraryAsset(QString::fromLatin1(id)));
    Asset generated = libraryAsset(QStringLiteral("generated"));
    generated.internalGenerated = true;
    project.assets.append(generated);
    addCompound(project, QStringLiteral("nest"),
        timelineSnapshot(
            project, QStringLiteral("inner"), 2, {clipOf(QStringLiteral("i"), QStringLiteral("inCompound"))}),
        4000);
    project.clips
        = {clipOf(QStringLiteral("m"), QStringLiteral("onMain")), clipOf(QStringLiteral("n"), QStringLiteral("nest"))};
    project.otherTimelines = {
        timelineSnapshot(project, QStringLiteral("t2"), 1, {clipOf(QStringLiteral("o"), QStringLiteral("onOther"))})};
    setEntry(project, QStringLiteral("onMain"), QStringLiteral("lutOriginalAsset"), QStringLiteral("lutSource"));
    setEntry(project, QStringLiteral("onOther"), QStringLiteral("effectSourceAsset"), QStringLiteral("effectSource"));
    setEntry(project, QStringLiteral("madeFromUnused"), QStringLiteral("speedSourceAsset"), QStringLiteral("unused"));
    return project;
}

} // namespace tesk::test
