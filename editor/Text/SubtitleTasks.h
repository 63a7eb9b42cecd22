#pragma once

#include "editor/ClipOperation.h"
#include "model/Project.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

namespace tesk {

class SeparationClient;
struct AudioGraph;

// The longest source range one recognition may send (30 minutes), and the most tasks the
// history keeps once they have ended.
inline constexpr qint64 kMaxSubtitleSourceMs = 1800000;
inline constexpr int kSubtitleTaskHistory = 50;
// Recognitions running at once: each holds an ffmpeg child and a service job.
inline constexpr int kRunningSubtitleTasks = 2;

// One recognition of one source clip, from its queueing until it ends. The task list, the start
// and every signal handler hold it by shared pointer; a handler re-checks `active`, so a late
// signal changes nothing.
struct SubtitleTask {
    QString token;
    // The source asset's display name.
    QString name;
    QString timelineId;
    QString projectPath;
    QString sourceId;
    QString stage;
    QString error;
    // The temporary folder of the mix; empty when none exists.
    QString mixFolder;
    // The source clip's timeline start and the length of its source range.
    qint64 startMs = 0;
    qint64 durationMs = 0;
    bool active = true;
    bool started = false;
    bool wholeTimeline = false;
    int cueCount = 0;
    double progress = -1;
    QJsonObject options;
    // The whole project as it was when the task was made; emptied when the task ends.
    Project project;
    // The clip operation that keeps the source clip busy (one per task).
    QList<std::shared_ptr<ClipOperation>> operations;
    QPointer<SeparationClient> client;
    QPointer<QProcess> process;
};

// The tasks of every project, by token and in creation order (which is both the start order and
// the history the interface lists). A task is in both containers or in neither.
struct SubtitleTaskList {
    QMap<QString, std::shared_ptr<SubtitleTask>> subtitleTasksByToken;
    QStringList subtitleTaskTokens;

    void append(const std::shared_ptr<SubtitleTask>& task);
    // Drops the oldest tasks while more than the history holds, stopping at the first that is
    // still active: it and every newer task stay.
    void trim();
    // The waiting tasks to start now, oldest first, so that at most two run.
    QList<std::shared_ptr<SubtitleTask>> toStart() const;
    // The active tasks in token order.
    QList<std::shared_ptr<SubtitleTask>> active() const;
    // The first active task holding `op`; null when none does.
    std::shared_ptr<SubtitleTask> holding(const std::shared_ptr<ClipOperation>& op) const;
    // The interface's rows, newest first, of the tasks of project `projectPath`.
    QVariantList rows(const QString& projectPath) const;
};

// One source clip: a clip of the main track or a video lane, or a music clip (`audio`).
struct SubtitleSource {
    QString id;
    bool audio = false;

    bool operator==(const SubtitleSource&) const = default;
};

// Whether the clip `id` of the current timeline can be recognised, leaving out what only the
// editor knows (open, idle, the clip not busy): it exists, its asset has sound and is no still,
// its source range lies within 1 ms..30 min, its media is a regular file (a compound clip's
// virtual asset has none) and its track is not locked.
bool subtitleSourceEligible(const Project& project, const QString& id, bool audio);

// The clips that sound on the timeline and can be recognised, main track and video lanes first,
// then the music clips, each in list order; only the first with `firstOnly`. `recognisable` is
// the editor's full check.
QList<SubtitleSource> soundingSubtitleSources(
    const Project& project, const std::function<bool(const SubtitleSource&)>& recognisable, bool firstOnly = false);

// A text of the speech service as the user sees it: texts that name the recognition models are
// replaced by plain ones (a failure that ran out of memory says so); others stay as they are.
QString subtitleMessage(const QString& text, bool failure);

// The project whose mix is the source clip of `op` as it sounds on the timeline, alone, from 0:
// everything of the timeline but that clip is gone, the project-wide settings and assets stay.
Project subtitleMixProject(const Project& project, const ClipOperation& op);

// The ffmpeg arguments that mix `graph` (its filter lines in `scriptPath`) into a mono 16 kHz
// 16-bit WAV `wavPath` of at most `durationMs`.
QStringList subtitleMixArguments(
    const AudioGraph& graph, const QString& scriptPath, qint64 durationMs, const QString& wavPath);

// The filter script text of `graph`: its lines joined with ";\n", no line break at the end.
QByteArray subtitleMixScript(const AudioGraph& graph);

// What a task hands the transcript writer.
struct TranscriptTarget {
    QString timelineId;
    QString sourceId;
    qint64 startMs = 0;
    qint64 durationMs = 0;
    QJsonObject options;
};

// What writing a transcript came to. `error` empty and `cueCount` 0: no speech, nothing to write.
struct TranscriptOutcome {
    QString error;
    int cueCount = 0;
    // The project with the cues, valid or not (the caller checks); set only when `cueCount` > 0.
    Project project;
};

// The cues of `transcript` as text clips on lane 0, with times relative to the source range, in
// order; an error (and no cue) when the list is not an array of at most 4096, or when any cue has
// a time that is not a whole number, overlaps the previous one, ends past `durationMs` or has no
// text or one over 4000 units. With `removePunctuation` punctuation goes and cues left empty are
// skipped.
struct TranscriptCues {
    QString error;
    QList<TextClip> cues;
};
TranscriptCues readTranscriptCues(
    const QJsonObject& transcript, const QString& sourceId, qint64 durationMs, bool removePunctuation);

// Cuts the automatic cues of `sourceId` out of [rangeStart, rangeEnd): cues inside go, the parts
// sticking out stay (the later part under a new id). False, with `project` half changed, when
// such a cue lies on a locked lane.
bool clearSubtitleRange(Project& project, const QString& sourceId, qint64 rangeStart, qint64 rangeEnd);

// The text lane the cues of `sourceId` go on: the first unlocked lane holding only that source's
// cues and none overlapping `cues`; -1 for a new lane (the caller checks the lane limit).
int subtitleLaneFor(const Project& project, const QString& sourceId, const QList<TextClip>& cues);

// Writes `transcript` into a copy of `current`: into its active timeline when it is the target's,
// else into the last snapshot of the target's timeline, which the result carries back.
TranscriptOutcome applyTranscript(
    const Project& current, const TranscriptTarget& target, const QJsonObject& transcript);

} // namespace tesk
