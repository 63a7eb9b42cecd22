/*
 * Prepares effect renders for monitor layers and keeps the record through which the mixer and its
 * pool tasks exchange them. Settings are cut down to a structural summary, and a layer with its
 * frame position becomes a look, a frame time and a draw size. A post then overwrites the single
 * waiting request and raises its generation, a task copies that request, and an install stores the
 * result with the generation it belongs to. These three steps lock the record's mutex. After a
 * post returns true, no further post starts a task until installLayerEffect clears `running`.
 */
#include "media/monitor/MonitorEffects.h"

#include "model/Project.h"
#include "model/settings/JsonChecks.h"
#include "model/settings/Matte.h"
#include "model/settings/VisualSettings.h"

#include <QMutexLocker>
#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

// Read with toBool, so a missing key and one that holds no boolean both count as false in the
// summary.
constexpr const char* kStructureFlags[] = {"cutoutEnabled", "cutoutApplied", "cutoutInverted", "cutoutOutlineEnabled",
    "portraitEnabled", "portraitInverted", "portraitOutlineEnabled", "beautyEnabled", "bodyEnabled", "chromaEnabled",
    "maskEnabled", "maskOutlineEnabled", "maskShadowEnabled", "gradeSmartEnabled", "gradeCloneEnabled",
    "gradeCloneReady", "gradeCorrectEnabled", "gradeLutEnabled", "gradeAdjustEnabled", "gradeHslEnabled",
    "gradeRgbEnabled", "gradeHueCurvesEnabled", "gradeWheelsEnabled", "gradeBeatEnabled"};

constexpr const char* kStructureChoices[] = {"cutoutOutlineType", "portraitMode", "portraitOutlineType",
    "maskOutlineType", "gradeSmartScene", "gradeClonePreset", "gradeWheelMode", "gradeBeatStyle"};

// Compared as text: new contents under an unchanged path leave the summary as it was.
constexpr const char* kStructurePaths[] = {"visionData", "portraitData", "gradeLutPath"};

// A missing value or the text "2" is no JSON number and gives 0, as does a number that
// settings::wholeNumber rejects.
qint64 wholeOrZero(const QJsonValue& value)
{
    const double number = value.toDouble(0.0);
    return value.isDouble() && settings::wholeNumber(number) ? qint64(number) : 0;
}

// Keeps the keys and drops their values, so new data for an object already listed is no structural
// change. Anything but an object gives an empty array.
QJsonArray memberNames(const QJsonValue& value)
{
    QJsonArray names;
    for (const QString& name : value.toObject().keys())
        names.append(name);
    return names;
}

bool shapeEmptyDrawing(const QJsonObject& shape)
{
    const QString type = shape.value(QStringLiteral("type")).toString();
    if (type == u"pen")
        return shape.value(QStringLiteral("points")).toArray().isEmpty();
    if (type == u"cutout")
        return !hasPaintedSelection(shape.value(QStringLiteral("strokes")).toArray());
    // Only the two drawn types can be empty; a shape of another type has no strokes or points to
    // wait for.
    return false;
}

// The tolerance is relative: near 1920 it is about 0.000000002. Against zero a relative bound
// could never be met by a nonzero value, so that case uses an absolute one.
bool nearlyEqual(double a, double b)
{
    if (a == 0.0 || b == 0.0)
        return std::abs(a - b) <= 1e-12;
    return std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

} // namespace

bool hasPaintedSelection(const QJsonArray& strokes)
{
    for (const QJsonValue& value : strokes) {
        const QJsonObject stroke = value.toObject();
        if (stroke.value(QStringLiteral("erase")).toBool())
            continue;
        // One painted stroke decides it. An eraser stroke that covers it later is not taken into
        // account, since points are never compared.
        if (!stroke.value(QStringLiteral("points")).toArray().isEmpty())
            return true;
    }
    return false;
}

QJsonObject effectStructure(const QJsonObject& visual)
{
    QJsonObject key;
    // Copied whole, so any edit inside this list changes the summary, unlike the settings reduced
    // below.
    key.insert(QStringLiteral("clipEffects"), visual.value(QStringLiteral("clipEffects")));
    for (const char* flag : kStructureFlags)
        key.insert(QLatin1String(flag), visual.value(QLatin1String(flag)).toBool());
    for (const char* choice : kStructureChoices)
        key.insert(QLatin1String(choice), wholeOrZero(visual.value(QLatin1String(choice))));
    for (const char* path : kStructurePaths)
        key.insert(QLatin1String(path), visual.value(QLatin1String(path)).toString());
    QJsonArray shapes;
    for (const QJsonValue& value : visual.value(QStringLiteral("maskShapes")).toArray()) {
        const QJsonObject shape = value.toObject();
        // Geometry is left out, so moving a shape matters only if it alters one of these values.
        // The array keeps the list's order, so reordering shapes does count.
        shapes.append(QJsonObject{
            {QStringLiteral("id"), shape.value(QStringLiteral("id"))},
            {QStringLiteral("type"), shape.value(QStringLiteral("type")).toString()},
            {QStringLiteral("inverted"), shape.value(QStringLiteral("inverted")).toBool()},
            {QStringLiteral("emptyDrawing"), shapeEmptyDrawing(shape)},
            {QStringLiteral("ready"), maskShapeReady(shape)},
        });
    }
    key.insert(QStringLiteral("maskShapes"), shapes);
    key.insert(QStringLiteral("cutoutEmptyDrawing"),
        !hasPaintedSelection(visual.value(QStringLiteral("cutoutStrokes")).toArray()));
    key.insert(QStringLiteral("maskTracking"), memberNames(visual.value(QStringLiteral("maskTracking"))));
    key.insert(QStringLiteral("cutoutTracking"), memberNames(visual.value(QStringLiteral("cutoutTracking"))));
    key.insert(QStringLiteral("beautyObjects"), memberNames(visual.value(QStringLiteral("beautyObjects"))));
    const QJsonValue hsl = visual.value(QStringLiteral("gradeHslColors"));
    // A document without the list counts as having 8 colours and so equals one that stores eight;
    // an empty array counts as 0.
    key.insert(QStringLiteral("hslColorCount"), hsl.isArray() ? int(hsl.toArray().size()) : 8);
    const QJsonObject timeMap = visual.value(QStringLiteral("sourceTimeMap")).toObject();
    // A missing map and an empty one both leave the key out and compare equal.
    if (!timeMap.isEmpty()) {
        key.insert(QStringLiteral("sourceTimeMap"),
            QJsonObject{
                {QStringLiteral("sourceAsset"), timeMap.value(QStringLiteral("sourceAsset"))},
                {QStringLiteral("sourceIn"), timeMap.value(QStringLiteral("sourceIn"))},
                {QStringLiteral("sourceOut"), timeMap.value(QStringLiteral("sourceOut"))},
                {QStringLiteral("sourceReversed"), timeMap.value(QStringLiteral("sourceReversed")).toBool()},
                {QStringLiteral("live"), timeMap.value(QStringLiteral("live")).toBool()},
            });
    }
    return key;
}

LayerLook layerEffectLook(const MonitorLayer& layer, qint64 framePosition)
{
    const bool live = layer.liveSpeed;
    LayerLook look;
    qint64 time = framePosition;
    if (layer.still) {
        time = layer.position;
    } else if (layer.reversed) {
        // Mirrors the position inside the clip, whose out point is exclusive: with inPoint 1000
        // and outPoint 5000, frame 1000 reads the settings at 4999 and frame 4999 those at 1000.
        time = layer.inPoint + layer.outPoint - 1 - framePosition;
    }
    if (layer.motion && framePosition >= 0 && !live) {
        // The prepared tracks move the layer's own look to the frame's time.
        look.grade = layer.look.grade;
        look.matte = layer.look.matte;
        look.beauty = layer.look.beauty;
        look.effects = layer.look.effects;
        if (layer.motion->keyframes.movesEffects())
            layer.motion->keyframes.applyEffects(
                look, time, layer.motion->canvas.width(), layer.motion->canvas.height());
        // Effects not running at the layer's time count as none, as in the settings the monitor keeps.
        if (!layer.effectsActive)
            look.effects.passes.clear();
    } else {
        // Without motion, without a frame position or under live speed, the look the editor
        // prepared is used as it stands.
        look.grade = layer.look.grade;
        look.matte = layer.look.matte;
        look.beauty = layer.look.beauty;
        look.effects = layer.look.effects;
    }
    // Live speed draws the mapped frame already: the map is not applied a second time.
    if (live)
        look.matte.timeMap = {};
    return look;
}

MatteFrameTime layerEffectFrameTime(const MonitorLayer& layer, const MatteLook& matte, qint64 framePosition)
{
    // Leaving the time out keeps requests for different positions equal in postLayerEffect, so a
    // matte that ignores time is not rendered again for the time alone.
    if (!matte.framesMatter)
        return std::nullopt;
    if (layer.still)
        return 0;
    return framePosition >= 0 ? framePosition : layer.cutoutFrameTime;
}

QSizeF layerRenderSize(const MonitorLayer& layer, QSize canvas)
{
    // The lower bound of 1 keeps the divisions below defined for a layer of unknown size. A
    // 1920x1080 layer on a 1280x1280 canvas gets fit 0.667 and is drawn at 1280x720.
    const double width = std::max(1, layer.width);
    const double height = std::max(1, layer.height);
    const double fit = std::min(canvas.width() / width, canvas.height() / height);
    return {width * fit, height * fit};
}

bool postLayerEffect(LayerEffectWork& work, const QImage& source, const LayerLook& look, MatteFrameTime frameTime,
    QSizeF size, qint64 structureVersion, const std::optional<CanvasReveal>& reveal)
{
    QMutexLocker lock(&work.mutex);
    // The source is compared by QImage's cache key and not by its pixels, so an equal picture held
    // in separate data counts as a new request.
    const bool same = work.sourceImageKey == source.cacheKey() && work.look == look && work.frameTime == frameTime
        && nearlyEqual(work.size.width(), size.width()) && nearlyEqual(work.size.height(), size.height())
        && work.structureVersion == structureVersion && work.reveal == reveal;
    if (same) {
        // An equal request that is neither running nor installed, for instance after its result
        // was discarded, falls through and starts a task under its old generation.
        if (work.running || work.appliedGeneration == work.generation)
            return false;
    } else {
        work.source = source;
        work.sourceImageKey = source.cacheKey();
        work.look = look;
        work.reveal = reveal;
        work.frameTime = frameTime;
        ++work.generation;
        work.size = size;
        work.structureVersion = structureVersion;
        // The running task is left to finish. If it renders generation 4 while 5 is posted here,
        // its install finds 4 < 5 and reports that a newer request waits.
        if (work.running)
            return false;
    }
    work.running = true;
    return true;
}

LayerEffectJob takeLayerEffect(LayerEffectWork& work)
{
    // The copy is made when the task begins, so it picks up a request posted after the task was
    // started. The lock is held only for the copy, not for the render.
    QMutexLocker lock(&work.mutex);
    return {work.source, work.look, work.reveal, work.frameTime, work.size, work.generation, work.structureVersion};
}

LayerEffectOutcome installLayerEffect(LayerEffectWork& work, const QImage& image, quint64 generation,
    qint64 structureVersion, qint64 layerStructure, const std::optional<CanvasReveal>& reveal)
{
    QMutexLocker lock(&work.mutex);
    LayerEffectOutcome outcome;
    outcome.discarded = structureVersion != layerStructure;
    // A discarded result leaves the previous picture in place, and a generation that is not newer
    // never replaces an installed one.
    if (!outcome.discarded && generation > work.appliedGeneration) {
        work.result = image;
        // Stored together with the picture, because this is the pass that very picture lacks.
        work.resultReveal = reveal;
        work.appliedGeneration = generation;
    }
    // Cleared for a discarded result too; otherwise postLayerEffect would refuse every later task
    // for this record.
    work.running = false;
    // Also true after a discard, since appliedGeneration did not advance, so the caller asks again
    // under the current structure.
    outcome.newerWaiting = work.appliedGeneration < work.generation;
    return outcome;
}

} // namespace tesk
