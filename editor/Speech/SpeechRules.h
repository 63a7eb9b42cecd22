#pragma once

#include "model/Project.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <optional>

// The rules of the editor's speech and music jobs that need no controller: which clips a job
// may take, the ffmpeg command lines, the names of results, and where results are placed.
namespace tesk::speech {

// ---- Separation and voice conversion ----

// Whether an asset's sound can go to an audio job: it exists, has audio, is no still image and
// no compound clip's virtual asset.
bool audioJobAsset(const Project& project, const QString& assetId);

// Whether a separation may take the main or video-lane clip at `index` (its lane unlocked).
bool separableClip(const Project& project, int index);
// The same for the music clip at `index`; `assetChecked` also applies the asset tests.
bool separableMusic(const Project& project, int index, bool assetChecked);

// The library entry of a separated or converted result: the old entry's folder, the source
// asset, and the old name with the suffix of `kind` ("vocals", "instrumental" or "clone").
QJsonObject resultLibraryEntry(
    const QJsonObject& oldEntry, const Asset* oldAsset, const QString& sourceAssetId, const QString& kind);

// The container a merged result is written in: "wav" for a music clip, else the asset's own
// suffix when ffmpeg can copy its picture into it, else "mkv".
QString mergeContainer(const QString& assetPath, bool music);
// The audio codec of a merged result in that container.
QString mergeCodec(const QString& container, bool music);

// The atempo steps that stretch speech of `generatedMs` onto a segment of `segmentMs`; empty
// when they are equal. None when either length is unusable.
std::optional<QString> tempoChain(qint64 generatedMs, qint64 segmentMs);

// Everything one merge run needs.
struct MergeJob {
    QString assetPath;
    QString stemPath;
    QString partialPath;
    qint64 assetMs = 0;
    qint64 sourceIn = 0;
    qint64 sourceOut = 0;
    // The tempo chain and, for a reversed range, "areverse,".
    QString stemPrefix;
    QString codec;
    bool video = false;
};

// The filter graph that puts the stem in place of the segment [in, out) of the asset's sound.
QString mergeGraph(const MergeJob& job);
QStringList mergeArguments(const MergeJob& job);

// Splits complete lines off `buffer` (what is left stays in it) and answers the last progress
// they report as a fraction of `assetMs`, capped at 0.99; none when no line reported one.
std::optional<double> takeMergeProgress(QByteArray* buffer, qint64 assetMs);

// ---- Narration and voice cloning ----

// Accepted reference PCM: 3 to 15 seconds of 16-bit mono samples at 24000 Hz.
inline constexpr qsizetype kReferenceMinBytes = 144000;
inline constexpr qsizetype kReferenceMaxBytes = 720000;

// ffmpeg decoding at most 15 s of the first audio stream of `file` to raw PCM on its output.
QStringList referenceArguments(const QString& file);

// The audio lane a narration of [startMs, startMs + durationMs) goes on: the first unlocked lane
// where no music clip overlaps it, or the lane count when a lane is to be added; none when
// all 32 lanes are taken.
std::optional<int> narrationLane(const Project& project, qint64 startMs, qint64 durationMs);

// Adds the next audio lane to `project`'s timeline, visible only and last in the track order;
// answers its index.
int addAudioLane(Project& project);

// An audio-only asset with a new id for a file the service made.
Asset generatedAsset(const QString& path, qint64 durationMs);
// A new audio clip at full volume playing [0, lengthMs) of the asset from `startMs`.
MusicClip generatedClip(const QString& assetId, qint64 startMs, qint64 lengthMs);

// "朗读 · " and the text made one line, at most 48 characters of it.
QString narrationName(const QString& text);

// ---- Music generation ----

// The first refusal of a generation request among the checks that need no account and no
// save; empty when the request passes them.
QString musicRequestRefusal(const QVariantMap& options, const QUrl& source, const QUrl& reference);
// Whether the mode uploads a source recording.
bool musicModeNeedsSource(const QString& mode);
// A local-file URL of an existing, readable, non-empty regular file: its path; else empty.
QString usableAudioFile(const QUrl& url);

// What a stage or failure text of the music service is shown as. Texts naming the model are
// replaced by `modelStage` or `modelFailure`; a failure's "MusicGenerationError: " prefix goes.
QString musicStage(const QString& stage, const QString& modelStage);
QString musicFailure(const QString& message, const QString& modelFailure);

// "生成音乐 · " and the caption made one line, at most 48 characters of it; "生成音乐" alone
// for an empty caption.
QString generatedMusicName(const QString& caption);

// The project a job's result goes into: a copy of `current` showing timeline `timelineId`,
// restored from its snapshot when that timeline is in the background (and that snapshot left
// out, so the copy is valid on its own). None when the timeline is gone or does not restore.
std::optional<Project> jobTimeline(const Project& current, const QString& timelineId);

// Adds a new audio lane at the end of `project`'s timeline (visible only, last in the track
// order) and `clip` on it. The main track gets explicit starts first. False when 32 audio
// lanes exist already.
bool placeOnNewLane(Project& project, MusicClip clip);

// ---- Stem extraction ----

struct StemOption {
    QString id;
    QString label; // source text, shown in the language of the moment
};
// The 12 stems, in their fixed order.
QList<StemOption> stemOptions();
std::optional<StemOption> stemOption(const QString& id);

// Clips longer than this are not sent for stem extraction.
inline constexpr qint64 kStemSourceMaxMs = 600000;

// The audio filter that cuts a clip's sound into a file exactly `spanMs` long: "areverse,"
// for a reversed range, the range's own chain, then padding and trimming.
QString stemSourceFilter(bool reversed, const QString& rangeFilter, qint64 spanMs);
// The ffmpeg run that writes the source file of a stem extraction; the filter is read from
// the script file, as a speed curve's chain can be longer than a command line may be.
QStringList stemSourceArguments(
    qint64 startMs, qint64 durationMs, const QString& assetPath, const QString& filterScript, const QString& output);

// The project's "Media/GeneratedMusic" folder, made when missing; empty when it cannot be made
// or a link stands in its place.
QString generatedMusicFolder(const QString& projectFile);

} // namespace tesk::speech
