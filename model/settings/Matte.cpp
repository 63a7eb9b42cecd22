/*
 * Decides which matte settings are acceptable, what their defaults are, and whether a clip's
 * settings switch on an effect. validMatteValue sends a key to the beauty family, to the mask
 * parameter rows, to its schema row, or to one of the structure checks here, which walk lists and
 * maps and refuse the whole value at the first bad element. Defaults and simple ranges come from
 * the schemas, while the limits of nested data stand in this code. hasMatteEffects and
 * maskShapeReady read settings without validating them.
 */
#include "model/settings/Matte.h"

#include "model/settings/Beauty.h"
#include "model/settings/Schema.h"

#include <QJsonArray>
#include <QSet>

#include <cmath>

namespace tesk {

namespace {

// Counts the samples of one whole tracking value, summed over its shapes and axes, not those of a
// single list.
constexpr int maxTrackingSamples = 100000;

// Shape types in the order the inspector offers them.
const QStringList& shapes()
{
    // validMaskShapes refuses a list holding a type that is not named here, so a new shape must be
    // added before documents can use it.
    static const QStringList list = {QStringLiteral("linear"), QStringLiteral("mirror"), QStringLiteral("circle"),
        QStringLiteral("rect"), QStringLiteral("cutout"), QStringLiteral("pen"), QStringLiteral("text"),
        QStringLiteral("star"), QStringLiteral("heart"), QStringLiteral("cap"), QStringLiteral("cookie"),
        QStringLiteral("octagon"), QStringLiteral("hexagon"), QStringLiteral("explosion"), QStringLiteral("brush"),
        QStringLiteral("concave"), QStringLiteral("star12"), QStringLiteral("vase"), QStringLiteral("petal"),
        QStringLiteral("torn"), QStringLiteral("doubleTriangle"), QStringLiteral("triangle"),
        QStringLiteral("bookmark"), QStringLiteral("arch")};
    return list;
}

const QJsonObject& defaults()
{
    // Built from the schema at the first call and shared afterwards; matteDefaults changes a copy
    // of it.
    static const QJsonObject d = settings::schemaDefaults(settings::matteSchema());
    return d;
}

bool number(const QJsonValue& value, double minimum, double maximum, bool integral = false)
{
    if (!value.isDouble()) {
        return false;
    }
    const double v = value.toDouble();
    // The finite test is needed besides the range, because NaN compares false with both bounds and
    // would pass.
    if (!std::isfinite(v) || v < minimum || v > maximum) {
        return false;
    }
    // With integral set, 2.0 passes and 2.5 does not.
    return !integral || v == std::floor(v);
}

bool validPair(const QJsonValue& value, double minimum, double maximum)
{
    if (!value.isArray()) {
        return false;
    }
    const QJsonArray pair = value.toArray();
    return pair.size() == 2 && number(pair.at(0), minimum, maximum) && number(pair.at(1), minimum, maximum);
}

// An empty list is valid here; whether there are enough points to draw with is for maskShapeReady
// to tell.
bool validPoints(const QJsonValue& value)
{
    if (!value.isArray()) {
        return false;
    }
    const QJsonArray points = value.toArray();
    if (points.size() > 4096) {
        return false;
    }
    for (const QJsonValue& point : points) {
        if (!validPair(point, 0, 1)) {
            return false;
        }
    }
    return true;
}

bool validStrokes(const QJsonValue& value)
{
    if (!value.isArray()) {
        return false;
    }
    const QJsonArray strokes = value.toArray();
    if (strokes.size() > 512) {
        return false;
    }
    for (const QJsonValue& element : strokes) {
        // An element that is no object becomes an empty one, which then fails because its points
        // are undefined.
        const QJsonObject stroke = element.toObject();
        if (!validPoints(stroke.value(QStringLiteral("points")))
            || !number(stroke.value(QStringLiteral("size")), 1, 100) || !stroke.value(QStringLiteral("erase")).isBool()
            || !stroke.value(QStringLiteral("smart")).isBool()) {
            return false;
        }
        // Both encoded masks may be absent, but one that is present must be a string within its
        // length limit; null is refused.
        const QJsonValue preview = stroke.value(QStringLiteral("previewMask"));
        if (!preview.isUndefined() && !(preview.isString() && preview.toString().size() <= 1048576)) {
            return false;
        }
        const QJsonValue mask = stroke.value(QStringLiteral("mask"));
        if (!mask.isUndefined() && !(mask.isString() && mask.toString().size() <= 4194304)) {
            return false;
        }
    }
    return true;
}

// A grid is exactly nine pairs. Their range is wider than the 0 to 1 of drawn points, so tracked
// points may lie well outside it.
bool validPointGrid(const QJsonValue& value)
{
    if (!value.isArray()) {
        return false;
    }
    const QJsonArray grid = value.toArray();
    if (grid.size() != 9) {
        return false;
    }
    for (const QJsonValue& point : grid) {
        if (!validPair(point, -8, 8)) {
            return false;
        }
    }
    return true;
}

// A sample time on the keyframe clock: a whole number in [0, 2^53 - 1] after the previous one.
bool nextTime(const QJsonValue& value, qint64& previous)
{
    // The range is checked before the cast below, since converting a double that does not fit
    // qint64 is undefined.
    if (!number(value, 0, settings::kMaxSafeInteger, true)) {
        return false;
    }
    const auto time = static_cast<qint64>(value.toDouble());
    // Equal times are refused too, so two neighbouring samples always have a span to divide by
    // when they are blended. Callers start previous at -1, which lets a first sample at 0 pass.
    if (time <= previous) {
        return false;
    }
    previous = time;
    return true;
}

bool walkMaskTracking(const QJsonObject& tracking)
{
    qint64 total = 0;
    for (auto it = tracking.begin(); it != tracking.end(); ++it) {
        if (it.key().size() > 40 || !it.value().isObject()) {
            return false;
        }
        const QJsonObject motion = it.value().toObject();
        for (const char* axis : {"x", "y"}) {
            const QJsonValue samples = motion.value(QLatin1String(axis));
            if (!samples.isArray()) {
                // Both axes must be present as arrays, though either may be empty.
                return false;
            }
            const QJsonArray array = samples.toArray();
            // Added before the samples are walked, so a list that breaks the limit is refused
            // without being read.
            total += array.size();
            if (total > maxTrackingSamples) {
                return false;
            }
            // Times restart for each axis, as x and y are sampled independently.
            qint64 previous = -1;
            for (const QJsonValue& element : array) {
                const QJsonObject sample = element.toObject();
                // Offsets reach twice as far as the 200 that evaluation clamps the position to, so
                // one can carry a mask from -200 across to 200.
                if (!nextTime(sample.value(QStringLiteral("time")), previous)
                    || !number(sample.value(QStringLiteral("value")), -400, 400)) {
                    return false;
                }
            }
        }
    }
    return true;
}

bool validMaskTracking(const QJsonValue& value)
{
    if (!value.isObject()) {
        return false;
    }
    const QJsonObject tracking = value.toObject();
    // At most 16 shapes, as in validMaskShapes. The ids are not compared with the shape list,
    // which is a separate setting.
    return tracking.size() <= 16 && walkMaskTracking(tracking);
}

bool walkCutoutTracking(const QJsonObject& tracking)
{
    if (tracking.size() > 128) {
        return false;
    }
    qint64 total = 0;
    for (auto it = tracking.begin(); it != tracking.end(); ++it) {
        if (!it.value().isObject()) {
            return false;
        }
        const QJsonObject motion = it.value().toObject();
        const QJsonValue frames = motion.value(QStringLiteral("frames"));
        // The base grid is required even when there are no frames; frames itself must be an array
        // but may be empty.
        if (!validPointGrid(motion.value(QStringLiteral("base"))) || !frames.isArray()) {
            return false;
        }
        const QJsonArray array = frames.toArray();
        total += array.size();
        if (total > maxTrackingSamples) {
            return false;
        }
        // Each entry has its own clock, so its times need only increase within its own frames.
        qint64 previous = -1;
        for (const QJsonValue& element : array) {
            const QJsonObject frame = element.toObject();
            if (!nextTime(frame.value(QStringLiteral("time")), previous)
                || !validPointGrid(frame.value(QStringLiteral("points")))) {
                return false;
            }
        }
    }
    return true;
}

bool validCutoutTracking(const QJsonValue& value)
{
    if (!value.isObject()) {
        return false;
    }
    return walkCutoutTracking(value.toObject());
}

bool validMaskShapes(const QJsonValue& value)
{
    if (!value.isArray()) {
        return false;
    }
    const QJsonArray list = value.toArray();
    if (list.size() > 16) {
        return false;
    }
    QSet<QString> ids;
    for (const QJsonValue& element : list) {
        const QJsonObject shape = element.toObject();
        const QJsonValue id = shape.value(QStringLiteral("id"));
        if (!id.isString()) {
            return false;
        }
        const QString text = id.toString();
        // The id becomes the middle part of "mask:<id>:<name>", so a colon would break the split
        // in maskParameterRow, and the length limit is the same there. Two shapes with one id
        // would share their parameters.
        if (text.isEmpty() || text.size() > 40 || text.contains(QLatin1Char(':')) || ids.contains(text)) {
            return false;
        }
        ids.insert(text);
        // A missing type reads as empty text, which is not in the list, so it is refused as well.
        if (!shapes().contains(shape.value(QStringLiteral("type")).toString())) {
            return false;
        }
        // Optional fields are checked only when present; an absent one leaves the shape valid.
        if (shape.contains(QStringLiteral("inverted")) && !shape.value(QStringLiteral("inverted")).isBool()) {
            return false;
        }
        if (shape.contains(QStringLiteral("points")) && !validPoints(shape.value(QStringLiteral("points")))) {
            return false;
        }
        if (shape.contains(QStringLiteral("strokes")) && !validStrokes(shape.value(QStringLiteral("strokes")))) {
            return false;
        }
    }
    return true;
}

// The schema row of a mask parameter key, "mask:<shape id>:<name>"; null for any other key.
const settings::SettingRow* maskParameterRow(const QString& key)
{
    if (!key.startsWith(QLatin1String("mask:"))) {
        return nullptr;
    }
    // Empty parts are kept so that "mask::x" still splits into three and is refused for its empty
    // id; "mask:a:b:x" gives four parts and is refused for their number.
    const QStringList parts = key.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    if (parts.size() != 3 || parts.at(1).isEmpty() || parts.at(1).size() > 40) {
        return nullptr;
    }
    return settings::maskParameterSchema().find(parts.at(2));
}

bool validMaskParameter(const QString& key, const QJsonValue& value)
{
    const settings::SettingRow* row = maskParameterRow(key);
    if (!row) {
        return false;
    }
    if (row->type == settings::SettingType::Text) {
        return settings::validSettingValue(*row, value);
    }
    // Choices must be whole numbers within the row's range, while other numeric parameters may be
    // fractions.
    return number(value, row->low, row->high, row->type == settings::SettingType::Choice);
}

} // namespace

QJsonObject matteDefaults()
{
    QJsonObject d = defaults();
    const QJsonObject beauty = beautyDefaults();
    for (auto it = beauty.begin(); it != beauty.end(); ++it) {
        // Beauty settings are part of the matte's defaults, and a key found in both would take the
        // beauty value.
        d.insert(it.key(), it.value());
    }
    return d;
}

// The names come without prefix or id. Cutout, pen and text shapes return early because they take
// no position, angle or size here; "rect" ends with x, y, angle, feather, size and radius. A type
// not tested for gets the common five.
QStringList maskParameters(const QString& type)
{
    if (type == QLatin1String("cutout")) {
        return {QStringLiteral("brushSize"), QStringLiteral("feather"), QStringLiteral("expand")};
    }
    if (type == QLatin1String("pen")) {
        return {QStringLiteral("feather"), QStringLiteral("expand")};
    }
    if (type == QLatin1String("text")) {
        return {QStringLiteral("text"), QStringLiteral("font"), QStringLiteral("fontSize"), QStringLiteral("style"),
            QStringLiteral("letterSpacing"), QStringLiteral("lineSpacing"), QStringLiteral("align")};
    }
    QStringList names = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("angle"), QStringLiteral("feather")};
    if (type != QLatin1String("linear")) {
        names.append(QStringLiteral("size"));
    }
    if (type == QLatin1String("rect")) {
        names.append(QStringLiteral("radius"));
    }
    return names;
}

QJsonValue maskParameterDefault(const QString& key)
{
    const settings::SettingRow* row = maskParameterRow(key);
    // An undefined result also means that the key is no mask parameter, which matteProperty relies
    // on.
    return row ? row->fallback : QJsonValue(QJsonValue::Undefined);
}

bool matteProperty(const QString& key)
{
    // A mask parameter counts by its form and name alone; no shape with that id needs to exist.
    return defaults().contains(key) || beautyProperty(key) || !maskParameterDefault(key).isUndefined();
}

bool validMatteValue(const QString& key, const QJsonValue& value)
{
    // Must come before the schema lookup below, since matteProperty accepts beauty keys too but
    // their rules lie with their own family.
    if (beautyProperty(key)) {
        return validBeautyValue(key, value);
    }
    // Keys of other families have no acceptable value here.
    if (!matteProperty(key)) {
        return false;
    }
    if (key.startsWith(QLatin1String("mask:"))) {
        return validMaskParameter(key, value);
    }
    const settings::SettingRow* row = settings::matteSchema().find(key);
    // Structure rows fall through to the checks by name below, as a row cannot describe nested
    // data. A structure key without a check of its own ends at the last line and is refused.
    if (row && row->type != settings::SettingType::Structure) {
        return settings::validSettingValue(*row, value);
    }
    if (key == QLatin1String("maskTracking")) {
        return validMaskTracking(value);
    }
    if (key == QLatin1String("cutoutTracking")) {
        return validCutoutTracking(value);
    }
    if (key == QLatin1String("cutoutStrokes")) {
        return validStrokes(value);
    }
    return key == QLatin1String("maskShapes") && validMaskShapes(value);
}

bool maskShapeReady(const QJsonObject& shape)
{
    const QString type = shape.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("pen")) {
        const QJsonValue points = shape.value(QStringLiteral("points"));
        // Three points are the fewest that enclose an area.
        return points.isArray() && points.toArray().size() > 2;
    }
    if (type != QLatin1String("cutout")) {
        return true;
    }
    const QJsonArray strokes = shape.value(QStringLiteral("strokes")).toArray();
    for (const QJsonValue& stroke : strokes) {
        // A cutout made only of erasing strokes selects nothing, so one stroke that adds is
        // needed; a stroke without the "erase" field counts as adding.
        if (!stroke.toObject().value(QStringLiteral("erase")).toBool(false)) {
            return true;
        }
    }
    return false;
}

bool hasMatteEffects(const QJsonObject& visual)
{
    if (!visual.value(QStringLiteral("clipEffects")).toArray().isEmpty()
        || !visual.value(QStringLiteral("fxPasses")).toArray().isEmpty()) {
        return true;
    }
    for (auto it = visual.begin(); it != visual.end(); ++it) {
        // Matches by prefix and suffix, so any grade switch counts, "gradeMaskEnabled" included,
        // without a list to maintain.
        if (it.key().startsWith(QLatin1String("grade")) && it.key().endsWith(QLatin1String("Enabled"))
            && it.value().toBool(false)) {
            return true;
        }
    }
    // One ready shape is enough. With the mask switched on but only unfinished shapes, such as a
    // pen path of two points, the mask alone does not count as an effect.
    bool maskReady = false;
    if (visual.value(QStringLiteral("maskEnabled")).toBool(false)) {
        const QJsonArray list = visual.value(QStringLiteral("maskShapes")).toArray();
        for (const QJsonValue& shape : list) {
            if (maskShapeReady(shape.toObject())) {
                maskReady = true;
                break;
            }
        }
    }
    if (hasBeautyEffects(visual)) {
        return true;
    }
    // Needs both flags: a cutout that is enabled but not yet applied does not count.
    if (visual.value(QStringLiteral("cutoutEnabled")).toBool(false)
        && visual.value(QStringLiteral("cutoutApplied")).toBool(false)) {
        return true;
    }
    if (visual.value(QStringLiteral("chromaEnabled")).toBool(false)) {
        return true;
    }
    return maskReady;
}

bool matteChoiceKey(const QString& key)
{
    const settings::SettingRow* row
        = key.startsWith(QLatin1String("mask:")) ? maskParameterRow(key) : settings::matteSchema().find(key);
    if (!row) {
        // matteProperty covers beauty keys as well, so their choices must be found here too, or
        // keyframeHeldProperty would let them blend to fractions. A key in neither schema gives
        // false.
        row = settings::beautySchema().find(key);
    }
    return row && row->type == settings::SettingType::Choice;
}

} // namespace tesk
