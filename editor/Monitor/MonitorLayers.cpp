#include "editor/Monitor/MonitorLayers.h"

#include "model/settings/Keyframes.h"
#include "model/settings/Matte.h"
#include "model/settings/Speed.h"
#include "model/settings/VisualSettings.h"

#include <QJsonArray>
#include <algorithm>

namespace tesk {

namespace {

qint64 clipSpan(const Clip& clip)
{
    return clip.outMs - clip.inMs;
}

bool covers(const Project& shown, int index, qint64 time)
{
    const Clip& clip = shown.clips.at(index);
    if (!clip.enabled || !shown.track(false, clip.lane).visible)
        return false;
    const qint64 start = shown.startOf(index);
    return start <= time && time < start + clipSpan(clip);
}

// The large matte and tracking values stay JSON inside the map, so neither side converts
// them into nested variants on every sync.
QVariantMap layerTransform(const Clip& clip, qint64 clipTime, qint64 mediaTime, const Project& shown)
{
    const ClipTransform evaluated
        = evaluatedTransform(clip.transform, clip.inMs + clipTime, shown.canvasWidth, shown.canvasHeight);
    QJsonObject json = transformJson(evaluated);
    json.remove(QStringLiteral("keys"));
    const QJsonObject cutoutTracking = json.take(QStringLiteral("cutoutTracking")).toObject();
    const QJsonObject maskTracking = json.take(QStringLiteral("maskTracking")).toObject();
    const QJsonObject beautyObjects = json.take(QStringLiteral("beautyObjects")).toObject();
    const QJsonArray cutoutStrokes = json.take(QStringLiteral("cutoutStrokes")).toArray();
    const QJsonArray maskShapes = json.take(QStringLiteral("maskShapes")).toArray();
    json.insert(QStringLiteral("cutoutFrameTime"), mediaTime);
    QVariantMap map = json.toVariantMap();
    map.insert(QStringLiteral("cutoutTracking"), QVariant::fromValue(cutoutTracking));
    map.insert(QStringLiteral("maskTracking"), QVariant::fromValue(maskTracking));
    map.insert(QStringLiteral("beautyObjects"), QVariant::fromValue(beautyObjects));
    map.insert(QStringLiteral("cutoutStrokes"), QVariant::fromValue(cutoutStrokes));
    map.insert(QStringLiteral("maskShapes"), QVariant::fromValue(maskShapes));
    return map;
}

QVariantMap layerDescription(const Project& shown, int index, const Asset& asset, qint64 time, int primary)
{
    const Clip& clip = shown.clips.at(index);
    const qint64 clipTime = time - shown.startOf(index);
    const qint64 mediaTime = clip.reversed ? clip.outMs - 1 - clipTime : clip.inMs + clipTime;
    const bool live = liveSpeed(clip.timing);
    const bool code = !clip.codeAnimation.isEmpty();
    const bool sourceReversed
        = live && clip.timing.value(QStringLiteral("sourceReversed")).toBool() ? !clip.reversed : clip.reversed;

    QVariantMap layer;
    layer.insert(QStringLiteral("id"), clip.id);
    layer.insert(QStringLiteral("path"), asset.path);
    layer.insert(QStringLiteral("width"), code ? shown.canvasWidth : asset.width);
    layer.insert(QStringLiteral("height"), code ? shown.canvasHeight : asset.height);
    layer.insert(QStringLiteral("fps"), asset.frameRate);
    layer.insert(QStringLiteral("still"), asset.stillImage);
    layer.insert(QStringLiteral("inPoint"), clip.inMs);
    layer.insert(QStringLiteral("outPoint"), clip.outMs);
    layer.insert(QStringLiteral("reversed"), clip.reversed);
    layer.insert(QStringLiteral("primary"), index == primary);
    layer.insert(QStringLiteral("liveSpeed"), live);
    layer.insert(QStringLiteral("sourceRate"), live ? speedRateAt(clip.timing, mediaTime) : 1.0);
    layer.insert(QStringLiteral("sourceReversed"), sourceReversed);
    layer.insert(QStringLiteral("position"), live ? qint64(speedMediaTime(clip.timing, mediaTime)) : mediaTime);
    layer.insert(QStringLiteral("codeAnimation"), QVariant::fromValue(clip.codeAnimation));
    layer.insert(QStringLiteral("rawVisual"), QVariant::fromValue(clip.transform.visual));
    layer.insert(QStringLiteral("transform"), layerTransform(clip, clipTime, mediaTime, shown));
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
    const ClipTransform evaluated
        = evaluatedTransform(clip.transform, clip.inMs + clipTime, shown.canvasWidth, shown.canvasHeight);
    if (visual.value(QStringLiteral("blendEnabled")).toBool(true)) {
        const double opacity = evaluated.visual.value(QStringLiteral("opacity")).toDouble(100.0);
        if (opacity != 100.0
            || visual.value(QStringLiteral("blendMode")).toString(QStringLiteral("normal")) != u"normal")
            return true;
    }
    for (const char* corner : {"radiusTL", "radiusTR", "radiusBL", "radiusBR"}) {
        if (evaluated.visual.value(QLatin1String(corner)).toDouble(evaluated.radius) != evaluated.radius)
            return true;
    }
    return false;
}

} // namespace

QVariantList monitorLayers(const Project& shown, qint64 time)
{
    QList<int> indices;
    for (int i = 0; i < shown.clips.size(); ++i) {
        if (covers(shown, i, time))
            indices.append(i);
    }
    std::stable_sort(indices.begin(), indices.end(),
        [&shown](int a, int b) { return shown.clips.at(a).lane < shown.clips.at(b).lane; });
    const int primary = shown.clipAt(time);
    QVariantList layers;
    for (int index : std::as_const(indices)) {
        const Asset* asset = shown.asset(shown.clips.at(index).assetId);
        if (asset)
            layers.append(layerDescription(shown, index, *asset, time, primary));
    }
    return layers;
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
        if (!clip.codeAnimation.isEmpty() || ++visible == 2 || liveSpeed(clip.timing)
            || visual.value(QStringLiteral("gradeAdjustmentLayer")).toBool())
            return true;
        spanStart = shown.startOf(i);
        spanEnd = spanStart + clipSpan(clip);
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
        if (start < spanEnd && start + clipSpan(clip) > spanStart)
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
