/*
 * Supplies the decisions, ffmpeg command lines and new project entries that speech and music jobs
 * are built from; it keeps no state between calls and starts no process itself. For a merge,
 * mergeContainer picks the file type, mergeCodec follows from it, tempoChain feeds the stem
 * prefix, and mergeArguments wraps mergeGraph, whose run takeMergeProgress then follows. For
 * results, generatedAsset and generatedClip build unattached values, and a lane is chosen or added
 * before a clip goes on it. Functions that can refuse answer with false, an empty value or no
 * value, so callers must test the result before using it.
 */
#include "editor/Speech/SpeechRules.h"

#include "app/UiLanguage.h"
#include "editor/Operations/ClipJobTimeline.h"
#include "editor/Selection/PlacementRules.h"
#include "platform/FfmpegArgs.h"
#include "platform/LocalFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace tesk::speech {

using platform::ffmpeg::seconds;

namespace {

// Characters of a text or caption that name a result.
constexpr int kNameChars = 48;
// Both limits apply to trimmed text and count UTF-16 units, so a character outside the basic
// plane, such as most emoji, counts as two.
constexpr qsizetype kCaptionMaxChars = 2048;
constexpr qsizetype kLyricsMaxChars = 4096;
// Seconds of a repaint range.
constexpr double kRepaintMaxSeconds = 600.0;
// Progress shown while a merge still runs.
constexpr double kMergeProgressCap = 0.99;

const QString kModelName = QStringLiteral("ace-step");
const QString kModelNameJoined = QStringLiteral("acestep");
const QString kErrorPrefix = QStringLiteral("MusicGenerationError: ");

bool namesModel(const QString& text)
{
    return text.contains(kModelName, Qt::CaseInsensitive) || text.contains(kModelNameJoined, Qt::CaseInsensitive);
}

} // namespace

// The lookup is tested first, so an unknown id answers false before any field of the asset is
// read.
bool audioJobAsset(const Project& project, const QString& assetId)
{
    const Asset* asset = project.asset(assetId);
    return asset && asset->hasAudio && !asset->stillImage && !project.virtualAsset(asset->id);
}

bool separableClip(const Project& project, int index)
{
    if (index < 0 || index >= project.clips.size())
        return false;
    const Clip& clip = project.clips.at(index);
    return audioJobAsset(project, clip.assetId) && !project.track(false, clip.lane).locked;
}

// Without `assetChecked` only the index and the lane lock decide, so a clip whose asset is gone
// can still pass.
bool separableMusic(const Project& project, int index, bool assetChecked)
{
    if (index < 0 || index >= project.music.size())
        return false;
    const MusicClip& clip = project.music.at(index);
    if (assetChecked && !audioJobAsset(project, clip.assetId))
        return false;
    return !project.track(true, clip.lane).locked;
}

QJsonObject resultLibraryEntry(
    const QJsonObject& oldEntry, const Asset* oldAsset, const QString& sourceAssetId, const QString& kind)
{
    QJsonObject entry;
    // The new entry starts empty and takes only the folder from the old one; other keys of the old
    // entry are not carried over.
    if (oldEntry.contains(QStringLiteral("folder")))
        entry.insert(QStringLiteral("folder"), oldEntry.value(QStringLiteral("folder")));
    entry.insert(QStringLiteral("separationSourceAsset"), sourceAssetId);
    QString name;
    // A missing or non-string name falls through to the file name of the asset, then to a generic
    // word when there is no asset either.
    if (oldEntry.value(QStringLiteral("name")).isString())
        name = oldEntry.value(QStringLiteral("name")).toString();
    else if (oldAsset)
        name = QFileInfo(oldAsset->path).fileName();
    else
        name = translated(QStringLiteral("音频"));
    // The suffix follows what the job made, never the text of a path that a folder name can hold.
    if (kind == QLatin1String("clone"))
        name = translated(QStringLiteral("%1 · 克隆音色"), {name});
    else if (kind == QLatin1String("vocals"))
        name += translated(QStringLiteral(" · 人声"));
    else
        name += translated(QStringLiteral(" · 伴奏"));
    entry.insert(QStringLiteral("name"), name);
    return entry;
}

QString mergeContainer(const QString& assetPath, bool music)
{
    if (music)
        return QStringLiteral("wav");
    // The suffix is lowercased before the lookup, so "Clip.MP4" stays "mp4", while "gif" or a name
    // without a suffix becomes "mkv". A container added here also needs a look at mergeCodec,
    // which gives aac to whatever it does not list.
    static const QSet<QString> copyable{QStringLiteral("mp4"), QStringLiteral("m4v"), QStringLiteral("mov"),
        QStringLiteral("mkv"), QStringLiteral("webm"), QStringLiteral("avi"), QStringLiteral("mpg"),
        QStringLiteral("mpeg"), QStringLiteral("ts"), QStringLiteral("m2ts"), QStringLiteral("wmv"),
        QStringLiteral("flv"), QStringLiteral("ogv")};
    const QString suffix = QFileInfo(assetPath).suffix().toLower();
    return copyable.contains(suffix) ? suffix : QStringLiteral("mkv");
}

QString mergeCodec(const QString& container, bool music)
{
    if (music || container == QLatin1String("mkv") || container == QLatin1String("mov")
        || container == QLatin1String("avi"))
        return QStringLiteral("pcm_s24le");
    if (container == QLatin1String("webm"))
        return QStringLiteral("libopus");
    if (container == QLatin1String("mpg") || container == QLatin1String("mpeg"))
        return QStringLiteral("mp2");
    if (container == QLatin1String("wmv"))
        return QStringLiteral("wmav2");
    if (container == QLatin1String("ogv"))
        return QStringLiteral("libvorbis");
    return QStringLiteral("aac");
}

std::optional<QString> tempoChain(qint64 generatedMs, qint64 segmentMs)
{
    // Equality is tested before the range check, so two zero lengths give an empty chain, while 0
    // against 500 gives none.
    if (generatedMs == segmentMs)
        return QString();
    if (generatedMs < 1 || segmentMs < 1)
        return std::nullopt;
    // A ratio above 1 speeds the speech up. Each step is kept within 0.5 to 2 and the steps
    // multiply: 5000 ms onto 1000 ms is 5, written as 2, 2 and 1.25; 300 ms onto 1000 ms is 0.3,
    // written as 0.5 and 0.6.
    double ratio = double(generatedMs) / double(segmentMs);
    QString chain;
    if (ratio > 2.0) {
        while (ratio > 2.0) {
            chain += QStringLiteral("atempo=2,");
            ratio /= 2.0;
        }
    } else {
        while (ratio < 0.5) {
            chain += QStringLiteral("atempo=0.5,");
            ratio *= 2.0;
        }
    }
    // The trailing comma lets the chain stand directly before the next filter in mergeGraph; an
    // empty chain fits there just as well.
    chain += QStringLiteral("atempo=") + QString::number(ratio, 'f', 8) + QLatin1Char(',');
    return chain;
}

QString mergeGraph(const MergeJob& job)
{
    // The base sound is resampled with gaps filled from time zero, then padded and cut to the
    // asset's length, so cut points match the asset's clock. It is split because a filter output
    // can be consumed only once, and each piece restarts at timestamp zero for concat. With an
    // asset of 10000 ms and a segment from 2000 to 5000, the pieces last 2, 3 and 5 seconds, again
    // 10 in total. Padding and trimming the stem keeps the sound after it from shifting when the
    // stem is slightly short or long.
    return QStringLiteral("[0:a:0]aresample=48000:async=1:first_pts=0,asetpts=PTS-STARTPTS,"
                          "aformat=channel_layouts=stereo,apad,atrim=duration=%1,asplit=2[base0][base1];"
                          "[base0]atrim=end=%2,asetpts=PTS-STARTPTS[before];"
                          "[base1]atrim=start=%3,asetpts=PTS-STARTPTS[after];"
                          "[1:a:0]aresample=48000,asetpts=PTS-STARTPTS,%4apad,atrim=duration=%5[stem];"
                          "[before][stem][after]concat=n=3:v=0:a=1[audio]")
        .arg(seconds(job.assetMs), seconds(job.sourceIn), seconds(job.sourceOut), job.stemPrefix,
            seconds(job.sourceOut - job.sourceIn));
}

QStringList mergeArguments(const MergeJob& job)
{
    // The progress option writes key=value lines to standard output, which is the text
    // takeMergeProgress reads.
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-progress"),
        QStringLiteral("pipe:1"), QStringLiteral("-nostats"), QStringLiteral("-y")};
    // The input order matters: the graph and the maps address the asset as input 0 and the stem as
    // input 1.
    arguments << platform::ffmpeg::input(job.assetPath) << platform::ffmpeg::input(job.stemPath)
              << QStringLiteral("-filter_complex") << mergeGraph(job);
    // The picture is copied without encoding, which is why the container must be able to hold the
    // asset's own video stream.
    if (job.video)
        arguments << QStringLiteral("-map") << QStringLiteral("0:v:0") << QStringLiteral("-c:v")
                  << QStringLiteral("copy");
    arguments << QStringLiteral("-map") << QStringLiteral("[audio]") << QStringLiteral("-map_metadata")
              << QStringLiteral("0") << QStringLiteral("-c:a") << job.codec;
    if (job.codec == QLatin1String("aac"))
        arguments << QStringLiteral("-b:a") << QStringLiteral("320k");
    // No output format is given, so ffmpeg derives it from the suffix of `partialPath`; that
    // suffix has to match the container the codec was chosen for.
    arguments << QStringLiteral("-t") << seconds(job.assetMs) << job.partialPath;
    return arguments;
}

std::optional<double> takeMergeProgress(QByteArray* buffer, qint64 assetMs)
{
    static const QByteArray key = "out_time_us=";
    std::optional<double> progress;
    qsizetype end = buffer->indexOf('\n');
    // Output arrives in arbitrary pieces, so only text up to a newline is consumed and a half line
    // waits for the next call. Later reports overwrite earlier ones.
    while (end >= 0) {
        const QByteArray line = buffer->left(end).trimmed();
        buffer->remove(0, end + 1);
        if (line.startsWith(key)) {
            bool ok = false;
            const double micros = line.mid(key.size()).toDouble(&ok);
            // A value that is not a number, such as "N/A", is skipped and leaves the previous
            // progress standing.
            if (ok && std::isfinite(micros)) {
                // Microseconds become milliseconds before the division: 2500000 for an asset of
                // 10000 ms gives 0.25. A length of zero or less is replaced by 1 to avoid dividing
                // by it.
                const double fraction = micros / 1000.0 / double(assetMs > 0 ? assetMs : 1);
                progress = std::clamp(fraction, 0.0, kMergeProgressCap);
            }
        }
        end = buffer->indexOf('\n');
    }
    return progress;
}

QStringList referenceArguments(const QString& file)
{
    // Fifteen seconds of mono 16-bit samples at 24000 Hz are 15 × 24000 × 2 = 720000 bytes,
    // exactly kReferenceMaxBytes, so the time limit also bounds the output.
    return QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin")}
    + platform::ffmpeg::input(file)
        + QStringList{QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-t"), QStringLiteral("15"),
            QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"), QStringLiteral("24000"),
            QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("pipe:1")};
}

std::optional<int> narrationLane(const Project& project, qint64 startMs, qint64 durationMs)
{
    const qint64 endMs = startMs + durationMs;
    for (int lane = 0; lane < project.audioLaneCount; ++lane) {
        if (project.track(true, lane).locked)
            continue;
        // Both ranges are half-open, so touching clips do not collide: a narration from 1000 to
        // 3000 fits a lane with clips ending at 1000 and starting at 3000.
        const bool taken = std::any_of(project.music.cbegin(), project.music.cend(), [&](const MusicClip& clip) {
            return clip.lane == lane && clip.startMs < endMs && clip.startMs + clip.length() > startMs;
        });
        if (!taken)
            return lane;
    }
    if (project.audioLaneCount >= placement::kMaxLanes)
        return std::nullopt;
    // This index does not exist yet and the project is unchanged; addAudioLane has to run before a
    // clip is placed there, and it returns the same number.
    return project.audioLaneCount;
}

// The lane limit is not tested here; a caller checks it first, as placeOnNewLane does.
int addAudioLane(Project& project)
{
    const int lane = project.audioLaneCount;
    project.audioLaneCount = lane + 1;
    // Assigning a fresh state clears whatever the slot held before, such as a lock.
    project.track(true, lane) = TrackState();
    project.trackOrder.append(TrackRef{true, lane});
    return lane;
}

Asset generatedAsset(const QString& path, qint64 durationMs)
{
    Asset asset;
    asset.id = newId();
    asset.path = path;
    asset.durationMs = durationMs;
    asset.hasAudio = true;
    asset.audioOnly = true;
    asset.frameRate = 30;
    return asset;
}

// The lane is not set here, so the caller assigns it, as placeOnNewLane does.
MusicClip generatedClip(const QString& assetId, qint64 startMs, qint64 lengthMs)
{
    MusicClip clip;
    clip.id = newId();
    clip.assetId = assetId;
    clip.startMs = startMs;
    clip.outMs = lengthMs;
    clip.volume = 1.0;
    return clip;
}

QString narrationName(const QString& text)
{
    // Whitespace is collapsed before the cut, so line breaks and runs of spaces do not use up the
    // 48 characters.
    return translated(QStringLiteral("朗读 · %1"), {text.simplified().left(kNameChars)});
}

bool musicModeNeedsSource(const QString& mode)
{
    // Any mode other than these two counts as needing a source, even an unknown one;
    // musicRequestRefusal therefore checks the mode against its list first.
    return mode != QLatin1String("simple") && mode != QLatin1String("text2music");
}

QString usableAudioFile(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    const QString path = platform::regularLocalFile(url.toLocalFile());
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    return info.size() > 0 && info.isReadable() ? path : QString();
}

QString musicRequestRefusal(const QVariantMap& options, const QUrl& source, const QUrl& reference)
{
    static const QSet<QString> modes{QStringLiteral("simple"), QStringLiteral("text2music"), QStringLiteral("cover"),
        QStringLiteral("repaint"), QStringLiteral("lego"), QStringLiteral("extract"), QStringLiteral("complete")};
    const QString mode = options.value(QStringLiteral("mode")).toString();
    if (!modes.contains(mode))
        return translated(QStringLiteral("请选择有效的音乐生成方式"));
    const QString caption = options.value(QStringLiteral("caption")).toString().trimmed();
    const QString lyrics = options.value(QStringLiteral("lyrics")).toString().trimmed();
    if (caption.size() > kCaptionMaxChars || lyrics.size() > kLyricsMaxChars)
        return translated(QStringLiteral("音乐描述或歌词过长"));
    // Lyrics replace a missing caption only in text2music with singing. Lyrics alone are refused
    // in simple mode, and also in text2music when instrumental is set.
    const bool sungText = mode == QLatin1String("text2music") && !lyrics.isEmpty()
        && !options.value(QStringLiteral("instrumental")).toBool();
    if (caption.isEmpty() && mode != QLatin1String("extract") && !sungText)
        return translated(QStringLiteral("请输入音乐描述或歌词"));
    // The reference is optional: an empty URL passes, but one that is given must name a usable
    // file.
    if ((musicModeNeedsSource(mode) && usableAudioFile(source).isEmpty())
        || (!reference.isEmpty() && usableAudioFile(reference).isEmpty()))
        return translated(QStringLiteral("请选择有效的源音频或参考音频"));
    if (mode == QLatin1String("repaint")) {
        const double start = options.value(QStringLiteral("start")).toDouble();
        const double end = options.value(QStringLiteral("end")).toDouble();
        // The finite tests are needed because comparisons with NaN are false and would let it
        // through. A missing bound reads as 0, so leaving out both is refused by start >= end,
        // while 0 to 600 is accepted.
        if (!std::isfinite(start) || !std::isfinite(end) || start < 0 || end > kRepaintMaxSeconds || start >= end)
            return translated(QStringLiteral("请选择有效的重绘时间区间"));
    }
    const QStringList tracks = options.value(QStringLiteral("tracks")).toStringList();
    if (((mode == QLatin1String("extract") || mode == QLatin1String("lego")) && tracks.size() != 1)
        || (mode == QLatin1String("complete") && tracks.isEmpty()))
        return translated(QStringLiteral("请选择目标乐器或人声"));
    return {};
}

QString musicStage(const QString& stage, const QString& modelStage)
{
    return namesModel(stage) ? modelStage : stage;
}

QString musicFailure(const QString& message, const QString& modelFailure)
{
    // The model name is looked for before the prefix is cut, so "MusicGenerationError: ACE-Step
    // stopped" becomes `modelFailure` rather than the bare remainder.
    if (namesModel(message))
        return modelFailure;
    if (message.startsWith(kErrorPrefix))
        return message.mid(kErrorPrefix.size());
    return message;
}

QString generatedMusicName(const QString& caption)
{
    if (caption.isEmpty())
        return translated(QStringLiteral("生成音乐"));
    return translated(QStringLiteral("生成音乐 · %1"), {caption.simplified().left(kNameChars)});
}

std::optional<Project> jobTimeline(const Project& current, const QString& timelineId)
{
    std::optional<Project> target = clipJobTimeline(current, timelineId);
    if (target && current.timelineId != timelineId) {
        // The removal works on the copy; `current` keeps its snapshots.
        target->otherTimelines.removeIf([&timelineId](const QJsonObject& snapshot) {
            return snapshot.value(QStringLiteral("timelineId")).toString() == timelineId;
        });
    }
    return target;
}

bool placeOnNewLane(Project& project, MusicClip clip)
{
    // The limit is tested before anything changes, so a refusal leaves the project as it was.
    if (project.audioLaneCount >= placement::kMaxLanes)
        return false;
    project.makeExplicit();
    clip.lane = addAudioLane(project);
    project.music.append(clip);
    return true;
}

QList<StemOption> stemOptions()
{
    return {{QStringLiteral("vocals"), QStringLiteral("主唱")},
        {QStringLiteral("backing_vocals"), QStringLiteral("和声")}, {QStringLiteral("drums"), QStringLiteral("鼓")},
        {QStringLiteral("bass"), QStringLiteral("贝斯")}, {QStringLiteral("guitar"), QStringLiteral("吉他")},
        {QStringLiteral("keyboard"), QStringLiteral("键盘")}, {QStringLiteral("percussion"), QStringLiteral("打击乐")},
        {QStringLiteral("strings"), QStringLiteral("弦乐")}, {QStringLiteral("synth"), QStringLiteral("合成器")},
        {QStringLiteral("fx"), QStringLiteral("音效")}, {QStringLiteral("brass"), QStringLiteral("铜管")},
        {QStringLiteral("woodwinds"), QStringLiteral("木管")}};
}

// The match is exact and case-sensitive, and the label comes back untranslated.
std::optional<StemOption> stemOption(const QString& id)
{
    for (const StemOption& option : stemOptions()) {
        if (option.id == id)
            return option;
    }
    return std::nullopt;
}

QString stemSourceFilter(bool reversed, const QString& rangeFilter, qint64 spanMs)
{
    // The reversal runs first, so `rangeFilter` works on sound already in playing order. That
    // chain must be empty or end with a comma, since the padding is appended directly; the padding
    // has no end of its own and relies on the trim to stop.
    return (reversed ? QStringLiteral("areverse,") : QString()) + rangeFilter + QStringLiteral("apad,atrim=duration=")
        + seconds(spanMs);
}

QStringList stemSourceArguments(
    qint64 startMs, qint64 durationMs, const QString& assetPath, const QString& filterScript, const QString& output)
{
    // The script file must be written before this run starts, as ffmpeg reads the filter from it.
    return QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"), QStringLiteral("-y")}
    + platform::ffmpeg::input(assetPath, {startMs, durationMs})
        + QStringList{QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-vn"),
            QStringLiteral("-filter_script:a"), filterScript, QStringLiteral("-ac"), QStringLiteral("2"),
            QStringLiteral("-ar"), QStringLiteral("48000"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"),
            output};
}

QString generatedMusicFolder(const QString& projectFile)
{
    const QString media = clipJobMediaFolder(projectFile);
    // Without this return, an empty media folder would turn the path below into "/GeneratedMusic"
    // at the file system root.
    if (media.isEmpty())
        return {};
    const QString folder = media + QStringLiteral("/GeneratedMusic");
    // The link test comes before mkpath, which accepts a link to an existing directory as already
    // made. The final test confirms that a directory is really there.
    if (QFileInfo(folder).isSymLink() || !QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return {};
    return folder;
}

} // namespace tesk::speech
