/*
 * Decides whether a project keeps all the rules for its timelines, clips, texts, tracks and
 * assets, without changing it. validProject chains the checks, and the public functions differ
 * only in what they hand to it. Given an earlier project that passed, the checks of other
 * timelines, clip pictures and texts skip what is unchanged; without one, everything is checked in
 * full. The speed map cache goes only to the checks of main clips and music, for their length
 * limits. Sums of stored times go through addTime and subTime, because the values may still be out
 * of range when they are added.
 */
#include "model/Project.h"
#include "model/ProjectValidAfter.h"

#include "model/ProjectTime.h"
#include "model/settings/AudioSettings.h"
#include "model/settings/CodeAnimation.h"
#include "model/settings/GraphicStyle.h"
#include "model/settings/JsonChecks.h"
#include "model/settings/Schema.h"
#include "model/settings/Speed.h"
#include "model/settings/SpeedMap.h"
#include "model/settings/VisualSettings.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace tesk {

namespace {

// Upper bound for stored starts, durations and markers; the bound itself is still allowed.
constexpr qint64 T = kMaxProjectTimeMs;

// Both ends count as inside. The arguments widen to 64 bits, so int fields can be passed as they
// are.
bool within(qint64 value, qint64 low, qint64 high)
{
    return value >= low && value <= high;
}

// NaN and both infinities fail, so later arithmetic on an accepted value starts from a finite
// number.
bool finiteWithin(double value, double low, double high)
{
    return std::isfinite(value) && value >= low && value <= high;
}

// The size counts UTF-16 units, not visible characters.
bool validId(const QString& id)
{
    return !id.isEmpty() && id.size() <= 128;
}

// A settings number taken as a whole millisecond count: 0 unless it is an
// integral number; out-of-range values saturate so that bounds still bite.
qint64 integralValue(const QJsonValue& value)
{
    if (!value.isDouble()) {
        return 0;
    }
    const double number = value.toDouble();
    if (!settings::wholeNumber(number)) {
        return 0;
    }
    // This literal rounds to 2^63 as a double, one more than qint64 can hold. The comparison must
    // therefore include equality, or the cast below would be undefined for that value.
    if (number >= 9223372036854775807.0) {
        return std::numeric_limits<qint64>::max();
    }
    if (number <= -9223372036854775808.0) {
        return std::numeric_limits<qint64>::min();
    }
    return qint64(number);
}

// The two fades may meet but not cross: with a length of 1000 and a fade-in of 600, the fade-out
// may be at most 400. Subtracting from the length avoids adding two unchecked stored values.
template <typename AnyClip> bool validClipFades(const AnyClip& clip, qint64 length)
{
    return clip.fadeInMs >= 0 && clip.fadeOutMs >= 0 && clip.fadeInMs <= length
        && clip.fadeOutMs <= subTime(length, clip.fadeInMs) && validFades(clip.audioFades);
}

// Snapshot check: a stored timeline must restore into `scratch` (this project
// without its other timelines) through the project reader.
bool snapshotRestores(const Project& scratch, const QJsonObject& snapshot)
{
    // Restoring changes the project it is called on, so each snapshot gets its own copy and none
    // sees what another left behind. The error text is dropped, since only the yes or no counts
    // here.
    Project copy = scratch;
    QString error;
    return copy.restoreTimeline(snapshot, &error);
}

bool validTimelineAndMarkers(const Project& p)
{
    if (!validId(p.timelineId)) {
        return false;
    }
    // A name of blanks only is refused, but the length limit counts the name untrimmed.
    if (p.timelineName.trimmed().isEmpty() || p.timelineName.size() > 120) {
        return false;
    }
    if (!within(p.timelineOrdinal, 0, 100000)) {
        return false;
    }
    // With the active timeline this makes at most 16 in one project.
    if (p.otherTimelines.size() > 15) {
        return false;
    }
    if (p.markers.size() > 1024) {
        return false;
    }
    return std::all_of(p.markers.begin(), p.markers.end(), [](qint64 marker) { return within(marker, 0, T); });
}

// The snapshots of `checked` by timeline id, when they restored against what `p` restores its
// own against; empty when that differs, so every snapshot of `p` is restored.
QHash<QString, QJsonObject> restoredBefore(const Project& p, const Project* checked)
{
    QHash<QString, QJsonObject> restored;
    // A restore also depends on the assets, library and name it runs against. If one of them
    // differs, an equal snapshot proves nothing, and the empty result makes the caller restore
    // them all.
    if (checked == nullptr || checked->otherTimelines.isEmpty() || checked->assets != p.assets
        || checked->library != p.library || checked->name != p.name) {
        return restored;
    }
    for (const QJsonObject& snapshot : checked->otherTimelines) {
        restored.insert(snapshot.value(QStringLiteral("timelineId")).toString(), snapshot);
    }
    return restored;
}

bool validOtherTimelines(const Project& p, const Project* checked)
{
    if (p.otherTimelines.isEmpty()) {
        return true;
    }
    const QHash<QString, QJsonObject> restored = restoredBefore(p, checked);
    // Starts with the active timeline's id, so a snapshot that repeats it is refused like any
    // other duplicate.
    QSet<QString> ids{p.timelineId};
    Project scratch = p;
    // Emptied once before the loop, so that the copies made for each restore don't carry the other
    // timelines along.
    scratch.otherTimelines.clear();
    for (const QJsonObject& snapshot : p.otherTimelines) {
        // Timelines nest one level only: a snapshot may not hold further timelines of its own.
        if (!snapshot.value(QStringLiteral("otherTimelines")).toArray().isEmpty()) {
            return false;
        }
        const QString id = snapshot.value(QStringLiteral("timelineId")).toString();
        if (ids.contains(id)) {
            return false;
        }
        ids.insert(id);
        const auto before = restored.constFind(id);
        // This shortcut comes after the nesting and duplicate checks, so those still run for a
        // known snapshot. The whole JSON object must be equal; the same id alone isn't enough.
        if (before != restored.constEnd() && *before == snapshot) {
            continue;
        }
        if (!snapshotRestores(scratch, snapshot)) {
            return false;
        }
    }
    return true;
}

// A clip with live speed names the asset and source range its settings were made for. The asset
// must be the clip's own and the range may not run past its end. Clips without live speed are
// passed over.
bool validSpeedRanges(const Project& p)
{
    const QString sourceIn = QStringLiteral("sourceIn");
    const QString sourceOut = QStringLiteral("sourceOut");
    const QString sourceAsset = QStringLiteral("sourceAsset");
    for (const Clip& clip : p.clips) {
        if (!liveSpeed(clip.timing)) {
            continue;
        }
        const Asset* asset = p.asset(clip.assetId);
        // A missing or fractional value reads as 0 here and passes these bounds;
        // validClipDocuments looks at the settings themselves afterwards.
        if (asset == nullptr || integralValue(clip.timing.value(sourceIn)) < 0
            || integralValue(clip.timing.value(sourceOut)) > asset->durationMs
            || clip.timing.value(sourceAsset).toString() != clip.assetId) {
            return false;
        }
    }
    for (const MusicClip& clip : p.music) {
        if (!liveSpeed(clip.timing)) {
            continue;
        }
        const Asset* asset = p.asset(clip.assetId);
        if (asset == nullptr || integralValue(clip.timing.value(sourceOut)) > asset->durationMs
            || clip.timing.value(sourceAsset).toString() != clip.assetId) {
            return false;
        }
    }
    return true;
}

// The clip of `id` in the checked project, looked up at the same index first, where an edit
// keeps it; nothing without a checked project.
const Clip* checkedClip(const Project* checked, qsizetype index, const QString& id)
{
    if (checked == nullptr) {
        return nullptr;
    }
    // Most edits leave a clip at its index, so this usually saves the linear search below. The
    // returned pointer leads into the list of `checked` and holds only while that list is
    // unchanged.
    if (index < checked->clips.size() && checked->clips.at(index).id == id) {
        return &checked->clips.at(index);
    }
    const auto found = std::find_if(
        checked->clips.cbegin(), checked->clips.cend(), [&id](const Clip& clip) { return clip.id == id; });
    return found == checked->clips.cend() ? nullptr : &*found;
}

// A retimed clip's picture settings keep a copy of its speed settings for its vision data; a copy
// equal to the clip's own timing, which is checked beside it by the same rules, is not checked a
// second time. Values the same clip held when it was checked are not checked again.
bool validClipVisual(const Clip& clip, const Clip* accepted)
{
    const QJsonObject& visual = clip.transform.visual;
    // For a clip that is new, or when there is no checked project, this is empty, so no value
    // counts as accepted before.
    const QJsonObject before = accepted != nullptr ? accepted->transform.visual : QJsonObject();
    const QLatin1String timeMap("sourceTimeMap");
    const auto copy = visual.constFind(timeMap);
    // A copy that is missing, not an object or different from the clip's timing gets no exemption,
    // and the settings are checked whole.
    if (copy == visual.constEnd() || !copy->isObject() || copy->toObject() != clip.timing) {
        return validVisual(visual, before);
    }
    // Only a local copy loses the entry; the clip keeps it. Leaving it out is sound only because
    // validClipDocuments also runs validSpeedSettings on the clip's timing.
    QJsonObject rest = visual;
    rest.remove(timeMap);
    return validVisual(rest, before);
}

bool validClipDocuments(const Project& p, const Project* checked)
{
    for (qsizetype i = 0; i < p.clips.size(); ++i) {
        const Clip& clip = p.clips.at(i);
        if (!validCodeAnimation(clip.codeAnimation) || !validClipVisual(clip, checkedClip(checked, i, clip.id))
            || !validAudioSettings(clip.audioSettings) || !validSpeedSettings(clip.timing)) {
            return false;
        }
    }
    for (const MusicClip& clip : p.music) {
        if (!validAudioSettings(clip.audioSettings) || !validSpeedSettings(clip.timing)) {
            return false;
        }
    }
    return true;
}

// Checks the numbers and sizes of a text clip. `laneCount` is the number of text tracks, which are
// counted apart from video and audio lanes.
bool validTextClip(const TextClip& clip, qsizetype laneCount)
{
    // A duration of at least 1 matters beyond this clip: the comparison of sorted neighbours in
    // validTexts relies on no clip being empty.
    if (!within(clip.startMs, 0, T) || !within(clip.durationMs, 1, T)) {
        return false;
    }
    if (clip.lane < 0 || clip.lane >= laneCount) {
        return false;
    }
    if (!finiteWithin(clip.fontSize, settings::kClipFontSizeLow, settings::kClipFontSizeHigh)) {
        return false;
    }
    const ClipTransform& t = clip.transform;
    if (!finiteWithin(t.x, -32768, 32768) || !finiteWithin(t.y, -32768, 32768) || !finiteWithin(t.scaleX, 0.01, 10)
        || !finiteWithin(t.scaleY, 0.01, 10) || !finiteWithin(t.rotation, -360, 360)) {
        return false;
    }
    if (clip.groupId.size() > 128 || clip.highlights.size() > 32) {
        return false;
    }
    // The limit is in bytes of the compact JSON, so a character outside ASCII can count more than
    // once. An empty document skips the conversion.
    if (!clip.subtitle.isEmpty() && QJsonDocument(clip.subtitle).toJson(QJsonDocument::Compact).size() > 64000) {
        return false;
    }
    // No highlights at all is fine; an empty word among them is not.
    return std::all_of(clip.highlights.begin(), clip.highlights.end(),
        [](const QString& word) { return !word.isEmpty() && word.size() <= 80; });
}

// A text clip's own rules, apart from those it keeps with the other clips of its lane.
bool validTextItem(const TextClip& clip, qsizetype laneCount)
{
    if (!validVisual(clip.transform.visual)) {
        return false;
    }
    const auto graphic = clip.subtitle.constFind(QStringLiteral("graphic"));
    // The entry is optional, but once present it must pass, even if its value is null.
    if (graphic != clip.subtitle.constEnd() && !validGraphic(graphic.value())) {
        return false;
    }
    if (!validId(clip.id) || clip.text.trimmed().isEmpty() || clip.text.size() > 4000) {
        return false;
    }
    return validTextClip(clip, laneCount);
}

// Ends are exclusive. On one lane, a clip from 0 to 1000 and one starting at 1000 only touch: 1000
// < 1000 is false, so they don't overlap.
bool textsOverlap(const TextClip& a, const TextClip& b)
{
    return a.lane == b.lane && a.startMs < addTime(b.startMs, b.durationMs)
        && b.startMs < addTime(a.startMs, a.durationMs);
}

// Texts appended to the list of a checked project: only the added clips are checked, each
// against every other clip (ids, a lane's one kind, overlaps). Worth it for a few added clips;
// -1 when the list is not the checked one with a short tail, so the whole list is checked.
// `appended` is the caller's word that the kept clips are those of `checked`.
constexpr qsizetype kCheckedTextTail = 8;

// Returns 1 for valid, 0 for invalid and -1 for undecided, which sends validTexts on to the full
// check.
int validAppendedTexts(const Project& p, const Project* checked, bool appended)
{
    // The kept clips had their lanes checked against the old number of tracks. With another number
    // that result no longer holds.
    if (checked == nullptr || checked->textTracks.size() != p.textTracks.size()) {
        return -1;
    }
    const qsizetype kept = checked->texts.size();
    const qsizetype added = p.texts.size() - kept;
    // With 100 checked texts and 103 now, three are added and the short way applies; with 109 it
    // doesn't. Refusing a negative count also keeps the comparison below from reading past the end
    // of the shorter list.
    if (added < 0 || added > kCheckedTextTail) {
        return -1;
    }
    const auto keptUnchanged = [&] {
        // Lists that share their data are equal without looking at a single clip; otherwise the
        // kept part is compared clip by clip.
        return p.texts.isSharedWith(checked->texts)
            || std::equal(checked->texts.cbegin(), checked->texts.cend(), p.texts.cbegin());
    };
    // A release build drops this assertion, so there `appended` is taken at its word. A caller
    // that sets it wrongly would let changed clips through unchecked.
    Q_ASSERT(!appended || keptUnchanged());
    if (!appended && !keptUnchanged()) {
        return -1;
    }
    for (qsizetype i = kept; i < p.texts.size(); ++i) {
        const TextClip& clip = p.texts.at(i);
        if (!validTextItem(clip, p.textTracks.size())) {
            return 0;
        }
        const bool graphicClip = isGraphic(clip);
        // Runs over the whole list, not just the kept part, so two added clips are also held
        // against each other.
        for (qsizetype j = 0; j < p.texts.size(); ++j) {
            const TextClip& other = p.texts.at(j);
            if (j == i) {
                continue;
            }
            if (other.id == clip.id || textsOverlap(clip, other)
                || (other.lane == clip.lane && isGraphic(other) != graphicClip)) {
                return 0;
            }
        }
    }
    return 1;
}

bool validTexts(const Project& p, const Project* checked, bool appended)
{
    // The limits come before the short way, because added clips can push a list that passed
    // earlier over them.
    if (p.texts.size() > 4096 || p.textTracks.size() > 256) {
        return false;
    }
    // Text tracks can be neither muted nor soloed; a stored state that says so makes the project
    // invalid.
    const bool mutedOrSoloed = std::any_of(
        p.textTracks.begin(), p.textTracks.end(), [](const TrackState& state) { return state.muted || state.solo; });
    if (mutedOrSoloed) {
        return false;
    }
    const int tail = validAppendedTexts(p, checked, appended);
    if (tail >= 0) {
        return tail == 1;
    }
    // The first clip met on a lane decides whether the lane holds graphics or plain texts, and the
    // later ones must agree.
    QMap<int, bool> laneHoldsGraphics;
    QSet<QString> ids;
    ids.reserve(p.texts.size());
    for (const TextClip& clip : p.texts) {
        if (!validTextItem(clip, p.textTracks.size())) {
            return false;
        }
        const bool graphicClip = isGraphic(clip);
        const auto lane = laneHoldsGraphics.constFind(clip.lane);
        if (lane == laneHoldsGraphics.constEnd()) {
            laneHoldsGraphics.insert(clip.lane, graphicClip);
        } else if (lane.value() != graphicClip) {
            return false;
        }
        if (ids.contains(clip.id)) {
            return false;
        }
        ids.insert(clip.id);
    }

    // Sorts positions instead of clips, which leaves the project untouched and copies no clip.
    QList<qsizetype> order(p.texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&p](qsizetype a, qsizetype b) {
        const TextClip& left = p.texts.at(a);
        const TextClip& right = p.texts.at(b);
        return left.lane != right.lane ? left.lane < right.lane : left.startMs < right.startMs;
    });
    // Neighbours are enough: on one lane the clips are in order of start and none is empty, so if
    // each ends before the next begins, no two further apart can overlap. Neighbours on different
    // lanes never count as overlapping.
    for (qsizetype i = 1; i < order.size(); ++i) {
        if (textsOverlap(p.texts.at(order.at(i - 1)), p.texts.at(order.at(i)))) {
            return false;
        }
    }
    return true;
}

// Video lanes must be listed from high to low and audio lanes from low to high, however the two
// are mixed. Video 2, 1, 0 with audio 0, 1 passes; video 0, 1 fails. An empty list passes, and
// lanes may be left out.
bool validTrackOrder(const Project& p)
{
    if (p.trackOrder.size() > 64) {
        return false;
    }
    // Start values just outside the lanes allowed, so the first video and the first audio entry
    // pass the order test. If the limit of 32 video lanes changes, this value has to follow.
    int lastVideo = 32;
    int lastAudio = -1;
    for (qsizetype i = 0; i < p.trackOrder.size(); ++i) {
        const TrackRef& ref = p.trackOrder.at(i);
        const int laneCount = ref.audio ? p.audioLaneCount : p.videoLaneCount;
        if (ref.lane < 0 || ref.lane >= laneCount) {
            return false;
        }
        for (qsizetype j = 0; j < i; ++j) {
            if (p.trackOrder.at(j) == ref) {
                return false;
            }
        }
        if (ref.audio) {
            if (ref.lane <= lastAudio) {
                return false;
            }
            lastAudio = ref.lane;
        } else {
            if (ref.lane >= lastVideo) {
                return false;
            }
            lastVideo = ref.lane;
        }
    }
    return true;
}

// All clips on a video lane must be of one kind, set by the first clip found there.
bool validLaneKinds(const Project& p)
{
    QMap<int, QString> laneKinds;
    for (const Clip& clip : p.clips) {
        const QString kind = clip.trackKind();
        if (kind == QLatin1String("filter")) {
            const QJsonValue adjustment = clip.transform.visual.value(QStringLiteral("gradeAdjustmentLayer"));
            // Only a real JSON true counts; a number or string in its place makes the filter clip
            // invalid.
            if (!adjustment.isBool() || !adjustment.toBool()) {
                return false;
            }
        }
        const auto lane = laneKinds.constFind(clip.lane);
        if (lane == laneKinds.constEnd()) {
            laneKinds.insert(clip.lane, kind);
        } else if (lane.value() != kind) {
            return false;
        }
    }
    return true;
}

bool validCountsCanvasAndLanes(const Project& p)
{
    if (p.assets.size() > 128 || p.clips.size() > 128 || p.music.size() > 64) {
        return false;
    }
    if (!finiteWithin(p.originalVolume, 0, 1)) {
        return false;
    }
    // Both sides must be even. The lower bound also keeps scaledPictureFits from dividing by a
    // zero canvas height.
    if (!within(p.canvasWidth, 2, 8192) || !within(p.canvasHeight, 2, 8192) || p.canvasWidth % 2 != 0
        || p.canvasHeight % 2 != 0) {
        return false;
    }
    if (!std::isfinite(p.canvasFrameRate) || p.canvasFrameRate <= 0 || p.canvasFrameRate > 1000) {
        return false;
    }
    // A primary lane from 0 up to the lane count also proves that there is at least one video
    // lane, which is why the next check sets only an upper limit for video.
    if (p.primaryVideoLane < 0 || p.primaryVideoLane >= p.videoLaneCount) {
        return false;
    }
    if (!within(p.audioLaneCount, 1, 32) || p.videoLaneCount > 32) {
        return false;
    }
    // Keys start at 1 because the state of lane 0 is kept outside these maps. The map is sorted,
    // so its first and last keys bound the rest.
    const auto keysWithin = [](const QMap<int, TrackState>& states, int laneCount) {
        return states.isEmpty() || (states.firstKey() >= 1 && states.lastKey() < laneCount);
    };
    return keysWithin(p.videoLaneStates, p.videoLaneCount) && keysWithin(p.audioLaneStates, p.audioLaneCount);
}

bool validAssets(const Project& p)
{
    QSet<QString> ids;
    for (const Asset& asset : p.assets) {
        if (!validId(asset.id) || ids.contains(asset.id)) {
            return false;
        }
        ids.insert(asset.id);
        if (asset.path.isEmpty() || !within(asset.durationMs, 1, T)) {
            return false;
        }
        // A size of 0 is allowed, and scaledPictureFits copes with it. An asset marked as audio
        // only must really have audio.
        if (asset.width < 0 || asset.height < 0 || (asset.audioOnly && !asset.hasAudio)) {
            return false;
        }
        if (asset.width > 32768 || asset.height > 32768) {
            return false;
        }
        if (!std::isfinite(asset.frameRate) || asset.frameRate <= 0 || asset.frameRate > 1000) {
            return false;
        }
    }
    return true;
}

// The clip's picture fitted whole into the canvas, then scaled, must stay
// within what the renderers can allocate.
bool scaledPictureFits(const Project& p, const Asset& asset, const ClipTransform& t)
{
    // Example: a 1080x1920 picture on a 1920x1080 canvas has aspect 0.5625 and fits as 607.5x1080.
    // At scale 7 it is 4252.5x7560 and passes; at scale 8 its height of 8640 is over the limit. A
    // picture without a height takes the canvas's aspect.
    const double aspect = asset.height > 0 ? double(asset.width) / double(asset.height)
                                           : double(p.canvasWidth) / double(p.canvasHeight);
    const double fittedWidth = std::min(aspect * p.canvasHeight, double(p.canvasWidth));
    // A picture of width 0 has aspect 0; the test avoids dividing by it and takes the canvas
    // height.
    const double fittedHeight
        = aspect > 0 ? std::min(p.canvasWidth / aspect, double(p.canvasHeight)) : double(p.canvasHeight);
    const double width = t.scaleX * fittedWidth;
    const double height = t.scaleY * fittedHeight;
    return width <= 8192 && height <= 8192 && std::sqrt(width * width + height * height) <= 12000;
}

// Checks each clip on the video lanes by itself, then, in a positioned project, the clips of a
// lane against each other.
bool validMainClips(const Project& p, const SpeedMapCache& maps)
{
    QSet<QString> ids;
    for (const Clip& clip : p.clips) {
        const Asset* asset = p.asset(clip.assetId);
        if (asset == nullptr || asset->audioOnly) {
            return false;
        }
        if (!validId(clip.id) || ids.contains(clip.id)) {
            return false;
        }
        ids.insert(clip.id);
        if (clip.inMs < 0 || clip.inMs >= clip.outMs) {
            return false;
        }
        // A still image has no end of its media, so its out point isn't held to the asset's
        // duration. For other clips the limit follows from the speed settings.
        if (!asset->stillImage && clip.outMs > speedLimit(clip.timing, asset->durationMs, maps)) {
            return false;
        }
        if (clip.lane < 0 || clip.lane >= p.videoLaneCount) {
            return false;
        }
        // Without positioning, the start follows from the list order and the stored value isn't
        // used, so it isn't checked either.
        if (p.positioned && !within(clip.startMs, 0, T)) {
            return false;
        }
        if (!finiteWithin(clip.volume, 0, 4)) {
            return false;
        }
        // Comes after the check of in and out points, so the fades are measured against a range
        // that is in order.
        if (!validClipFades(clip, clip.length())) {
            return false;
        }
        const ClipTransform& t = clip.transform;
        if (!finiteWithin(t.scaleX, 0.01, 10) || !finiteWithin(t.scaleY, 0.01, 10) || !finiteWithin(t.x, -8192, 8192)
            || !finiteWithin(t.y, -8192, 8192) || !finiteWithin(t.rotation, -3600, 3600)
            || !finiteWithin(t.radius, 0, 4096)) {
            return false;
        }
        if (!scaledPictureFits(p, *asset, t)) {
            return false;
        }
    }
    // Sequential clips are laid end to end and can't overlap.
    if (!p.positioned) {
        return true;
    }
    for (qsizetype i = 0; i < p.clips.size(); ++i) {
        const Clip& a = p.clips.at(i);
        const qint64 aEnd = addTime(a.startMs, a.length());
        // Comparing each pair stays cheap because validCountsCanvasAndLanes has already capped the
        // list: 128 clips make at most 8128 pairs.
        for (qsizetype j = i + 1; j < p.clips.size(); ++j) {
            const Clip& b = p.clips.at(j);
            if (a.lane == b.lane && a.startMs < addTime(b.startMs, b.length()) && b.startMs < aEnd) {
                return false;
            }
        }
    }
    return true;
}

// Walks the music clips lane by lane in order of start, so one remembered end is enough to find
// overlaps. The clips may be stored in any order.
bool validMusic(const Project& p, const SpeedMapCache& maps)
{
    QList<qsizetype> order(p.music.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&p](qsizetype a, qsizetype b) {
        const MusicClip& left = p.music.at(a);
        const MusicClip& right = p.music.at(b);
        return left.lane != right.lane ? left.lane < right.lane : left.startMs < right.startMs;
    });
    QSet<QString> ids;
    int lane = 0;
    qint64 previousEnd = 0;
    for (qsizetype i = 0; i < order.size(); ++i) {
        const MusicClip& clip = p.music.at(order.at(i));
        // Each lane starts again from 0, so the overlap test below also refuses a negative start
        // on the lane's first clip.
        if (i == 0 || clip.lane != lane) {
            lane = clip.lane;
            previousEnd = 0;
        }
        if (clip.lane < 0 || clip.lane >= p.audioLaneCount) {
            return false;
        }
        const Asset* asset = p.asset(clip.assetId);
        if (asset == nullptr || !asset->hasAudio) {
            return false;
        }
        if (!validId(clip.id) || ids.contains(clip.id)) {
            return false;
        }
        ids.insert(clip.id);
        if (clip.inMs < 0 || clip.inMs >= clip.outMs || clip.outMs > speedLimit(clip.timing, asset->durationMs, maps)) {
            return false;
        }
        // After a clip that ends at 5000, the next on its lane may start at 5000 but not at 4999.
        if (clip.startMs < previousEnd || clip.startMs > T) {
            return false;
        }
        if (!finiteWithin(clip.volume, 0, 4)) {
            return false;
        }
        const qint64 length = clip.length();
        if (!validClipFades(clip, length)) {
            return false;
        }
        previousEnd = addTime(clip.startMs, length);
    }
    return true;
}

} // namespace

// Also used for the envelopes a clip carries beside its plain fades. An offset may be negative,
// but neither it nor the length may exceed the project's time limit.
bool validFades(const QList<AudioFadeEnvelope>& envelopes)
{
    if (envelopes.size() > 32) {
        return false;
    }
    return std::all_of(envelopes.begin(), envelopes.end(), [](const AudioFadeEnvelope& fade) {
        // The length is bounded first and the fade-in is held to it, so `fade.length - fade.in`
        // can be neither negative nor overflow.
        return within(fade.length, 1, T) && within(fade.offset, -T, T) && fade.in >= 0 && fade.out >= 0
            && fade.in <= fade.length && fade.out <= fade.length - fade.in;
    });
}

// The checks run in a fixed order and stop at the first failure.
namespace {

// The order matters: the clip checks build on the counts, canvas and lane limits tested before
// them. `textsAppended` has an effect only together with a checked project.
bool validProject(const Project& p, const Project* checked, const SpeedMapCache& maps, bool textsAppended = false)
{
    return validTimelineAndMarkers(p) && validOtherTimelines(p, checked) && validSpeedRanges(p)
        && validClipDocuments(p, checked) && validTexts(p, checked, textsAppended) && validTrackOrder(p)
        && validLaneKinds(p) && validCountsCanvasAndLanes(p) && validAssets(p) && validMainClips(p, maps)
        && validMusic(p, maps);
}

} // namespace

bool Project::valid() const
{
    // Without a checked project no shortcut applies, which makes this the full answer the others
    // must agree with.
    return validProject(*this, nullptr, SpeedMapCache());
}

bool validAfter(const Project& candidate, const Project& checked)
{
    return validAfter(candidate, checked, SpeedMapCache());
}

bool validAfter(const Project& candidate, const Project& checked, const SpeedMapCache& speedMaps)
{
    return validProject(candidate, &checked, speedMaps);
}

bool validAfterAddingTexts(const Project& candidate, const Project& checked)
{
    // The last argument passes on the caller's promise about the texts. The other shortcuts still
    // compare before they skip.
    return validProject(candidate, &checked, SpeedMapCache(), true);
}

} // namespace tesk
