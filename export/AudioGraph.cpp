#include "export/AudioGraph.h"

#include "export/AudioEffectFilters.h"
#include "export/FilterNumbers.h"
#include "export/SharedInputs.h"
#include "model/Project.h"
#include "model/settings/MediaRange.h"
#include "model/settings/Speed.h"
#include "platform/FfmpegArgs.h"
#include "platform/LocalFiles.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>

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
            gain += QStringLiteral("*min(1,max(0,(t-(") + platform::ffmpeg::seconds(envelope.offset)
                + QStringLiteral("))/") + platform::ffmpeg::seconds(envelope.in) + QStringLiteral("))");
        }
        if (envelope.out != 0) {
            gain += QStringLiteral("*min(1,max(0,(") + platform::ffmpeg::seconds(envelope.offset + envelope.length)
                + QStringLiteral("-t)/") + platform::ffmpeg::seconds(envelope.out) + QStringLiteral("))");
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
        text += QStringLiteral(",afade=t=in:st=0:d=") + platform::ffmpeg::seconds(fadeInMs);
    if (fadeOutMs != 0 && !keyed(settings, "fadeOut")) {
        text += QStringLiteral(",afade=t=out:st=") + platform::ffmpeg::seconds(lengthMs - fadeOutMs)
            + QStringLiteral(":d=") + platform::ffmpeg::seconds(fadeOutMs);
    }
    return text + envelopeFilters(envelopes);
}

void addInput(QStringList& inputs, qint64 startMs, qint64 durationMs, const QString& path)
{
    inputs << QStringLiteral("-threads") << QStringLiteral("2") << platform::ffmpeg::input(path, {startMs, durationMs});
}

// One input shared by `pieces` chains: its sound split into a pad per chain.
QString sharedSplit(int input, int shared, qsizetype pieces)
{
    QString outputs;
    for (qsizetype m = 0; m < pieces; ++m)
        outputs += QStringLiteral("[ashare%1_%2]").arg(shared).arg(m);
    return QStringLiteral("[%1:a:0]asplit=%2").arg(input).arg(pieces) + outputs;
}

// A chain's stretch of a shared input, `fromMs` to `toMs` of the input's own time.
QString sharedCut(int shared, int member, qint64 fromMs, qint64 toMs)
{
    return QStringLiteral("[ashare%1_%2]atrim=start=%3:end=%4,asetpts=PTS-STARTPTS,")
        .arg(shared)
        .arg(member)
        .arg(platform::ffmpeg::seconds(fromMs), platform::ffmpeg::seconds(toMs));
}

const QString limiterFilter = QStringLiteral("alimiter=limit=0.98:level=0:latency=1");
constexpr double limiterLimit = 0.98;
// Decoded lossy sources overshoot full scale by up to about 2 dB.
constexpr double sourcePeak = 1.25;
// The limiter looks 5 ms ahead and releases over 50 ms; these margins cover both.
constexpr qint64 limiterLeadMs = 20;
constexpr qint64 limiterTailMs = 250;

// The summed clips, limited only over `limited` (see limiterSpans): the mix is cut into
// stretches, each limited or passed on, and joined again.
QString mixLine(const QString& labels, int count, qint64 lengthMs, const QList<AudioSpan>& limited)
{
    const QString sum = labels + QStringLiteral("amix=inputs=") + QString::number(count)
        + QStringLiteral(":duration=first:dropout_transition=0:normalize=0");
    const QString end = QStringLiteral("atrim=duration=") + platform::ffmpeg::seconds(lengthMs)
        + QStringLiteral(",asetpts=PTS-STARTPTS[aout]");
    if (limited.isEmpty())
        return sum + QLatin1Char(',') + end;
    if (limited.size() == 1 && limited.first() == AudioSpan{0, lengthMs})
        return sum + QLatin1Char(',') + limiterFilter + QLatin1Char(',') + end;
    QList<qint64> starts{0};
    for (const AudioSpan& span : limited) {
        for (const qint64 edge : {span.fromMs, span.toMs}) {
            if (edge > starts.last() && edge < lengthMs)
                starts.append(edge);
        }
    }
    QStringList cuts;
    QString pieces;
    QString joined;
    for (qsizetype i = 0; i < starts.size(); ++i) {
        if (i > 0)
            cuts << platform::ffmpeg::seconds(starts.at(i));
        const bool limit = std::any_of(limited.cbegin(), limited.cend(),
            [&](const AudioSpan& span) { return span.fromMs <= starts.at(i) && starts.at(i) < span.toMs; });
        const QString index = QString::number(i);
        pieces += QStringLiteral(";[aseg") + index + QStringLiteral("]")
            + (limit ? limiterFilter : QStringLiteral("anull")) + QStringLiteral("[alim") + index + QStringLiteral("]");
        joined += QStringLiteral("[alim") + index + QStringLiteral("]");
    }
    QString outputs;
    for (qsizetype i = 0; i < starts.size(); ++i)
        outputs += QStringLiteral("[aseg") + QString::number(i) + QStringLiteral("]");
    return sum + QStringLiteral(",asegment=timestamps=") + cuts.join(QLatin1Char('|')) + outputs + pieces
        + QLatin1Char(';') + joined + QStringLiteral("concat=n=")
        + QString::number(starts.size())
        // The limiter's own delay leaves gaps in the stamps: count samples instead.
        + QStringLiteral(":v=0:a=1,asetpts=N/SR/TB,") + end;
}

// A chain's level: bounded by its gain unless filters before the mix may raise it.
ChainLevel chainLevel(qint64 startMs, qint64 lengthMs, double gain, bool shaped)
{
    // Shaping filters may also ring on past the chain's end (echoes).
    return shaped ? ChainLevel{startMs, startMs + lengthMs + 2000, -1} : ChainLevel{startMs, startMs + lengthMs, gain};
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

// A clip's sound may run a little past its nominal end (effect tails), so a span keeps clips
// that ended this long before it.
constexpr qint64 spanTailMs = 2000;

// One clip chain of the positioned mix, its line ending before the placement, and where it sits
// in the window (start clamped to 0).
struct PlacedChain {
    // The chain after its input, which is given when the streams are laid out.
    QString line;
    QString assetId;
    QString path;
    // The stretch of the source the chain reads, and whether it may be cut out of an input
    // shared with the chains before it on its lane (not reversed, not sped).
    qint64 mediaFromMs = 0;
    qint64 mediaToMs = 0;
    bool shareable = false;
    // The input's pad, or a cut out of a shared input's.
    QString head = {};
    bool music = false;
    int lane = 0;
    qint64 startMs = 0;
    qint64 endMs = 0;
    // A shaping filter after the chain's trim may ring on past its end (echoes), so the chain
    // cannot be followed by the next clip of its lane in one stream.
    bool joinable = true;
    // Cut at the window's start already: no delay of its own.
    bool cut = false;
};

struct PositionedMix {
    const Project& project;
    AudioGraph graph;
    QString labels = QStringLiteral("[base]");
    int mixCount = 1;
    int nextInput = 0;
    qint64 fromMs = 0;
    qint64 toMs = 0;
    QList<ChainLevel> levels{};
    QList<PlacedChain> chains{};

    void addChain(const ChainSource& clip, bool music, int lane)
    {
        if (clip.delayMs >= toMs || clip.delayMs + clip.lengthMs + spanTailMs <= fromMs)
            return;
        const MediaRange range = mediaRange(clip.inMs, clip.inMs + clip.lengthMs, clip.reversed, *clip.timing);
        const QString path = existingSource(project, clip.assetId);
        if (path.isEmpty())
            return;
        QString line;
        if (range.reversed)
            line += QStringLiteral("areverse,");
        // Its "@speed" instances are named after the input once it is known.
        line += range.audioFilter;
        line += resampleChain + QStringLiteral(",atrim=duration=") + platform::ffmpeg::seconds(clip.lengthMs)
            + QStringLiteral(",asetpts=PTS-STARTPTS");
        const QString effects = audioEffectFilters(
            *clip.settings, clip.inMs, clip.inMs + clip.lengthMs, clip.effectVolume, clip.reversed);
        line += effects;
        line += QStringLiteral(",volume=") + graphVolume(clip.volume);
        line += fades(clip.fadeInMs, clip.fadeOutMs, clip.lengthMs, *clip.envelopes, *clip.settings);
        levels << chainLevel(clip.delayMs - fromMs, clip.lengthMs, std::abs(clip.volume),
            !effects.isEmpty() || !range.audioFilter.isEmpty());
        const bool cut = clip.delayMs < fromMs;
        if (cut) {
            // Cut by samples counted, as the whole mix places them, not by the chain's stamps.
            line += QStringLiteral(",asetpts=N/SR/TB,atrim=start=") + platform::ffmpeg::seconds(fromMs - clip.delayMs)
                + QStringLiteral(",asetpts=PTS-STARTPTS");
        }
        chains << PlacedChain{line, clip.assetId, path, range.startMs, range.startMs + range.durationMs,
            !range.reversed && range.audioFilter.isEmpty(), {}, music, lane, std::max<qint64>(clip.delayMs - fromMs, 0),
            clip.delayMs + clip.lengthMs - fromMs, effects.isEmpty(), cut};
    }

    QString nextLabel()
    {
        const QString label = QStringLiteral("[mix") + QString::number(mixCount++) + QStringLiteral("]");
        labels += label;
        return label;
    }

    void ownStream(const PlacedChain& chain)
    {
        const QString delay = chain.cut
            ? QString()
            : QStringLiteral(",adelay=") + QString::number(chain.startMs) + QStringLiteral(":all=1");
        graph.filters << chain.head + chain.line + delay + nextLabel();
    }

    // The clips of one lane that follow each other, as one stream: each clip after silence up to
    // its start, so the mix sums a stream per lane instead of one per clip padded from time 0.
    void laneStream(const QList<const PlacedChain*>& joined)
    {
        QString parts;
        int count = 0;
        qint64 end = 0;
        const QString stream = QString::number(mixCount);
        for (qsizetype k = 0; k < joined.size(); ++k) {
            const PlacedChain& chain = *joined.at(k);
            const QString part = QString::number(k);
            if (chain.startMs > end) {
                const QString gap = QStringLiteral("[gap") + stream + QLatin1Char('_') + part + QLatin1Char(']');
                graph.filters << QStringLiteral("anullsrc=r=48000:cl=stereo,atrim=duration=")
                        + platform::ffmpeg::seconds(chain.startMs - end) + gap;
                parts += gap;
                ++count;
            }
            const QString label = QStringLiteral("[lane") + stream + QLatin1Char('_') + part + QLatin1Char(']');
            graph.filters << chain.head + chain.line + label;
            parts += label;
            ++count;
            end = chain.endMs;
        }
        graph.filters << parts + QStringLiteral("concat=n=") + QString::number(count) + QStringLiteral(":v=0:a=1")
                + nextLabel();
    }

    // The inputs of the chains, numbered in the chains' order. The chains joined in one lane's
    // stream that follow each other in their source cut their sound out of one input, as the
    // sequential mix does: one decoder per run of an asset, and no burst of wrong samples at
    // the cuts from a seek into a compressed source. Chains in streams of their own are mixed
    // side by side, so a shared input would hold the sound of one until the other needs it:
    // they read inputs of their own.
    void giveInputs(const QList<QList<const PlacedChain*>>& lanes)
    {
        QList<SharedInput> shared;
        QList<int> sharedOf(chains.size(), -1);
        QList<int> memberOf(chains.size(), -1);
        for (const QList<const PlacedChain*>& joined : lanes) {
            if (joined.size() < 2)
                continue;
            QList<MediaPiece> pieces;
            for (const PlacedChain* chain : joined) {
                pieces.append({chain->assetId, chain->shareable, chain->mediaFromMs, chain->mediaToMs, chain->startMs,
                    chain->endMs});
            }
            QList<SharedInput> inputs;
            const QList<int> inputOf = shareInputs(pieces, inputs);
            for (qsizetype m = 0; m < joined.size(); ++m) {
                const qsizetype k = joined.at(m) - chains.constData();
                sharedOf[k] = int(shared.size()) + inputOf.at(m);
                memberOf[k] = int(inputs.at(inputOf.at(m)).pieces.indexOf(int(m)));
            }
            shared << inputs;
        }
        QList<int> inputOfShared(shared.size(), -1);
        for (qsizetype k = 0; k < chains.size(); ++k) {
            PlacedChain& chain = chains[k];
            const int s = sharedOf.at(k);
            if (s < 0 || shared.at(s).pieces.size() < 2) {
                const QString input = QString::number(nextInput++);
                addInput(graph.inputs, chain.mediaFromMs, chain.mediaToMs - chain.mediaFromMs, chain.path);
                chain.head = QStringLiteral("[") + input + QStringLiteral(":a:0]");
                chain.line.replace(QStringLiteral("@speed"), QStringLiteral("@speed") + input);
                continue;
            }
            const SharedInput& source = shared.at(s);
            if (inputOfShared.at(s) < 0) {
                inputOfShared[s] = nextInput++;
                addInput(graph.inputs, source.fromMs, source.toMs - source.fromMs, chain.path);
                graph.filters << sharedSplit(inputOfShared.at(s), s, source.pieces.size());
            }
            chain.head
                = sharedCut(s, memberOf.at(k), chain.mediaFromMs - source.fromMs, chain.mediaToMs - source.fromMs);
        }
    }

    // The chains as streams of the mix. Per lane, the clips in time order share one stream; a
    // clip that overlaps the one before it on its lane (a seam) or rings on past its end keeps
    // a stream of its own, delayed into place. PerClip gives every chain its own stream.
    void placeStreams(MixStreams streams)
    {
        // Which chains each lane joins, found first so that the streams keep the chains' order.
        QList<QList<const PlacedChain*>> lanes;
        QList<int> laneOf(chains.size(), -1);
        if (streams == MixStreams::PerLane) {
            QList<qsizetype> order(chains.size());
            std::iota(order.begin(), order.end(), 0);
            std::stable_sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) {
                const PlacedChain& x = chains.at(a);
                const PlacedChain& y = chains.at(b);
                return std::tie(x.music, x.lane, x.startMs) < std::tie(y.music, y.lane, y.startMs);
            });
            qint64 end = 0;
            for (qsizetype k = 0; k < order.size(); ++k) {
                const PlacedChain& chain = chains.at(order.at(k));
                if (k == 0 || chains.at(order.at(k - 1)).music != chain.music
                    || chains.at(order.at(k - 1)).lane != chain.lane) {
                    lanes.append(QList<const PlacedChain*>());
                    end = 0;
                }
                // A chain ending before the window adds only silence and stays as it is.
                if (!chain.joinable || chain.startMs < end || chain.endMs <= 0)
                    continue;
                lanes.last().append(&chain);
                laneOf[order.at(k)] = int(lanes.size() - 1);
                end = chain.endMs;
            }
        }
        giveInputs(lanes);
        for (qsizetype k = 0; k < chains.size(); ++k) {
            const int lane = laneOf.at(k);
            if (lane < 0 || lanes.at(lane).size() == 1)
                ownStream(chains.at(k));
            else if (lanes.at(lane).first() == &chains.at(k))
                laneStream(lanes.at(lane));
        }
    }
};

AudioGraph positionedGraph(const Project& project, int firstInput, const AudioSpan& span, MixStreams streams)
{
    if (!anythingCanSound(project))
        return {};
    PositionedMix mix{project, {}};
    mix.nextInput = firstInput;
    mix.graph.audible = true;
    const qint64 whole = project.length();
    mix.fromMs = std::clamp<qint64>(span.fromMs, 0, whole);
    mix.toMs = span.toMs < 0 ? whole : std::clamp<qint64>(span.toMs, mix.fromMs, whole);
    mix.graph.windowed = true;
    const qint64 length = mix.toMs - mix.fromMs;
    // The mix's first input sets the size of the frames it sums and passes on, so the silence
    // under the clips comes in frames of 200 ms rather than the default 1024 samples: the same
    // samples through a tenth of the frames, whose handling costs as much as the limiter.
    mix.graph.filters << QStringLiteral("anullsrc=r=48000:cl=stereo:n=9600,atrim=duration=")
            + platform::ffmpeg::seconds(length) + QStringLiteral("[base]");

    for (const Clip& clip : project.clips) {
        if (!clip.enabled || !project.audible(false, clip.lane) || !(project.originalVolume > 0)
            || !assetHasAudio(project, clip.assetId)
            || clip.audioSettings.value(QLatin1String("detached")).toBool(false))
            continue;
        mix.addChain(
            {clip.assetId, clip.inMs, clip.length(), clip.startMs, clip.volume * project.originalVolume, clip.fadeInMs,
                clip.fadeOutMs, clip.reversed, &clip.audioFades, &clip.audioSettings, clip.volume, &clip.timing},
            false, clip.lane);
    }
    for (const MusicClip& clip : project.music) {
        if (!clip.enabled || !project.audible(true, clip.lane))
            continue;
        mix.addChain({clip.assetId, clip.inMs, clip.length(), clip.startMs, clip.volume, clip.fadeInMs, clip.fadeOutMs,
                         clip.reversed, &clip.audioFades, &clip.audioSettings, clip.volume, &clip.timing},
            true, clip.lane);
    }
    mix.placeStreams(streams);
    mix.graph.filters << mixLine(mix.labels, mix.mixCount, length, limiterSpans(mix.levels, length));
    return mix.graph;
}

AudioGraph sequentialGraph(const Project& project, bool reuseMainInputs, int firstInput)
{
    if (project.clips.isEmpty() || !anythingCanSound(project))
        return {};
    AudioGraph graph;
    graph.audible = true;
    const qsizetype mainCount = project.clips.size();
    int nextInput = reuseMainInputs ? static_cast<int>(mainCount) : firstInput;

    const TrackState video = project.videoTrack;
    const TrackState audio = project.audioTrack;
    const bool originalHeard = video.visible && !video.muted && (video.solo || project.music.isEmpty() || !audio.solo);
    QList<ChainLevel> levels{};
    QStringList paths;
    QList<MediaPiece> pieces;
    QList<int> pieceOf;
    qint64 at = 0;
    for (const Clip& clip : project.clips) {
        paths << (assetHasAudio(project, clip.assetId) ? existingSource(project, clip.assetId) : QString());
        pieceOf << (paths.last().isEmpty() ? -1 : int(pieces.size()));
        if (!paths.last().isEmpty())
            pieces.append({clip.assetId, !clip.reversed, clip.inMs, clip.outMs, at, at + clip.length()});
        at += clip.length();
    }
    // Clips that follow each other in their source cut their sound out of one input, as the
    // picture does: a demuxer and a decoder per run of an asset rather than per clip. A clip cut
    // out of the input of the clip before it also starts without the burst of wrong samples that
    // a seek leaves in a compressed source's first decoded block.
    QList<SharedInput> shared;
    const QList<int> sharedOf = reuseMainInputs ? QList<int>() : shareInputs(pieces, shared);
    QList<int> sharedInput(shared.size(), -1);
    qint64 mainStart = 0;
    QString concatLabels;
    for (qsizetype j = 0; j < mainCount; ++j) {
        const Clip& clip = project.clips.at(j);
        const qint64 length = clip.length();
        const QString& path = paths.at(j);
        QString line;
        // A reused input of a disabled clip carries no sound (its picture is a colour source),
        // so it is fed silence of its length instead.
        if (!path.isEmpty() && !(reuseMainInputs && !clip.enabled)) {
            if (reuseMainInputs) {
                line = QStringLiteral("[") + QString::number(j) + QStringLiteral(":a:0]");
            } else {
                const int s = sharedOf.at(pieceOf.at(j));
                const SharedInput& source = shared.at(s);
                if (sharedInput.at(s) < 0) {
                    sharedInput[s] = nextInput++;
                    addInput(graph.inputs, source.fromMs, source.toMs - source.fromMs, path);
                    if (source.pieces.size() > 1)
                        graph.filters << sharedSplit(sharedInput.at(s), s, source.pieces.size());
                }
                if (source.pieces.size() > 1) {
                    line = sharedCut(s, int(source.pieces.indexOf(pieceOf.at(j))), clip.inMs - source.fromMs,
                        clip.outMs - source.fromMs);
                } else {
                    line = QStringLiteral("[") + QString::number(sharedInput.at(s)) + QStringLiteral(":a:0]");
                }
            }
            line += resampleChain;
        } else {
            line = QStringLiteral("anullsrc=r=48000:cl=stereo");
        }
        line += QStringLiteral(",atrim=duration=") + platform::ffmpeg::seconds(length)
            + QStringLiteral(",asetpts=PTS-STARTPTS");
        if (clip.reversed)
            line += QStringLiteral(",areverse");
        const QString effects
            = audioEffectFilters(clip.audioSettings, clip.inMs, clip.outMs, clip.volume, clip.reversed);
        line += effects;
        line += QStringLiteral(",volume=") + graphVolume(clip.enabled ? clip.volume : 0.0);
        line += fades(clip.fadeInMs, clip.fadeOutMs, length, clip.audioFades, clip.audioSettings);
        const bool sounds = !path.isEmpty() && !(reuseMainInputs && !clip.enabled);
        const double heard
            = sounds && clip.enabled && originalHeard ? std::abs(clip.volume * project.originalVolume) : 0.0;
        levels << chainLevel(mainStart, length, heard, !effects.isEmpty() && heard > 0);
        mainStart += length;
        const QString label = QStringLiteral("[orig") + QString::number(j) + QStringLiteral("]");
        graph.filters << line + label;
        concatLabels += label;
    }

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
        const qint64 length = clip.length();
        const int input = nextInput++;
        addInput(graph.inputs, clip.inMs, length, path);
        QString line = QStringLiteral("[") + QString::number(input) + QStringLiteral(":a:0]") + resampleChain
            + QStringLiteral(",atrim=duration=") + platform::ffmpeg::seconds(length)
            + QStringLiteral(",asetpts=PTS-STARTPTS");
        if (clip.reversed)
            line += QStringLiteral(",areverse");
        const QString effects
            = audioEffectFilters(clip.audioSettings, clip.inMs, clip.outMs, clip.volume, clip.reversed);
        line += effects;
        const double heard = !clip.enabled || musicSilenced ? 0.0 : std::abs(clip.volume);
        levels << chainLevel(clip.startMs, length, heard, !effects.isEmpty() && heard > 0);
        line += QStringLiteral(",volume=") + graphVolume(!clip.enabled || musicSilenced ? 0.0 : clip.volume);
        line += fades(clip.fadeInMs > 0 ? clip.fadeInMs : 0, clip.fadeOutMs > 0 ? clip.fadeOutMs : 0, length,
            clip.audioFades, clip.audioSettings);
        const QString label = QStringLiteral("[music") + QString::number(j) + QStringLiteral("]");
        line += QStringLiteral(",adelay=") + QString::number(clip.startMs) + QStringLiteral(":all=1") + label;
        graph.filters << line;
        labels += label;
        ++mixCount;
    }
    graph.filters << mixLine(labels, mixCount, projectLength, limiterSpans(levels, projectLength));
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
AudioGraph graphOf(const Project& project, bool reuseMainInputs, int firstInput, bool flattened, const AudioSpan& span,
    MixStreams streams)
{
    if (!project.positioned && anyLiveSpeed(project)) {
        Project explicitCopy = project;
        explicitCopy.makeExplicit();
        return graphOf(explicitCopy, false, firstInput, flattened, span, streams);
    }
    if (!flattened && project.hasVirtualAssets())
        return graphOf(project.rendered(8), false, firstInput, true, span, streams);
    return project.positioned ? positionedGraph(project, firstInput, span, streams)
                              : sequentialGraph(project, reuseMainInputs, firstInput);
}

} // namespace

QList<AudioSpan> limiterSpans(const QList<ChainLevel>& chains, qint64 lengthMs)
{
    QList<qint64> edges{0, lengthMs};
    for (const ChainLevel& chain : chains) {
        edges << std::clamp<qint64>(chain.startMs, 0, lengthMs) << std::clamp<qint64>(chain.endMs, 0, lengthMs);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    QList<AudioSpan> spans;
    for (qsizetype i = 0; i + 1 < edges.size(); ++i) {
        const qint64 from = edges.at(i);
        const qint64 to = edges.at(i + 1);
        double peak = 0;
        for (const ChainLevel& chain : chains) {
            if (chain.startMs <= from && chain.endMs >= to && chain.gain != 0)
                peak += chain.gain < 0 ? limiterLimit + 1 : chain.gain * sourcePeak;
        }
        if (peak <= limiterLimit)
            continue;
        const AudioSpan wide{std::max<qint64>(0, from - limiterLeadMs), std::min(lengthMs, to + limiterTailMs)};
        if (!spans.isEmpty() && spans.last().toMs >= wide.fromMs)
            spans.last().toMs = std::max(spans.last().toMs, wide.toMs);
        else
            spans << wide;
    }
    return spans;
}

AudioGraph buildAudioGraph(const Project& project, bool reuseMainInputs, int firstInput)
{
    return graphOf(project, reuseMainInputs, firstInput, false, {}, MixStreams::PerLane);
}

AudioGraph buildAudioGraph(const Project& project, AudioSpan span, MixStreams streams)
{
    return graphOf(project, false, 0, false, span, streams);
}

} // namespace tesk
