/*
 * Edits single clips and works out whole-project results for repeating, deleting and splitting.
 * Functions that take a const project answer with a value or a changed copy, while the others
 * change their argument. For a deletion, chosenDeletion checks the indices that
 * deletionTouchesLockedLane and removeItems then use unchecked. For a split, splitPoint turns the
 * playhead into a source time and refuses slivers, and splitClip applies that time without
 * checking it again.
 */
#include "editor/Timeline/ClipEdits.h"

#include "editor/Timeline/ClipFades.h"
#include "editor/Timeline/MainMagnet.h"

#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <utility>

namespace tesk {

namespace {

// Counts all music clips of the project, not just the repeated ones: repeating may reach 64 but
// not pass it.
constexpr int kMusicLimit = 64;

// Fields not set here keep their MusicClip defaults, so a repeated piece takes only asset, in
// point and volume from the selected clip.
MusicClip plainMusicClip(const QString& assetId, qint64 start, qint64 in, qint64 out, double volume)
{
    MusicClip clip;
    clip.id = newId();
    clip.assetId = assetId;
    clip.startMs = start;
    clip.inMs = in;
    clip.outMs = out;
    clip.volume = volume;
    return clip;
}

} // namespace

qint64 oneFrameMs(double canvasFps, const Asset* asset)
{
    double fps = canvasFps;
    // With a 60 fps canvas and 24 fps media the media decides: ceil(1000 / 24) = 42 ms.
    if (asset && asset->frameRate > 0)
        fps = std::min(fps, asset->frameRate);
    if (!(fps > 0))
        return 1;
    return qint64(std::ceil(1000.0 / fps));
}

bool rangeFits(const Asset& asset, qint64 in, qint64 out, double canvasFps)
{
    // A 20 ms asset at 30 fps has a minimum of 20 rather than 34, so only its whole range passes.
    const qint64 minimum = std::min(asset.durationMs, oneFrameMs(canvasFps, &asset));
    return out <= asset.durationMs && in >= 0 && out - in >= minimum;
}

void setClipRange(Clip& clip, qint64 in, qint64 out)
{
    // How far the clip's beginning moves along its media, taken before the range is overwritten.
    // Moving in from 1000 to 1500 shifts by 500, so an envelope at 800 goes to 300 and still sits
    // at media time 1800. A reversed clip begins at its out point, so there lowering out gives the
    // positive shift.
    const qint64 shift = clip.reversed ? clip.outMs - out : in - clip.inMs;
    for (AudioFadeEnvelope& envelope : clip.audioFades)
        envelope.offset -= shift;
    clip.inMs = in;
    clip.outMs = out;
    clampClipFades(clip);
}

MusicRepeatResult repeatMusicToEnd(const Project& project, int index)
{
    const MusicClip& selected = project.music.at(index);
    for (const MusicClip& other : project.music) {
        // A clip with the same start does not count as later, so the selected one may share its
        // start with others.
        if (other.startMs > selected.startMs)
            return {MusicRepeat::NotLast, {}};
    }
    const qint64 length = selected.length();
    qint64 end = selected.startMs + length;
    if (end >= project.length())
        return {MusicRepeat::Covered, {}};
    MusicRepeatResult result{MusicRepeat::Repeated, project};
    Project& copy = result.project;
    // Only the final piece fades out. `selected` refers to the untouched input project, so its
    // fade-out can still be read after the loop, and growing the copy's list does not disturb it.
    copy.music[index].fadeOutMs = 0;
    while (end < copy.length()) {
        if (copy.music.size() >= kMusicLimit)
            return {MusicRepeat::TooMany, {}};
        // A 4000 ms clip at 0 on a 10000 ms timeline gets pieces at 4000-8000 and 8000-10000. No
        // piece passes the end. A clip of length 0 never advances `end` and finishes as TooMany.
        const qint64 piece = std::min(copy.length() - end, length);
        copy.music.append(plainMusicClip(selected.assetId, end, selected.inMs, selected.inMs + piece, selected.volume));
        end += piece;
    }
    MusicClip& last = copy.music.last();
    last.fadeOutMs = std::min(selected.fadeOutMs, last.length());
    return result;
}

bool deletionTouchesLockedLane(const Project& project, const Deletion& deletion)
{
    for (const TextClip& text : project.texts) {
        // A text whose lane has no entry in `textTracks` counts as unlocked; the range test also
        // guards the `at` call.
        if (deletion.texts.contains(text.id) && text.lane >= 0 && text.lane < project.textTracks.size()
            && project.textTracks.at(text.lane).locked)
            return true;
    }
    for (int index : deletion.clips) {
        if (project.track(false, project.clips.at(index).lane).locked)
            return true;
    }
    for (int index : deletion.music) {
        if (project.track(true, project.music.at(index).lane).locked)
            return true;
    }
    return false;
}

void removeItems(Project& project, const Deletion& deletion)
{
    QList<int> clips = deletion.clips;
    std::sort(clips.begin(), clips.end());
    // From the highest index down, so that a removal does not shift the ones still to come. Each
    // index must be listed once, or a neighbour goes too.
    for (auto it = clips.crbegin(); it != clips.crend(); ++it)
        project.clips.removeAt(*it);
    QList<int> music = deletion.music;
    std::sort(music.begin(), music.end());
    for (auto it = music.crbegin(); it != music.crend(); ++it)
        project.music.removeAt(*it);
    for (qsizetype i = project.texts.size() - 1; i >= 0; --i) {
        if (deletion.texts.contains(project.texts.at(i).id))
            project.texts.removeAt(i);
    }
}

// With both kinds present the flag stays as it was; with neither it becomes false.
void settlePrimaryTrack(Project& project)
{
    if (project.clips.isEmpty())
        project.primaryTrackAudio = !project.music.isEmpty();
    else if (project.music.isEmpty())
        project.primaryTrackAudio = false;
}

std::optional<Deletion> chosenDeletion(
    const Project& project, const Deletion& selected, int focusedMusic, int focusedClip)
{
    Deletion deletion = selected;
    if (deletion.clips.isEmpty() && deletion.music.isEmpty() && deletion.texts.isEmpty()) {
        if (focusedMusic >= 0 && focusedMusic < project.music.size())
            deletion.music = {focusedMusic};
        else if (focusedMusic < 0 && focusedClip >= 0 && focusedClip < project.clips.size())
            deletion.clips = {focusedClip};
        else
            return std::nullopt;
    }
    // Indices from outside the current lists remove nothing.
    const auto outside = [](const QList<int>& indices, qsizetype size) {
        return std::any_of(indices.begin(), indices.end(), [size](int index) { return index < 0 || index >= size; });
    };
    // One index outside its list refuses the whole deletion, not just that item.
    if (outside(deletion.clips, project.clips.size()) || outside(deletion.music, project.music.size()))
        return std::nullopt;
    return deletion;
}

Project withoutItems(const Project& project, const Deletion& deletion)
{
    Project copy = project;
    removeItems(copy, deletion);
    // Packing still sees the primary-track flag from before the deletion; the flag settles last.
    packMainTrack(&copy);
    copy.clearEmptyTracks();
    settlePrimaryTrack(copy);
    return copy;
}

Project withoutMusicClip(const Project& project, int index)
{
    Project copy = project;
    copy.music.removeAt(index);
    // The magnet packs a music main track, which moves the clips after the removed one.
    packMainTrack(&copy);
    copy.clearEmptyTracks();
    // Unlike settlePrimaryTrack, this never turns the flag on.
    if (copy.music.isEmpty())
        copy.primaryTrackAudio = false;
    return copy;
}

std::optional<qint64> splitPoint(const Project& project, int index, qint64 playhead)
{
    const Clip& clip = project.clips.at(index);
    // With the clip starting at 2000, in point 500 and the playhead at 3000, the point is 1500.
    const qint64 point = playhead - project.startOf(index) + clip.inMs;
    const qint64 frame = oneFrameMs(project.canvasFrameRate, project.asset(clip.assetId));
    if (point - clip.inMs < frame || clip.outMs - point < frame)
        return std::nullopt;
    return point;
}

void splitClip(Project& project, int index, qint64 point)
{
    Clip right = project.clips.at(index);
    Clip& left = project.clips[index];
    const qint64 offset = point - left.inMs;
    left.outMs = point;
    left.fadeOutMs = 0;
    right.id = newId();
    right.inMs = point;
    right.fadeInMs = 0;
    // Only a positioned project has its stored start moved along with the cut.
    if (project.positioned)
        right.startMs += offset;
    for (AudioFadeEnvelope& envelope : right.audioFades)
        envelope.offset -= offset;
    // The seam before the left part is not the right part's.
    right.transform.visual.remove(QStringLiteral("seamTransition"));
    clampClipFades(left);
    clampClipFades(right);
    // Inserted last, since this may move the records `left` refers to; clips behind it move up one
    // index.
    project.clips.insert(index + 1, std::move(right));
}

MusicClip appendedMusicClip(const Project& project, const Asset& asset)
{
    qint64 end = 0;
    // Takes the latest end over all lanes, as list order need not follow time; without music the
    // clip starts at 0.
    for (const MusicClip& clip : project.music)
        end = std::max(end, clip.startMs + clip.length());
    return plainMusicClip(asset.id, end, 0, asset.durationMs, 0.5);
}

} // namespace tesk
