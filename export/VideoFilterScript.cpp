/*
 * Builds the ffmpeg filter graph of an export and appends the inputs it reads to the caller's
 * arguments. The picture comes either from buildVisualGraph or from segmentChain, which cuts the
 * timeline into segments, shares source files between them and concatenates the results.
 * buildVideoFilterScript then adds sound, baked text layers, captions, scaling and the GIF
 * palette, each picture stage reading the label the previous one left. Filters name inputs by
 * number, so the order in which "-i" arguments are appended must match the numbers handed out. No
 * state is kept between calls.
 */
#include "export/VideoFilterScript.h"

#include "export/AudioGraph.h"
#include "export/CornerMask.h"
#include "export/ExportRequest.h"
#include "export/FilterNumbers.h"
#include "export/SharedInputs.h"
#include "export/SubtitleWriters.h"
#include "export/VisualGraph.h"
#include "model/Project.h"
#include "platform/FfmpegArgs.h"
#include "platform/LocalFiles.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tesk {

namespace {

using platform::ffmpeg::seconds;

// A stretch of the timeline with one picture source. The clip is a copy, with its in and out
// points narrowed to the stretch.
struct Segment {
    Clip clip;
    // False for a gap: drawn as black.
    bool shown = false;
};

QList<Segment> segmentsOf(const Project& project)
{
    QList<Segment> segments;
    if (!project.positioned) {
        for (const Clip& clip : project.clips)
            segments.append({clip, true});
        return segments;
    }
    // Cutting at each clip's start and end leaves pieces in which no clip begins or stops, so the
    // clip found at a piece's start holds for all of it. One clip at 1000–3000 in a project of
    // 5000 ms gives gap, clip, gap.
    QList<qint64> bounds{0, project.length()};
    for (int i = 0; i < project.clips.size(); ++i) {
        const Clip& clip = project.clips.at(i);
        const qint64 start = project.startOf(i);
        bounds << start << start + clip.length();
    }
    std::sort(bounds.begin(), bounds.end());
    // Clips that touch yield the same bound twice; left in, it would make a segment of no length.
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    for (qsizetype b = 0; b + 1 < bounds.size(); ++b) {
        const qint64 s = bounds.at(b);
        const qint64 e = bounds.at(b + 1);
        if (s < 0 || e > project.length())
            continue;
        const int index = project.clipAt(s);
        if (index < 0) {
            // A gap carries nothing but its length, as the range from 0 to e - s.
            Clip gap;
            gap.inMs = 0;
            gap.outMs = e - s;
            segments.append({gap, false});
            continue;
        }
        Clip clip = project.clips.at(index);
        const qint64 clipStart = project.startOf(index);
        const qint64 in = clip.inMs;
        const qint64 out = clip.outMs;
        // A reversed clip plays from its out point backwards, so offsets are taken from the end.
        // With source 2000–6000 placed at 1000, the piece 2000–3000 reads 4000–5000 reversed and
        // 3000–4000 forward.
        if (clip.reversed) {
            clip.inMs = out - (e - clipStart);
            clip.outMs = out - (s - clipStart);
        } else {
            clip.inMs = in + (s - clipStart);
            clip.outMs = in + (e - clipStart);
        }
        segments.append({clip, true});
    }
    return segments;
}

QString fitScale(const QString& w, const QString& h)
{
    // Fits the picture inside the box by its display aspect and makes the pixels square. A 4:3
    // source in 1920x1080 becomes 1440x1080. Sides are cut to even numbers of at least 2, as
    // yuv420p halves the colour planes.
    return QStringLiteral("scale=w='max(2,trunc(min(%1,%2*dar)/2)*2)':h='max(2,trunc(min(%2,%1/dar)/2)*2)',setsar=1")
        .arg(w, h);
}

// Which input draws each segment (-1: a colour source of its own). A reversed clip and a still
// image read an input of their own.
QList<int> sharedInputs(const Project& project, const QList<Segment>& segments, QList<SharedInput>& inputs)
{
    // Only drawn segments become pieces, and pieceOf leads from a segment to its piece. Gaps,
    // disabled clips and clips without a usable file get -1.
    QList<MediaPiece> pieces;
    QList<int> pieceOf;
    qint64 at = 0;
    for (const Segment& segment : segments) {
        const Clip& clip = segment.clip;
        const Asset* asset = segment.shown ? project.asset(clip.assetId) : nullptr;
        const bool drawn = clip.enabled && asset && !platform::regularLocalFile(asset->path).isEmpty();
        pieceOf << (drawn ? int(pieces.size()) : -1);
        if (drawn)
            pieces.append(
                {clip.assetId, !asset->stillImage && !clip.reversed, clip.inMs, clip.outMs, at, at + clip.length()});
        // Advances for undrawn segments too, or later pieces would be given too early a place on
        // the timeline.
        at += clip.length();
    }
    const QList<int> inputOfPiece = shareInputs(pieces, inputs);
    QList<int> inputOf;
    for (const int piece : pieceOf)
        inputOf << (piece < 0 ? -1 : inputOfPiece.at(piece));
    // The pieces of each input as segment numbers.
    for (SharedInput& input : inputs) {
        // With pieceOf {0, -1, 1}, piece 1 turns into segment 2. Each piece number occurs exactly
        // once, so the search succeeds. segmentChain compares these numbers with its own segment
        // index.
        for (int& piece : input.pieces)
            piece = int(pieceOf.indexOf(piece));
    }
    return inputOf;
}

// Draws the segments one after another and joins them; the picture of a project whose clips
// need no graph. Answers whether segment i reads input i for every i (the sound may then reuse
// the inputs).
bool segmentChain(const Project& project, QStringList& arguments, QStringList& filters)
{
    const QString W = QString::number(project.canvasWidth);
    const QString H = QString::number(project.canvasHeight);
    const QString R = generalNumber(project.canvasFrameRate);
    const QList<Segment> segments = segmentsOf(project);
    // Such a lane keeps its time on the timeline but is painted black further down.
    const bool mainHidden = !project.positioned && !project.track(false, project.primaryLane()).visible;
    QList<SharedInput> shared;
    const QList<int> sharedOf = sharedInputs(project, segments, shared);
    // Inputs in the order of their first segment; colour sources in their segment's place.
    QList<int> inputOf(segments.size(), -1);
    // Numbers are handed out in the order in which the loop below appends the inputs. Shared
    // inputs {0, -1, 0, 1} give the ffmpeg inputs {0, 1, 0, 2}. Counting starts at 0, so no input
    // may precede these in the arguments.
    QList<int> firstInputOf(shared.size(), -1);
    int nextInput = 0;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const int s = sharedOf.at(i);
        if (s < 0) {
            inputOf[i] = nextInput++;
        } else {
            if (firstInputOf.at(s) < 0)
                firstInputOf[s] = nextInput++;
            inputOf[i] = firstInputOf.at(s);
        }
    }
    bool oneToOne = true;
    QString joined;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const Clip& clip = segments.at(i).clip;
        const QString index = QString::number(i);
        const QString input = QString::number(inputOf.at(i));
        // Fails as soon as one input serves two segments: in {0, 1, 0, 2} the third segment reads
        // input 0.
        oneToOne = oneToOne && inputOf.at(i) == i;
        const QString D = seconds(clip.length());
        const int s = sharedOf.at(i);
        QString statement;
        if (s >= 0) {
            const SharedInput& source = shared.at(s);
            const Asset* asset = project.asset(clip.assetId);
            const QString path = platform::regularLocalFile(asset->path);
            const bool first = source.pieces.first() == i;
            const bool alone = source.pieces.size() == 1;
            // A still has no running time, so its single frame is looped at the canvas rate for
            // the segment's length.
            if (first && asset->stillImage) {
                arguments << QStringLiteral("-loop") << QStringLiteral("1") << QStringLiteral("-framerate") << R
                          << QStringLiteral("-t") << D << platform::ffmpeg::input(path);
            } else if (first) {
                // Opened once, for the whole range its segments need. Seeking before the input
                // makes its timestamps start near zero at fromMs.
                arguments << QStringLiteral("-threads") << QStringLiteral("2") << QStringLiteral("-ss")
                          << seconds(source.fromMs) << QStringLiteral("-t") << seconds(source.toMs - source.fromMs)
                          << platform::ffmpeg::input(path);
            }
            QString head;
            if (alone) {
                head = QStringLiteral("[%1:v:0]").arg(input);
            } else {
                // The split has one output per reading segment, and each of these labels must be
                // consumed exactly once. Trim times are relative to fromMs: with fromMs 1000, a
                // clip at 3000–5000 is trimmed from second 2 to second 4.
                if (first) {
                    QString outputs;
                    for (const int segment : source.pieces)
                        outputs += QStringLiteral("[shared%1]").arg(segment);
                    filters << QStringLiteral("[%1:v:0]split=%2").arg(input).arg(source.pieces.size()) + outputs;
                }
                head = QStringLiteral("[shared%1]trim=start=%2:end=%3,")
                           .arg(index, seconds(clip.inMs - source.fromMs), seconds(clip.outMs - source.fromMs));
            }
            // Timestamps restart at zero, the last frame is held for up to one second in case the
            // source ends early, and the final trim cuts to the exact length. A common time base
            // lets the segments be joined. The reversal below searches for part of this text, so
            // both must change together.
            head += QStringLiteral("setpts=PTS-STARTPTS,tpad=stop_mode=clone:stop_duration=1,"
                                   "fps=%1,trim=duration=%2,settb=AVTB,setpts=PTS-STARTPTS,")
                        .arg(R, D)
                + fitScale(W, H);
            const ClipTransform& t = clip.transform;
            if (t == ClipTransform{}) {
                statement = head
                    + QStringLiteral(",pad=%1:%2:(ow-iw)/2:(oh-ih)/2:black,format=yuv420p[v%3]").arg(W, H, index);
            } else {
                // A transformed clip gets an alpha channel, so that cut corners and the area
                // around a turned picture let the black background through.
                statement = head + QStringLiteral(",format=yuva420p");
                if (t.mirror)
                    statement += QStringLiteral(",hflip");
                if (t.radius > 0) {
                    // The radius is limited to half the shorter side and applies to the fitted
                    // picture, before the clip's own scaling. The frame count is rounded up with
                    // one to spare: 1001 ms at 30 fps gives 31 + 1 = 32.
                    statement += roundedCornerCut(QStringLiteral("min(%1,min(W,H)/2)").arg(generalNumber(t.radius)),
                        qint64(std::ceil(double(clip.length()) * project.canvasFrameRate / 1000.0)) + 1, R,
                        QStringLiteral("sc%1").arg(index));
                }
                statement += QStringLiteral(",scale=w='max(2,trunc(iw*%1/2)*2)':h='max(2,trunc(ih*%2/2)*2)'")
                                 .arg(generalNumber(t.scaleX), generalNumber(t.scaleY));
                // Degrees become radians, and the frame grows to hold the turned picture, rounded
                // up to even sides and filled with transparency.
                if (std::abs(t.rotation) > 0.00001) {
                    statement += QStringLiteral(",rotate=%1:ow='ceil(rotw(%1)/2)*2':oh='ceil(roth(%1)/2)*2':c=black@0")
                                     .arg(generalNumber(M_PI * t.rotation / 180.0));
                }
                // x and y are offsets from the centred position, so 0,0 leaves the clip in the
                // middle of the canvas.
                statement += QStringLiteral("[fg%1];color=c=black:s=%2x%3:r=%4:d=%5[bg%1];[bg%1][fg%1]overlay=x='(W-w)/"
                                            "2+%6':y='(H-h)/2+%7':shortest=1:format=auto,format=yuv420p[v%1]")
                                 .arg(index, W, H, R, D, generalNumber(t.x), generalNumber(t.y));
            }
            // The reversal goes in ahead of the timestamp reset and the padding, so the held frame
            // is the last one shown and not the last of the source.
            if (clip.reversed)
                statement.replace(
                    QLatin1String("setpts=PTS-STARTPTS,tpad"), QLatin1String("reverse,setpts=PTS-STARTPTS,tpad"));
            // Matches the closing format of either branch; the "yuva420p" in between differs and
            // stays as it is.
            if (mainHidden)
                statement.replace(QLatin1String("format=yuv420p"),
                    QLatin1String("format=yuv420p,drawbox=x=0:y=0:w=iw:h=ih:color=black:t=fill"));
        } else {
            arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                      << QStringLiteral("color=c=black:s=%1x%2:r=%3:d=%4")
                             .arg(W, H, QString::number(project.canvasFrameRate, 'g', 6), D);
            statement = QStringLiteral("[%1:v]settb=AVTB,setpts=PTS-STARTPTS,format=yuv420p[v%2]").arg(input, index);
        }
        filters << statement;
        joined += QStringLiteral("[v%1]").arg(index);
    }
    // The pieces can be concatenated because each was brought to canvas size, yuv420p and the same
    // time base. Dropping the display matrix keeps a source's rotation note from turning the
    // finished picture.
    filters << joined
            + QStringLiteral("concat=n=%1:v=1:a=0,sidedata=mode=delete:type=DISPLAYMATRIX[vout]").arg(segments.size());
    return oneToOne;
}

} // namespace

QSize exportedPictureSize(const Project& project, int videoHeight)
{
    if (videoHeight <= 0)
        return {project.canvasWidth, project.canvasHeight};
    // Half the width is rounded and then doubled, which keeps it even: a 1080x1920 canvas at
    // height 720 gives 202.5, rounded to 203, so 406x720.
    const double half = double(project.canvasWidth) * videoHeight / std::max(1, project.canvasHeight) / 2.0;
    const qint64 width = std::max<qint64>(2, 2 * qint64(std::round(half)));
    return {int(std::min<qint64>(width, std::numeric_limits<int>::max())), videoHeight};
}

QString gifSizeRefusal(const Project& project, int videoHeight)
{
    // GIF stores each side in 16 bits.
    constexpr qint64 longestGifSide = 65535;
    // ffmpeg's own bound on any picture: (w + 128) × (h + 128) below INT_MAX / 8.
    constexpr qint64 largestPicture = std::numeric_limits<int>::max() / 8;
    const QSize size = exportedPictureSize(project, videoHeight);
    const qint64 w = size.width();
    const qint64 h = size.height();
    // The sides are tested first, which also keeps the 64-bit product small. 16000x16000 passes
    // with 260112384 against a bound of 268435455; 16384x16384 gives 272646144 and is refused.
    if (w <= longestGifSide && h <= longestGifSide && (w + 128) * (h + 128) < largestPicture)
        return {};
    return QStringLiteral("GIF 画面过大，请降低 GIF 分辨率或改变画布比例。");
}

// The arguments must hold no input on entry and no output options yet, because inputs are appended
// to them and numbered by counting "-i".
VideoFilterScript buildVideoFilterScript(const Project& project, bool visualGraph, bool gif, int videoHeight,
    QStringList& arguments, const BakedFiles& baked)
{
    VideoFilterScript script;
    int audioInput = 0;
    bool reuse = false;
    if (visualGraph) {
        const VisualGraph graph = buildVisualGraph(project, baked);
        arguments << graph.args;
        script.filters << graph.filters;
        audioInput = graph.inputs;
    } else {
        const qsizetype before = arguments.count(QStringLiteral("-i"));
        const bool oneToOne = segmentChain(project, arguments, script.filters);
        // The sequential sound reads clip j's sound from input j; where segments share inputs it
        // opens its own (sound decoders are small).
        reuse = !project.positioned && oneToOne;
        audioInput = int(arguments.count(QStringLiteral("-i")) - before);
    }
    if (!gif) {
        const AudioGraph sound = buildAudioGraph(project, reuse, audioInput);
        arguments << sound.inputs;
        script.filters << sound.filters;
        script.audible = sound.audible;
    }

    // Always names the one picture output not yet consumed. Each stage below reads it and puts its
    // own in its place, so the stages can be skipped independently.
    QString label = QStringLiteral("[vout]");
    Project captions = project;
    captions.texts.clear();
    QList<TextClip> texts = project.texts;
    // Higher lanes are laid first and lane 0 last, on top. The stable sort keeps project order
    // within a lane.
    std::stable_sort(texts.begin(), texts.end(), [](const TextClip& a, const TextClip& b) { return a.lane > b.lane; });
    int n = 0;
    for (const TextClip& text : texts) {
        if (!text.enabled || !project.textLaneVisible(text.lane))
            continue;
        // A text without a baked file, or whose file is gone, is drawn as a caption. Captions come
        // after this loop and so lie above the baked layers.
        const QString layer = platform::regularLocalFile(baked.texts.value(text.id));
        if (layer.isEmpty()) {
            captions.texts.append(text);
            continue;
        }
        // Counted before the layer is appended, which makes the count its index: after three
        // picture inputs and one sound input it is input 4.
        const QString input = QString::number(arguments.count(QStringLiteral("-i")));
        arguments << platform::ffmpeg::input(layer);
        const QString styled = QStringLiteral("[styledText%1]").arg(n);
        const QString composed = QStringLiteral("[textComposed%1]").arg(n + 1);
        // The layer is shifted to its start and shown from there up to, but not including, its
        // end: 2000 ms plus 3000 ms means 2 <= t < 5. Once the layer runs out, the picture passes
        // through unchanged.
        script.filters << QStringLiteral("[%1:v]setpts=PTS-STARTPTS+%2/TB,format=rgba%3;%4%3overlay=x=0:y=0:eof_action="
                                         "pass:repeatlast=0:format=auto:enable='gte(t,%2)*lt(t,%5)'%6")
                              .arg(input, seconds(text.startMs), styled, label, seconds(text.startMs + text.durationMs),
                                  composed);
        label = composed;
        ++n;
    }
    if (!captions.texts.isEmpty()) {
        // Only the text is returned; launchVideo writes it under the bare name used in the filter.
        script.captions = assSubtitles(captions);
        script.filters << label + QStringLiteral("ass=filename=captions.ass[textout]");
        label = QStringLiteral("[textout]");
    }
    // Scaling follows the texts, which are thus laid out at canvas size and shrink or grow with
    // the picture. The width comes from the function gifSizeRefusal also uses, so the size tested
    // is the size made.
    if (videoHeight > 0) {
        const qint64 width = exportedPictureSize(project, videoHeight).width();
        script.filters << label + QStringLiteral("scale=%1:%2:flags=lanczos[scaledout]").arg(width).arg(videoHeight);
        label = QStringLiteral("[scaledout]");
    }
    // One copy of the picture yields the palette and the other is drawn with it. This comes last
    // so that the colours are chosen from the final, scaled frames.
    if (gif) {
        script.filters << label
                + QStringLiteral("split[gifbase][gifpalette];[gifpalette]palettegen=stats_mode=diff[palette];[gifbase]"
                                 "[palette]paletteuse=dither=sierra2_4a[gifout]");
        label = QStringLiteral("[gifout]");
    }
    script.videoLabel = label;
    return script;
}

} // namespace tesk
