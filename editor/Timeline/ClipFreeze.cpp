#include "editor/Timeline/ClipFreeze.h"

#include "editor/Timeline/ClipCuts.h"
#include "model/settings/Speed.h"
#include "platform/FfmpegArgs.h"

#include <algorithm>

namespace tesk {

qint64 freezeSourceTime(const Clip& clip, qint64 start, qint64 playhead)
{
    const qint64 offset = subTime(playhead, start);
    qint64 time = clip.reversed ? subTime(clip.outMs - 1, offset) : addTime(clip.inMs, offset);
    // A retimed clip counts its range in output time; the file is read at the media time.
    if (liveSpeed(clip.timing))
        time = speedMediaTime(clip.timing, time);
    return std::max<qint64>(0, time);
}

QStringList freezeArguments(const QString& input, qint64 sourceMs, const QString& output)
{
    // A time before the source's start reads its first frame.
    return QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")}
    + platform::ffmpeg::input(input, {std::max<qint64>(0, sourceMs)})
        + QStringList{QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-an"), output};
}

QString insertFreeze(Project& project, const QString& sourceId, const Asset& still, qint64 playhead)
{
    project.makeExplicit();
    int sourceIndex = -1;
    for (int i = 0; i < project.clips.size(); ++i) {
        if (project.clips.at(i).id == sourceId)
            sourceIndex = i;
    }
    if (sourceIndex < 0)
        return {};
    const Clip source = project.clips.at(sourceIndex);
    const qint64 start = source.startMs;
    const qint64 end = addTime(start, source.length());
    // The playhead was inside the clip when the job began, and a busy clip stays as it was.
    if (playhead < start || playhead >= end)
        return {};

    const Project& lanes = project;
    const auto makesRoom = [&lanes, &source, playhead](bool audio, int lane, qint64 itemStart) {
        if (itemStart < playhead)
            return false;
        if (!audio && lane == source.lane)
            return true;
        return lanes.linkage && !lanes.track(audio, lane).locked;
    };

    QList<Clip> clips;
    clips.reserve(project.clips.size() + 2);
    for (int i = 0; i < project.clips.size(); ++i) {
        if (i == sourceIndex)
            continue;
        Clip other = project.clips.at(i);
        if (makesRoom(false, other.lane, other.startMs))
            other.startMs = addTime(other.startMs, kFreezeLengthMs);
        clips.append(other);
    }

    Clip left = source;
    Clip right = cutMainClip(left, playhead);
    right.startMs = addTime(playhead, kFreezeLengthMs);
    const bool hasLeft = start < playhead;
    // The clip after the source now follows the right part, and so does the seam between them.
    handOverSeams(clips, source.id, right.id);

    Clip freeze = makeClip(still.id, 0, kFreezeLengthMs);
    freeze.startMs = playhead;
    freeze.lane = source.lane;
    freeze.transform = source.transform;
    // The seam on the source's left stays with whatever now starts where the source did.
    if (hasLeft) {
        freeze.transform.visual.remove(QStringLiteral("seamTransition"));
        clips.append(left);
    }
    clips.append(freeze);
    clips.append(right);

    for (MusicClip& clip : project.music) {
        if (makesRoom(true, clip.lane, clip.startMs))
            clip.startMs = addTime(clip.startMs, kFreezeLengthMs);
    }
    project.clips = clips;
    project.assets.append(still);
    return freeze.id;
}

} // namespace tesk
