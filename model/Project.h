#pragma once

#include "model/ProjectTime.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tesk {

// Largest time, duration, start or marker a project may hold, in milliseconds.
inline constexpr qint64 kMaxProjectTimeMs = (qint64(1) << 46) - 1;

// Flags of one track or lane. The default is the "visible only" state of a
// track nobody has touched.
struct TrackState {
    bool locked = false;
    bool visible = true;
    bool muted = false;
    bool solo = false;

    bool operator==(const TrackState&) const = default;
};

// One entry of a stored track order: a video or audio lane.
struct TrackRef {
    bool audio = false;
    int lane = 0;

    bool operator==(const TrackRef&) const = default;
};

// A fade carried over from a compound clip onto a clip taken out of it.
// `offset` is relative to the start of the carrying clip and may be negative.
struct AudioFadeEnvelope {
    qint64 offset = 0;
    qint64 length = 0;
    qint64 in = 0;
    qint64 out = 0;

    bool operator==(const AudioFadeEnvelope&) const = default;
};

// Geometry of a clip and its visual settings document. Doubles compare
// exactly, so a NaN never equals anything.
struct ClipTransform {
    double scaleX = 1.0;
    double scaleY = 1.0;
    double x = 0.0;
    double y = 0.0;
    double rotation = 0.0;
    double radius = 0.0;
    bool uniform = true;
    bool mirror = false;
    QJsonObject visual;

    bool operator==(const ClipTransform&) const = default;
};

// One media file of the project. `path` is absolute while in memory.
struct Asset {
    QString id;
    QString path;
    qint64 durationMs = 0;
    bool hasAudio = false;
    int width = 0;
    int height = 0;
    double frameRate = 0.0;
    bool audioOnly = false;
    bool stillImage = false;
    bool internalGenerated = false;

    bool operator==(const Asset&) const = default;
};

// A clip of the main video track or of an extra video lane.
struct Clip {
    QString id;
    qint64 inMs = 0;
    qint64 outMs = 0;
    QString assetId;
    ClipTransform transform;
    double volume = 1.0;
    // -1: no start of its own, placed end to end in sequential layout.
    qint64 startMs = -1;
    int lane = 0;
    bool enabled = true;
    bool reversed = false;
    QString groupId;
    qint64 fadeInMs = 0;
    qint64 fadeOutMs = 0;
    QList<AudioFadeEnvelope> audioFades;
    QList<qint64> markers;
    QJsonObject audioSettings;
    QJsonObject timing;
    QJsonObject codeAnimation;

    // "filter", "adjustment" or "video", from the visual document.
    QString trackKind() const;
    // The clip colours the lanes below it instead of showing media of its own.
    bool adjustmentLayer() const;
    // The clip is a filter layer: a look over the lanes below, drawn without media.
    bool filterLayer() const;
    // Media milliseconds between in and out, saturated like every sum of stored times.
    qint64 length() const { return subTime(outMs, inMs); }

    bool operator==(const Clip&) const = default;
};

// A clip of an audio lane; always placed by its own start.
struct MusicClip {
    QString id;
    QString assetId;
    qint64 startMs = 0;
    qint64 inMs = 0;
    qint64 outMs = 0;
    double volume = 0.0;
    qint64 fadeInMs = 0;
    qint64 fadeOutMs = 0;
    int lane = 0;
    bool enabled = true;
    bool reversed = false;
    QString groupId;
    QList<AudioFadeEnvelope> audioFades;
    QList<qint64> markers;
    QJsonObject audioSettings;
    QJsonObject timing;

    // Media milliseconds between in and out, saturated like every sum of stored times.
    qint64 length() const { return subTime(outMs, inMs); }

    bool operator==(const MusicClip&) const = default;
};

// A text, subtitle or graphic clip of a text lane. It is a graphic when its
// subtitle document holds a "graphic" object.
struct TextClip {
    QString id;
    QString text;
    qint64 startMs = 0;
    qint64 durationMs = 0;
    int lane = 0;
    bool enabled = false;
    double fontSize = 0.0;
    QJsonObject subtitle;
    QStringList highlights;
    ClipTransform transform;
    QString groupId;
    QList<qint64> markers;

    bool operator==(const TextClip&) const = default;
};

// One open project: its active timeline, the media it draws on and snapshots
// of its other timelines. A plain value of implicitly shared containers, so
// copies are cheap until one of them changes.
struct Project {
    QString name;
    QJsonObject library;
    // Lower bound of length(); travels with the value only, never stored or compared.
    qint64 minimumLength = 0;
    // Set from audio-only media placed first; never stored or compared.
    bool primaryTrackAudio = false;
    QList<Asset> assets;
    QList<Clip> clips;
    QList<MusicClip> music;
    QList<TextClip> texts;
    QList<TrackState> textTracks;
    TrackState videoTrack;
    TrackState audioTrack;
    bool positioned = false;
    int videoLaneCount = 1;
    int audioLaneCount = 1;
    int primaryVideoLane = 0;
    QStringList primaryTrackAnchors;
    QMap<int, TrackState> videoLaneStates;
    QMap<int, TrackState> audioLaneStates;
    QList<TrackRef> trackOrder;
    QString timelineId = QStringLiteral("main");
    QString timelineName = QStringLiteral("主时间线");
    bool timelineNameDefault = true;
    int timelineOrdinal = 0;
    bool timelinePinned = false;
    QList<QJsonObject> otherTimelines;
    QList<qint64> markers;
    bool mainMagnet = false;
    bool autoSnap = true;
    bool linkage = false;
    bool previewAxis = false;
    bool previewAxisAudio = false;
    double originalVolume = 1.0;
    int canvasWidth = 1920;
    int canvasHeight = 1080;
    double canvasFrameRate = 30.0;

    Project();

    // Queries over the active timeline.
    const Asset* asset(const QString& id) const;
    TrackState track(bool audio, int lane) const;
    // Creates the lane's state entry when it is missing.
    TrackState& track(bool audio, int lane);
    bool audible(bool audio, int lane) const;
    // Text lanes without a state entry are visible and unlocked.
    bool textLaneVisible(int lane) const;
    bool textLaneLocked(int lane) const;
    qint64 length() const;
    qint64 startOf(int index) const;
    int clipAt(qint64 time) const;
    qint64 sourceTime(qint64 time) const;
    // Gives every main clip an explicit start and switches to positioned layout.
    void makeExplicit();
    // Tracks in use, top to bottom.
    QList<TrackRef> orderedTracks() const;
    int primaryLane() const;
    // Kind ("video", "adjustment", "filter", "audio" or "text") and lane.
    QPair<QString, int> mainTrack() const;

    // The one validity gate for every committed project.
    bool valid() const;

    // Drops lanes without clips and renumbers what is left.
    void clearEmptyTracks();

    // Value equality; ignores minimumLength and primaryTrackAudio, and treats
    // stored orders, primary lanes and lane states that show the same as equal.
    bool operator==(const Project& other) const;

    // ---- Timelines, compound clips, seams and flattening ----
    // (bodies in TimelineSnapshot.cpp, CompoundClips.cpp, SeamTransitions.cpp
    // and ProjectRendering.cpp)

    // The active timeline as a snapshot: its project-file form without
    // "library", "assets", "name" and "otherTimelines", paths absolute.
    QJsonObject captureTimeline() const;
    // Makes `snapshot` the active timeline, keeping everything project-wide.
    // On failure `error` (never null) holds why and the project is unchanged.
    bool restoreTimeline(const QJsonObject& snapshot, QString* error);

    bool virtualAsset(const QString& assetId) const;
    bool hasVirtualAssets() const;
    // The content of a compound asset, or an empty object.
    QJsonObject compoundState(const QString& assetId) const;
    // Folds child drafts a saved project still holds back into their assets.
    void migrateCompoundDrafts();

    bool hasSeamTransitions() const;
    // The seams in effect, in clip-list order of their target clips.
    QJsonArray seamTransitions() const;

    // Flattened copy for preview, mix and export: no seam transitions, no
    // compound clips, final gains in every clip volume.
    Project rendered(int depth) const;
};

// Whether a library entry marks a compound clip's virtual asset (`Project::virtualAsset` of the
// entry's asset); for callers that hold the entry already.
bool virtualAssetEntry(const QJsonObject& entry);

// A random version-4 UUID: 36 lower-case characters without braces.
QString newId();

// A main clip with a new id and the given media range; checks nothing.
Clip makeClip(const QString& assetId, qint64 inMs, qint64 outMs);

// At most 32 envelopes, each with a sane length, offset and fades.
bool validFades(const QList<AudioFadeEnvelope>& envelopes);

} // namespace tesk
