/*
 * Turns the keyframes of a settings document into typed tracks and applies them to a layer's look
 * at a given time. LookKeyframes::prepared reads the document once and ties each key to the field
 * it sets, so that a moment only works out values and writes them. apply builds a moment in a
 * fixed order: held looks, keyed values, the beat, mask tracking, the grade's sums, clip effects
 * and text motion, with later steps building on earlier ones. applyEffects leaves out the
 * placement and the text. placementKeyframes shares the same reading of the keys but keeps only a
 * few placement tracks.
 */
#include "model/settings/KeyframeTracks.h"

#include "model/settings/JsonChecks.h"
#include "model/settings/Keyframes.h"
#include "model/settings/Matte.h"
#include "model/settings/PlacementKeyframes.h"
#include "model/settings/Schema.h"
#include "model/settings/TextMotion.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tesk {

namespace {

// Where a time falls among a track's keys: the key at or before it, and while the value blends,
// the next key and the way there (0 at the key, towards 1 at the next).
struct KeySpan {
    qsizetype from = 0;
    qsizetype to = 0;
    bool blends = false;
    double progress = 0;
};

// Finds the first key later than the time by bisection, so the times must ascend; the key before
// that one is in force. With keys at 0, 1000 and 3000, the time 1000 gives from 1, to 2 and
// progress 0. An empty track would give from 0, which names no key, so valueAt and numberAt test
// for that first.
KeySpan spanAt(const KeyframeTrack& track, qint64 timeMs)
{
    const QList<qint64>& times = track.times;
    const qsizetype n = times.size();
    const qsizetype lo = std::upper_bound(times.cbegin(), times.cend(), timeMs) - times.cbegin();
    KeySpan span;
    span.from = std::max<qsizetype>(0, lo - 1);
    // The value stands still before the first key and from the last one on, and also where the key
    // in force holds no number or the track is a held one.
    if (lo == 0 || lo == n || !track.numeric.at(span.from) || track.blend == KeyframeTrack::Blend::Held)
        return span;
    span.to = lo;
    span.blends = true;
    const double a = double(times.at(span.from));
    // Keys at 1000 and 3000 give 0.25 at 1500. The divisor is never zero, since the next key is
    // later than the time and the key in force is not.
    span.progress = (double(timeMs) - a) / (double(times.at(lo)) - a);
    return span;
}

qint64 blendColour(qint64 from, qint64 to, double p)
{
    qint64 result = 0;
    // Each 8-bit channel is blended and rounded by itself, so nothing carries over into its
    // neighbour. Halfway from 0x000000 to 0xFF0000, red is 127.5, which rounds to 128 and gives
    // 0x800000. Bits above the low 24 are dropped.
    for (int shift = 0; shift <= 16; shift += 8) {
        const double a = double((from >> shift) & 0xFF);
        const double b = double((to >> shift) & 0xFF);
        result |= qint64(std::round(a * (1.0 - p) + b * p)) << shift;
    }
    return result;
}

// The value between the two keys of a blending span.
double blended(const KeyframeTrack& track, const KeySpan& span)
{
    if (track.blend == KeyframeTrack::Blend::Colour)
        return double(blendColour(track.colours.at(span.from), track.colours.at(span.to), span.progress));
    const double a = track.numbers.at(span.from);
    // From 10 to 30 at progress 0.25 this gives 15.
    return a + (track.numbers.at(span.to) - a) * span.progress;
}

using Target = LookKeyframes::Target;
using Track = LookKeyframes::Track;

// How far a beat hit reaches to either side, in milliseconds.
constexpr double kBeatReachMs = 85.0;
// The bound, in both directions, of a mask position moved by tracking.
constexpr double kTrackedMaskLimit = 200.0;

// Sets only the kind and the index. A target that writes through a member pointer needs that
// pointer set by the caller before the track is applied.
Track target(Target kind, int index = 0)
{
    Track track;
    track.target = kind;
    track.index = index;
    return track;
}

// The look's order of corners, the keys of their own radius.
constexpr const char* kCornerKeys[] = {"radiusTL", "radiusTR", "radiusBR", "radiusBL"};

std::optional<Track> placementTarget(const QString& key)
{
    const std::pair<const char*, Target> plain[] = {{"x", Target::X}, {"y", Target::Y}, {"scaleX", Target::ScaleX},
        {"scaleY", Target::ScaleY}, {"rotation", Target::Rotation}, {"radius", Target::Radius},
        {"opacity", Target::Opacity}, {"strokeType", Target::StrokeType}, {"strokeColor", Target::StrokeColour},
        {"strokeSize", Target::StrokeSize}, {"strokeOpacity", Target::StrokeOpacity},
        {"shadowColor", Target::ShadowColour}, {"shadowOpacity", Target::ShadowOpacity},
        {"shadowBlur", Target::ShadowBlur}, {"shadowDistance", Target::ShadowDistance},
        {"shadowAngle", Target::ShadowAngle}};
    for (const auto& [name, kind] : plain) {
        if (key == QLatin1String(name))
            return target(kind);
    }
    // The index found here is used both in the look's corners and in the own-corner flags, so the
    // order of kCornerKeys must match the look's.
    for (int i = 0; i < 4; ++i) {
        if (key == QLatin1String(kCornerKeys[i]))
            return target(Target::Corner, i);
    }
    // The look's order of deformation offsets.
    const char* const offsets[]
        = {"deformTLX", "deformTLY", "deformTRX", "deformTRY", "deformBRX", "deformBRY", "deformBLX", "deformBLY"};
    for (int i = 0; i < 8; ++i) {
        if (key == QLatin1String(offsets[i]))
            return target(Target::Deform, i);
    }
    return std::nullopt;
}

std::optional<Track> outlineTarget(const QString& key, const QString& prefix, MatteOutlineLook MatteLook::*outline)
{
    if (!key.startsWith(prefix))
        return std::nullopt;
    // What follows the prefix names the field: "cutoutOutlineSize" leaves "Size", which gives
    // OutlineSize. The three outlines share these four targets, and the member pointer tells which
    // outline is meant.
    const QStringView part = QStringView(key).mid(prefix.size());
    const std::pair<const char*, Target> parts[] = {{"Type", Target::OutlineType}, {"Color", Target::OutlineColour},
        {"Size", Target::OutlineSize}, {"Opacity", Target::OutlineOpacity}};
    for (const auto& [name, kind] : parts) {
        if (part == QLatin1String(name)) {
            Track track = target(kind);
            track.outline = outline;
            return track;
        }
    }
    return std::nullopt;
}

std::optional<Track> matteTarget(const QString& key)
{
    // The track keeps a pointer to the member, so applying it writes the field directly, without
    // comparing key names at each moment.
    const std::pair<const char*, double MatteLook::*> numbers[] = {{"cutoutScaleX", &MatteLook::cutoutScaleX},
        {"cutoutScaleY", &MatteLook::cutoutScaleY}, {"cutoutX", &MatteLook::cutoutX}, {"cutoutY", &MatteLook::cutoutY},
        {"cutoutFeather", &MatteLook::cutoutFeather}, {"cutoutExpand", &MatteLook::cutoutExpand},
        {"chromaStrength", &MatteLook::chromaStrength}, {"chromaShadow", &MatteLook::chromaShadow},
        {"chromaFeather", &MatteLook::chromaFeather}, {"chromaCleanup", &MatteLook::chromaCleanup},
        {"maskShadowOpacity", &MatteLook::maskShadowOpacity}, {"maskShadowBlur", &MatteLook::maskShadowBlur},
        {"maskShadowDistance", &MatteLook::maskShadowDistance}, {"maskShadowAngle", &MatteLook::maskShadowAngle},
        {"portraitExpand", &MatteLook::portraitExpand}, {"portraitFeather", &MatteLook::portraitFeather}};
    for (const auto& [name, member] : numbers) {
        if (key == QLatin1String(name)) {
            Track track = target(Target::MatteNumber);
            track.matteNumber = member;
            return track;
        }
    }
    const std::pair<const char*, QRgb MatteLook::*> colours[]
        = {{"chromaColor", &MatteLook::chromaColor}, {"maskShadowColor", &MatteLook::maskShadowColor}};
    for (const auto& [name, member] : colours) {
        if (key == QLatin1String(name)) {
            Track track = target(Target::MatteColour);
            track.matteColour = member;
            return track;
        }
    }
    const std::pair<const char*, MatteOutlineLook MatteLook::*> outlines[]
        = {{"cutoutOutline", &MatteLook::cutoutOutline}, {"maskOutline", &MatteLook::maskOutline},
            {"portraitOutline", &MatteLook::portraitOutline}};
    // Tried after the exact names; a key with the right prefix but another ending gives nothing
    // and the search goes on.
    for (const auto& [prefix, member] : outlines) {
        if (std::optional<Track> track = outlineTarget(key, QLatin1String(prefix), member))
            return track;
    }
    return std::nullopt;
}

std::optional<Track> gradeTarget(const QString& key)
{
    // Settings stored as percentages, which applyTracks divides by 100 on writing: 35 becomes
    // 0.35.
    const std::pair<const char*, float GradeLook::*> percents[]
        = {{"gradeSmartAmount", &GradeLook::smartAmount}, {"gradeCloneAmount", &GradeLook::cloneAmount},
            {"gradeCorrectAmount", &GradeLook::correctAmount}, {"gradeLutAmount", &GradeLook::lutAmount},
            {"gradeLutSkin", &GradeLook::lutSkin}, {"gradeTemperature", &GradeLook::temperature},
            {"gradeTint", &GradeLook::tint}, {"gradeSaturation", &GradeLook::saturation},
            {"gradeVibrance", &GradeLook::vibrance}, {"gradeBrightness", &GradeLook::brightness},
            {"gradeContrast", &GradeLook::contrast}, {"gradeHighlights", &GradeLook::highlights},
            {"gradeShadows", &GradeLook::shadows}, {"gradeWhites", &GradeLook::whites},
            {"gradeBlacks", &GradeLook::blacks}, {"gradeBrilliance", &GradeLook::brilliance},
            {"gradeFade", &GradeLook::fade}, {"gradeWheelAmount", &GradeLook::wheelAmount}};
    for (const auto& [name, member] : percents) {
        if (key == QLatin1String(name)) {
            Track track = target(Target::GradePercent);
            track.gradeNumber = member;
            return track;
        }
    }
    // The Adjust section's pixel amounts count only while it is on.
    const std::pair<const char*, float GradeLook::*> adjusted[]
        = {{"gradeGrain", &GradeLook::grain}, {"gradeVignette", &GradeLook::vignette}};
    for (const auto& [name, member] : adjusted) {
        if (key == QLatin1String(name)) {
            Track track = target(Target::GradeAdjustPercent);
            track.gradeNumber = member;
            return track;
        }
    }
    const std::pair<const char*, int GradeLook::*> choices[]
        = {{"gradeBeatStyle", &GradeLook::beatStyle}, {"gradeSmartScene", &GradeLook::smartScene},
            {"gradeClonePreset", &GradeLook::clonePreset}, {"gradeLookMode", &GradeLook::lookMode}};
    for (const auto& [name, member] : choices) {
        if (key == QLatin1String(name)) {
            Track track = target(Target::GradeChoice);
            track.gradeChoice = member;
            return track;
        }
    }
    // These need more than one plain write: sharpen and clarity share one amount, pulse and
    // strength are multiplied into another, and the wheel mode chooses a power. Each therefore has
    // a target of its own.
    const std::pair<const char*, Target> sums[] = {{"gradeSharpen", Target::GradeSharpen},
        {"gradeClarity", Target::GradeClarity}, {"gradeBeatPulse", Target::GradeBeatPulse},
        {"gradeBeatStrength", Target::GradeBeatStrength}, {"gradeWheelMode", Target::GradeWheelMode}};
    for (const auto& [name, kind] : sums) {
        if (key == QLatin1String(name))
            return target(kind);
    }
    const std::pair<const char*, float(GradeLook::*)[3]> wheels[] = {{"gradeLift", &GradeLook::lift},
        {"gradeGamma", &GradeLook::gamma}, {"gradeGain", &GradeLook::gain}, {"gradeOffset", &GradeLook::offset}};
    const char channels[] = {'R', 'G', 'B'};
    for (const auto& [name, member] : wheels) {
        const QLatin1String prefix(name);
        // The key must be the prefix plus exactly one character, so "gradeGainR" fits and a longer
        // name with the same start does not. The letter's place in the list is the index in the
        // triple: R is 0, G is 1, B is 2.
        if (key.size() != prefix.size() + 1 || !key.startsWith(prefix))
            continue;
        for (int k = 0; k < 3; ++k) {
            if (key.back() == QLatin1Char(channels[k])) {
                Track track = target(Target::GradeTriple, k);
                track.gradeTriple = member;
                return track;
            }
        }
    }
    const QLatin1String hsl("gradeHsl");
    if (key.startsWith(hsl)) {
        const char* const parts[] = {"Hue", "Sat", "Light"};
        for (int part = 0; part < 3; ++part) {
            if (!key.endsWith(QLatin1String(parts[part])))
                continue;
            // The text between the prefix and the ending must be a whole number: "gradeHsl2Sat"
            // gives slot 2 and part 1. A key with anything else there sets no field.
            bool whole = false;
            const int slot = QStringView(key)
                                 .mid(hsl.size(), key.size() - hsl.size() - qsizetype(qstrlen(parts[part])))
                                 .toInt(&whole);
            if (whole && slot >= 0) {
                Track track = target(Target::GradeHsl, slot);
                track.part = part;
                return track;
            }
        }
    }
    return std::nullopt;
}

// "mask:<id>:<name>" or "gradeMask:<id>:<name>": a parameter of one shape of either list.
std::optional<Track> maskTarget(const QString& key)
{
    // Exactly three parts and a shape id are required. An id that held a colon would split into
    // more parts and be refused.
    const QStringList parts = key.split(QLatin1Char(':'));
    if (parts.size() != 3 || parts.at(1).isEmpty())
        return std::nullopt;
    Track track;
    if (parts.at(0) == QLatin1String("mask"))
        track.maskFamily = MaskFamily::Matte;
    else if (parts.at(0) == QLatin1String("gradeMask"))
        track.maskFamily = MaskFamily::Grade;
    else
        return std::nullopt;
    track.shape = parts.at(1);
    const QString& name = parts.at(2);
    const std::pair<const char*, double MaskShapeValues::*> numbers[] = {{"size", &MaskShapeValues::size},
        {"x", &MaskShapeValues::x}, {"y", &MaskShapeValues::y}, {"angle", &MaskShapeValues::angle},
        {"radius", &MaskShapeValues::radius}, {"feather", &MaskShapeValues::feather},
        {"expand", &MaskShapeValues::expand}, {"fontSize", &MaskShapeValues::fontSize},
        {"letterSpacing", &MaskShapeValues::letterSpacing}, {"lineSpacing", &MaskShapeValues::lineSpacing}};
    for (const auto& [field, member] : numbers) {
        if (name == QLatin1String(field)) {
            // The name alone chooses the field here. Whether the shape exists is asked only when
            // the track is applied, as its values belong to the look.
            track.target = Target::MaskNumber;
            track.maskNumber = member;
            return track;
        }
    }
    const std::pair<const char*, int MaskShapeValues::*> choices[]
        = {{"style", &MaskShapeValues::style}, {"align", &MaskShapeValues::align}};
    for (const auto& [field, member] : choices) {
        if (name == QLatin1String(field)) {
            track.target = Target::MaskChoice;
            track.maskChoice = member;
            return track;
        }
    }
    const std::pair<const char*, QString MaskShapeValues::*> texts[]
        = {{"text", &MaskShapeValues::text}, {"font", &MaskShapeValues::font}};
    for (const auto& [field, member] : texts) {
        if (name == QLatin1String(field)) {
            track.target = Target::MaskText;
            track.maskText = member;
            return track;
        }
    }
    // A parameter no painter reads (a cut-out shape's brush size).
    track.target = Target::Unread;
    return track;
}

// A text or graphic style key's field; nothing for another key, or for a key whose values are no
// numbers (a switch, the font), which no keyframe of a valid document holds, unless `everyKey`.
std::optional<Track> styleTarget(const QString& key, bool everyKey)
{
    // The text schema is asked first, so a key found in both schemas would count as a text style.
    const settings::SettingRow* row = settings::textStyleSchema().find(key);
    Track track;
    if (row) {
        track = target(Target::TextStyle);
        track.textField = textStyleField(key);
    } else {
        row = settings::graphicStyleSchema().find(key);
        if (!row)
            return std::nullopt;
        track = target(Target::GraphicStyle);
        track.graphicField = graphicStyleField(key);
    }
    if (!row->keyframable && !everyKey)
        return std::nullopt;
    return track;
}

// The field `key` sets in the look when keyframed; nothing for a key the look's families do not
// keyframe. A keyframable key of the schemas that the look does not hold sets nothing.
std::optional<Track> lookTarget(const QString& key, bool everyStyleKey)
{
    // A colon marks a parameter of a mask shape, and maskTarget alone decides on it; the schemas
    // are not asked.
    if (key.contains(QLatin1Char(':')))
        return maskTarget(key);
    if (settings::textStyleSchema().find(key) || settings::graphicStyleSchema().find(key))
        return styleTarget(key, everyStyleKey);
    const settings::SettingRow* row = settings::effectSchema().find(key);
    // The function pointer follows the schema that answers, so a key is looked for only among the
    // fields of its own family. The order matters only for a key that more than one schema holds:
    // the first one wins.
    std::optional<Track> (*family)(const QString&) = placementTarget;
    if (!row) {
        row = settings::matteSchema().find(key);
        family = matteTarget;
    }
    if (!row) {
        row = settings::gradeSchema().find(key);
        family = gradeTarget;
    }
    if (!row) {
        // The portrait keys are drawn with the matte.
        row = settings::beautySchema().find(key);
        family = matteTarget;
    }
    if (!row || !row->keyframable)
        return std::nullopt;
    std::optional<Track> track = family(key);
    // Unread and no target at all mean different things to readTracks. Unread marks a key that is
    // accepted but sets nothing, while no target makes the key uncarried, for which prepared may
    // build whole looks.
    if (!track)
        track = target(Target::Unread);
    // The schema's default, which applyTracks writes for many targets when the value is no number.
    track->fallback = row->fallback.toDouble();
    return track;
}

bool placementTrack(Target kind)
{
    // Rests on the order of the Target enum: the placement kinds have to stay together between X
    // and ShadowAngle, or applyTracks would run them in the wrong pass.
    return kind >= Target::X && kind <= Target::ShadowAngle;
}

MaskShapeValues* shapeValues(LayerLook& look, const Track& track)
{
    MaskShapeParameters& values = track.maskFamily == MaskFamily::Grade ? look.grade.maskValues : look.matte.maskValues;
    // Null when the look holds no values for the shape, which the callers take as nothing to set.
    // The pointer reaches into the look's own container, so use it before that container changes.
    const auto found = values.find(track.shape);
    return found == values.end() ? nullptr : &found.value();
}

// The colour a look keeps of a stored 0xRRGGBB number.
int lookColour(double value)
{
    // Bits above the low 24 are dropped: 0xFF123456 becomes 0x123456.
    return int(qint64(value) & 0xffffff);
}

float percentOf(const QJsonValue& value)
{
    return float(value.toDouble(0) / 100.0);
}

// The keyframed keys of a settings document, each with the field of the look it sets.
struct ReadTracks {
    QList<Track> tracks;
    // The keys keyframed that no family's typed field takes (a switch keyed on and off): the look
    // is built again from the settings with their values at each of their keys.
    QList<KeyframeTrack> uncarried;
    // Corners with a radius of their own (stored or keyframed), which the shared radius leaves alone.
    std::array<bool, 4> ownCorners{};
};

// The one reading of a document's keys, shared by the look's motion and the placement's tracks.
ReadTracks readTracks(const QJsonObject& visual, bool everyStyleKey)
{
    ReadTracks read;
    for (KeyframeTrack& keys : keyframeTracks(visual)) {
        std::optional<Track> track = lookTarget(keys.property, everyStyleKey);
        if (!track) {
            // Copied rather than moved, because the same keys are moved into the track below. The
            // key still gets an Unread track, so it counts among the document's keyed properties.
            read.uncarried.append(keys);
            track = target(Target::Unread);
        }
        track->keys = std::move(keys);
        if (track->target == Target::Corner)
            read.ownCorners[size_t(track->index)] = true;
        read.tracks.append(std::move(*track));
    }
    // A corner whose radius is stored as a number is its own just like a keyed one. Null or a
    // missing key leaves the corner with the shared radius.
    for (size_t c = 0; c < 4; ++c)
        read.ownCorners[c] = read.ownCorners[c] || visual.value(QLatin1String(kCornerKeys[c])).isDouble();
    return read;
}

} // namespace

QJsonValue KeyframeTrack::valueAt(qint64 timeMs) const
{
    if (times.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    const KeySpan span = spanAt(*this, timeMs);
    // Outside a blend the stored value comes back as it is, so switches and texts keep their type.
    if (!span.blends)
        return values.at(span.from);
    // A blended colour is a whole number, stored as one.
    if (blend == Blend::Colour)
        return QJsonValue(qint64(blended(*this, span)));
    return QJsonValue(blended(*this, span));
}

// The same rule as valueAt, but without building a JSON value. A key that holds no number reads as
// 0, and so does an empty track.
double KeyframeTrack::numberAt(qint64 timeMs) const
{
    if (times.isEmpty())
        return 0.0;
    const KeySpan span = spanAt(*this, timeMs);
    return span.blends ? blended(*this, span) : numbers.at(span.from);
}

KeyframeTrack keyframeTrack(const QString& property, const QJsonArray& keys)
{
    KeyframeTrack track;
    track.property = property;
    // Asked before the name's ending, so a held property steps from key to key even if its name
    // ends in "Color".
    if (keyframeHeldProperty(property))
        track.blend = KeyframeTrack::Blend::Held;
    else if (property.endsWith(QLatin1String("Color")))
        track.blend = KeyframeTrack::Blend::Colour;
    const qsizetype n = keys.size();
    // The five lists run in parallel: one index means the same key in each of them. Numbers and
    // colours are read out here once, so that a moment needs no JSON conversion to blend.
    track.times.reserve(n);
    track.values.reserve(n);
    track.numbers.reserve(n);
    track.colours.reserve(n);
    track.numeric.reserve(n);
    for (const QJsonValue& key : keys) {
        const QJsonObject entry = key.toObject();
        const QJsonValue value = entry.value(QLatin1String("value"));
        // A missing time reads as 0. The keys stay in their stored order and are not sorted here,
        // while spanAt relies on ascending times.
        track.times.append(entry.value(QLatin1String("time")).toInteger(0));
        track.values.append(value);
        track.numbers.append(value.toDouble(0.0));
        track.colours.append(value.toInteger(0));
        track.numeric.append(value.isDouble());
    }
    return track;
}

QList<KeyframeTrack> keyframeTracks(const QJsonObject& visual)
{
    const QJsonObject keyMap = visual.value(QLatin1String("keys")).toObject();
    QList<KeyframeTrack> tracks;
    for (auto it = keyMap.constBegin(); it != keyMap.constEnd(); ++it) {
        const QJsonArray keys = it.value().toArray();
        // A property with an empty list gives no track, so each track returned from here holds at
        // least one key.
        if (!keys.isEmpty())
            tracks.append(keyframeTrack(it.key(), keys));
    }
    return tracks;
}

// Writes the value of each track at this time into the look, in two passes chosen by `placement`:
// one for the placement targets and one for the rest. The raw values behind the combined grade
// amounts go into `sums`, which finishGrade turns into the final numbers after the beat has had
// its say.
void LookKeyframes::applyTracks(
    LayerLook& look, ClipTransform& transform, GradeSums& sums, qint64 timeMs, bool placement) const
{
    VisualLook& p = look.placement;
    GradeLook& g = look.grade;
    MatteLook& m = look.matte;
    for (const Track& track : m_tracks) {
        if (track.target == Target::Unread || placementTrack(track.target) != placement)
            continue;
        const QJsonValue value = track.keys.valueAt(timeMs);
        const double number = value.toDouble(0.0);
        // The builders read a family only while it has work; so does a moment.
        if (track.target >= Target::MatteNumber && track.target <= Target::OutlineOpacity && !m.active)
            continue;
        // Compares enum positions: a target from GradePercent on is taken as the grade's and
        // skipped while the grade is off. A new target that is not the grade's has to stand before
        // it.
        if (track.target >= Target::GradePercent && !g.enabled)
            continue;
        switch (track.target) {
        case Target::Unread:
            break;
        case Target::X:
            // Transform and look get the same number here and in the cases below. The beat, the
            // effects and the text motion start from the transform, while the look carries the
            // result.
            transform.x = p.x = number;
            break;
        case Target::Y:
            transform.y = p.y = number;
            break;
        case Target::ScaleX:
            transform.scaleX = p.scaleX = number;
            break;
        case Target::ScaleY:
            transform.scaleY = p.scaleY = number;
            break;
        case Target::Rotation:
            transform.rotation = p.rotation = number;
            break;
        case Target::Radius:
            transform.radius = p.radius = number;
            // The shared radius moves only the corners without a radius of their own. If only the
            // top left corner has one, keying the radius to 20 sets the other three to 20.
            for (size_t i = 0; i < 4; ++i) {
                if (!m_ownCorners[i])
                    p.corners[i] = number;
            }
            break;
        case Target::Corner:
            // A value that is no number falls back to the shared radius at this moment. That one
            // is already up to date, since a JSON object runs through its keys in sorted order and
            // "radius" comes before "radiusTL".
            p.corners[size_t(track.index)] = value.toDouble(transform.radius);
            break;
        case Target::Opacity:
            p.opacity = value.toDouble(track.fallback);
            break;
        case Target::Deform:
            p.deformation.offsets[size_t(track.index)] = value.toDouble(track.fallback);
            break;
        case Target::StrokeType:
            p.stroke.type = int(value.toDouble(track.fallback));
            break;
        case Target::StrokeColour:
            p.stroke.colour = lookColour(value.toDouble(track.fallback));
            break;
        case Target::StrokeSize:
            p.stroke.size = value.toDouble(track.fallback);
            break;
        case Target::StrokeOpacity:
            p.stroke.opacity = value.toDouble(track.fallback);
            break;
        case Target::ShadowColour:
            p.shadow.colour = lookColour(value.toDouble(track.fallback));
            break;
        case Target::ShadowOpacity:
            p.shadow.opacity = value.toDouble(track.fallback);
            break;
        case Target::ShadowBlur:
            p.shadow.blur = value.toDouble(track.fallback);
            break;
        case Target::ShadowDistance:
            p.shadow.distance = value.toDouble(track.fallback);
            break;
        case Target::ShadowAngle:
            p.shadow.angle = value.toDouble(track.fallback);
            break;
        case Target::TextStyle:
            // A text look holds the style of its kind alone, as its builder reads it.
            if (m_textLayer && !look.text.graphic)
                setStyleValue(look.text.style, track.textField, value);
            break;
        case Target::GraphicStyle:
            if (m_textLayer && look.text.graphic)
                setStyleValue(look.text.graphicStyle, track.graphicField, value);
            break;
        case Target::MatteNumber:
            // A value that is no number writes 0 here, unlike the outline cases below, which take
            // the schema's default.
            m.*track.matteNumber = number;
            break;
        case Target::MatteColour:
            m.*track.matteColour = settings::colourValue(number);
            break;
        case Target::OutlineType:
            (m.*track.outline).type = settings::truncatedInt(value.isDouble() ? number : track.fallback);
            break;
        case Target::OutlineColour:
            (m.*track.outline).colour = settings::colourValue(value.isDouble() ? number : track.fallback);
            break;
        case Target::OutlineSize:
            (m.*track.outline).size = value.isDouble() ? number : track.fallback;
            break;
        case Target::OutlineOpacity:
            (m.*track.outline).opacity = std::clamp((value.isDouble() ? number : track.fallback) / 100.0, 0.0, 1.0);
            break;
        case Target::MaskNumber:
            // A track whose shape is missing from the look is passed over, so a leftover key for a
            // removed shape does no harm.
            if (MaskShapeValues* shape = shapeValues(look, track))
                shape->*track.maskNumber = value.toDouble();
            break;
        case Target::MaskChoice:
            if (MaskShapeValues* shape = shapeValues(look, track))
                shape->*track.maskChoice = settings::truncatedInt(value.toDouble());
            break;
        case Target::MaskText:
            if (MaskShapeValues* shape = shapeValues(look, track))
                shape->*track.maskText = value.toString();
            break;
        case Target::GradePercent:
            g.*track.gradeNumber = percentOf(value);
            break;
        case Target::GradeAdjustPercent:
            if (g.adjust)
                g.*track.gradeNumber = percentOf(value);
            break;
        case Target::GradeChoice:
            g.*track.gradeChoice = value.toInt(0);
            break;
        case Target::GradeTriple:
            (g.*track.gradeTriple)[track.index] = percentOf(value);
            break;
        case Target::GradeHsl:
            // A slot at or beyond the number of ranges the look holds is ignored: with 8 ranges,
            // slot 7 is the last that counts.
            if (g.hsl && track.index < g.hslRanges.size()) {
                GradeLook::HslRange& range = g.hslRanges[track.index];
                float GradeLook::HslRange::*const parts[]
                    = {&GradeLook::HslRange::hue, &GradeLook::HslRange::saturation, &GradeLook::HslRange::lightness};
                range.*parts[track.part] = percentOf(value);
            }
            break;
        case Target::GradeWheelMode:
            // Mode 1 gives a power of 4, any other value a power of 2.
            g.wheelPower = value.toInt(0) == 1 ? 4.0f : 2.0f;
            break;
        case Target::GradeSharpen:
            // Kept raw and not yet written to the look, because the look's sharpen amount is made
            // of this and the clarity together.
            sums.sharpen = value.toDouble(track.fallback);
            break;
        case Target::GradeClarity:
            sums.clarity = value.toDouble(track.fallback);
            break;
        case Target::GradeBeatPulse:
            // Needed in both places: the look shows the pulse by itself, while the sum goes into
            // the product with the strength.
            sums.beatPulse = value.toDouble(track.fallback);
            g.beatPulse = percentOf(value);
            break;
        case Target::GradeBeatStrength:
            sums.beatStrength = value.toDouble(track.fallback);
            g.beatStrength = percentOf(value);
            break;
        }
    }
}

// The pulse is a triangle around each hit, 1 at the hit and 0 from 85 ms away. With a hit at 1000,
// the time 1017 lies 17 ms off and gives 1 - 0.2 = 0.8. Where two hits overlap the larger value
// counts, not their sum, so the result stays between 0 and 1. Without hits it is 0.
double LookKeyframes::beatPulseAt(qint64 timeMs) const
{
    const double t = double(timeMs);
    double pulse = 0.0;
    for (const double hit : m_beatHits) {
        const double a = 1.0 - std::abs(t - hit) / kBeatReachMs;
        if (a > 0.0)
            pulse = std::max(pulse, a);
    }
    return pulse;
}

void LookKeyframes::applyTracking(LayerLook& look, qint64 timeMs) const
{
    for (const TrackedAxis& axis : m_tracking) {
        Track where;
        where.maskFamily = axis.family;
        where.shape = axis.shape;
        MaskShapeValues* shape = shapeValues(look, where);
        // Nothing to move when the look has no such shape, or when the mask belongs to a grade
        // that is off.
        if (!shape || (axis.family == MaskFamily::Grade && !look.grade.enabled))
            continue;
        // The base is taken from the key track or the stored setting, never from the look itself.
        // Applying the same moment twice to one look therefore does not add the movement twice.
        const double base = axis.keyed >= 0 ? m_tracks.at(axis.keyed).keys.valueAt(timeMs).toDouble(0.0) : axis.base;
        // The sample is an offset added to the base: a base of 190 and a sample of 30 make 220,
        // which stops at 200.
        const double moved = std::clamp(base + axis.samples.numberAt(timeMs), -kTrackedMaskLimit, kTrackedMaskLimit);
        (axis.y ? shape->y : shape->x) = moved;
    }
}

void LookKeyframes::finishGrade(GradeLook& grade, const GradeSums& sums, bool sumsMoved) const
{
    // While neither a key nor the beat touches the sums, the amounts the look was built with stay
    // as they are.
    if (!sumsMoved || !grade.enabled)
        return;
    // A pulse of 80 and a strength of 50 give 0.4. The line for sharpening halves its sum: sharpen
    // 60 and clarity 40 give 0.5.
    grade.beatAmount = float(sums.beatPulse / 100.0 * sums.beatStrength / 100.0);
    if (grade.adjust)
        grade.sharpen = float((sums.sharpen + sums.clarity) / 200.0);
}

void LookKeyframes::applyHeld(LayerLook& look, qint64 timeMs, bool placement) const
{
    if (m_held.isEmpty())
        return;
    // Finds the look of the last held time at or before this one, and the first look for earlier
    // times. This is the same rule by which a track holds its value outside a blend.
    const auto after = std::upper_bound(
        m_held.cbegin(), m_held.cend(), timeMs, [](qint64 time, const HeldLook& held) { return time < held.from; });
    const LayerLook& held = after == m_held.cbegin() ? m_held.first().look : std::prev(after)->look;
    const HeldFamilies& moved = m_heldFamilies;
    if (placement && moved.placement) {
        // The held look was built from a default transform, so its position, scale, turn and radii
        // are not the layer's. Those fields are put back from the look's own before the rest is
        // taken over; without that the layer would jump to the default place.
        VisualLook p = held.placement;
        const VisualLook& own = look.placement;
        p.x = own.x;
        p.y = own.y;
        p.scaleX = own.scaleX;
        p.scaleY = own.scaleY;
        p.rotation = own.rotation;
        p.mirror = own.mirror;
        p.uniform = own.uniform;
        p.radius = own.radius;
        p.corners = own.corners;
        look.placement = std::move(p);
    }
    // From here on a family is replaced as a whole, including fields that other keys set. That is
    // why the held look has to go in before the tracks are applied.
    if (moved.grade)
        look.grade = held.grade;
    if (moved.matte)
        look.matte = held.matte;
    if (moved.beauty)
        look.beauty = held.beauty;
    if (moved.effects)
        look.effects = held.effects;
}

// Builds a complete look for each moment at which one of these keys changes, since no typed field
// can take their values. This costs one look per distinct key time, paid once when the keyframes
// are prepared.
void LookKeyframes::holdKeys(const QJsonObject& visual, const QList<KeyframeTrack>& held)
{
    QList<qint64> times;
    for (const KeyframeTrack& keys : held)
        times << keys.times;
    // Sorting has to come first: unique only removes neighbours that are equal. Keys at 0 and 500
    // on one property and at 500 on another leave the times 0 and 500, in the ascending order
    // applyHeld searches by.
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    // Built from the document alone: the placement's own fields are the transform's, which apply keeps.
    const LayerLook stored = settingsLook(visual);
    ClipTransform moment;
    moment.visual = visual;
    for (const qint64 time : std::as_const(times)) {
        // Each held property is set at every time, not only the one with a key there, so that each
        // look is complete by itself and nothing is left over from the moment before.
        for (const KeyframeTrack& keys : held)
            moment.visual.insert(keys.property, keys.valueAt(time));
        const LayerLook look = layerLook(moment);
        // A family that equals the stored look at every held time is not marked, and applyHeld
        // then leaves it alone. One differing moment is enough to mark it for all of them.
        HeldFamilies& moved = m_heldFamilies;
        moved.placement = moved.placement || look.placement != stored.placement;
        moved.grade = moved.grade || look.grade != stored.grade;
        moved.matte = moved.matte || look.matte != stored.matte;
        moved.beauty = moved.beauty || look.beauty != stored.beauty;
        moved.effects = moved.effects || look.effects != stored.effects;
        m_held.append({time, look});
    }
    m_movesPlacement = m_movesPlacement || m_heldFamilies.placement;
    m_movesEffects = m_movesEffects || m_heldFamilies.grade || m_heldFamilies.matte || m_heldFamilies.beauty
        || m_heldFamilies.effects;
}

// Brings look and transform to this moment. The transform passed in has to be the clip's own,
// since the beat and the effects add to the values in it and any property without keys keeps the
// value it came with.
void LookKeyframes::apply(LayerLook& look, ClipTransform& transform, qint64 timeMs, double width, double height) const
{
    // Comes first because it replaces whole families and would wipe out what the tracks write.
    applyHeld(look, timeMs, true);
    // A copy, so each moment starts from the document's stored values and this object stays
    // unchanged.
    GradeSums sums = m_sums;
    applyTracks(look, transform, sums, timeMs, true);
    applyTracks(look, transform, sums, timeMs, false);
    VisualLook& p = look.placement;
    if (m_beat) {
        const double pulse = beatPulseAt(timeMs);
        // Replaces whatever pulse a key or the document gave: while the beat is on, its hits alone
        // decide. A pulse of 0.8 is kept as 80 in the sums, on the scale of the stored settings.
        sums.beatPulse = 100.0 * pulse;
        look.grade.beatPulse = float(sums.beatPulse / 100.0);
        const double t = double(timeMs);
        switch (m_beatStyle) {
        case 2: // swing
            // Swings about the angle reached so far. At full pulse and a strength of 0.5 it adds
            // at most 1.5 to either side, and the sine repeats about every 157 ms.
            transform.rotation = p.rotation = transform.rotation + m_beatStrength * pulse * std::sin(0.04 * t) * 3.0;
            break;
        case 3: { // blackZoom
            // At full pulse and a strength of 0.5 both scales grow by the factor 1.06, which keeps
            // the proportions.
            const double zoom = 1.0 + 0.12 * m_beatStrength * pulse;
            transform.scaleX = p.scaleX = transform.scaleX * zoom;
            transform.scaleY = p.scaleY = transform.scaleY * zoom;
            break;
        }
        case 4: // retro
            // The same swing as style 2 with a smaller reach, 1.2 in place of 3.
            transform.rotation = p.rotation = transform.rotation + m_beatStrength * pulse * std::sin(0.04 * t) * 1.2;
            break;
        default:
            break; // the other styles act through the colour grade only
        }
    }
    // Has to follow the tracks: a keyed mask position has been written by now, and this overwrites
    // it with the position plus the tracked offset.
    applyTracking(look, timeMs);
    // Has to follow the beat, which sets the pulse that goes into the combined amount.
    finishGrade(look.grade, sums, m_sumsKeyed || m_beat);
    // Without clip effects the look keeps the passes it has, but the text step still has to run.
    if (m_effects.isEmpty()) {
        applyText(look, transform, timeMs, width, height);
        return;
    }
    // The effects start from the placement that the keys and the beat left, and their result goes
    // back to both the transform and the look.
    EffectMotion motion = effectMotion(transform, p.opacity, p.blendEnabled);
    applyClipEffects(motion, m_effects, timeMs, width, height);
    placeByMotion(motion, transform);
    p.x = motion.x;
    p.y = motion.y;
    p.scaleX = motion.scaleX;
    p.scaleY = motion.scaleY;
    p.rotation = motion.rotation;
    // Opacity and blending are touched only when an effect fades the layer. Otherwise the keyed or
    // stored opacity stands.
    if (motion.faded) {
        if (motion.normalBlend)
            p.blendMode = QStringLiteral("normal");
        p.blendEnabled = true;
        p.opacity = motion.opacity;
    }
    // Moved, not copied, as nothing reads the passes of this motion afterwards.
    look.effects.passes = std::move(motion.passes);
    applyText(look, transform, timeMs, width, height);
}

// The last step of apply, because it reads the transform and the opacity that the earlier steps
// left.
void LookKeyframes::applyText(
    LayerLook& look, ClipTransform& transform, qint64 timeMs, double width, double height) const
{
    double fade = 1.0;
    // Without text motion the fade stays at 1 and the placement is not rewritten.
    if (m_textMoves) {
        // Text motion moves the placement the keys and effects left.
        fade = m_textMotion.apply(transform, timeMs, width, height);
        VisualLook& p = look.placement;
        p.x = transform.x;
        p.y = transform.y;
        p.scaleX = transform.scaleX;
        p.scaleY = transform.scaleY;
        p.rotation = transform.rotation;
    }
    if (m_textLayer)
        look.text.opacity = textLayerOpacity(fade, m_effectsKey, look.placement.opacity);
}

// The part of apply for a caller that needs no new placement: it updates the grade, matte, masks
// and effect passes, and leaves position, opacity and the text layer's opacity alone. The beat
// changes only the grade here, not the angle or the scale.
void LookKeyframes::applyEffects(LayerLook& look, qint64 timeMs, double width, double height) const
{
    applyHeld(look, timeMs, false);
    GradeSums sums = m_sums;
    // Only the signature asks for it. The pass without placement runs no case that writes to a
    // transform.
    ClipTransform unused;
    applyTracks(look, unused, sums, timeMs, false);
    if (m_beat) {
        const double pulse = beatPulseAt(timeMs);
        sums.beatPulse = 100.0 * pulse;
        look.grade.beatPulse = float(sums.beatPulse / 100.0);
    }
    applyTracking(look, timeMs);
    finishGrade(look.grade, sums, m_sumsKeyed || m_beat);
    if (m_effects.isEmpty())
        return;
    // Starts from a default motion and keeps only the passes; the place and opacity the effects
    // work out are dropped.
    EffectMotion motion;
    applyClipEffects(motion, m_effects, timeMs, width, height);
    look.effects.passes = std::move(motion.passes);
}

// Reads everything a moment needs from the document. It also notes whether the placement or the
// effects can move at all. Those two flags start unset and are only ever switched on, so the order
// of the blocks below cannot undo one.
LookKeyframes LookKeyframes::prepared(const QJsonObject& visual, bool textLayer)
{
    LookKeyframes keyframes;
    keyframes.m_textLayer = textLayer;
    ReadTracks read = readTracks(visual, textLayer);
    // A text layer's painters read none of what such keys set.
    if (!textLayer && !read.uncarried.isEmpty())
        keyframes.holdKeys(visual, read.uncarried);
    keyframes.m_ownCorners = read.ownCorners;
    for (Track& track : read.tracks) {
        // Sorts each track under one of the two flags. Text and graphic style tracks, like the
        // unread ones, raise neither.
        if (placementTrack(track.target))
            keyframes.m_movesPlacement = true;
        else if (track.target != Target::Unread && track.target != Target::TextStyle
            && track.target != Target::GraphicStyle)
            keyframes.m_movesEffects = true;
        // Rests on the enum order too: the targets from GradeSharpen on feed the sums, and
        // finishGrade works the amounts out again only when one of them is keyed or the beat is
        // on.
        if (track.target >= Target::GradeSharpen)
            keyframes.m_sumsKeyed = true;
    }
    keyframes.m_tracks = std::move(read.tracks);

    LookKeyframes::GradeSums& sums = keyframes.m_sums;
    sums.sharpen = visual.value(QLatin1String("gradeSharpen")).toDouble(0);
    sums.clarity = visual.value(QLatin1String("gradeClarity")).toDouble(0);
    sums.beatPulse = visual.value(QLatin1String("gradeBeatPulse")).toDouble(0);
    // A missing strength counts as 50, while the other three count as 0.
    sums.beatStrength = visual.value(QLatin1String("gradeBeatStrength")).toDouble(50);

    keyframes.m_beat = visual.value(QLatin1String("gradeBeatEnabled")).toBool(false);
    if (keyframes.m_beat) {
        keyframes.m_movesEffects = true;
        for (const QJsonValue& hit : visual.value(QLatin1String("gradeBeatHits")).toArray())
            keyframes.m_beatHits.append(hit.toDouble(0.0));
        keyframes.m_beatStrength = visual.value(QLatin1String("gradeBeatStrength")).toDouble(50.0) / 100.0;
        keyframes.m_beatStyle = visual.value(QLatin1String("gradeBeatStyle")).toInteger(0);
        // Swing, zoom and retro move the picture; the other styles act through the grade alone.
        keyframes.m_movesPlacement = keyframes.m_movesPlacement || keyframes.m_beatStyle == 2
            || keyframes.m_beatStyle == 3 || keyframes.m_beatStyle == 4;
    }

    const struct {
        MaskFamily family;
        QLatin1String flag;
        QLatin1String tracking;
        QLatin1String prefix;
    } trackedLists[]
        = {{MaskFamily::Matte, QLatin1String("maskEnabled"), QLatin1String("maskTracking"), QLatin1String("mask:")},
            {MaskFamily::Grade, QLatin1String("gradeMaskEnabled"), QLatin1String("gradeMaskTracking"),
                QLatin1String("gradeMask:")}};
    for (const auto& list : trackedLists) {
        // The tracking data of a mask that is switched off is not read, so it neither costs
        // anything per moment nor marks the effects as moving.
        if (!visual.value(list.flag).toBool(false))
            continue;
        const QJsonObject tracking = visual.value(list.tracking).toObject();
        for (auto it = tracking.constBegin(); it != tracking.constEnd(); ++it) {
            const QJsonObject shape = it.value().toObject();
            // The two directions have separate samples, and a shape tracked in only one of them
            // gets a single axis.
            for (const bool y : {false, true}) {
                const QJsonArray samples = shape.value(y ? QLatin1String("y") : QLatin1String("x")).toArray();
                if (samples.isEmpty())
                    continue;
                LookKeyframes::TrackedAxis axis;
                axis.family = list.family;
                axis.shape = it.key();
                axis.y = y;
                // Tracking samples blend linearly whatever they hold; a sample without a number reads 0.
                axis.samples = keyframeTrack(QString(), samples);
                axis.samples.numeric.fill(true);
                // Puts the key together in the form maskTarget takes apart, such as "mask:a:x", to
                // find keyframes of the same position.
                const QString key = list.prefix + it.key() + (y ? QLatin1String(":y") : QLatin1String(":x"));
                for (qsizetype t = 0; t < keyframes.m_tracks.size(); ++t) {
                    // Kept as an index into m_tracks, so that list must not be reordered or
                    // shortened afterwards.
                    if (keyframes.m_tracks.at(t).keys.property == key)
                        axis.keyed = t;
                }
                // The stored position, which applyTracking uses when the shape's position has no
                // keyframes.
                axis.base = visual.value(key).toDouble(0.0);
                keyframes.m_tracking.append(std::move(axis));
                keyframes.m_movesEffects = true;
            }
        }
    }

    // The parsed entries are kept, so the moments do not read the JSON again.
    keyframes.m_effects = clipEffectEntries(visual.value(QLatin1String("clipEffects")));
    if (!keyframes.m_effects.isEmpty()) {
        keyframes.m_movesEffects = true;
        keyframes.m_movesPlacement = true;
    }

    // The mere presence of either key is enough, even if its value is empty.
    keyframes.m_textMoves
        = visual.contains(QLatin1String("textAnimations")) || visual.contains(QLatin1String("textTrackData"));
    if (keyframes.m_textMoves) {
        keyframes.m_textMotion = textMotion(visual);
        // Text animations and tracking move the layer's place and fade.
        keyframes.m_movesPlacement = true;
    }
    // Tells whether the key is there, not whether it holds effects: an empty list counts as well,
    // although m_effects is then empty. The text layer's opacity takes this into account.
    keyframes.m_effectsKey = visual.contains(QLatin1String("clipEffects"));
    return keyframes;
}

LookKeyframes lookKeyframes(const QJsonObject& visual)
{
    return LookKeyframes::prepared(visual, false);
}

LookKeyframes textLayerKeyframes(const QJsonObject& visual)
{
    return LookKeyframes::prepared(visual, true);
}

// True when the shared radius or at least one single corner has keys; a corner radius that is only
// stored does not count.
bool PlacementKeyframes::cornersKeyed() const
{
    return !m_radius.isEmpty()
        || std::any_of(m_corners.begin(), m_corners.end(), [](const KeyframeTrack& own) { return !own.isEmpty(); });
}

bool PlacementKeyframes::moving() const
{
    // Asks about position, scale and rotation alone. Keys on the opacity or the radii do not make
    // the placement move.
    return !m_x.isEmpty() || !m_y.isEmpty() || !m_scaleX.isEmpty() || !m_scaleY.isEmpty() || !m_rotation.isEmpty();
}

PlacementKeyframes PlacementKeyframes::fadeOnly() const
{
    // Starts empty, so all tracks but the opacity's are left behind, and m_any is worked out again
    // for what remains.
    PlacementKeyframes fade;
    fade.m_opacity = m_opacity;
    fade.m_any = !m_opacity.isEmpty();
    return fade;
}

PlacementKeyframes placementKeyframes(const QJsonObject& visual)
{
    ReadTracks read = readTracks(visual, false);
    PlacementKeyframes result;
    // Counts every keyed property of the document, including those that none of the slots below
    // keep.
    result.m_any = !read.tracks.isEmpty();
    result.m_ownCorners = read.ownCorners;
    // The tracks the filter graph draws, besides each corner's; it draws no other property from keys.
    const std::pair<Target, KeyframeTrack PlacementKeyframes::*> plain[] = {{Target::X, &PlacementKeyframes::m_x},
        {Target::Y, &PlacementKeyframes::m_y}, {Target::ScaleX, &PlacementKeyframes::m_scaleX},
        {Target::ScaleY, &PlacementKeyframes::m_scaleY}, {Target::Rotation, &PlacementKeyframes::m_rotation},
        {Target::Opacity, &PlacementKeyframes::m_opacity}, {Target::Radius, &PlacementKeyframes::m_radius}};
    for (Track& track : read.tracks) {
        // The keys can be moved out here, because Corner does not appear among the plain targets
        // and the loop below will not touch the same track again.
        if (track.target == Target::Corner)
            result.m_corners[size_t(track.index)] = std::move(track.keys);
        for (const auto& [kind, slot] : plain) {
            if (track.target == kind)
                result.*slot = std::move(track.keys);
        }
    }
    return result;
}

// The largest distance from zero that the property reaches, or that of `plain` when it has no
// keys. Looking at the keys is enough for a linear track, since a value between two keys never
// lies beyond both of them. Keys of -30 and 20 give 30.
double largestMagnitude(const KeyframeTrack& keys, double plain)
{
    if (keys.isEmpty())
        return std::abs(plain);
    double largest = 0;
    for (const double value : keys.numbers)
        largest = std::max(largest, std::abs(value));
    return largest;
}

} // namespace tesk
