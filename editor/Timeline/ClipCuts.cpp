/*
 * Cuts and trims timeline clips in place at one timeline time. Each path first works out how far
 * that time lies behind the clip's start; this distance then becomes a new in or out point, a new
 * text duration, and the shift for whatever is counted from the clip's start. In a split the
 * existing record stays as the left piece and the right piece goes to the end of its list, so
 * indices gathered beforehand stay valid. Start times are read straight from the records, so the
 * project must already be laid out explicitly.
 */
#include "editor/Timeline/ClipCuts.h"

#include "editor/Timeline/ClipFades.h"
#include "editor/Timeline/TimelineMarkers.h"
#include "model/ProjectTime.h"
#include "model/settings/TextMotion.h"

#include <cmath>

namespace tesk {

namespace {

// Envelope offsets count from the clip's start, so a start that moves later by `diff` needs a
// delta of `-diff` to keep them at the same timeline time.
void shiftEnvelopes(QList<AudioFadeEnvelope>& envelopes, qint64 delta)
{
    for (AudioFadeEnvelope& envelope : envelopes)
        envelope.offset = addTime(envelope.offset, delta);
}

// Keeps the first `diff` ms of the clip's timeline span in `left` and the
// rest in the returned right piece.
template <typename AnyClip> AnyClip cutAt(AnyClip& left, qint64 time, qint64 diff)
{
    // Copied before `left` changes, so both pieces are worked out from the full range.
    AnyClip right = left;
    if (left.reversed) {
        // A reversed clip plays from its out point down, so its first part is the upper end of the
        // source. With range 1000-5000 and `diff` 1500, the left piece gets 3500-5000 and the
        // right 1000-3500; played forward they get 1000-2500 and 2500-5000.
        left.inMs = left.outMs - diff;
        right.outMs = right.outMs - diff;
    } else {
        left.outMs = left.inMs + diff;
        right.inMs = right.inMs + diff;
    }
    // The cut edge gets no fade on either side; the outer fades stay and are clamped below, once
    // both lengths are final.
    left.fadeOutMs = 0;
    right.id = newId();
    right.startMs = time;
    shiftEnvelopes(right.audioFades, -diff);
    right.fadeInMs = 0;
    clampClipFades(left);
    clampClipFades(right);
    return right;
}

// Text-clip markers are offsets from its start: the left piece keeps those
// before the cut, the right one the rest, moved to its own start.
void splitTextMarkers(QList<qint64>& left, QList<qint64>& right, qint64 diff)
{
    QList<qint64> kept;
    QList<qint64> moved;
    for (qint64 marker : left) {
        // A marker exactly on the cut goes right and becomes 0: with `diff` 500, markers 200, 500
        // and 800 give 200 on the left and 0, 300 on the right.
        if (marker < diff)
            kept.append(marker);
        else
            moved.append(marker - diff);
    }
    left = kept;
    right = moved;
    releaseIfEmpty(left);
    releaseIfEmpty(right);
}

// The left-trim counterpart of splitTextMarkers: markers before `f` are lost, the others count
// from the new start.
void dropTextMarkersBefore(QList<qint64>& markers, qint64 f)
{
    QList<qint64> moved;
    for (qint64 marker : markers) {
        if (marker >= f)
            moved.append(marker - f);
    }
    markers = moved;
    releaseIfEmpty(markers);
}

template <typename AnyClip> bool trimClip(AnyClip& clip, qint64 start, qint64 playhead, bool left)
{
    const qint64 diff = subTime(playhead, start);
    // The playhead must lie strictly inside, so at least 1 ms remains; otherwise the clip is left
    // untouched.
    if (diff <= 0 || diff >= clip.length())
        return false;
    if (!left) {
        // Removing the tail keeps the start, so envelopes need no shift. For a reversed clip the
        // tail is the low end of the source, hence the in point moves.
        if (clip.reversed)
            clip.inMs = clip.outMs - diff;
        else
            clip.outMs = clip.inMs + diff;
    } else {
        if (clip.reversed)
            clip.outMs = clip.outMs - diff;
        else
            clip.inMs = clip.inMs + diff;
        clip.startMs = playhead;
        shiftEnvelopes(clip.audioFades, -diff);
    }
    clampClipFades(clip);
    return true;
}

} // namespace

// Does not check that `time` lies inside the clip. At the clip's very start the left piece comes
// out empty and the right one holds the whole range, a case insertFreeze relies on and then drops
// the left piece.
Clip cutMainClip(Clip& clip, qint64 time)
{
    Clip right = cutAt(clip, time, subTime(time, clip.startMs));
    // The copied seam names the left neighbour of the uncut clip, which still borders the left
    // piece.
    right.transform.visual.remove(QStringLiteral("seamTransition"));
    return right;
}

void handOverSeams(QList<Clip>& clips, const QString& from, const QString& to)
{
    for (Clip& other : clips) {
        QJsonObject seam = other.transform.visual.value(QStringLiteral("seamTransition")).toObject();
        if (!seam.isEmpty() && seam.value(QStringLiteral("left")).toString() == from) {
            seam.insert(QStringLiteral("left"), to);
            // `seam` is a copy of the JSON value, so the change counts only once it is written
            // back.
            other.transform.visual.insert(QStringLiteral("seamTransition"), seam);
        }
    }
}

qint64 oneFrameMs(double frameRate)
{
    // Written as a negation so that NaN also ends here and never reaches the division.
    if (!(frameRate > 0))
        return 1;
    return std::max<qint64>(1, qint64(std::ceil(1000.0 / frameRate)));
}

bool splitIn(Project& project, const SelectionLists& targets, qint64 time, bool texts)
{
    bool cut = false;
    const qint64 frame = oneFrameMs(project.canvasFrameRate);
    // Counted before the loop, so right pieces appended below are not taken for targets.
    const int clipCount = int(project.clips.size());
    for (int index : targets.clips) {
        if (index < 0 || index >= clipCount)
            continue;
        Clip& clip = project.clips[index];
        const qint64 start = clip.startMs;
        const qint64 end = addTime(start, clip.length());
        // At 30 fps a frame is 34 ms, so a clip spanning 0-1000 can be cut from 34 to 966. An
        // index listed twice is cut once: after the first cut the clip ends at `time` and fails
        // this test.
        if (project.track(false, clip.lane).locked || subTime(time, start) < frame || subTime(end, time) < frame)
            continue;
        const Clip right = cutMainClip(clip, time);
        handOverSeams(project.clips, clip.id, right.id);
        // Appended last because growing the list may move its records and leave the reference
        // `clip` dangling.
        project.clips.append(right);
        cut = true;
    }
    const int musicCount = int(project.music.size());
    for (int index : targets.audio) {
        if (index < 0 || index >= musicCount)
            continue;
        MusicClip& clip = project.music[index];
        const qint64 start = clip.startMs;
        if (project.track(true, clip.lane).locked || !(start < time && time < addTime(start, clip.length())))
            continue;
        const MusicClip right = cutAt(clip, time, time - start);
        project.music.append(right);
        cut = true;
    }
    if (!texts)
        return cut;
    const int textCount = int(project.texts.size());
    for (int i = 0; i < textCount; ++i) {
        TextClip& clip = project.texts[i];
        if (!targets.texts.contains(clip.id) || project.textLaneLocked(clip.lane))
            continue;
        const qint64 start = clip.startMs;
        if (!(start < time && time < addTime(start, clip.durationMs)))
            continue;
        const qint64 diff = time - start;
        TextClip right = clip;
        right.id = newId();
        right.startMs = time;
        right.durationMs = clip.durationMs - diff;
        clip.durationMs = diff;
        splitTextMarkers(clip.markers, right.markers, diff);
        adjustTextMotion(clip, 0);
        // The second argument is how far the piece's start moved from the uncut clip's start:
        // `diff` here, 0 for the left piece.
        adjustTextMotion(right, diff);
        project.texts.append(right);
        cut = true;
    }
    return cut;
}

bool trimIn(Project& project, const SelectionLists& selection, qint64 playhead, bool left)
{
    bool trimmed = false;
    for (int index : selection.clips) {
        // The call stands before `|| trimmed`; the other way round, short-circuiting would skip
        // every clip after the first one trimmed.
        if (index >= 0 && index < project.clips.size())
            trimmed = trimClip(project.clips[index], project.clips.at(index).startMs, playhead, left) || trimmed;
    }
    for (int index : selection.audio) {
        if (index >= 0 && index < project.music.size())
            trimmed = trimClip(project.music[index], project.music.at(index).startMs, playhead, left) || trimmed;
    }
    for (TextClip& clip : project.texts) {
        if (!selection.texts.contains(clip.id) || project.textLaneLocked(clip.lane))
            continue;
        const qint64 f = subTime(playhead, clip.startMs);
        if (f <= 0 || f >= clip.durationMs)
            continue;
        if (left) {
            // `f` is measured from the old start, so it is taken before `startMs` moves to the
            // playhead.
            clip.durationMs -= f;
            dropTextMarkersBefore(clip.markers, f);
            clip.startMs = playhead;
            adjustTextMotion(clip, f);
        } else {
            clip.durationMs = f;
            adjustTextMotion(clip, 0);
        }
        trimmed = true;
    }
    return trimmed;
}

} // namespace tesk
