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

// The layers the graph draws, in drawing order (by lane, then clip order): every enabled clip of
// a visible lane whose media is a regular local file, a baked clip reading its pre-render.
QList<Layer> drawnLayers(const Project& project, const BakedFiles& baked)
{
    QList<int> order(project.clips.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(
        order.begin(), order.end(), [&](int a, int b) { return project.clips.at(a).lane < project.clips.at(b).lane; });

    const double rate = project.canvasFrameRate;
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
        layer.startFrame = qint64(std::round(double(layer.startMs) * rate / 1000.0));
        layer.frames = qint64(std::ceil(double(layer.clip.length()) * rate / 1000.0));
        layers << layer;
    }
    return layers;
}

// The inputs the layers read: layers over one stretch of one moving picture share an input.
QList<SharedInput> sharedInputs(QList<Layer>& layers)
{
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
    return shared;
}

// Runs: layers next to each other in drawing order on one lane, each starting on the frame the
// one before ends on, with one look and one fitted size. They never overlap, so one overlay of
// their joined pieces lays what their overlays one after another would. Sets each layer's `run`
// and answers per input: 0 outside runs, 1 in a run of one asset, 2 in a run of several.
QList<int> plannedRuns(QList<Layer>& layers, qsizetype inputs, int width, int height)
{
    QList<int> runs(inputs, 0);
    for (qsizetype first = 0; first < layers.size();) {
        qsizetype end = first + 1;
        const Layer& lead = layers.at(first);
        const QSize size = fittedSize(lead.asset, width, height);
        if (size.isValid() && runnable(lead)) {
            while (end < layers.size()) {
                const Layer& next = layers.at(end);
                const Layer& last = layers.at(end - 1);
                if (next.clip.lane != lead.clip.lane || next.startFrame != last.startFrame + last.frames
                    || !(next.clip.transform == lead.clip.transform) || fittedSize(next.asset, width, height) != size
                    || !runnable(next))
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
    return runs;
}

// Writes the statements of the layers over the black canvas, one layer (or run) after another:
// its media, its shape, its size and turn, and its overlay or blend onto the canvas so far.
class GraphWriter {
public:
    GraphWriter(const Project& project, VisualGraph& graph)
        : m_project(project)
        , m_graph(graph)
        , m_rate(project.canvasFrameRate)
        , m_F(generalNumber(m_rate))
        , m_W(QString::number(project.canvasWidth))
        , m_H(QString::number(project.canvasHeight))
        , m_L(generalNumber(double(project.length()) / 1000.0))
        , m_fit(QStringLiteral("scale=w='max(2,trunc(min(%1,%2*dar)/2)*2)':h='max(2,trunc(min(%2,%1/dar)/2)*2)'")
                    .arg(m_W, m_H))
    {
    }

    void write(const BakedFiles& baked)
    {
        // The canvas stays in yuv420p, the encoder's format, unless a blend mode needs it in colour.
        m_graph.filters
            << QStringLiteral("color=c=black:s=%1x%2:r=%3:d=%4,format=yuv420p[pbase0]").arg(m_W, m_H, m_F, m_L);
        m_layers = drawnLayers(m_project, baked);
        m_shared = sharedInputs(m_layers);
        m_sharedInput = QList<int>(m_shared.size(), -1);
        m_runs = plannedRuns(m_layers, m_shared.size(), m_project.canvasWidth, m_project.canvasHeight);
        for (qsizetype at = 0; at < m_layers.size(); ++at) {
            if (m_layers.at(at).run > 0)
                writeLayer(at);
        }
        if (m_blendModes)
            m_graph.filters[0].replace(QLatin1String("format=yuv420p[pbase0]"), QLatin1String("format=rgba[pbase0]"));
        m_graph.filters << QStringLiteral("[pbase%1]format=yuv420p[vout]").arg(m_k);
    }

private:
    // What one layer's statements share: its clock on the timeline and its canvas labels.
    struct Drawing {
        const Layer& layer;
        QString in;
        qint64 startFrame = 0;
        QString start;
        QString base;
        QString next;
        QString pv;
    };

    // The label a layer's stretch of media starts from: a split of a shared or fitted input
    // (declared with the first of its layers), else an input of its own.
    QString pieceHead(const Layer& layer)
    {
        const MediaRange& range = layer.range;
        const SharedInput& source = m_shared.at(layer.shared);
        const bool sharing = source.pieces.size() > 1;
        // A run's pieces are joined before they are shaped, so they must arrive in one size: each
        // input of a run is fitted to the canvas once and, in a run over several assets, held to
        // the size the run was planned for from the recorded sizes. That leaves the picture as it
        // is unless the recorded size is off, or its pixels are not square: then it takes the
        // shape of its recorded size, as the monitor draws it, rather than fail the export.
        const bool fitted = m_runs.at(layer.shared) > 0;
        if (!sharing && !fitted) {
            if (layer.asset.stillImage) {
                m_graph.args << QStringLiteral("-loop") << QStringLiteral("1") << QStringLiteral("-framerate") << m_F
                             << QStringLiteral("-t") << generalNumber(double(layer.clip.length()) / 1000.0);
            } else {
                m_graph.args << QStringLiteral("-threads") << QStringLiteral("2") << QStringLiteral("-ss")
                             << (layer.baked ? QStringLiteral("0") : generalNumber(double(range.startMs) / 1000.0))
                             << QStringLiteral("-t") << generalNumber(double(range.durationMs) / 1000.0);
            }
            m_graph.args << platform::ffmpeg::input(layer.path);
            return QStringLiteral("[%1:v]").arg(m_graph.inputs++);
        }
        if (m_sharedInput.at(layer.shared) < 0) {
            m_graph.args << QStringLiteral("-threads") << QStringLiteral("2") << QStringLiteral("-ss")
                         << generalNumber(double(source.fromMs) / 1000.0) << QStringLiteral("-t")
                         << generalNumber(double(source.toMs - source.fromMs) / 1000.0)
                         << platform::ffmpeg::input(layer.path);
            m_sharedInput[layer.shared] = m_graph.inputs++;
            QString outputs;
            for (qsizetype m = 0; m < source.pieces.size(); ++m)
                outputs += QStringLiteral("[pshare%1_%2]").arg(layer.shared).arg(m);
            QString shaping;
            if (fitted)
                shaping = m_fit + QStringLiteral(",setsar=1,format=yuva420p,");
            if (m_runs.at(layer.shared) > 1) {
                const QSize size = fittedSize(layer.asset, m_project.canvasWidth, m_project.canvasHeight);
                shaping += QStringLiteral("scale=w=%1:h=%2,format=yuva420p,").arg(size.width()).arg(size.height());
            }
            m_graph.filters << QStringLiteral("[%1:v]").arg(m_sharedInput.at(layer.shared)) + shaping
                    + QStringLiteral("split=%1").arg(source.pieces.size()) + outputs;
        }
        QString head = QStringLiteral("[pshare%1_%2]").arg(layer.shared).arg(layer.member);
        if (sharing) {
            head += QStringLiteral("trim=start=%1:end=%2,")
                        .arg(generalNumber(double(range.startMs - source.fromMs) / 1000.0),
                            generalNumber(double(range.startMs + range.durationMs - source.fromMs) / 1000.0));
        }
        return head;
    }

    // The stretch of the layer's media, timed from its first frame at the canvas's rate.
    QString piece(const Layer& layer)
    {
        const MediaRange& range = layer.range;
        QString chain = pieceHead(layer) + QStringLiteral("setpts=PTS-STARTPTS,");
        if (range.reversed)
            chain += QStringLiteral("reverse,setpts=PTS-STARTPTS,");
        chain += range.videoFilter;
        chain += QStringLiteral("tpad=stop_mode=clone:stop_duration=1,fps=") + m_F + QStringLiteral(",trim=duration=")
            + generalNumber(double(layer.clip.length()) / 1000.0) + QStringLiteral(",setpts=PTS-STARTPTS");
        return chain;
    }

    // The media of the layer at `at`, or of the run it leads joined in time, ready for shaping.
    QString media(qsizetype at)
    {
        const Layer& layer = m_layers.at(at);
        if (layer.run <= 1)
            return piece(layer) + QLatin1Char(',');
        QString joined;
        for (int m = 0; m < layer.run; ++m) {
            const QString label = QStringLiteral("[pseg%1_%2]").arg(m_k).arg(m);
            m_graph.filters << piece(m_layers.at(at + m)) + label;
            joined += label;
        }
        return joined + QStringLiteral("concat=n=%1:v=1:a=0,").arg(layer.run);
    }

    // Per-frame filters (scale, rotate, eq) count t from the clip's first frame, as geq counts T.
    static QString perFrame(const Drawing& d, const KeyframeTrack& track, double plain)
    {
        return linearKeyframeExpression(track, plain, QStringLiteral("(t+") + d.in + QLatin1Char(')'));
    }

    // The fitted picture's rounded corners, mirror and opacity, before any size change: the alpha
    // scales with the picture, and the passes run on frames of one size.
    QString shape(const Drawing& d) const
    {
        const Layer& layer = d.layer;
        const Picture& picture = layer.picture;
        const VisualLook& look = picture.look;
        const PlacementKeyframes& keys = picture.keys;
        // Everything below works in yuva420p, converted once before any per-frame size change (a
        // conversion after one would keep the first frame's size).
        QString chain = m_fit + QStringLiteral(",setsar=1,format=yuva420p");
        if (const double radius = largestRadius(picture); radius > 0) {
            const QString time = QStringLiteral("(T+") + d.in + QLatin1Char(')');
            const qint64 frames = qint64(std::ceil(double(layer.clip.length()) * m_rate / 1000.0)) + 1;
            if (!keys.cornersKeyed()) {
                chain += roundedCornerCut(
                    roundedCornerRadius(picture, time), frames, m_F, QStringLiteral("pc%1").arg(m_k));
            } else if (fittedShorterSide(layer.asset, m_project.canvasWidth, m_project.canvasHeight) >= 8) {
                chain += keyedRoundedCornerCut(
                    {cornerRadius(picture, TopLeft, time), cornerRadius(picture, TopRight, time),
                        cornerRadius(picture, BottomLeft, time), cornerRadius(picture, BottomRight, time)},
                    int(std::ceil(radius)), QStringLiteral("pk%1").arg(m_k));
            } else {
                // A picture of a few pixels: the tiles would not fit, and the whole test is cheap.
                chain += alphaPass(roundedCornerTest(roundedCornerRadius(picture, time)));
            }
        }
        if (look.mirror)
            chain += QStringLiteral(",hflip");
        if (look.blendEnabled && !keys.opacity().isEmpty()) {
            chain += alphaScale(QStringLiteral("clip((%1)/100,0,1)").arg(perFrame(d, keys.opacity(), look.opacity)),
                QStringLiteral("po%1").arg(m_k));
        } else if (look.blendEnabled && look.opacity < 100) {
            chain += QStringLiteral(",lut=a='val*") + generalNumber(std::max(0.0, look.opacity) / 100.0)
                + QLatin1Char('\'');
        }
        return chain;
    }

    static QString sizing(const Drawing& d)
    {
        const VisualLook& look = d.layer.picture.look;
        const PlacementKeyframes& keys = d.layer.picture.keys;
        if (!keys.scaleX().isEmpty() || !keys.scaleY().isEmpty()) {
            // A size that changes every frame rebuilds the scaler every frame, and with it its pool of
            // slice threads, which costs more than the scaling: one thread keeps the rebuild cheap.
            return QStringLiteral(
                ",scale=w='max(2,trunc(iw*(%1)/2)*2)':h='max(2,trunc(ih*(%2)/2)*2)':eval=frame:threads=1")
                .arg(perFrame(d, keys.scaleX(), look.scaleX), perFrame(d, keys.scaleY(), look.scaleY));
        }
        if (look.scaleX != 1.0 || look.scaleY != 1.0) {
            return QStringLiteral(",scale=w='max(2,trunc(iw*%1/2)*2)':h='max(2,trunc(ih*%2/2)*2)'")
                .arg(generalNumber(look.scaleX), generalNumber(look.scaleY));
        }
        return {};
    }

    // Places the layer's frames from `fromFrame` of the clip on. A clear frame just before them
    // tells their overlay from the start that they lie ahead, so the overlay passes the picture on
    // until then instead of waiting for the source to be decoded that far (for a layer that shares
    // its input, past the frames of the clips before it).
    QString placed(const Drawing& d, qint64 fromFrame) const
    {
        if (fromFrame == 0 && (d.layer.member == 0 || d.startFrame == 0))
            return QStringLiteral(",setpts=PTS-STARTPTS+") + d.start + QStringLiteral("/TB");
        return QStringLiteral(",setpts=PTS-STARTPTS,tpad=start=1:color=black@0,setpts=PTS+")
            + generalNumber(double(d.startFrame + fromFrame - 1) / m_rate) + QStringLiteral("/TB");
    }

    // The overlay that lays the layer on the canvas. overlay cuts a place to whole pixels, down to
    // an even one on a yuv420p canvas: a layer moved right or down would sit up to two pixels
    // short of where the monitor paints it, most visibly where it leaves the canvas. The nearest
    // even place halves the error and takes the bias out of it.
    static QString place(const Drawing& d)
    {
        const VisualLook& look = d.layer.picture.look;
        const PlacementKeyframes& keys = d.layer.picture.keys;
        // The overlay's t is timeline time; the layer's own clock starts at its first frame.
        const auto onTimeline = [&](const KeyframeTrack& track, double plain) {
            return linearKeyframeExpression(
                track, plain, QStringLiteral("(t-") + d.start + QLatin1Char('+') + d.in + QLatin1Char(')'));
        };
        return QStringLiteral("overlay=x='2*round(((W-w)/2+(%1))/2)':y='2*round(((H-h)/2+(%2))/2)'%3:eof_action=pass:"
                              "repeatlast=0:format=auto")
            .arg(onTimeline(keys.x(), look.x), onTimeline(keys.y(), look.y),
                keys.moving() ? QStringLiteral(":eval=frame") : QString());
    }

    // A turn or size that changes per frame, cut into ranges of about a second, each turned in a
    // frame sized for that range and laid by an overlay of its own; a blend reads whole
    // canvases, so a blended layer keeps one range. False, with `chain` sized and turned whole,
    // when one range covers the clip; true when the ranges are written and laid.
    bool turnedRanges(const Drawing& d, QString& chain, const QString& size, bool blended)
    {
        const Layer& layer = d.layer;
        const Clip& clip = layer.clip;
        const VisualLook& look = layer.picture.look;
        const PlacementKeyframes& keys = layer.picture.keys;
        const QString angle = !keys.rotation().isEmpty()
            ? QStringLiteral("'(%1)*PI/180'").arg(perFrame(d, keys.rotation(), look.rotation))
            : generalNumber(M_PI * look.rotation / 180.0);
        const auto turn = [&](qint64 fromFrame, qint64 toFrame) {
            const QSize frame = turnedFrame(layer.picture, clip, m_rate, m_project.canvasWidth, m_project.canvasHeight,
                qint64(std::floor(double(fromFrame) * 1000.0 / m_rate)),
                std::min(clip.length(), qint64(std::ceil(double(toFrame) * 1000.0 / m_rate))));
            return QStringLiteral("rotate=a=%1:ow=%2:oh=%3:c=black@0")
                .arg(angle, QString::number(frame.width()), QString::number(frame.height()));
        };
        const qint64 clipFrames = std::max<qint64>(1, qint64(std::ceil(double(clip.length()) * m_rate / 1000.0)));
        const qint64 step = !blended ? std::max<qint64>(std::max<qint64>(1, qint64(std::lround(m_rate))),
                                qint64(std::ceil(double(clipFrames) / double(maxTurnRanges))))
                                     : clipFrames;
        if (step >= clipFrames) {
            chain += size + QLatin1Char(',') + turn(0, clipFrames);
            return false;
        }
        // Cut before the sizing: a size that changes per frame reaches the turn only through the
        // scaler's own link.
        const qint64 ranges = (clipFrames + step - 1) / step;
        chain += QStringLiteral(",split=%1").arg(ranges);
        for (qint64 r = 0; r < ranges; ++r)
            chain += QStringLiteral("[pr%1_%2]").arg(m_k).arg(r);
        m_graph.filters << chain;
        const QString overlay = place(d);
        QString under = d.base;
        for (qint64 r = 0; r < ranges; ++r) {
            const qint64 from = r * step;
            const qint64 to = std::min(clipFrames, from + step);
            const QString label = QStringLiteral("[pv%1_%2]").arg(m_k).arg(r);
            QString range
                = QStringLiteral("[pr%1_%2]trim=start_frame=%3:end_frame=%4").arg(m_k).arg(r).arg(from).arg(to) + size
                + QLatin1Char(',') + turn(from, to);
            range += placed(d, from);
            m_graph.filters << range + label;
            const QString over = r + 1 == ranges ? d.next : QStringLiteral("[pt%1_%2]").arg(m_k).arg(r);
            m_graph.filters << under + label + overlay + over;
            under = over;
        }
        return true;
    }

    // Lays the layer's placed picture `d.pv` on the canvas, through its blend mode where it has one.
    void lay(const Drawing& d, const QString& blend)
    {
        const QString overlay = place(d);
        if (blend.isEmpty()) {
            m_graph.filters << d.base + d.pv + overlay + d.next;
            return;
        }
        // The blend reads whole canvases: lay the layer on a clear canvas of the timeline's length.
        const QString n = QString::number(m_k);
        const qint64 frames = qint64(std::ceil(double(m_project.length()) * m_rate / 1000.0));
        m_graph.filters << QStringLiteral("color=c=black@0:s=%1x%2:r=%3:d=%4,format=rgba[pclear%5];[pclear%5]")
                               .arg(m_W, m_H, m_F, m_L, n)
                + d.pv + overlay
                + QStringLiteral(
                    ",trim=end_frame=%6[pfull%5];%7split[pkeep%5][pmix%5];[pfull%5]format=gbrap,split[pcolor%5]"
                    "[palpha%5];[palpha%5]alphaextract[pmask%5];[pcolor%5]format=gbrp[pfront%5];[pmix%5]"
                    "format=gbrp[pback%5];[pback%5][pfront%5]blend=all_expr='%8',format=rgb24[pblended%5];"
                    "[pblended%5][pmask%5]alphamerge[pover%5];[pkeep%5][pover%5]overlay=shortest=1:format=auto")
                      .arg(n, QString::number(frames), d.base, blend)
                + d.next;
    }

    void writeLayer(qsizetype at)
    {
        const Layer& layer = m_layers.at(at);
        const VisualLook& look = layer.picture.look;
        const PlacementKeyframes& keys = layer.picture.keys;
        Drawing d{layer, generalNumber(double(layer.clip.inMs) / 1000.0),
            qint64(std::round(double(m_project.startOf(layer.index)) * m_rate / 1000.0)), {},
            QStringLiteral("[pbase%1]").arg(m_k), QStringLiteral("[pbase%1]").arg(m_k + 1),
            QStringLiteral("[pv%1]").arg(m_k)};
        d.start = generalNumber(double(d.startFrame) / m_rate);

        QString chain = media(at) + shape(d);
        const QString size = sizing(d);
        const QString blend = visualBlendExpression(look.shownBlendMode());
        m_blendModes = m_blendModes || !blend.isEmpty();
        const bool scaleKeyed = !keys.scaleX().isEmpty() || !keys.scaleY().isEmpty();
        const bool rotationKeyed = !keys.rotation().isEmpty();
        const bool rotated = rotationKeyed || std::abs(look.rotation) > 0.00001;
        // rotate writes only the pixels that sample the picture and keeps whatever its frame
        // buffer held elsewhere: clear the frame, or a moving layer leaves a trail of old edges.
        if (rotated && (rotationKeyed || scaleKeyed)) {
            if (turnedRanges(d, chain, size, !blend.isEmpty())) {
                ++m_k;
                return;
            }
        } else if (rotated) {
            const QString angle = generalNumber(M_PI * look.rotation / 180.0);
            chain += size
                + QStringLiteral(",rotate=%1:ow='ceil(rotw(%1)/2)*2':oh='ceil(roth(%1)/2)*2':c=black@0").arg(angle);
        } else {
            chain += size;
        }
        chain += placed(d, 0) + d.pv;
        m_graph.filters << chain;
        lay(d, blend);
        ++m_k;
    }

    const Project& m_project;
    VisualGraph& m_graph;
    const double m_rate;
    const QString m_F;
    const QString m_W;
    const QString m_H;
    const QString m_L;
    const QString m_fit;
    QList<Layer> m_layers;
    QList<SharedInput> m_shared;
    // The input number of each shared input once declared, else -1.
    QList<int> m_sharedInput;
    QList<int> m_runs;
    bool m_blendModes = false;
    // The number of the layer (or run) being written: its labels and the canvas it lays on.
    int m_k = 0;
};

} // namespace

VisualGraph buildVisualGraph(const Project& project, const BakedFiles& baked)
{
    VisualGraph graph;
    if (!baked.composite.isEmpty()) {
        graph.args << platform::ffmpeg::input(platform::regularLocalFile(baked.composite));
        graph.filters << QStringLiteral("[0:v]setpts=PTS-STARTPTS,format=yuv420p[vout]");
        graph.inputs = 1;
        return graph;
    }
    GraphWriter(project, graph).write(baked);
    return graph;
}

} // namespace tesk
