/*
 * Checks and applies changes to the transforms of clips and texts, and prepares transforms for the
 * interface. `editClipTransforms` asks `clipTransformRefusal` first, then writes geometry, visual
 * settings and the values that depend on them, and sets keyframes last, from the finished
 * transform. Deformed corners are tested once all targets are written. `editCombinedTransforms` is
 * the narrower path for clips and texts changed together. Both work in place and undo nothing when
 * they stop half way, so the project counts as edited only when they report success.
 */
#include "editor/Selection/ClipTransformEdit.h"

#include "editor/Canvas/ClipKeyframeEdit.h"
#include "editor/Selection/SelectionModel.h"

#include "model/LayerLook.h"
#include "model/settings/ColorGrade.h"
#include "model/settings/KeyframeTracks.h"
#include "model/settings/Keyframes.h"
#include "model/settings/Matte.h"
#include "model/settings/Schema.h"
#include "model/settings/VisualSettings.h"

#include <QHash>
#include <QJsonValue>
#include <QPointF>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace tesk {

namespace {

// One converted matte list beside the JSON array it came from, which serves as its key.
struct MatteListEntry {
    QJsonArray array;
    QVariantList list;
};

// The most conversions each thread keeps.
constexpr std::size_t kMatteListEntries = 8;

// These keys are refused on compound clips and written to the visual settings on the others.
const QStringList& cornerAndBlendKeys()
{
    static const QStringList keys{QStringLiteral("radiusTL"), QStringLiteral("radiusTR"), QStringLiteral("radiusBR"),
        QStringLiteral("radiusBL"), QStringLiteral("opacity"), QStringLiteral("blendMode"),
        QStringLiteral("blendEnabled"), QStringLiteral("geometryEnabled")};
    return keys;
}

// A corner's own radius goes before the transform's common `radius`, which fills in for a corner
// without one.
const QStringList& cornerKeys()
{
    static const QStringList keys{
        QStringLiteral("radiusTL"), QStringLiteral("radiusTR"), QStringLiteral("radiusBR"), QStringLiteral("radiusBL")};
    return keys;
}

// Each key here must have a field in `geometryField`, because the edits dereference its result
// without a check.
const QStringList& geometryKeys()
{
    static const QStringList keys{QStringLiteral("scaleX"), QStringLiteral("scaleY"), QStringLiteral("x"),
        QStringLiteral("y"), QStringLiteral("rotation"), QStringLiteral("radius")};
    return keys;
}

bool visualEffectKey(const QString& key)
{
    static const QJsonObject defaults = visualEffectDefaults();
    return defaults.contains(key);
}

bool visualSettingKey(const QString& key)
{
    return visualEffectKey(key) || colorProperty(key) || matteProperty(key);
}

// Gives nothing for a value that does not convert to a number, and for NaN and the infinities, so
// none of them reaches a transform.
std::optional<double> finiteNumber(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// The transform's field of a geometry key, or null; const for a const transform.
template <typename Transform> auto geometryField(Transform& transform, const QString& key) -> decltype(&transform.x)
{
    if (key == QLatin1String("scaleX"))
        return &transform.scaleX;
    if (key == QLatin1String("scaleY"))
        return &transform.scaleY;
    if (key == QLatin1String("x"))
        return &transform.x;
    if (key == QLatin1String("y"))
        return &transform.y;
    if (key == QLatin1String("rotation"))
        return &transform.rotation;
    if (key == QLatin1String("radius"))
        return &transform.radius;
    return nullptr;
}

// Reads the flag from the transform, so a new `uniform` value has to be written before this is
// asked.
bool uniformScale(const ClipTransform& transform, const QVariantMap& values)
{
    return transform.uniform
        && (values.contains(QStringLiteral("scaleX")) || values.contains(QStringLiteral("scaleY"))
            || values.contains(QStringLiteral("uniform")));
}

// The horizontal scale leads unless only the vertical one was given. With both at 1, a `scaleY` of
// 1.5 makes both 1.5, while `scaleX` 2 with `scaleY` 1.5 makes both 2.
void followUniformScale(ClipTransform& transform, const QVariantMap& values)
{
    if (!uniformScale(transform, values))
        return;
    if (values.contains(QStringLiteral("scaleY")) && !values.contains(QStringLiteral("scaleX")))
        transform.scaleX = transform.scaleY;
    else
        transform.scaleY = transform.scaleX;
}

// The value of one key of the transform's settings, as its whole document (`transformJson`) holds it.
QJsonValue settingValue(const ClipTransform& transform, const QString& key)
{
    if (const double* field = geometryField(transform, key))
        return *field;
    if (key == QLatin1String("uniform"))
        return transform.uniform;
    if (key == QLatin1String("mirror"))
        return transform.mirror;
    // A stored value goes before the effect defaults, and these before the schema, whose fallback
    // is used for the "blend" section only. Any other key comes out undefined.
    if (const auto stored = transform.visual.constFind(key); stored != transform.visual.constEnd())
        return stored.value();
    static const QJsonObject defaults = visualEffectDefaults();
    if (const auto fallback = defaults.constFind(key); fallback != defaults.constEnd())
        return fallback.value();
    const settings::SettingRow* row = settings::effectSchema().find(key);
    return row && row->section == QLatin1String("blend") ? row->fallback : QJsonValue(QJsonValue::Undefined);
}

// Sets keys at `time` for every listed property that already has a track.
void keyProperties(ClipTransform& transform, const QStringList& properties, qint64 time)
{
    QJsonObject keys = transform.visual.value(QLatin1String("keys")).toObject();
    if (keys.isEmpty())
        return;
    bool touched = false;
    for (const QString& property : properties) {
        // A property without keyframes is left alone: an edit never starts an animation by itself.
        const QJsonArray track = keys.value(property).toArray();
        if (track.isEmpty())
            continue;
        QJsonValue value = settingValue(transform, property);
        // After an edit of the common radius the corner keys are gone from the settings, so a
        // corner's track takes the common value.
        if (value.isUndefined() && cornerKeys().contains(property))
            value = transform.radius;
        keys.insert(property, withKeyframe(track, time, value));
        touched = true;
    }
    if (touched)
        transform.visual.insert(QStringLiteral("keys"), keys);
}

// What the mask lists' tracking adds at `time` to the mask point keys among `values`.
QHash<QString, double> trackingOffsets(const ClipTransform& transform, const QVariantMap& values, qint64 time)
{
    QHash<QString, double> offsets;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const double shift = trackedMaskShift(transform.visual, it.key(), time);
        if (shift != 0.0)
            offsets.insert(it.key(), shift);
    }
    return offsets;
}

// Removing one HSL colour moves the settings of the later colours down one.
void shiftHslColours(QJsonObject& visual, const QJsonArray& before, const QJsonArray& after)
{
    // Acts only when exactly one colour is gone; additions and changes in place leave the numbered
    // settings as they are.
    if (after.size() != before.size() - 1)
        return;
    // The first place where the lists differ is the removed colour. From [a, b, c, d] to [a, c, d]
    // that is 1, so the settings of 2 move to 1, those of 3 move to 2, and those of 3 are then
    // cleared.
    qsizetype from = 0;
    while (from < after.size() && after.at(from) == before.at(from))
        ++from;
    QJsonObject keys = visual.value(QLatin1String("keys")).toObject();
    const auto name = [](qsizetype index, const char* channel) {
        return QStringLiteral("gradeHsl%1%2").arg(index).arg(QLatin1String(channel));
    };
    const qsizetype last = before.size() - 1;
    // Going upwards reads each source before the next round overwrites it.
    for (qsizetype i = from; i < last; ++i) {
        for (const char* channel : {"Hue", "Sat", "Light"}) {
            const QString target = name(i, channel);
            const QString source = name(i + 1, channel);
            // A missing source clears the target, or the moved colour would inherit a setting of
            // the removed one. Keyframe tracks move by the same rule.
            if (visual.contains(source))
                visual.insert(target, visual.value(source).toDouble(0.0));
            else
                visual.remove(target);
            if (keys.contains(source))
                keys.insert(target, keys.value(source));
            else
                keys.remove(target);
        }
    }
    // The last colour's settings have moved down, so their old names must not stay behind.
    for (const char* channel : {"Hue", "Sat", "Light"}) {
        visual.remove(name(last, channel));
        keys.remove(name(last, channel));
    }
    if (keys.isEmpty())
        visual.remove(QStringLiteral("keys"));
    else
        visual.insert(QStringLiteral("keys"), keys);
}

// Positive when `b` turns clockwise from `a`, with y pointing down.
double cross(QPointF a, QPointF b)
{
    return a.x() * b.y() - a.y() * b.x();
}

// Deformed corners must keep turning one way with some room between them. The corners at the
// moment come from the settings' typed tracks.
bool cornersSound(const Project& project, const Clip& clip, qint64 time)
{
    // The keyframes are applied to copies, so testing a moment does not change the clip.
    LayerLook look = layerLook(clip.transform);
    ClipTransform moved = clip.transform;
    lookKeyframes(clip.transform.visual)
        .apply(look, moved, time, double(project.canvasWidth), double(project.canvasHeight));
    const LookDeformation& deformation = look.placement.deformation;
    if (!deformation.enabled)
        return true;
    const Asset* asset = project.asset(clip.assetId);
    const double canvasW = project.canvasWidth;
    const double canvasH = project.canvasHeight;
    const double aspect
        = asset && asset->height > 0 ? double(asset->width) / asset->height : canvasW / std::max(1.0, canvasH);
    // Fits the picture into the canvas, as the offsets count from its corners. On a 1920 x 1080
    // canvas a 1080 x 1920 asset would be 3413 high at full width, so it becomes 607 x 1080 after
    // truncation.
    double w = canvasW;
    double h = aspect > 0 ? w / aspect : canvasH;
    if (h > canvasH) {
        h = canvasH;
        w = h * aspect;
    }
    w = std::trunc(w);
    h = std::trunc(h);
    // The offsets run top-left, top-right, bottom-right, bottom-left, x before y.
    const auto offset = [&deformation](size_t corner) {
        return QPointF(deformation.offsets.at(2 * corner), deformation.offsets.at(2 * corner + 1));
    };
    const QPointF p[4]
        = {QPointF(0, 0) + offset(0), QPointF(w, 0) + offset(1), QPointF(w, h) + offset(2), QPointF(0, h) + offset(3)};
    for (int i = 0; i < 4; ++i) {
        const QPointF a = p[i], b = p[(i + 1) % 4], c = p[(i + 2) % 4];
        // An undeformed 1920 x 1080 frame gives 2073600 at each corner. Crossed sides turn
        // negative and two corners in one place give 0, so both fail. The negated form makes NaN
        // fail as well.
        if (!(cross(b - a, c - b) > 1.0))
            return false;
    }
    return true;
}

} // namespace

// Repeated calls with equal content return the same shared list instead of converting the array
// again. Each thread has its own entries, so no lock is needed.
QVariantList sharedMatteList(const QJsonArray& array)
{
    thread_local std::vector<MatteListEntry> entries;
    for (const MatteListEntry& entry : entries) {
        if (entry.array == array)
            return entry.list;
    }
    entries.push_back({array, array.toVariantList()});
    // The oldest conversion goes first, however often it was used. The new entry is at the back
    // and survives.
    if (entries.size() > kMatteListEntries)
        entries.erase(entries.begin());
    return entries.back().list;
}

// Keyframes and tracking data are left out, and the two matte lists go through the cache.
QVariantMap mapTransform(const ClipTransform& transform)
{
    QJsonObject json = transformJson(transform);
    json.remove(QStringLiteral("keys"));
    json.remove(QStringLiteral("cutoutTracking"));
    json.remove(QStringLiteral("maskTracking"));
    QVariantMap map;
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        if (it.key() == QLatin1String("cutoutStrokes") || it.key() == QLatin1String("maskShapes"))
            map.insert(it.key(), sharedMatteList(it.value().toArray()));
        else
            map.insert(it.key(), it.value().toVariant());
    }
    return map;
}

ClipTransform transformAtPlayhead(const Project& project, int index, qint64 playhead)
{
    if (index < 0 || index >= project.clips.size())
        return {};
    const Clip& clip = project.clips.at(index);
    // Before the clip its first moment counts, after it its end. A clip at 2000 with length 3000
    // and `inMs` 500 is evaluated at 1500 for playhead 3000, and at 3500 for playhead 6000.
    const qint64 since = std::clamp<qint64>(playhead - project.startOf(index), 0, clip.length());
    return evaluatedTransform(clip.transform, clip.inMs + since, kTransformReferenceWidth, kTransformReferenceHeight);
}

// Walks the keys of `other` only, so a key that `current` alone has is not added. A key already
// listed is skipped, which keeps the list free of repeats over many clips.
void addMixedKeys(const QVariantMap& current, const QVariantMap& other, QStringList& mixed)
{
    for (auto it = other.constBegin(); it != other.constEnd(); ++it) {
        if (mixed.contains(it.key()))
            continue;
        const auto found = current.constFind(it.key());
        if (found == current.constEnd() || found.value() != it.value())
            mixed.append(it.key());
    }
}

// True only for a request that does nothing but turn stabilizing or motion blur off. The size
// check also keeps `firstKey` from being called on an empty map.
bool switchOffRequest(const QVariantMap& values)
{
    if (values.size() != 1)
        return false;
    const QString key = values.firstKey();
    return (key == QLatin1String("stabilizeEnabled") || key == QLatin1String("motionEnabled"))
        && !values.first().toBool();
}

// Changes nothing. A bad index or a locked lane refuses without a text, the other refusals carry
// one for the user. An empty target list passes the clip checks.
ClipTransformOutcome clipTransformRefusal(const Project& project, const ClipTransformRequest& request)
{
    const QVariantMap& values = request.values;
    ClipTransformOutcome outcome;
    for (const int index : request.targets) {
        if (index < 0 || index >= project.clips.size())
            return outcome;
        const Clip& clip = project.clips.at(index);
        if (project.track(false, clip.lane).locked)
            return outcome;
    }
    // The loop above has checked every index, so `at` is within range here.
    for (const int index : request.targets) {
        if (!project.virtualAsset(project.clips.at(index).assetId))
            continue;
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            if (visualEffectKey(it.key())) {
                outcome.error = QStringLiteral("请先解除复合片段，再设置画面效果。");
                return outcome;
            }
        }
        for (const QString& key : cornerAndBlendKeys()) {
            if (values.contains(key)) {
                outcome.error = QStringLiteral("请先解除复合片段，再设置四角圆角或混合效果。");
                return outcome;
            }
        }
    }
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if ((it.key().startsWith(QLatin1String("stabilize")) || it.key().startsWith(QLatin1String("motion")))
            && !request.videoOnly) {
            outcome.error = QStringLiteral("防抖和运动模糊仅用于视频素材。");
            return outcome;
        }
    }
    outcome.accepted = true;
    return outcome;
}

ClipTransformOutcome editClipTransforms(Project& project, const ClipTransformRequest& request)
{
    const QVariantMap& values = request.values;
    ClipTransformOutcome outcome = clipTransformRefusal(project, request);
    if (!outcome.accepted)
        return outcome;
    // From here each early return must report failure; acceptance is set again only at the very
    // end.
    outcome.accepted = false;

    bool deforms = false;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        deforms = deforms || it.key().startsWith(QLatin1String("deform"));

    for (const int index : request.targets) {
        Clip& clip = project.clips[index];
        ClipTransform& transform = clip.transform;
        const qint64 sourceTime = tSourceTime(project, index, request.playhead);
        // Taken before any write, so that the shift belongs to the tracking the given values were
        // based on.
        const QHash<QString, double> offsets = trackingOffsets(transform, values, sourceTime);
        for (const QString& key : geometryKeys()) {
            if (!values.contains(key))
                continue;
            const std::optional<double> number = finiteNumber(values.value(key));
            if (!number)
                return outcome;
            *geometryField(transform, key) = *number;
        }
        for (const QString& key : cornerAndBlendKeys()) {
            if (values.contains(key))
                transform.visual.insert(key, QJsonValue::fromVariant(values.value(key)));
        }
        // Compares the stored colour list with the new one, so it has to run before the loop below
        // can replace the stored list. Settings given in the same request are written after the
        // move and win.
        if (values.contains(QStringLiteral("gradeHslColors"))) {
            shiftHslColours(transform.visual, transform.visual.value(QLatin1String("gradeHslColors")).toArray(),
                QJsonValue::fromVariant(values.value(QStringLiteral("gradeHslColors"))).toArray());
        }
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            if (visualSettingKey(it.key()))
                transform.visual.insert(it.key(), QJsonValue::fromVariant(it.value()));
        }
        // A tracked mask shows its stored value plus the shift, and the request holds the shown
        // one. Shown 0.6 with a shift of 0.1 is stored as 0.5; storing 0.6 would add the shift
        // twice.
        for (auto it = offsets.constBegin(); it != offsets.constEnd(); ++it) {
            const std::optional<double> given = finiteNumber(values.value(it.key()));
            if (given)
                transform.visual.insert(it.key(), *given - it.value());
        }
        // The cutout scales follow each other unless "cutoutUniform" is stored as false; the
        // horizontal one wins when both are given. Running after the general writes, this replaces
        // what they stored.
        if (values.contains(QStringLiteral("cutoutScaleX")) || values.contains(QStringLiteral("cutoutScaleY"))) {
            if (transform.visual.value(QLatin1String("cutoutUniform")).toBool(true)) {
                const QVariant scale = values.contains(QStringLiteral("cutoutScaleX"))
                    ? values.value(QStringLiteral("cutoutScaleX"))
                    : values.value(QStringLiteral("cutoutScaleY"));
                transform.visual.insert(QStringLiteral("cutoutScaleX"), QJsonValue::fromVariant(scale));
                transform.visual.insert(QStringLiteral("cutoutScaleY"), QJsonValue::fromVariant(scale));
            }
        }
        if (request.switchOff) {
            const QString flag = values.contains(QStringLiteral("stabilizeEnabled"))
                ? QStringLiteral("effectStabilized")
                : QStringLiteral("effectMotion");
            // The library entry of a processed asset names the asset it was made from. The clip
            // returns there only if the entry is marked with the effect being switched off and the
            // source is still in the project; otherwise it keeps its asset.
            const QJsonObject entry = project.library.value(clip.assetId).toObject();
            const QString source = entry.value(QLatin1String("effectSourceAsset")).toString();
            if (entry.value(flag).toBool(false) && !source.isEmpty() && project.asset(source)) {
                clip.assetId = source;
                outcome.assetChanged = true;
            }
        }
        // A common radius replaces the four single ones, even those given in the same request.
        if (values.contains(QStringLiteral("radius"))) {
            for (const QString& key : cornerKeys())
                transform.visual.remove(key);
        }
        // The flag comes before the scales are matched, so turning it on evens them out at once.
        if (values.contains(QStringLiteral("uniform")))
            transform.uniform = values.value(QStringLiteral("uniform")).toBool();
        followUniformScale(transform, values);

        // Values that changed along with the given ones need keys too: the other scale under
        // `uniform`, and the four corners under `radius`. Otherwise their tracks would keep the
        // old value at this moment.
        QStringList keyed = values.keys();
        if (uniformScale(transform, values))
            keyed << QStringLiteral("scaleX") << QStringLiteral("scaleY");
        if (values.contains(QStringLiteral("radius")))
            keyed << cornerKeys();
        // With the playhead outside the clip only the plain values change and no key is set.
        if (clipSpansTime(project, index, request.playhead))
            keyProperties(transform, keyed, sourceTime);
    }

    // Comes after the keys are set, because the test reads the corners from their tracks at the
    // playhead.
    if (deforms) {
        for (const int index : request.targets) {
            const Clip& clip = project.clips.at(index);
            if (!project.asset(clip.assetId))
                continue;
            if (!cornersSound(project, clip, tSourceTime(project, index, request.playhead))) {
                // This refusal is given as `status` instead of `error`, and the values are already
                // in the project by then.
                outcome.status = QStringLiteral("变形角点不能交叉或重合");
                return outcome;
            }
        }
    }
    outcome.accepted = true;
    return outcome;
}

bool editCombinedTransforms(
    Project& project, const QList<int>& clips, const QStringList& textIds, const QVariantMap& values, qint64 playhead)
{
    static const QStringList allowed{QStringLiteral("scaleX"), QStringLiteral("scaleY"), QStringLiteral("x"),
        QStringLiteral("y"), QStringLiteral("rotation"), QStringLiteral("uniform"), QStringLiteral("opacity")};
    // Every value is checked before the first write, so an unknown key or a bad number leaves the
    // project untouched.
    QHash<QString, double> numbers;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (!allowed.contains(it.key()))
            return false;
        if (it.key() == QLatin1String("uniform"))
            continue;
        const std::optional<double> number = finiteNumber(it.value());
        if (!number)
            return false;
        numbers.insert(it.key(), *number);
    }
    // The flag is set first because the matching of the scales depends on it. Opacity has a
    // different key on clips and on texts, so the caller passes the name.
    const auto apply = [&](ClipTransform& transform, const QString& opacityKey, qint64 time) {
        if (values.contains(QStringLiteral("uniform")))
            transform.uniform = values.value(QStringLiteral("uniform")).toBool();
        for (auto it = numbers.constBegin(); it != numbers.constEnd(); ++it) {
            if (it.key() == QLatin1String("opacity"))
                transform.visual.insert(opacityKey, it.value());
            else
                *geometryField(transform, it.key()) = it.value();
        }
        // Only a given scale pulls the other along; turning `uniform` on by itself leaves both as
        // they are, unlike in `editClipTransforms`.
        if (transform.uniform) {
            if (values.contains(QStringLiteral("scaleX")))
                transform.scaleY = transform.scaleX;
            else if (values.contains(QStringLiteral("scaleY")))
                transform.scaleX = transform.scaleY;
        }
        QStringList keyed;
        // Tracks are stored under the target's own key, so opacity is renamed here as well.
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            keyed << (it.key() == QLatin1String("opacity") ? opacityKey : it.key());
        keyProperties(transform, keyed, time);
    };
    for (const int index : clips) {
        if (index < 0 || index >= project.clips.size())
            return false;
        const qint64 time = tSourceTime(project, index, playhead);
        apply(project.clips[index].transform, QStringLiteral("opacity"), time);
    }
    // Ids that match no text are passed over. Text keyframes count from the start of the text: one
    // starting at 4000 is keyed at 1500 for playhead 5500, and at 0 for a playhead before it.
    for (TextClip& text : project.texts) {
        if (textIds.contains(text.id))
            apply(text.transform, QStringLiteral("textOpacity"), std::max<qint64>(0, playhead - text.startMs));
    }
    return true;
}

} // namespace tesk
