#include "editor/Monitor/MonitorLayers.h"

#include "model/LayerLook.h"
#include "model/VisualLook.h"
#include "model/settings/Keyframes.h"
#include "model/settings/Matte.h"
#include "model/settings/Speed.h"
#include "model/settings/VisualSettings.h"

#include <QHash>
#include <QJsonArray>
#include <algorithm>

namespace tesk {

namespace {

bool covers(const Project& shown, int index, qint64 time)
{
    const Clip& clip = shown.clips.at(index);
    if (!clip.enabled || !shown.track(false, clip.lane).visible)
        return false;
    const qint64 start = shown.startOf(index);
    return start <= time && time < start + clip.length();
}

// The clip's settings change the evaluated transform with time.
bool timedSettings(const QJsonObject& visual)
{
    if (visual.isEmpty())
        return false;
    for (const char* key : {"keys", "gradeBeatEnabled", "maskTracking", "gradeMaskTracking", "clipEffects",
             "textAnimations", "textTrackData"}) {
        if (visual.contains(QLatin1String(key)))
            return true;
    }
    return false;
}

void setLook(MonitorLayer& layer, ClipTransform evaluated)
{
    layer.look = layerLook(evaluated);
    layer.effectsActive = !layer.look.effects.passes.isEmpty();
    layer.transform = std::move(evaluated);
}

// Everything of a clip's layer that does not depend on the time.
MonitorLayer baseLayer(const Project& shown, const Clip& clip, const Asset& asset)
{
    const bool live = liveSpeed(clip.timing);
    const bool code = !clip.codeAnimation.isEmpty();
    MonitorLayer layer;
    layer.id = clip.id;
    layer.path = asset.path;
    layer.width = code ? shown.canvasWidth : asset.width;
    layer.height = code ? shown.canvasHeight : asset.height;
    layer.fps = asset.frameRate;
    layer.still = asset.stillImage;
    layer.inPoint = clip.inMs;
    layer.outPoint = clip.outMs;
    layer.reversed = clip.reversed;
    layer.liveSpeed = live;
    layer.sourceReversed
        = live && clip.timing.value(QStringLiteral("sourceReversed")).toBool() ? !clip.reversed : clip.reversed;
    layer.codeAnimation = clip.codeAnimation;
    layer.rawVisual = clip.transform.visual;
    return layer;
}

bool drawnStroke(const QJsonObject& visual)
{
    return visual.value(QStringLiteral("strokeEnabled")).toBool()
        && visual.value(QStringLiteral("strokeType")).toInt() != 0;
}

// The checks a visible clip with a non-empty visual document can fail, at clip time `clipTime`.
bool needsComposition(const Clip& clip, qint64 clipTime, const Project& shown)
{
    const QJsonObject& visual = clip.transform.visual;
    const QJsonArray effects = visual.value(QStringLiteral("clipEffects")).toArray();
    if (!effects.isEmpty() || hasMatteEffects(visual))
        return true;
    if (visual.value(QStringLiteral("deformEnabled")).toBool() || visual.value(QStringLiteral("shadowEnabled")).toBool()
        || drawnStroke(visual))
        return true;
    // The look reads opacity, blending and corners at the time, over their defaults.
    const VisualLook look
        = visualLook(evaluatedTransform(clip.transform, clip.inMs + clipTime, shown.canvasWidth, shown.canvasHeight));
    if (look.blendEnabled && (look.opacity != settings::kOpacityDefault || look.blendMode != u"normal"))
        return true;
    return std::any_of(
        look.corners.cbegin(), look.corners.cend(), [&look](double corner) { return corner != look.radius; });
}

} // namespace

void MonitorLayerCache::placeInTime(
    MonitorLayer& layer, const Row& row, const Clip& clip, qint64 clipTime, const Project& shown)
{
    const qint64 mediaTime = clip.reversed ? clip.outMs - 1 - clipTime : clip.inMs + clipTime;
    layer.sourceRate = layer.liveSpeed ? row.speed.rateAt(mediaTime) : 1.0;
    layer.position = layer.liveSpeed ? qint64(row.speed.mediaTime(mediaTime)) : mediaTime;
    layer.cutoutFrameTime = mediaTime;
    if (!row.timed)
        return;
    const qint64 keyTime = clip.inMs + clipTime;
    layer.keyTime = keyTime;
    if (!row.motion) {
        setLook(layer, evaluatedTransform(clip.transform, keyTime, shown.canvasWidth, shown.canvasHeight));
        return;
    }
    row.motion->keyframes.apply(layer.look, layer.transform, keyTime, shown.canvasWidth, shown.canvasHeight);
    layer.effectsActive = !layer.look.effects.passes.isEmpty();
}

bool MonitorLayerCache::sameSource(const Project& shown) const
{
    return m_prepared && m_source.clips == shown.clips && m_source.assets == shown.assets
        && m_source.videoTrack == shown.videoTrack && m_source.videoLaneStates == shown.videoLaneStates
        && m_source.positioned == shown.positioned && m_source.canvasWidth == shown.canvasWidth
        && m_source.canvasHeight == shown.canvasHeight;
}

void MonitorLayerCache::prepare(const Project& shown)
{
    m_source = Project();
    m_source.clips = shown.clips;
    m_source.assets = shown.assets;
    m_source.videoTrack = shown.videoTrack;
    m_source.videoLaneStates = shown.videoLaneStates;
    m_source.positioned = shown.positioned;
    m_source.canvasWidth = shown.canvasWidth;
    m_source.canvasHeight = shown.canvasHeight;
    m_prepared = true;
    m_lastTime = -1;
    m_last.clear();
    m_spans.clear();
    m_rows.clear();
    for (int i = 0; i < shown.clips.size(); ++i) {
        const Clip& clip = shown.clips.at(i);
        if (!clip.enabled || !shown.track(false, clip.lane).visible)
            continue;
        Span span;
        span.start = shown.startOf(i);
        span.end = span.start + clip.length();
        span.lane = clip.lane;
        span.clip = i;
        const VisualLook look = visualLook(clip.transform);
        span.candidate = clip.codeAnimation.isEmpty() && !look.filter;
        m_spans.append(span);
        const Asset* asset = shown.asset(clip.assetId);
        if (!asset)
            continue;
        Row row;
        row.start = span.start;
        row.clip = i;
        const QJsonObject& visual = clip.transform.visual;
        row.timed = timedSettings(visual);
        row.layer = baseLayer(shown, clip, *asset);
        if (row.layer.liveSpeed)
            row.speed = ClipSpeed(clip.timing);
        // Each tick moves the look of the stored settings by their typed tracks, without
        // evaluating the settings document again.
        if (row.timed)
            row.motion = layerMotion(clip.transform, QSize(shown.canvasWidth, shown.canvasHeight));
        if (row.motion) {
            row.layer.look = row.motion->look;
            row.layer.transform = clip.transform;
            row.layer.motion = row.motion;
        } else if (!row.timed) {
            setLook(row.layer, evaluatedTransform(clip.transform, clip.inMs, shown.canvasWidth, shown.canvasHeight));
        }
        m_rows.append(std::move(row));
    }
    std::stable_sort(m_rows.begin(), m_rows.end(),
        [&shown](const Row& a, const Row& b) { return shown.clips.at(a.clip).lane < shown.clips.at(b.clip).lane; });
    QHash<int, int> rowOfClip;
    for (int r = 0; r < m_rows.size(); ++r)
        rowOfClip.insert(m_rows.at(r).clip, r);
    for (Span& span : m_spans)
        span.row = rowOfClip.value(span.clip, -1);
}

const MonitorLayers& MonitorLayerCache::layersAt(const Project& shown, qint64 time)
{
    if (!sameSource(shown))
        prepare(shown);
    else if (time == m_lastTime)
        return m_last;
    m_lastTime = time;
    m_last.clear();
    m_covering.clear();
    // The main clip of a positioned project: the top lane's first candidate covering the time.
    int primary = -1;
    int primaryLane = 0;
    for (const Span& span : std::as_const(m_spans)) {
        if (span.start > time || time >= span.end)
            continue;
        if (span.row >= 0)
            m_covering.append(span.row);
        if (span.candidate && (primary < 0 || span.lane > primaryLane)) {
            primary = span.clip;
            primaryLane = span.lane;
        }
    }
    if (m_covering.isEmpty())
        return m_last;
    if (!shown.positioned)
        primary = shown.clipAt(time);
    std::sort(m_covering.begin(), m_covering.end());
    for (const int r : std::as_const(m_covering)) {
        const Row& row = m_rows.at(r);
        MonitorLayer& layer = m_last.emplace_back(row.layer);
        layer.primary = row.clip == primary;
        placeInTime(layer, row, shown.clips.at(row.clip), time - row.start, shown);
    }
    return m_last;
}

MonitorLayers monitorLayers(const Project& shown, qint64 time)
{
    MonitorLayerCache cache;
    return cache.layersAt(shown, time);
}

QVariantMap monitorLayerMap(const MonitorLayer& layer)
{
    QJsonObject json = monitorLayerSettings(layer);
    const QJsonObject cutoutTracking = json.take(QStringLiteral("cutoutTracking")).toObject();
    const QJsonObject maskTracking = json.take(QStringLiteral("maskTracking")).toObject();
    const QJsonObject beautyObjects = json.take(QStringLiteral("beautyObjects")).toObject();
    const QJsonArray cutoutStrokes = json.take(QStringLiteral("cutoutStrokes")).toArray();
    const QJsonArray maskShapes = json.take(QStringLiteral("maskShapes")).toArray();
    QVariantMap transform = json.toVariantMap();
    transform.insert(QStringLiteral("cutoutTracking"), QVariant::fromValue(cutoutTracking));
    transform.insert(QStringLiteral("maskTracking"), QVariant::fromValue(maskTracking));
    transform.insert(QStringLiteral("beautyObjects"), QVariant::fromValue(beautyObjects));
    transform.insert(QStringLiteral("cutoutStrokes"), QVariant::fromValue(cutoutStrokes));
    transform.insert(QStringLiteral("maskShapes"), QVariant::fromValue(maskShapes));
    return {
        {QStringLiteral("id"), layer.id},
        {QStringLiteral("path"), layer.path},
        {QStringLiteral("width"), layer.width},
        {QStringLiteral("height"), layer.height},
        {QStringLiteral("fps"), layer.fps},
        {QStringLiteral("still"), layer.still},
        {QStringLiteral("inPoint"), layer.inPoint},
        {QStringLiteral("outPoint"), layer.outPoint},
        {QStringLiteral("reversed"), layer.reversed},
        {QStringLiteral("primary"), layer.primary},
        {QStringLiteral("liveSpeed"), layer.liveSpeed},
        {QStringLiteral("sourceRate"), layer.sourceRate},
        {QStringLiteral("sourceReversed"), layer.sourceReversed},
        {QStringLiteral("position"), layer.position},
        {QStringLiteral("codeAnimation"), QVariant::fromValue(layer.codeAnimation)},
        {QStringLiteral("rawVisual"), QVariant::fromValue(layer.rawVisual)},
        {QStringLiteral("transform"), transform},
    };
}

QVariantList monitorLayerMaps(const MonitorLayers& layers)
{
    QVariantList maps;
    maps.reserve(layers.size());
    for (const MonitorLayer& layer : layers)
        maps.append(monitorLayerMap(layer));
    return maps;
}

bool presentationNeeded(const Project& shown, qint64 time, bool softwareRendering)
{
    if (softwareRendering)
        return shown.clipAt(time) >= 0;
    if (shown.clips.isEmpty())
        return false;
    int visible = 0;
    qint64 spanStart = 0;
    qint64 spanEnd = 0;
    for (int i = 0; i < shown.clips.size(); ++i) {
        if (!covers(shown, i, time))
            continue;
        const Clip& clip = shown.clips.at(i);
        const QJsonObject& visual = clip.transform.visual;
        if (!clip.codeAnimation.isEmpty() || ++visible == 2 || liveSpeed(clip.timing) || clip.adjustmentLayer())
            return true;
        spanStart = shown.startOf(i);
        spanEnd = spanStart + clip.length();
        if (!visual.isEmpty() && needsComposition(clip, time - spanStart, shown))
            return true;
    }
    if (visible != 1)
        return false;
    // A filter layer next to the one picture grades it somewhere in its span.
    for (int i = 0; i < shown.clips.size(); ++i) {
        const Clip& clip = shown.clips.at(i);
        if (!clip.enabled || !shown.track(false, clip.lane).visible
            || !clip.transform.visual.value(QStringLiteral("gradeFilterLayer")).toBool())
            continue;
        const qint64 start = shown.startOf(i);
        if (start < spanEnd && start + clip.length() > spanStart)
            return true;
    }
    return false;
}

QVariantMap plainPreviewTransform(const Project& shown, qint64 time)
{
    ClipTransform values;
    const int index = shown.clipAt(time);
    if (index >= 0) {
        const Clip& clip = shown.clips.at(index);
        values = evaluatedTransform(
            clip.transform, time + clip.inMs - shown.startOf(index), shown.canvasWidth, shown.canvasHeight);
    }
    return {
        {QStringLiteral("x"), values.x},
        {QStringLiteral("y"), values.y},
        {QStringLiteral("rotation"), values.rotation},
        {QStringLiteral("scaleX"), values.scaleX},
        {QStringLiteral("scaleY"), values.scaleY},
        {QStringLiteral("radius"), values.radius},
        {QStringLiteral("uniform"), values.uniform},
        {QStringLiteral("mirror"), values.mirror},
    };
}

} // namespace tesk
