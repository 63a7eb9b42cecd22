#include "export/VisualGraph.h"

#include "export/CornerMask.h"
#include "export/ExportRequest.h"
#include "export/FilterNumbers.h"
#include "export/KeyframeExpression.h"
#include "export/SharedInputs.h"
#include "model/Project.h"
#include "model/VisualLook.h"
#include "model/settings/MediaRange.h"
#include "model/settings/PlacementKeyframes.h"
#include "platform/FfmpegArgs.h"
#include "platform/LocalFiles.h"
#include "render/VisualBlend.h"

#include <QSize>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace tesk {

namespace {

// What the graph draws of a clip: its look and its keyframes, read once from its settings.
struct Picture {
    VisualLook look;
    PlacementKeyframes keys;
};

// A baked clip keeps its place, length, opacity and blend mode; the rest is in its picture.
void neutralise(Clip& clip, Picture& picture)
{
    Picture kept;
    kept.look.opacity = picture.look.opacity;
    kept.look.blendEnabled = picture.look.blendEnabled;
    kept.look.blendMode = picture.look.blendMode;
    kept.keys = picture.keys.fadeOnly();
    picture = kept;
    clip.transform = ClipTransform{};
    clip.reversed = false;
    clip.timing = {};
}

// One corner's radius at `time` (the index in `VisualLook::corners`): its own value or keys,
// else the shared radius.
QString cornerRadius(const Picture& picture, size_t corner, const QString& time)
{
    if (picture.keys.ownCorner(corner))
        return linearKeyframeExpression(picture.keys.corner(corner), picture.look.corners[corner], time);
    return linearKeyframeExpression(picture.keys.radius(), picture.look.radius, time);
}

enum Corner : size_t { TopLeft, TopRight, BottomRight, BottomLeft };

QString roundedCornerRadius(const Picture& picture, const QString& time)
{
    return QStringLiteral("min(if(lt(X,W/2),if(lt(Y,H/2),(%1),(%2)),if(lt(Y,H/2),(%3),(%4))),min(W,H)/2)")
        .arg(cornerRadius(picture, TopLeft, time), cornerRadius(picture, BottomLeft, time),
            cornerRadius(picture, TopRight, time), cornerRadius(picture, BottomRight, time));
}

// A per-pixel pass over a yuva420p picture that changes only its alpha.
QString alphaPass(const QString& alpha)
{
    return QStringLiteral(",geq=lum='lum(X,Y)':cb='cb(X,Y)':cr='cr(X,Y)':a='alpha(X,Y)*%1'").arg(alpha);
}

// Scales a yuva420p picture's alpha by `factor`, an expression of the time t evaluated once a
// frame: a lookup table rebuilt per frame on the alpha plane alone, where a per-pixel expression
// over all four planes costs a hundred times more. The contrast and brightness pair maps v to
// factor·v; a gamma other than 1 under a gamma weight of 0 takes eq's exact table path (its
// integer path rounds the brightness to hundredths) and changes nothing itself.
QString alphaScale(const QString& factor, const QString& tag)
{
    return QStringLiteral(",split[%1keep][%1probe];[%1probe]alphaextract,eq=contrast='%2':brightness='(%2-1)/2':"
                          "gamma=1.0001:gamma_weight=0:eval=frame[%1alpha];[%1keep][%1alpha]alphamerge")
        .arg(tag, factor);
}

// The largest corner radius the clip reaches, plain or keyed.
double largestRadius(const Picture& picture)
{
    double radius = largestMagnitude(picture.keys.radius(), picture.look.radius);
    for (size_t c = 0; c < 4; ++c) {
        if (picture.keys.ownCorner(c))
            radius = std::max(radius, largestMagnitude(picture.keys.corner(c), picture.look.corners[c]));
    }
    return radius;
}

// The shorter side of the picture fitted into the canvas, or 0 when the source's size is unknown.
double fittedShorterSide(const Asset& asset, int width, int height)
{
    if (asset.width <= 0 || asset.height <= 0)
        return 0;
    const double aspect = double(asset.width) / double(asset.height);
    return std::min(std::min(double(width), height * aspect), std::min(double(height), width / aspect));
}

// A fixed frame, in even sizes, that holds the sized and turned picture at every frame of the
// clip from `fromMs` to `toMs` (clip time): rotate's cost grows with its frame, so the frame is
// no larger than the turns and sizes the keys reach there. The fitted picture is never larger
// than the canvas.
QSize turnedFrame(
    const Picture& picture, const Clip& clip, double rate, int width, int height, qint64 fromMs, qint64 toMs)
{
    const qint64 length = toMs - fromMs;
    const qint64 samples = std::clamp<qint64>(qint64(std::ceil(double(length) * rate / 1000.0)), 1, 2000);
    double w = 0;
    double h = 0;
    for (qint64 i = 0; i <= samples; ++i) {
        const double seconds
            = (double(clip.inMs) + double(fromMs) + double(length) * double(i) / double(samples)) / 1000.0;
        const VisualLook& look = picture.look;
        const PlacementKeyframes& keys = picture.keys;
        const double angle = linearKeyframeValue(keys.rotation(), look.rotation, seconds) * M_PI / 180.0;
        const double sx = std::abs(linearKeyframeValue(keys.scaleX(), look.scaleX, seconds)) * width;
        const double sy = std::abs(linearKeyframeValue(keys.scaleY(), look.scaleY, seconds)) * height;
        const double c = std::abs(std::cos(angle));
        const double s = std::abs(std::sin(angle));
        w = std::max(w, sx * c + sy * s);
        h = std::max(h, sx * s + sy * c);
    }
    // Between two samples the box grows a little at most.
    const auto even = [](double side) { return int(2 * std::ceil((side * 1.01 + 2) / 2)); };
    return {even(w), even(h)};
}

// Ranges a turned clip is cut into at most: each adds an overlay that passes frames on outside it.
constexpr qint64 maxTurnRanges = 32;

struct Layer {
    Clip clip;
    Asset asset;
    Picture picture;
    QString path;
    bool baked = false;
    int index = 0;
    MediaRange range;
    qint64 startMs = 0;
    // The input the layer reads and its place among that input's layers in timeline order.
    int shared = -1;
    int member = 0;
    qint64 startFrame = 0;
    qint64 frames = 0;
    // Drawn by a run of layers that starts here: how many, counting this one (0 inside a run).
    int run = 1;
};

// The size the canvas fits a picture of the asset's recorded size into, as the layer's scale
// computes it from the frames; invalid when the size is not known.
QSize fittedSize(const Asset& asset, int width, int height)
{
    if (asset.width <= 0 || asset.height <= 0)
        return {};
    const double aspect = double(asset.width) / double(asset.height);
    const auto even = [](double side) { return std::max(2, int(std::trunc(side / 2)) * 2); };
    return {even(std::min(double(width), height * aspect)), even(std::min(double(height), width / aspect))};
}

// A layer whose look is the same at every frame and reads a moving picture from its own place:
// a run of such layers that follow each other on one lane with one look is drawn as one
// stream, its pieces joined in time and shaped and laid once. Each layer of its own holds its
// own frames in every filter that draws new ones until the export ends, which made the memory
// grow by a few decoded pictures per clip.
bool runnable(const Layer& layer)
{
    return !layer.baked && !layer.asset.stillImage && !layer.range.reversed && layer.frames >= 2
        && !layer.picture.keys.any() && largestRadius(layer.picture) <= 0;
}

} // namespace

VisualGraph buildVisualGraph(const Project& project, const BakedFiles& baked)
{
    VisualGraph graph;
    const QString& composite = baked.composite;
    if (!composite.isEmpty()) {
        graph.args << platform::ffmpeg::input(platform::regularLocalFile(composite));
        graph.filters << QStringLiteral("[0:v]setpts=PTS-STARTPTS,format=yuv420p[vout]");
        graph.inputs = 1;
        return graph;
    }

    const double rate = project.canvasFrameRate;
    const QString F = generalNumber(rate);
    const QString W = QString::number(project.canvasWidth);
    const QString H = QString::number(project.canvasHeight);
    const qint64 length = project.length();
    const QString L = generalNumber(double(length) / 1000.0);
    const qint64 frames = qint64(std::ceil(double(length) * rate / 1000.0));
    // The canvas stays in yuv420p, the encoder's format, unless a blend mode needs it in colour.
    graph.filters << QStringLiteral("color=c=black:s=%1x%2:r=%3:d=%4,format=yuv420p[pbase0]").arg(W, H, F, L);
    bool blendModes = false;

    QList<int> order(project.clips.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(
        order.begin(), order.end(), [&](int a, int b) { return project.clips.at(a).lane < project.clips.at(b).lane; });

    QList<Layer> layers;
    for (int index : order) {
        const Clip& original = project.clips.at(index);
        const Asset* asset = project.asset(original.assetId);
        if (!asset)
            continue;
        Layer layer{original, *asset, {visualLook(original.transform), placementKeyframes(original.transform.visual)},
            {}, false, index, {}, 0, -1, 0};
        const QString bakedPath = baked.clips.value(original.id);
        if (!bakedPath.isEmpty()) {
            layer.baked = true;
            layer.asset.path = bakedPath;
            layer.asset.width = project.canvasWidth;
            layer.asset.height = project.canvasHeight;
            layer.asset.stillImage = false;
            neutralise(layer.clip, layer.picture);
        }
        if (!layer.clip.enabled || !project.track(false, layer.clip.lane).visible)
            continue;
        layer.path = platform::regularLocalFile(layer.asset.path);
        if (layer.path.isEmpty())
            continue;
        layer.range = mediaRange(layer.clip.inMs, layer.clip.outMs, layer.clip.reversed, layer.clip.timing);
        layer.startMs = project.startOf(index);
        layers << layer;
    }
    QList<MediaPiece> pieces;
    for (const Layer& layer : std::as_const(layers)) {
        pieces.append(
            {layer.clip.assetId, !layer.baked && !layer.asset.stillImage && !layer.range.reversed, layer.range.startMs,
                layer.range.startMs + layer.range.durationMs, layer.startMs, layer.startMs + layer.clip.length()});
    }
    QList<SharedInput> shared;
    const QList<int> inputOf = shareInputs(pieces, shared);
    for (qsizetype i = 0; i < layers.size(); ++i) {
        layers[i].shared = inputOf.at(i);
        layers[i].member = int(shared.at(inputOf.at(i)).pieces.indexOf(int(i)));
    }
    QList<int> sharedInput(shared.size(), -1);

    const QString fit
        = QStringLiteral("scale=w='max(2,trunc(min(%1,%2*dar)/2)*2)':h='max(2,trunc(min(%2,%1/dar)/2)*2)'").arg(W, H);
    // Runs: layers next to each other in drawing order on one lane, each starting on the frame
    // the one before ends on, with one look and one fitted size. They never overlap, so one
    // overlay of their joined pieces lays what their overlays one after another would.
    // Per input: 0 outside runs, 1 in a run of one asset, 2 in a run of several.
    QList<int> runs(shared.size(), 0);
    for (qsizetype i = 0; i < layers.size(); ++i) {
        Layer& layer = layers[i];
        layer.startFrame = qint64(std::round(double(layer.startMs) * rate / 1000.0));
        layer.frames = qint64(std::ceil(double(layer.clip.length()) * rate / 1000.0));
    }
    for (qsizetype first = 0; first < layers.size();) {
        qsizetype end = first + 1;
        const Layer& lead = layers.at(first);
        const QSize size = fittedSize(lead.asset, project.canvasWidth, project.canvasHeight);
        if (size.isValid() && runnable(lead)) {
            while (end < layers.size()) {
                const Layer& next = layers.at(end);
                const Layer& last = layers.at(end - 1);
                if (next.clip.lane != lead.clip.lane || next.startFrame != last.startFrame + last.frames
                    || !(next.clip.transform == lead.clip.transform)
                    || fittedSize(next.asset, project.canvasWidth, project.canvasHeight) != size || !runnable(next))
                    break;
                ++end;
            }
        }
        layers[first].run = int(end - first);
        for (qsizetype i = first + 1; i < end; ++i)
            layers[i].run = 0;
        if (end - first > 1) {
            bool assets = false;
            for (qsizetype i = first + 1; i < end; ++i)
                assets = assets || layers.at(i).clip.assetId != lead.clip.assetId;
            for (qsizetype i = first; i < end; ++i)
                runs[layers.at(i).shared] = std::max(runs.at(layers.at(i).shared), assets ? 2 : 1);
        }
        first = end;
    }

    // The stretch of the layer's media, timed from its first frame at the canvas's rate.
    const auto piece = [&](const Layer& layer) {
        const MediaRange& range = layer.range;
        const QString duration = generalNumber(double(layer.clip.length()) / 1000.0);
        const SharedInput& source = shared.at(layer.shared);
        const bool sharing = source.pieces.size() > 1;
        // A run's pieces are joined before they are shaped, so they must arrive in one size: each
        // input of a run is fitted to the canvas once and, in a run over several assets, held to
        // the size the run was planned for from the recorded sizes. That leaves the picture as it
        // is unless the recorded size is off, or its pixels are not square: then it takes the
        // shape of its recorded size, as the monitor draws it, rather than fail the export.
        const bool fitted = runs.at(layer.shared) > 0;
        QString head;
        if (sharing || fitted) {
            if (sharedInput.at(layer.shared) < 0) {
                graph.args << QStringLiteral("-threads") << QStringLiteral("2") << QStringLiteral("-ss")
                           << generalNumber(double(source.fromMs) / 1000.0) << QStringLiteral("-t")
                           << generalNumber(double(source.toMs - source.fromMs) / 1000.0)
                           << platform::ffmpeg::input(layer.path);
                sharedInput[layer.shared] = graph.inputs++;
                QString outputs;
                for (qsizetype m = 0; m < source.pieces.size(); ++m)
                    outputs += QStringLiteral("[pshare%1_%2]").arg(layer.shared).arg(m);
                QString shaping;
                if (fitted)
                    shaping = fit + QStringLiteral(",setsar=1,format=yuva420p,");
                if (runs.at(layer.shared) > 1) {
                    const QSize size = fittedSize(layer.asset, project.canvasWidth, project.canvasHeight);
                    shaping += QStringLiteral("scale=w=%1:h=%2,format=yuva420p,").arg(size.width()).arg(size.height());
                }
                graph.filters << QStringLiteral("[%1:v]").arg(sharedInput.at(layer.shared)) + shaping
                        + QStringLiteral("split=%1").arg(source.pieces.size()) + outputs;
            }
            head = QStringLiteral("[pshare%1_%2]").arg(layer.shared).arg(layer.member);
            if (sharing) {
                head += QStringLiteral("trim=start=%1:end=%2,")
                            .arg(generalNumber(double(range.startMs - source.fromMs) / 1000.0),
                                generalNumber(double(range.startMs + range.durationMs - source.fromMs) / 1000.0));
            }
        } else {
            if (layer.asset.stillImage) {
                graph.args << QStringLiteral("-loop") << QStringLiteral("1") << QStringLiteral("-framerate") << F
                           << QStringLiteral("-t") << duration;
            } else {
                graph.args << QStringLiteral("-threads") << QStringLiteral("2") << QStringLiteral("-ss")
                           << (layer.baked ? QStringLiteral("0") : generalNumber(double(range.startMs) / 1000.0))
                           << QStringLiteral("-t") << generalNumber(double(range.durationMs) / 1000.0);
            }
            graph.args << platform::ffmpeg::input(layer.path);
            head = QStringLiteral("[%1:v]").arg(graph.inputs++);
        }
        QString chain = head + QStringLiteral("setpts=PTS-STARTPTS,");
        if (range.reversed)
            chain += QStringLiteral("reverse,setpts=PTS-STARTPTS,");
        chain += range.videoFilter;
        chain += QStringLiteral("tpad=stop_mode=clone:stop_duration=1,fps=") + F + QStringLiteral(",trim=duration=")
            + duration + QStringLiteral(",setpts=PTS-STARTPTS");
        return chain;
    };

    int k = 0;
    for (qsizetype at = 0; at < layers.size(); ++at) {
        const Layer& layer = layers.at(at);
        if (layer.run == 0)
            continue;
        const int index = layer.index;
        const Clip& clip = layer.clip;
        QString chain;
        if (layer.run > 1) {
            QString joined;
            for (int m = 0; m < layer.run; ++m) {
                const QString label = QStringLiteral("[pseg%1_%2]").arg(k).arg(m);
                graph.filters << piece(layers.at(at + m)) + label;
                joined += label;
            }
            chain = joined + QStringLiteral("concat=n=%1:v=1:a=0,").arg(layer.run);
        } else {
            chain = piece(layer) + QLatin1Char(',');
        }

        const Picture& picture = layer.picture;
        const VisualLook& look = picture.look;
        const PlacementKeyframes& keys = picture.keys;
        const QString in = generalNumber(double(clip.inMs) / 1000.0);
        // Per-frame filters (scale, rotate, eq) count t from the clip's first frame, as geq counts T.
        const auto perFrame = [&](const KeyframeTrack& track, double plain) {
            return linearKeyframeExpression(track, plain, QStringLiteral("(t+") + in + QLatin1Char(')'));
        };
        const qint64 startFrame = qint64(std::round(double(project.startOf(index)) * rate / 1000.0));
        const QString start = generalNumber(double(startFrame) / rate);
        // Places the layer's frames from `fromFrame` of the clip on. A clear frame just before
        // them tells their overlay from the start that they lie ahead, so the overlay passes the
        // picture on until then instead of waiting for the source to be decoded that far (for a
        // layer that shares its input, past the frames of the clips before it).
        const auto placed = [&](qint64 fromFrame) {
            if (fromFrame == 0 && (layer.member == 0 || startFrame == 0))
                return QStringLiteral(",setpts=PTS-STARTPTS+") + start + QStringLiteral("/TB");
            return QStringLiteral(",setpts=PTS-STARTPTS,tpad=start=1:color=black@0,setpts=PTS+")
                + generalNumber(double(startFrame + fromFrame - 1) / rate) + QStringLiteral("/TB");
        };
        // The overlay's t is timeline time; the layer's own clock starts at its first frame.
        const auto onTimeline = [&](const KeyframeTrack& track, double plain) {
            return linearKeyframeExpression(
                track, plain, QStringLiteral("(t-") + start + QLatin1Char('+') + in + QLatin1Char(')'));
        };

        const QString pv = QStringLiteral("[pv%1]").arg(k);
        chain += fit + QStringLiteral(",setsar=1,format=yuva420p");
        // Everything below works in yuva420p, converted once before any per-frame size change (a
        // conversion after one would keep the first frame's size).
        if (const double radius = largestRadius(picture); radius > 0) {
            const QString time = QStringLiteral("(T+") + in + QLatin1Char(')');
            const qint64 frames = qint64(std::ceil(double(clip.length()) * rate / 1000.0)) + 1;
            if (!keys.cornersKeyed()) {
                chain += roundedCornerCut(roundedCornerRadius(picture, time), frames, F, QStringLiteral("pc%1").arg(k));
            } else if (fittedShorterSide(layer.asset, project.canvasWidth, project.canvasHeight) >= 8) {
                chain += keyedRoundedCornerCut(
                    {cornerRadius(picture, TopLeft, time), cornerRadius(picture, TopRight, time),
                        cornerRadius(picture, BottomLeft, time), cornerRadius(picture, BottomRight, time)},
                    int(std::ceil(radius)), QStringLiteral("pk%1").arg(k));
            } else {
                // A picture of a few pixels: the tiles would not fit, and the whole test is cheap.
                chain += alphaPass(roundedCornerTest(roundedCornerRadius(picture, time)));
            }
        }
        if (look.mirror)
            chain += QStringLiteral(",hflip");

        // Opacity before size and turn: the alpha scales with the picture, and the pass runs on
        // frames of one size.
        const bool blending = look.blendEnabled;
        if (blending && !keys.opacity().isEmpty()) {
            chain += alphaScale(QStringLiteral("clip((%1)/100,0,1)").arg(perFrame(keys.opacity(), look.opacity)),
                QStringLiteral("po%1").arg(k));
        } else if (blending) {
            const double opacity = look.opacity;
            if (opacity < 100)
                chain += QStringLiteral(",lut=a='val*") + generalNumber(std::max(0.0, opacity) / 100.0)
                    + QLatin1Char('\'');
        }

        const bool scaleKeyed = !keys.scaleX().isEmpty() || !keys.scaleY().isEmpty();
        QString sizing;
        if (scaleKeyed) {
            // A size that changes every frame rebuilds the scaler every frame, and with it its pool of
            // slice threads, which costs more than the scaling: one thread keeps the rebuild cheap.
            sizing = QStringLiteral(
                ",scale=w='max(2,trunc(iw*(%1)/2)*2)':h='max(2,trunc(ih*(%2)/2)*2)':eval=frame:threads=1")
                         .arg(perFrame(keys.scaleX(), look.scaleX), perFrame(keys.scaleY(), look.scaleY));
        } else if (look.scaleX != 1.0 || look.scaleY != 1.0) {
            sizing = QStringLiteral(",scale=w='max(2,trunc(iw*%1/2)*2)':h='max(2,trunc(ih*%2/2)*2)'")
                         .arg(generalNumber(look.scaleX), generalNumber(look.scaleY));
        }

        const bool rotationKeyed = !keys.rotation().isEmpty();
        const bool rotated = rotationKeyed || std::abs(look.rotation) > 0.00001;
        const bool moving = keys.moving();
        // overlay cuts a place to whole pixels, down to an even one on a yuv420p canvas: a layer
        // moved right or down would sit up to two pixels short of where the monitor paints it,
        // most visibly where it leaves the canvas. The nearest even place halves the error and
        // takes the bias out of it.
        const QString place
            = QStringLiteral("overlay=x='2*round(((W-w)/2+(%1))/2)':y='2*round(((H-h)/2+(%2))/2)'%3:eof_action=pass:"
                             "repeatlast=0:format=auto")
                  .arg(onTimeline(keys.x(), look.x), onTimeline(keys.y(), look.y),
                      moving ? QStringLiteral(":eval=frame") : QString());
        const QString mode = look.shownBlendMode();
        const QString blend = visualBlendExpression(mode);
        const QString base = QStringLiteral("[pbase%1]").arg(k);
        const QString next = QStringLiteral("[pbase%1]").arg(k + 1);
        blendModes = blendModes || !blend.isEmpty();

        // rotate writes only the pixels that sample the picture and keeps whatever its frame
        // buffer held elsewhere: clear the frame, or a moving layer leaves a trail of old edges.
        if (rotated && (rotationKeyed || scaleKeyed)) {
            const QString angle = rotationKeyed
                ? QStringLiteral("'(%1)*PI/180'").arg(perFrame(keys.rotation(), look.rotation))
                : generalNumber(M_PI * look.rotation / 180.0);
            const auto turn = [&](qint64 fromFrame, qint64 toFrame) {
                const QSize frame = turnedFrame(picture, clip, rate, project.canvasWidth, project.canvasHeight,
                    qint64(std::floor(double(fromFrame) * 1000.0 / rate)),
                    std::min(clip.length(), qint64(std::ceil(double(toFrame) * 1000.0 / rate))));
                return QStringLiteral("rotate=a=%1:ow=%2:oh=%3:c=black@0")
                    .arg(angle, QString::number(frame.width()), QString::number(frame.height()));
            };
            const qint64 clipFrames = std::max<qint64>(1, qint64(std::ceil(double(clip.length()) * rate / 1000.0)));
            // The turn's frame is sized per range of about a second, each range laid by an
            // overlay of its own; a blend reads whole canvases, so a blended layer keeps one range.
            const qint64 step = blend.isEmpty() ? std::max<qint64>(std::max<qint64>(1, qint64(std::lround(rate))),
                                    qint64(std::ceil(double(clipFrames) / double(maxTurnRanges))))
                                                : clipFrames;
            if (step >= clipFrames) {
                chain += sizing + QLatin1Char(',') + turn(0, clipFrames);
            } else {
                // Cut before the sizing: a size that changes per frame reaches the turn only
                // through the scaler's own link.
                const qint64 ranges = (clipFrames + step - 1) / step;
                chain += QStringLiteral(",split=%1").arg(ranges);
                for (qint64 r = 0; r < ranges; ++r)
                    chain += QStringLiteral("[pr%1_%2]").arg(k).arg(r);
                graph.filters << chain;
                QString under = base;
                for (qint64 r = 0; r < ranges; ++r) {
                    const qint64 from = r * step;
                    const qint64 to = std::min(clipFrames, from + step);
                    const QString label = QStringLiteral("[pv%1_%2]").arg(k).arg(r);
                    QString range
                        = QStringLiteral("[pr%1_%2]trim=start_frame=%3:end_frame=%4").arg(k).arg(r).arg(from).arg(to)
                        + sizing + QLatin1Char(',') + turn(from, to);
                    range += placed(from);
                    graph.filters << range + label;
                    const QString over = r + 1 == ranges ? next : QStringLiteral("[pt%1_%2]").arg(k).arg(r);
                    graph.filters << under + label + place + over;
                    under = over;
                }
                ++k;
                continue;
            }
        } else if (rotated) {
            const QString angle = generalNumber(M_PI * look.rotation / 180.0);
            chain += sizing
                + QStringLiteral(",rotate=%1:ow='ceil(rotw(%1)/2)*2':oh='ceil(roth(%1)/2)*2':c=black@0").arg(angle);
        } else {
            chain += sizing;
        }

        chain += placed(0) + pv;
        graph.filters << chain;

        if (blend.isEmpty()) {
            graph.filters << base + pv + place + next;
        } else {
            // The blend reads whole canvases: lay the layer on a clear canvas of the timeline's length.
            const QString n = QString::number(k);
            graph.filters << QStringLiteral("color=c=black@0:s=%1x%2:r=%3:d=%4,format=rgba[pclear%5];[pclear%5]")
                                 .arg(W, H, F, L, n)
                    + pv + place
                    + QStringLiteral(
                        ",trim=end_frame=%6[pfull%5];%7split[pkeep%5][pmix%5];[pfull%5]format=gbrap,split[pcolor%5]"
                        "[palpha%5];[palpha%5]alphaextract[pmask%5];[pcolor%5]format=gbrp[pfront%5];[pmix%5]"
                        "format=gbrp[pback%5];[pback%5][pfront%5]blend=all_expr='%8',format=rgb24[pblended%5];"
                        "[pblended%5][pmask%5]alphamerge[pover%5];[pkeep%5][pover%5]overlay=shortest=1:format=auto")
                          .arg(n, QString::number(frames), base, blend)
                    + next;
        }
        ++k;
    }
    if (blendModes)
        graph.filters[0].replace(QLatin1String("format=yuv420p[pbase0]"), QLatin1String("format=rgba[pbase0]"));
    graph.filters << QStringLiteral("[pbase%1]format=yuv420p[vout]").arg(k);
    return graph;
}

} // namespace tesk
