#pragma once

#include "model/Project.h"

#include <QtGlobal>

namespace tesk::transport {

// The decisions of the timeline video players, free of players and timers so that
// each can be checked by a table.

// "No warm-up is due": the largest time a double still counts exactly.
inline constexpr qint64 kNoWarmUp = (qint64(1) << 53) - 1;
// The warm player loads a clip at most this long before its cut, so at most two
// files are open at once.
inline constexpr qint64 kWarmLeadMs = 750;
// A warm frame this close to the entry time is the one the cut will show.
inline constexpr qint64 kWarmFrameWindowMs = 100;
// A request this close to the warm entry time takes the warm player.
inline constexpr qint64 kWarmUseWindowMs = 120;
// A playing player this close to a request runs on without a seek.
inline constexpr qint64 kRunOnWindowMs = 90;
// A frame this close to the seek target completes the seek.
inline constexpr qint64 kSeekFrameWindowMs = 80;
// A paused player waits this long for the previous seek's frame.
inline constexpr qint64 kSeekSettleMs = 100;
// Seeks on a paused player are spaced at least this far apart.
inline constexpr qint64 kSeekSpacingMs = 16;
inline constexpr int kPreviewLoadTimeoutMs = 15000;
// A reversed clip is shown by seeks no closer together than this while playing.
inline constexpr qint64 kReversedSeekMs = 40;

// How far off the target a playing player may drift before it is sought again:
// one frame (rounded up, at least 1 ms) for a known frame rate above 1, else 1 s.
qint64 seekToleranceMs(double frameRate);

// The timeline time whose picture the monitor shows for `time`: the end of the timeline shows
// its last frame, so playback that reaches it keeps the picture; past the end nothing shows.
inline qint64 pictureTime(qint64 time, qint64 length)
{
    return length > 0 && time == length ? length - 1 : time;
}

// Whether a loaded player seeks to `target`. Continuous playback that already shows
// a frame only corrects a drift of a frame or more; otherwise any difference seeks.
bool shouldSeek(bool continuous, bool previewReady, qint64 position, qint64 target, qint64 toleranceMs);

// A delay of -1 means "act now".
// Before a paused or reversed request seeks again: the rest of the 16 ms spacing
// when the last seek was at most 15 ms ago (`elapsedMs` < 0: there was none).
int seekSpacingDelay(qint64 elapsedMs);
// Before a loaded player is sought again while the previous seek may still deliver
// its frame: the rest of 100 ms after a pending seek of at most 99 ms ago.
int seekSettleDelay(bool continuous, bool seekPending, qint64 elapsedMs);

// Whether a playing player already on the requested file runs on unchanged: it is
// within 90 ms of the request, or the clip just entered continues its media.
bool runsOn(bool sameSource, bool playerPlaying, bool continuesPrevious, qint64 position, qint64 sourceMs);

// Whether clip `next` continues clip `previous` without a jump: the same asset, the
// next in point at the previous out point, and the previous end at the next start.
bool continuesMedia(const Clip& previous, qint64 previousStart, const Clip& next, qint64 nextStart);

// Start and end of clip `index` on the timeline of `project`.
qint64 clipStart(const Project& project, int index);
qint64 clipEnd(const Project& project, int index);

// The frame the monitor shows for `clip`: its id and its asset id joined by ":". The key
// of the last frame request tells whether a new request would show anything new.
QString frameKey(const Clip& clip);
// The key of the clip of `shown` (the preview project) at `time`; empty in a gap or past the end.
QString frameKeyAt(const Project& shown, qint64 time);

// What the monitor does after a change of track flags, clip flags or fades.
struct FrameRefresh {
    // The main clip of the edited project under the playhead; -1 in a gap or past the end.
    int currentClip = -1;
    // The frame requested last is still the one under the playhead: it is drawn again with
    // the new flags. Otherwise the player is asked for the frame there.
    bool redraw = false;
};
FrameRefresh refreshFrame(const Project& edited, const Project& shown, qint64 playhead, const QString& lastKey);

// The clip the warm player should pre-load while the playhead is at `playhead`.
struct WarmTarget {
    // -1: nothing to pre-load (the clips ahead play through the active player).
    int clipIndex = -1;
    // The cut at which that clip is entered, and its source time there.
    qint64 boundaryMs = 0;
    qint64 sourceMs = 0;
};
// Walks the cuts after the playhead in `shown` (the preview project): the first clip
// that the active player cannot reach by playing on, that is one after a gap or a
// clip the warm player may not hold, one of another file, or one that jumps in source
// time. Stills, reversed clips and missing assets are never pre-loaded.
WarmTarget warmTarget(const Project& shown, qint64 playhead);

// What the warm player does about a target.
enum class WarmStep {
    Forget, // no target, or the project or the current clip rules the warm player out
    Postpone, // the cut is more than 750 ms away: release the file, try again at `warmAtMs`
    Load, // pre-load the target now
};
struct WarmPlan {
    WarmStep step = WarmStep::Forget;
    WarmTarget target;
    qint64 warmAtMs = kNoWarmUp;
};
// `current` is the edited project with `currentClip` under the playhead: compound clips
// anywhere, or a reversed current clip, rule the warm player out.
WarmPlan planWarmUp(const Project& current, int currentClip, const Project& shown, qint64 playhead);

} // namespace tesk::transport
