/*
 * Filters dropped files by kind and places them in a project whose main clips run end to end.
 * Files and assets are matched by platform::fileKey rather than by path text. appendSequentially
 * turns the paths into asset indices, opens at most one cut in the main track, inserts the visual
 * files there and gives each audio file a free stretch of music. It edits the project in place, so
 * a refusal can leave it half changed and callers must pass a copy, as EditorController::dropFiles
 * does.
 */
#include "editor/Import/DropPlacement.h"

#include "editor/Timeline/ClipFades.h"
#include "model/ProjectTime.h"
#include "platform/LocalFiles.h"
#include "platform/PathIdentity.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

const QSet<QString>& droppableSuffixes()
{
    // Entries are lower case and without the dot, because acceptedDropUrl lowers a file's suffix
    // before the lookup.
    static const QSet<QString> suffixes{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("mkv"),
        QStringLiteral("webm"), QStringLiteral("avi"), QStringLiteral("m4v"), QStringLiteral("mpg"),
        QStringLiteral("mpeg"), QStringLiteral("ts"), QStringLiteral("mts"), QStringLiteral("m2ts"),
        QStringLiteral("wmv"), QStringLiteral("3gp"), QStringLiteral("png"), QStringLiteral("jpg"),
        QStringLiteral("jpeg"), QStringLiteral("bmp"), QStringLiteral("webp"), QStringLiteral("gif"),
        QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("aac"), QStringLiteral("flac"),
        QStringLiteral("m4a"), QStringLiteral("ogg"), QStringLiteral("opus"), QStringLiteral("wma")};
    return suffixes;
}

// First asset index per media key.
QHash<QString, int> assetsByKey(const Project& project)
{
    QHash<QString, int> result;
    for (int i = 0; i < project.assets.size(); ++i) {
        const QString key = platform::fileKey(project.assets.at(i).path);
        // A file without a key matches nothing, and a key seen twice keeps its lowest index.
        if (!key.isEmpty() && !result.contains(key))
            result.insert(key, i);
    }
    return result;
}

// Splits the main clip shown at `time` there, unless the time lies within a
// frame of its edges; gives the index where dropped clips go.
int splitForDrop(Project* project, qint64 time)
{
    const int end = int(project->clips.size());
    const int index = project->clipAt(time);
    if (index < 0)
        return end;
    // A copy, because the project's own clip is shortened below while the second half still needs
    // the original values.
    const Clip clip = project->clips.at(index);
    const Asset* asset = project->asset(clip.assetId);
    if (!asset)
        return end;
    // The slower rate gives the longer frame, rounded up to whole ms: a 30 fps canvas with a 25
    // fps asset gives 40 ms, 30 fps on both gives 34. Without a usable rate the margin is 1 ms.
    double rate = project->canvasFrameRate;
    if (asset->frameRate > 0)
        rate = std::min(rate, asset->frameRate);
    const qint64 frame = rate > 0 ? qint64(std::ceil(1000.0 / rate)) : 1;
    const qint64 source = project->sourceTime(time);
    // Nothing is cut here. For a clip from 1000 to 5000 and a 40 ms frame, source 1000 places the
    // drop before the clip, while 1020 and 4980 place it after.
    if (source - clip.inMs < frame || clip.outMs - source < frame || project->videoTrack.locked)
        return source <= clip.inMs ? index : index + 1;

    Clip& first = project->clips[index];
    first.outMs = source;
    first.fadeOutMs = 0;
    clampClipFades(first);
    Clip second = clip;
    second.id = newId();
    second.inMs = source;
    second.fadeInMs = 0;
    // Offsets count from the clip's start, which has moved: with a cut 2000 ms into the clip, an
    // offset of 2500 becomes 500.
    for (AudioFadeEnvelope& fade : second.audioFades)
        fade.offset = subTime(fade.offset, source - clip.inMs);
    clampClipFades(second);
    // Inserting can move the list's storage, so `first` must not be used from here on.
    project->clips.insert(index + 1, second);
    return index + 1;
}

// The first start from `from` on where `length` ms fit between the music clips.
qint64 freeMusicStart(const Project& project, qint64 from, qint64 length)
{
    QList<const MusicClip*> music;
    for (const MusicClip& clip : project.music)
        music.append(&clip);
    // The single pass below needs start order, since `start` only ever moves forward.
    std::stable_sort(
        music.begin(), music.end(), [](const MusicClip* a, const MusicClip* b) { return a->startMs < b->startMs; });
    qint64 start = from;
    for (const MusicClip* clip : std::as_const(music)) {
        const qint64 end = addTime(clip->startMs, subTime(clip->outMs, clip->inMs));
        // Clips that merely touch do not collide. With music at 0 to 4000 and 5000 to 9000, 2000
        // ms wanted from 1000 on moves to 4000, finds that gap too short and ends at 9000.
        if (clip->startMs < addTime(start, length) && end > start)
            start = end;
    }
    return start;
}

} // namespace

bool acceptedDropUrl(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    const QString path = platform::regularLocalFile(url.toLocalFile());
    return !path.isEmpty() && droppableSuffixes().contains(QFileInfo(path).suffix().toLower());
}

QVariantList droppedAssetIndices(const Project& project, const QStringList& paths)
{
    const QHash<QString, int> assets = assetsByKey(project);
    QVariantList indices;
    for (const QString& path : paths) {
        const auto found = assets.constFind(platform::fileKey(path));
        if (found != assets.cend())
            indices.append(found.value());
    }
    return indices;
}

bool appendSequentially(Project* project, const DropTarget& drop, QString* reason)
{
    // Read before the loop below adds clips and music.
    const bool emptyTimeline = project->clips.isEmpty() && project->music.isEmpty();
    const qint64 length = project->length();
    const QHash<QString, int> assets = assetsByKey(*project);
    QList<int> dropped;
    for (const QString& path : drop.paths)
        dropped.append(assets.value(platform::fileKey(path), -1));
    const bool visual = std::any_of(dropped.begin(), dropped.end(),
        [project](int index) { return index >= 0 && !project->assets.at(index).audioOnly; });

    int insertAt = int(project->clips.size());
    // An audio-only drop must not cut the main clip under it. Without a time, or with one at or
    // past the end, visual files are appended.
    if (visual && drop.position >= 0 && !project->clips.isEmpty()) {
        const qint64 time = std::min(drop.position, length);
        if (time < length)
            insertAt = splitForDrop(project, time);
    }

    bool first = true;
    for (int index : std::as_const(dropped)) {
        if (index < 0)
            continue;
        const Asset asset = project->assets.at(index);
        if (emptyTimeline && first)
            project->primaryTrackAudio = asset.audioOnly;
        first = false;
        if (asset.audioOnly) {
            if (project->audioTrack.locked) {
                *reason = QStringLiteral("音频轨道已锁定，素材已保留在素材库。 ");
                return false;
            }
            MusicClip clip;
            clip.id = newId();
            clip.assetId = asset.id;
            // Each search sees the music added for earlier files: two 3000 ms files dropped at 0
            // on empty music start at 0 and 3000.
            clip.startMs = freeMusicStart(*project, std::max<qint64>(0, drop.position), asset.durationMs);
            clip.inMs = 0;
            clip.outMs = asset.durationMs;
            clip.volume = 0.5;
            clip.lane = 0;
            clip.enabled = true;
            project->music.append(clip);
            continue;
        }
        if (project->videoTrack.locked) {
            *reason = QStringLiteral("视频轨道已锁定，素材已保留在素材库。 ");
            return false;
        }
        project->clips.insert(insertAt++, makeClip(asset.id, 0, asset.durationMs));
    }
    if (!project->valid()) {
        *reason = QStringLiteral("素材数量或时间区间超过可用范围。");
        return false;
    }
    return true;
}

} // namespace tesk
