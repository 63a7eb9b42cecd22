#include "export/AudioGraph.h"

#include "export/AudioEffectFilters.h"
#include "export/FilterNumbers.h"
#include "model/Project.h"
#include "model/settings/MediaRange.h"
#include "model/settings/Speed.h"
#include "platform/LocalFiles.h"

namespace tesk {

namespace {

const QString resampleChain
    = QStringLiteral("aresample=48000:async=1:first_pts=0,aformat=sample_fmts=fltp:channel_layouts=stereo,apad");

// One gain for both channels from the fades a clip carries over from a compound clip.
QString envelopeFilters(const QList<AudioFadeEnvelope>& envelopes)
{
    QString gain = QStringLiteral("1");
    for (const AudioFadeEnvelope& envelope : envelopes) {
        if (envelope.in != 0) {
            gain += QStringLiteral("*min(1,max(0,(t-(") + graphSeconds(envelope.offset) + QStringLiteral("))/")
                + graphSeconds(envelope.in) + QStringLiteral("))");
        }
        if (envelope.out != 0) {
            gain += QStringLiteral("*min(1,max(0,(") + graphSeconds(envelope.offset + envelope.length)
                + QStringLiteral("-t)/") + graphSeconds(envelope.out) + QStringLiteral("))");
        }
    }
    if (gain == QLatin1String("1"))
        return {};
    return QStringLiteral(",aeval='val(0)*") + gain + QStringLiteral("|val(1)*") + gain + QStringLiteral("'");
}

bool keyed(const QJsonObject& settings, const char* property)
{
    return settings.value(QLatin1String("keys")).toObject().contains(QLatin1String(property));
}

// Plain fades; a keyframed fade is carried by the effect expression instead.
QString fades(qint64 fadeInMs, qint64 fadeOutMs, qint64 lengthMs, const QList<AudioFadeEnvelope>& envelopes,
    const QJsonObject& settings)
{
    QString text;
    if (fadeInMs != 0 && !keyed(settings, "fadeIn"))
        text += QStringLiteral(",afade=t=in:st=0:d=") + graphSeconds(fadeInMs);
    if (fadeOutMs != 0 && !keyed(settings, "fadeOut")) {
        text += QStringLiteral(",afade=t=out:st=") + graphSeconds(lengthMs - fadeOutMs) + QStringLiteral(":d=")
            + graphSeconds(fadeOutMs);
    }
    return text + envelopeFilters(envelopes);
}

void addInput(QStringList& inputs, qint64 startMs, qint64 durationMs, const QString& path)
{
    inputs << QStringLiteral("-threads") << QStringLiteral("2") << QStringLiteral("-ss") << graphSeconds(startMs)
           << QStringLiteral("-t") << graphSeconds(durationMs) << QStringLiteral("-protocol_whitelist")
           << QStringLiteral("file") << QStringLiteral("-i") << path;
}

QString mixLine(const QString& labels, int count, qint64 lengthMs)
{
    return labels + QStringLiteral("amix=inputs=") + QString::number(count)
        + QStringLiteral(":duration=first:dropout_transition=0:normalize=0,alimiter=limit=0.98:level=0:latency=1,"
                         "atrim=duration=")
        + graphSeconds(lengthMs) + QStringLiteral(",asetpts=PTS-STARTPTS[aout]");
}

QString existingSource(const Project& project, const QString& assetId)
{
    const Asset* asset = project.asset(assetId);
    return asset ? platform::regularLocalFile(asset->path) : QString();
}

bool assetHasAudio(const Project& project, const QString& assetId)
{
    const Asset* asset = project.asset(assetId);
    return asset && asset->hasAudio;
}

bool anythingCanSound(const Project& project)
{
    if (!project.music.isEmpty())
        return true;
    for (const Clip& clip : project.clips) {
        if (assetHasAudio(project, clip.assetId))
            return true;
    }
    return false;
}

// What a positioned clip chain needs of a main or a music clip.
struct ChainSource {
    QString assetId;
    qint64 inMs = 0;
    qint64 lengthMs = 0;
    qint64 delayMs = 0;
    double volume = 1;
    qint64 fadeInMs = 0;
    qint64 fadeOutMs = 0;
    bool reversed = false;
    const QList<AudioFadeEnvelope>* envelopes = nullptr;
    const QJsonObject* settings = nullptr;
    double effectVolume = 1;
    const QJsonObject* timing = nullptr;
};

struct PositionedMix {
    const Project& project;
    AudioGraph graph;
    QString labels = QStringLiteral("[base]");
    int mixCount = 1;
    int nextInput = 0;

    void addChain(const ChainSource& clip)
    {
        const MediaRange range = mediaRange(clip.inMs, clip.inMs + clip.lengthMs, clip.reversed, *clip.timing);
        const QString path = existingSource(project, clip.assetId);
        if (path.isEmpty())
            return;
        const int input = nextInput++;
        addInput(graph.inputs, range.startMs, range.durationMs, path);

        QString line = QStringLiteral("[") + QString::number(input) + QStringLiteral(":a:0]");
        if (range.reversed)
            line += QStringLiteral("areverse,");
        QString speed = range.audioFilter;
        line += speed.replace(QStringLiteral("@speed"), QStringLiteral("@speed") + QString::number(input));
        line += resampleChain + QStringLiteral(",atrim=duration=") + graphSeconds(clip.lengthMs)
            + QStringLiteral(",asetpts=PTS-STARTPTS");
        line += audioEffectFilters(
            *clip.settings, clip.inMs, clip.inMs + clip.lengthMs, clip.effectVolume, clip.reversed);
        line += QStringLiteral(",volume=") + graphVolume(clip.volume);
        line += fades(clip.fadeInMs, clip.fadeOutMs, clip.lengthMs, *clip.envelopes, *clip.settings);
        const QString label = QStringLiteral("[mix") + QString::number(mixCount) + QStringLiteral("]");
        line += QStringLiteral(",adelay=") + QString::number(clip.delayMs) + QStringLiteral(":all=1") + label;
        graph.filters << line;
        labels += label;
        ++mixCount;
    }
};

AudioGraph positionedGraph(const Project& project, int firstInput)
{
    if (!anythingCanSound(project))
        return {};
    PositionedMix mix{project, {}};
    mix.nextInput = firstInput;
    mix.graph.audible = true;
    const qint64 length = project.length();
    mix.graph.filters << QStringLiteral("anullsrc=r=48000:cl=stereo,atrim=duration=") + graphSeconds(length)
            + QStringLiteral("[base]");

    for (const Clip& clip : project.clips) {
        if (!clip.enabled || !project.audible(false, clip.lane) || !(project.originalVolume > 0)
            || !assetHasAudio(project, clip.assetId)
            || clip.audioSettings.value(QLatin1String("detached")).toBool(false))
            continue;
        mix.addChain({clip.assetId, clip.inMs, clip.outMs - clip.inMs, clip.startMs,
            clip.volume * project.originalVolume, clip.fadeInMs, clip.fadeOutMs, clip.reversed, &clip.audioFades,
            &clip.audioSettings, clip.volume, &clip.timing});
    }
    for (const MusicClip& clip : project.music) {
        if (!clip.enabled || !project.audible(true, clip.lane))
            continue;
        mix.addChain({clip.assetId, clip.inMs, clip.outMs - clip.inMs, clip.startMs, clip.volume, clip.fadeInMs,
            clip.fadeOutMs, clip.reversed, &clip.audioFades, &clip.audioSettings, clip.volume, &clip.timing});
    }
    mix.graph.filters << mixLine(mix.labels, mix.mixCount, length);
    return mix.graph;
}

AudioGraph sequentialGraph(const Project& project, bool reuseMainInputs)
{
    if (project.clips.isEmpty() || !anythingCanSound(project))
        return {};
    AudioGraph graph;
    graph.audible = true;
    const qsizetype mainCount = project.clips.size();
    int nextInput = reuseMainInputs ? static_cast<int>(mainCount) : 0;

    QString concatLabels;
    for (qsizetype j = 0; j < mainCount; ++j) {
        const Clip& clip = project.clips.at(j);
        const qint64 length = clip.outMs - clip.inMs;
        const QString path = assetHasAudio(project, clip.assetId) ? existingSource(project, clip.assetId) : QString();
        QString line;
        // A reused input of a disabled clip carries no sound (its picture is a colour source),
        // so it is fed silence of its length instead.
        if (!path.isEmpty() && !(reuseMainInputs && !clip.enabled)) {
            int input = static_cast<int>(j);
            if (!reuseMainInputs) {
                input = nextInput++;
                addInput(graph.inputs, clip.inMs, length, path);
            }
            line = QStringLiteral("[") + QString::number(input) + QStringLiteral(":a:0]") + resampleChain;
        } else {
            line = QStringLiteral("anullsrc=r=48000:cl=stereo");
        }
        line += QStringLiteral(",atrim=duration=") + graphSeconds(length) + QStringLiteral(",asetpts=PTS-STARTPTS");
        if (clip.reversed)
            line += QStringLiteral(",areverse");
        line += audioEffectFilters(clip.audioSettings, clip.inMs, clip.outMs, clip.volume, clip.reversed);
        line += QStringLiteral(",volume=") + graphVolume(clip.enabled ? clip.volume : 0.0);
        line += fades(clip.fadeInMs, clip.fadeOutMs, length, clip.audioFades, clip.audioSettings);
        const QString label = QStringLiteral("[orig") + QString::number(j) + QStringLiteral("]");
        graph.filters << line + label;
        concatLabels += label;
    }

    const TrackState video = project.videoTrack;
    const TrackState audio = project.audioTrack;
    const bool originalHeard = video.visible && !video.muted && (video.solo || project.music.isEmpty() || !audio.solo);
    graph.filters << concatLabels + QStringLiteral("concat=n=") + QString::number(mainCount)
            + QStringLiteral(":v=0:a=1,volume=") + graphVolume(originalHeard ? project.originalVolume : 0.0)
            + QStringLiteral("[original]");

    const qint64 projectLength = project.length();
    const bool musicSilenced = audio.muted || (!audio.solo && video.solo && video.visible);
    QString labels = QStringLiteral("[original]");
    int mixCount = 1;
    for (qsizetype j = 0; j < project.music.size(); ++j) {
        const MusicClip& clip = project.music.at(j);
        if (clip.startMs >= projectLength)
            continue;
        const QString path = existingSource(project, clip.assetId);
        if (path.isEmpty())
            continue;
        const qint64 length = clip.outMs - clip.inMs;
        const int input = nextInput++;
        addInput(graph.inputs, clip.inMs, length, path);
        QString line = QStringLiteral("[") + QString::number(input) + QStringLiteral(":a:0]") + resampleChain
            + QStringLiteral(",atrim=duration=") + graphSeconds(length) + QStringLiteral(",asetpts=PTS-STARTPTS");
        if (clip.reversed)
            line += QStringLiteral(",areverse");
        line += audioEffectFilters(clip.audioSettings, clip.inMs, clip.outMs, clip.volume, clip.reversed);
        line += QStringLiteral(",volume=") + graphVolume(!clip.enabled || musicSilenced ? 0.0 : clip.volume);
        line += fades(clip.fadeInMs > 0 ? clip.fadeInMs : 0, clip.fadeOutMs > 0 ? clip.fadeOutMs : 0, length,
            clip.audioFades, clip.audioSettings);
        const QString label = QStringLiteral("[music") + QString::number(j) + QStringLiteral("]");
        line += QStringLiteral(",adelay=") + QString::number(clip.startMs) + QStringLiteral(":all=1") + label;
        graph.filters << line;
        labels += label;
        ++mixCount;
    }
    graph.filters << mixLine(labels, mixCount, projectLength);
    return graph;
}

bool anyLiveSpeed(const Project& project)
{
    for (const Clip& clip : project.clips) {
        if (liveSpeed(clip.timing))
            return true;
    }
    for (const MusicClip& clip : project.music) {
        if (liveSpeed(clip.timing))
            return true;
    }
    return false;
}

// `flattened`: the project is already a rendered copy, so virtual assets left over from
// nesting deeper than the flattening depth are not flattened again (no endless recursion).
AudioGraph graphOf(const Project& project, bool reuseMainInputs, int firstInput, bool flattened)
{
    if (!project.positioned && anyLiveSpeed(project)) {
        Project explicitCopy = project;
        explicitCopy.makeExplicit();
        return graphOf(explicitCopy, false, firstInput, flattened);
    }
    if (!flattened && project.hasVirtualAssets())
        return graphOf(project.rendered(8), false, firstInput, true);
    return project.positioned ? positionedGraph(project, firstInput) : sequentialGraph(project, reuseMainInputs);
}

} // namespace

AudioGraph buildAudioGraph(const Project& project, bool reuseMainInputs, int firstInput)
{
    return graphOf(project, reuseMainInputs, firstInput, false);
}

} // namespace tesk
