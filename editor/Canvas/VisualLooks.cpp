/*
 * Decides whether a clip needs a stabilised or motion-blurred render, builds the ffmpeg arguments
 * and filter graph for it, and puts the result into the project. scanClipLook compares a signature
 * of the clip's look settings with the one stored in its asset's library entry, and its answer
 * calls for a new render or a return to the source. Stabilising takes two passes, and the analysis
 * must come first because the render reads the file it writes. applyLookResult stores the
 * signature the job began with, so settings changed meanwhile differ at the next scan.
 */
#include "editor/Canvas/VisualLooks.h"

#include "export/KeyframeExpression.h"
#include "model/settings/VisualSettings.h"
#include "platform/FfmpegArgs.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>
#include <algorithm>

namespace tesk {

namespace {

const QString kSourceAsset = QStringLiteral("effectSourceAsset");
const QString kSignature = QStringLiteral("effectSignature");
const QString kReady = QStringLiteral("effectReady");

bool lookKey(const QString& key)
{
    return key.startsWith(QLatin1String("motion")) || key.startsWith(QLatin1String("stabilize"));
}

bool flag(const QJsonObject& visual, const QString& key)
{
    const QJsonValue value = visual.value(key);
    return value.isBool() && value.toBool();
}

// The shortest text that reads back as the same double.
QString shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The analysis fills the first share of the progress, the render the rest.
constexpr double kAnalysisShare = 0.34;
constexpr double kRenderStart = 0.35;
constexpr double kProgressCeiling = 0.99;

} // namespace

// Signs the look settings the clip holds, the keyframes of motion keys and the source id; a change
// elsewhere, such as to opacity, keeps the signature. A missing setting is left out rather than
// filled with its default, so writing that default explicitly gives another signature.
QString lookSignature(const QJsonObject& visual, const QString& sourceId)
{
    QJsonObject signed_;
    const QJsonObject defaults = visualEffectDefaults();
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
        if (lookKey(it.key()) && visual.contains(it.key()))
            signed_.insert(it.key(), visual.value(it.key()));
    }
    QJsonObject keys;
    const QJsonObject tracks = visual.value(QStringLiteral("keys")).toObject();
    for (auto it = tracks.constBegin(); it != tracks.constEnd(); ++it) {
        if (it.key().startsWith(QLatin1String("motion")))
            keys.insert(it.key(), it.value());
    }
    signed_.insert(QStringLiteral("keys"), keys);
    signed_.insert(QStringLiteral("source"), sourceId);
    // Compact JSON writes the keys in order and each number in its shortest exact form.
    const QByteArray text = QJsonDocument(signed_).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

LookScan scanClipLook(const Project& project, const Clip& clip)
{
    LookScan scan;
    scan.visual = transformJson(clip.transform);
    scan.stabilize = flag(scan.visual, QStringLiteral("stabilizeEnabled"));
    scan.motion = flag(scan.visual, QStringLiteral("motionEnabled"));
    scan.entry = project.library.value(clip.assetId).toObject();
    // Most clips have no look and never had one: nothing to sign.
    if (!scan.stabilize && !scan.motion && !scan.entry.contains(kSourceAsset))
        return scan;
    // For a generated asset the entry names the original, so a new render starts from that and not
    // from an already processed file. Any other asset is its own source.
    scan.sourceId = scan.entry.value(kSourceAsset).toString(clip.assetId);
    const Asset* source = project.asset(scan.sourceId);
    if (source == nullptr || source->audioOnly || source->stillImage || project.virtualAsset(scan.sourceId))
        return scan;
    scan.signature = lookSignature(scan.visual, scan.sourceId);
    if (scan.entry.value(kSignature).toString() == scan.signature)
        return scan;
    if (scan.stabilize || scan.motion)
        scan.action = LookAction::Queue;
    else if (scan.entry.contains(kSourceAsset))
        scan.action = LookAction::Restore;
    return scan;
}

QString lookJobName(bool stabilize, bool motion)
{
    if (stabilize && motion)
        return QStringLiteral("防抖 / 运动模糊");
    return stabilize ? QStringLiteral("视频防抖") : QStringLiteral("运动模糊");
}

// `index` must be a valid clip index. The entry is filed under the generated asset, whose id is
// saved before the clip lets go of it, with the signature of the settings that caused the switch
// back.
void restoreLookSource(Project& project, int index, const LookScan& scan)
{
    Clip& clip = project.clips[index];
    const QString generated = clip.assetId;
    clip.assetId = scan.sourceId;
    QJsonObject entry = scan.entry;
    entry.insert(kSignature, scan.signature);
    entry.insert(kReady, false);
    project.library.insert(generated, entry);
}

LookJob lookJob(const std::shared_ptr<ClipOperation>& op, const Asset& source, const QString& input,
    const QString& media, const LookScan& scan)
{
    LookJob job;
    job.op = op;
    job.source = source;
    job.input = input;
    job.sourceId = scan.sourceId;
    job.media = media;
    job.output = media + QLatin1Char('/') + op->token + QStringLiteral("-effects.mkv");
    // A bare file name, which ffmpeg resolves against its working directory, so both passes have
    // to run in the same one. A full path inside a filter option would need its colons escaped.
    job.analysisName = op->token + QStringLiteral(".trf");
    job.scriptName = op->token + QStringLiteral(".filters");
    job.visual = scan.visual;
    job.entry = scan.entry;
    job.signature = scan.signature;
    job.stabilize = scan.stabilize;
    job.motion = scan.motion;
    return job;
}

QStringList lookAnalysisArguments(const QString& input, const QString& analysisName)
{
    return QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-progress"),
               QStringLiteral("pipe:1"), QStringLiteral("-threads"), QStringLiteral("2")}
    + platform::ffmpeg::input(input)
        + QStringList{QStringLiteral("-vf"),
            QStringLiteral("vidstabdetect=shakiness=5:accuracy=15:result=") + analysisName, QStringLiteral("-an"),
            QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")};
}

// The filter script must end in [out]. The question mark in 0:a? makes audio optional, so a silent
// file does not fail, and the picture is stored losslessly as FFV1 with the audio copied.
QStringList lookRenderArguments(const QString& input, const QString& scriptName, const QString& output)
{
    return QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-progress"),
               QStringLiteral("pipe:1"), QStringLiteral("-nostats"), QStringLiteral("-threads"), QStringLiteral("2")}
    + platform::ffmpeg::input(input)
        + QStringList{QStringLiteral("-filter_complex_threads"), QStringLiteral("2"),
            QStringLiteral("-filter_complex_script"), scriptName, QStringLiteral("-map"), QStringLiteral("[out]"),
            QStringLiteral("-map"), QStringLiteral("0:a?"), QStringLiteral("-c:v"), QStringLiteral("ffv1"),
            QStringLiteral("-level"), QStringLiteral("3"), QStringLiteral("-c:a"), QStringLiteral("copy"),
            QStringLiteral("-y"), output};
}

QString lookFilterScript(
    const QJsonObject& visual, bool stabilize, bool motion, double frameRate, const QString& analysisName)
{
    QStringList entries;
    QString label = QStringLiteral("[0:v]");
    if (stabilize) {
        const int mode = visual.value(QStringLiteral("stabilizeMode")).toInt(0);
        // Mode 2 smooths over the widest window and lets the zoom vary, mode 1 smooths least and
        // turns automatic zoom off, and any other value takes the middle window with a fixed zoom.
        const int smoothing = mode == 2 ? 50 : mode == 1 ? 10 : 15;
        const int optzoom = mode == 2 ? 2 : mode == 1 ? 0 : 1;
        entries << label
                + QStringLiteral("vidstabtransform=input=%1:smoothing=%2:optzoom=%3:interpol=bicubic[stable]")
                      .arg(analysisName)
                      .arg(smoothing)
                      .arg(optzoom);
        label = QStringLiteral("[stable]");
    }
    if (!motion) {
        entries << label + QStringLiteral("null[out]");
        return entries.join(QLatin1Char(';'));
    }
    // tmix takes at least one frame.
    const int samples = std::max(1, visual.value(QStringLiteral("motionSamples")).toInt(4));
    const int direction = visual.value(QStringLiteral("motionDirection")).toInt(0);
    // tmix averages a frame with those before it, so the blur lags. Moving it earlier by half the
    // samples centres it, by samples - 1 makes it look ahead, and 0 leaves it trailing. With 4
    // samples in direction 0 at 25 frames a second the shift is 2 frames, or 0.08 seconds.
    const int shift = direction == 0 ? samples / 2 : direction == 1 ? samples - 1 : 0;
    const QString seconds = shortest(double(shift) / frameRate);
    entries << label + QStringLiteral("split[sharp][blurinput]");
    // The shift pushes the first frames below time 0, where trim drops them; tpad then repeats the
    // last frame for the same time, so that shortest=1 does not cut the end of the clip.
    entries << QStringLiteral("[blurinput]tmix=frames=%1,setpts=PTS-%2/TB,trim=start=0,setpts=PTS-STARTPTS,"
                              "tpad=stop_mode=clone:stop_duration=%2[temporal]")
                   .arg(samples)
                   .arg(seconds);
    const QString amount = linearKeyframeExpression(visual, QStringLiteral("motionAmount"), QStringLiteral("T"));
    const QString fusion = linearKeyframeExpression(visual, QStringLiteral("motionFusion"), QStringLiteral("T"));
    // Amount and fusion are multiplied as percentages: 50 and 80 give 50 * 80 / 10000 = 0.4, so a
    // pixel is 0.6 sharp plus 0.4 blurred. Both may vary over time T through their keyframes.
    const QString weight = QStringLiteral("((") + amount + QStringLiteral(")*(") + fusion + QStringLiteral(")/10000)");
    entries << QStringLiteral("[sharp][temporal]blend=all_expr='A*(1-") + weight + QStringLiteral(")+B*") + weight
            + QStringLiteral("':shortest=1[out]");
    return entries.join(QLatin1Char(';'));
}

double lookAnalysisProgress(double fraction)
{
    return kAnalysisShare * std::clamp(fraction, 0.0, 1.0);
}

double lookRenderProgress(double fraction, bool stabilize)
{
    // With stabilising, a half-finished render shows 0.35 + 0.64 * 0.5 = 0.67, without it 0.495. A
    // finished render stops at 0.99, as its result still has to be applied.
    const double base = stabilize ? kRenderStart : 0.0;
    return base + (kProgressCeiling - base) * std::clamp(fraction, 0.0, 1.0);
}

// Returns whether the clip still exists; the new asset and its library entry are added in either
// case.
bool applyLookResult(Project& project, const LookJob& job, const Asset& generated)
{
    project.assets.append(generated);
    bool found = false;
    for (Clip& clip : project.clips) {
        if (clip.id != job.op->clipId)
            continue;
        clip.assetId = generated.id;
        found = true;
    }
    // Looked up after the append, which may move the list's storage and leave an earlier pointer
    // dangling.
    const Asset* source = project.asset(job.sourceId);
    const QJsonValue name = project.library.value(job.sourceId).toObject().value(QStringLiteral("name"));
    QJsonObject entry = job.entry;
    entry.insert(QStringLiteral("lutOriginalAsset"), job.sourceId);
    entry.insert(kSourceAsset, job.sourceId);
    entry.insert(kSignature, job.signature);
    entry.insert(QStringLiteral("name"),
        name.isString() ? name.toString() : QFileInfo(source ? source->path : job.source.path).fileName());
    entry.insert(kReady, true);
    entry.insert(QStringLiteral("effectStabilized"), job.stabilize);
    entry.insert(QStringLiteral("effectMotion"), job.motion);
    project.library.insert(generated.id, entry);

    // A file another timeline or a compound clip may still play stays in the list.
    const QString replaced = job.op->assetId;
    if (project.hasVirtualAssets() || !project.otherTimelines.isEmpty() || replaced == job.sourceId)
        return found;
    const auto uses = [&replaced](const auto& clips) {
        return std::any_of(clips.cbegin(), clips.cend(), [&replaced](const auto& clip) {
            return clip.assetId == replaced || clip.timing.value(QStringLiteral("sourceAsset")).toString() == replaced;
        });
    };
    if (uses(project.clips) || uses(project.music))
        return found;
    // Runs backwards so that a removal does not shift entries still to be visited. Only internally
    // generated assets go; an imported file stays in the list even when unused.
    for (qsizetype i = project.assets.size() - 1; i >= 0; --i) {
        if (project.assets.at(i).id == replaced && project.assets.at(i).internalGenerated)
            project.assets.removeAt(i);
    }
    return found;
}

} // namespace tesk
