/*
 * Carries a subtitle recognition from the choice of source clips to cues on a text lane. The task
 * list queues tasks and picks which may start; a project reduced to one clip is mixed by ffmpeg
 * into a mono WAV; the transcript is then checked, shifted to the clip's place and given a lane.
 * Cue times count from the start of the source range until the transcript writer adds the clip's
 * timeline start. That writer edits a copy, so a refusal leaves the caller's project as it was.
 */
#include "editor/Text/SubtitleTasks.h"

#include "editor/Lists/ClipLists.h"
#include "editor/Text/SubtitleHighlights.h"
#include "editor/Text/SubtitleImport.h"
#include "editor/Text/TextLanes.h"
#include "export/AudioGraph.h"
#include "model/settings/JsonChecks.h"
#include "platform/LocalFiles.h"
#include "platform/PathIdentity.h"
#include "render/SubtitlePunctuation.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QVariantMap>
#include <algorithm>
#include <optional>

namespace tesk {

namespace {

// The stretch and media of a clip of either kind, as the checks read them.
struct SourceFacts {
    QString assetId;
    qint64 inMs = 0;
    qint64 outMs = 0;
    int lane = 0;
};

// `audio` picks the list to search, so an id is looked up among the music clips or the other
// clips, not both. The facts are copied out and stay valid when the project changes.
std::optional<SourceFacts> sourceFacts(const Project& project, const QString& id, bool audio)
{
    if (audio) {
        for (const MusicClip& clip : project.music)
            if (clip.id == id)
                return SourceFacts{clip.assetId, clip.inMs, clip.outMs, clip.lane};
        return std::nullopt;
    }
    for (const Clip& clip : project.clips)
        if (clip.id == id)
            return SourceFacts{clip.assetId, clip.inMs, clip.outMs, clip.lane};
    return std::nullopt;
}

const QString kAuto = QStringLiteral("auto");
const QString kSourceClipId = QStringLiteral("sourceClipId");

// Both marks must match: a cue without a true "auto" entry is left alone by the range clearing
// even when it names the same source clip.
bool automaticCueOf(const TextClip& clip, const QString& sourceId)
{
    return clip.subtitle.value(kAuto).toBool() && clip.subtitle.value(kSourceClipId).toString() == sourceId;
}

// A whole number of milliseconds of a cue; -1 when missing or not a number.
double cueTime(const QJsonObject& cue, QLatin1String key)
{
    const QJsonValue value = cue.value(key);
    return value.isDouble() ? value.toDouble() : -1.0;
}

// Copies `key` of `from` into `to` when `from` holds a text there of at most `limit` units.
// Only texts are read back (the second line of a cue); anything else the service sends
// (timings of every word, scores) would only weigh on the project file, once per cue.
void copyText(QJsonObject& to, const QJsonObject& from, const QString& key, qsizetype limit)
{
    const QJsonValue value = from.value(key);
    if (value.isString() && value.toString().size() <= limit)
        to.insert(key, value);
}

// A job id or a language code.
constexpr qsizetype kMaxTranscriptTag = 64;

// An element that is no text becomes an empty string instead of being skipped, so the positions
// stay those of the array. A value that is no array gives an empty list.
QStringList stringsOf(const QJsonValue& value)
{
    QStringList strings;
    for (const QJsonValue& element : value.toArray())
        strings.append(element.isString() ? element.toString() : QString());
    return strings;
}

const QString kBadTimes = QStringLiteral("字幕时间戳或内容无效。");
const QString kBadList = QStringLiteral("字幕数据格式或数量无效。");

} // namespace

// The token must be new to the list: the map would replace the older task, while the token list
// would name it twice.
void SubtitleTaskList::append(const std::shared_ptr<SubtitleTask>& task)
{
    subtitleTasksByToken.insert(task->token, task);
    subtitleTaskTokens.append(task->token);
}

void SubtitleTaskList::trim()
{
    while (subtitleTaskTokens.size() > kSubtitleTaskHistory) {
        const QString oldest = subtitleTaskTokens.first();
        const std::shared_ptr<SubtitleTask> task = subtitleTasksByToken.value(oldest);
        // An ended task behind an active one waits too: with 51 tasks and the oldest still active,
        // nothing is dropped. A token without a task does not stop the loop.
        if (task && task->active)
            return;
        subtitleTaskTokens.removeFirst();
        subtitleTasksByToken.remove(oldest);
    }
}

// Only picks tasks and leaves `started` alone. The caller has to set it, or the next call counts
// too few running tasks and returns the same ones again.
QList<std::shared_ptr<SubtitleTask>> SubtitleTaskList::toStart() const
{
    qsizetype running = std::count_if(subtitleTasksByToken.cbegin(), subtitleTasksByToken.cend(),
        [](const std::shared_ptr<SubtitleTask>& task) { return task->active && task->started; });
    QList<std::shared_ptr<SubtitleTask>> starting;
    for (const QString& token : subtitleTaskTokens) {
        if (running >= kRunningSubtitleTasks)
            break;
        const std::shared_ptr<SubtitleTask> task = subtitleTasksByToken.value(token);
        if (!task || !task->active || task->started)
            continue;
        // Counts the task just picked, so the limit covers running and picked tasks together: with
        // one running and three waiting, one is returned.
        ++running;
        starting.append(task);
    }
    return starting;
}

QList<std::shared_ptr<SubtitleTask>> SubtitleTaskList::active() const
{
    QList<std::shared_ptr<SubtitleTask>> tasks;
    for (const std::shared_ptr<SubtitleTask>& task : subtitleTasksByToken)
        if (task->active)
            tasks.append(task);
    return tasks;
}

// Compares the shared pointers, not the contents: a copy of an operation is not found.
std::shared_ptr<SubtitleTask> SubtitleTaskList::holding(const std::shared_ptr<ClipOperation>& op) const
{
    for (const std::shared_ptr<SubtitleTask>& task : subtitleTasksByToken)
        if (task->active && task->operations.contains(op))
            return task;
    return nullptr;
}

QVariantList SubtitleTaskList::rows(const QString& projectPath) const
{
    QVariantList rows;
    for (auto it = subtitleTaskTokens.crbegin(); it != subtitleTaskTokens.crend(); ++it) {
        const std::shared_ptr<SubtitleTask> task = subtitleTasksByToken.value(*it);
        if (!task || !platform::samePath(task->projectPath, projectPath))
            continue;
        rows.append(QVariantMap{{QStringLiteral("token"), task->token}, {QStringLiteral("name"), task->name},
            {QStringLiteral("active"), task->active}, {QStringLiteral("stage"), task->stage},
            {QStringLiteral("error"), task->error}, {QStringLiteral("progress"), task->progress},
            {QStringLiteral("cueCount"), task->cueCount}, {QStringLiteral("timeline"), task->timelineId}});
    }
    return rows;
}

bool subtitleSourceEligible(const Project& project, const QString& id, bool audio)
{
    const std::optional<SourceFacts> facts = sourceFacts(project, id, audio);
    if (!facts)
        return false;
    const Asset* asset = project.asset(facts->assetId);
    if (!asset)
        return false;
    const qint64 length = facts->outMs - facts->inMs;
    // Both ends of the range are allowed: 1 ms and exactly 1800000 ms pass, and a reversed or
    // empty range fails the first test.
    if (length < 1 || length > kMaxSubtitleSourceMs || !asset->hasAudio || asset->stillImage)
        return false;
    // The disk is asked only after the cheaper checks have passed, and not at all for a virtual
    // asset, which has no file of its own.
    if (!project.virtualAsset(asset->id) && !platform::fileStatus(asset->path).regularFile)
        return false;
    return !project.track(audio, facts->lane).locked;
}

QList<SubtitleSource> soundingSubtitleSources(
    const Project& project, const std::function<bool(const SubtitleSource&)>& recognisable, bool firstOnly)
{
    QList<SubtitleSource> sources;
    // True tells the loops below to stop. A refused clip gives false, so with `firstOnly` the
    // search goes on to the first clip that is accepted.
    const auto offer = [&](const SubtitleSource& source) {
        if (!recognisable(source))
            return false;
        sources.append(source);
        return firstOnly;
    };
    // This volume governs the clips of the main track and video lanes only; at 0 they are all
    // skipped, while the music clips are still offered.
    if (project.originalVolume > 0) {
        for (const Clip& clip : project.clips) {
            if (clip.enabled && clip.volume > 0 && project.audible(false, clip.lane) && offer({clip.id, false}))
                return sources;
        }
    }
    for (const MusicClip& clip : project.music) {
        if (clip.enabled && clip.volume > 0 && project.audible(true, clip.lane) && offer({clip.id, true}))
            return sources;
    }
    return sources;
}

QString subtitleMessage(const QString& text, bool failure)
{
    static const QRegularExpression models(QStringLiteral("qwen|whisper|large-v[0-9]|nllb|forced[-_ ]?aligner|模型"),
        QRegularExpression::CaseInsensitiveOption);
    // Decides everything below: a text that names no model is returned unchanged, even a failure
    // that mentions memory.
    if (!models.match(text).hasMatch())
        return text;
    if (failure)
        return text.contains(QLatin1String("out of memory"), Qt::CaseInsensitive)
            ? QStringLiteral("字幕处理失败，可用内存或显存不足。")
            : QStringLiteral("字幕处理失败，请稍后重试。");
    // The order matters when a text holds several of these words: one with both "翻译" and "加载" is
    // reported as translation.
    if (text.contains(QStringLiteral("翻译")))
        return QStringLiteral("准备翻译字幕");
    if (text.contains(QStringLiteral("对齐")))
        return QStringLiteral("准备对齐字幕时间");
    if (text.contains(QStringLiteral("加载")))
        return QStringLiteral("准备识别字幕");
    return QStringLiteral("识别字幕");
}

Project subtitleMixProject(const Project& project, const ClipOperation& op)
{
    Project mix = project;
    mix.makeExplicit();
    mix.clips.clear();
    mix.music.clear();
    mix.texts.clear();
    mix.textTracks.clear();
    mix.videoLaneStates.clear();
    mix.audioLaneStates.clear();
    mix.trackOrder.clear();
    mix.markers.clear();
    mix.otherTimelines.clear();
    // A default project supplies the track states and lane counts, so a setting of the track the
    // clip came from, or of the former lane 0, does not carry over into the mix.
    const Project fresh;
    mix.videoTrack = fresh.videoTrack;
    mix.audioTrack = fresh.audioTrack;
    mix.videoLaneCount = fresh.videoLaneCount;
    mix.audioLaneCount = fresh.audioLaneCount;
    // The one clip lands on lane 0, which must then be the main track again.
    mix.primaryVideoLane = fresh.primaryVideoLane;
    mix.primaryTrackAnchors = fresh.primaryTrackAnchors;
    if (op.music) {
        MusicClip clip = op.musicSnapshot;
        // Starting at 0 makes the times in the WAV count from the start of the source range, which
        // is how the transcript's cue times are read back.
        clip.startMs = 0;
        clip.lane = 0;
        mix.music.append(clip);
    } else {
        Clip clip = op.clipSnapshot;
        clip.startMs = 0;
        clip.lane = 0;
        mix.clips.append(clip);
    }
    return mix;
}

QByteArray subtitleMixScript(const AudioGraph& graph)
{
    // ffmpeg separates the chains of a filter graph with semicolons; the line breaks only keep the
    // script readable.
    return graph.filters.join(QStringLiteral(";\n")).toUtf8();
}

QStringList subtitleMixArguments(
    const AudioGraph& graph, const QString& scriptPath, qint64 durationMs, const QString& wavPath)
{
    QStringList arguments{
        QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"), QStringLiteral("-y")};
    // ffmpeg applies options to the next file named, so the inputs come first and all that follows
    // describes the output.
    arguments << graph.inputs;
    // The graph's filters must end in a pad labelled [aout], as that is what gets mapped. The
    // length is passed in seconds with three decimals: 1500 ms becomes "1.500".
    arguments << QStringLiteral("-filter_complex_script") << scriptPath << QStringLiteral("-map")
              << QStringLiteral("[aout]") << QStringLiteral("-t")
              << QString::number(double(durationMs) / 1000.0, 'f', 3) << QStringLiteral("-ac") << QStringLiteral("1")
              << QStringLiteral("-ar") << QStringLiteral("16000") << QStringLiteral("-c:a")
              << QStringLiteral("pcm_s16le") << wavPath;
    return arguments;
}

TranscriptCues readTranscriptCues(
    const QJsonObject& transcript, const QString& sourceId, qint64 durationMs, bool removePunctuation)
{
    const QJsonValue list = transcript.value(QLatin1String("cues"));
    if (!list.isArray() || list.toArray().size() > kMaxSubtitleCues)
        return {kBadList, {}};
    // These entries go on every cue. The "auto" mark and the source id are what a later run uses
    // to find the cues again, to replace them or to share their lane.
    QJsonObject shared{{kAuto, true}, {kSourceClipId, sourceId}};
    for (const QString& key : {QStringLiteral("jobId"), QStringLiteral("language"), QStringLiteral("targetLanguage")})
        copyText(shared, transcript, key, kMaxTranscriptTag);

    TranscriptCues read;
    // Starting at 0 also refuses a negative first start, including the -1 that stands for a
    // missing time.
    double previousEnd = 0;
    for (const QJsonValue& element : list.toArray()) {
        const QJsonObject cue = element.toObject();
        const double start = cueTime(cue, QLatin1String("startMs"));
        const double end = cueTime(cue, QLatin1String("endMs"));
        QString text = cue.value(QLatin1String("text")).toString().trimmed();
        // Cues may touch but not overlap: after one of 0 to 1000, a start of 1000 passes and 999
        // refuses the whole transcript. The checks on the doubles come before the conversion to
        // integers below.
        if (!settings::wholeNumber(start) || !settings::wholeNumber(end) || start < previousEnd || start >= end
            || end > double(durationMs) || text.isEmpty() || text.size() > kMaxSubtitleCueUnits)
            return {kBadTimes, {}};
        // Set before the punctuation step, so a cue that is skipped there still takes up its time
        // in the overlap check.
        previousEnd = end;
        if (removePunctuation) {
            text = removeSubtitlePunctuation(text);
            if (text.isEmpty())
                continue;
        }
        TextClip clip;
        clip.id = newId();
        clip.text = text;
        clip.startMs = qint64(start);
        clip.durationMs = qint64(end) - qint64(start);
        clip.enabled = true;
        clip.fontSize = 56;
        clip.subtitle = shared;
        copyText(clip.subtitle, cue, QStringLiteral("sourceText"), kMaxSubtitleCueUnits);
        clip.highlights = stringsOf(cue.value(QLatin1String("highlights")));
        read.cues.append(clip);
    }
    return read;
}

bool clearSubtitleRange(Project& project, const QString& sourceId, qint64 rangeStart, qint64 rangeEnd)
{
    // Walks backwards because the body removes the current cue and appends its remains at the end;
    // neither moves the entries still to be visited.
    for (qsizetype i = project.texts.size() - 1; i >= 0; --i) {
        // A copy, not a reference: the cue is still needed after it has been removed from the
        // list.
        const TextClip clip = project.texts.at(i);
        const qint64 end = addTime(clip.startMs, clip.durationMs);
        // The range is half open, so a cue ending exactly at `rangeStart` or starting exactly at
        // `rangeEnd` is kept whole. Only cues that pass this test can fail on a locked lane.
        if (!automaticCueOf(clip, sourceId) || clip.startMs >= rangeEnd || end <= rangeStart)
            continue;
        if (project.textLaneLocked(clip.lane))
            return false;
        project.texts.removeAt(i);
        // Both remains can arise from one cue: 1000 to 5000 cut by 2000 to 4000 leaves 1000 to
        // 2000 under the old id and 4000 to 5000 under a new one.
        if (clip.startMs < rangeStart) {
            TextClip before = clip;
            before.durationMs = rangeStart - clip.startMs;
            project.texts.append(before);
        }
        if (end > rangeEnd) {
            TextClip after = clip;
            after.id = newId();
            after.startMs = rangeEnd;
            after.durationMs = end - rangeEnd;
            project.texts.append(after);
        }
    }
    return true;
}

int subtitleLaneFor(const Project& project, const QString& sourceId, const QList<TextClip>& cues)
{
    for (int lane = 0; lane < project.textTracks.size(); ++lane) {
        if (project.textTracks.at(lane).locked)
            continue;
        // The inner function answers whether a clip blocks the lane. A clip of another source
        // blocks it wherever it lies in time, one of this source only where it overlaps a new cue.
        // An empty lane fits.
        const bool fits = std::none_of(project.texts.cbegin(), project.texts.cend(), [&](const TextClip& clip) {
            if (clip.lane != lane)
                return false;
            if (clip.subtitle.value(kSourceClipId).toString() != sourceId)
                return true;
            const qint64 end = addTime(clip.startMs, clip.durationMs);
            return std::any_of(cues.cbegin(), cues.cend(), [&](const TextClip& cue) {
                return clip.startMs < addTime(cue.startMs, cue.durationMs) && cue.startMs < end;
            });
        });
        if (fits)
            return lane;
    }
    return -1;
}

TranscriptOutcome applyTranscript(const Project& current, const TranscriptTarget& target, const QJsonObject& transcript)
{
    const QJsonValue list = transcript.value(QLatin1String("cues"));
    if (!list.isArray() || list.toArray().size() > kMaxSubtitleCues)
        return {kBadList, 0, {}};
    // Returned before anything is cleared, so a transcript without speech leaves the existing cues
    // in place even with "clearExisting" on.
    if (list.toArray().isEmpty())
        return {};

    Project copy = current;
    qsizetype snapshot = -1;
    if (target.timelineId != copy.timelineId) {
        for (qsizetype i = 0; i < copy.otherTimelines.size(); ++i)
            if (copy.otherTimelines.at(i).value(QLatin1String("timelineId")).toString() == target.timelineId)
                snapshot = i;
        QString ignored;
        // Makes the target timeline the active one of the copy, so the steps below work the same
        // way for either case.
        if (snapshot < 0 || !copy.restoreTimeline(copy.otherTimelines.at(snapshot), &ignored))
            return {QStringLiteral("原时间线不存在，无法写入字幕。"), 0, {}};
    }

    const qint64 rangeStart = target.startMs;
    const qint64 rangeEnd = addTime(target.startMs, target.durationMs);
    const QJsonObject& options = target.options;
    if (options.value(QLatin1String("clearExisting")).toBool()
        && !clearSubtitleRange(copy, target.sourceId, rangeStart, rangeEnd))
        return {QStringLiteral("待替换字幕轨道已锁定。"), 0, {}};

    TranscriptCues read = readTranscriptCues(
        transcript, target.sourceId, target.durationMs, options.value(QLatin1String("removePunctuation")).toBool());
    if (!read.error.isEmpty())
        return {read.error, 0, {}};
    // Reached when punctuation removal emptied every cue. The copy is dropped together with any
    // clearing already done in it.
    if (read.cues.isEmpty())
        return {};
    QList<TextClip>& cues = read.cues;
    for (TextClip& cue : cues)
        cue.startMs = addTime(cue.startMs, rangeStart);
    extendSubtitleDisplay(cues, rangeEnd);
    if (options.value(QLatin1String("highlight")).toBool()) {
        QStringList texts;
        for (const TextClip& cue : std::as_const(cues))
            texts.append(cue.text);
        const QList<QStringList> words
            = automaticSubtitleHighlights(texts, stringsOf(options.value(QLatin1String("vocabulary"))));
        // Replaces the highlights read from the transcript. The second bound covers a word list
        // shorter than the cue list.
        for (qsizetype i = 0; i < cues.size() && i < words.size(); ++i)
            cues[i].highlights = words.at(i);
    }

    // Chosen after the clearing, so a lane freed of this source's old cues can be used again.
    int lane = subtitleLaneFor(copy, target.sourceId, cues);
    if (lane < 0) {
        if (!appendTextLane(copy))
            return {QStringLiteral("文字轨道数量已达上限。"), 0, {}};
        // The new lane is the last one, so its number is the count less one.
        lane = int(copy.textTracks.size()) - 1;
    }
    for (TextClip& cue : cues) {
        cue.lane = lane;
        copy.texts.append(cue);
    }
    // Runs once the cues are in; before that, a newly added lane would still be empty.
    copy.clearEmptyTracks();

    TranscriptOutcome outcome;
    outcome.cueCount = int(cues.size());
    if (snapshot < 0) {
        outcome.project = std::move(copy);
        return outcome;
    }
    // Starts again from `current` and swaps in the one edited snapshot, so the timeline the user
    // has open stays active and unchanged.
    outcome.project = current;
    outcome.project.otherTimelines[snapshot] = copy.captureTimeline();
    return outcome;
}

} // namespace tesk
