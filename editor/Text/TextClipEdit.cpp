/*
 * Applies a map of field values to one text clip inside a project and answers whether the edit was
 * taken. An edit made by dragging on the shown frame first passes through frameMeasuredValues,
 * which turns measured numbers into stored ones; editTextClip then writes style, placement, text,
 * timing, highlights and font size in that order. The edit writes straight into the project it is
 * given and can refuse after earlier fields were written, so callers hand it a copy and keep that
 * copy on success.
 */
#include "editor/Text/TextClipEdit.h"

#include "model/settings/Keyframes.h"
#include "model/settings/TextMotion.h"
#include "model/settings/TextStyle.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

// In a clip's visual document this entry is an object that maps a field name to its array of
// {time, value} keyframes, with times counted from the clip's start.
const QString kKeys = QStringLiteral("keys");
const QString kTime = QStringLiteral("time");
const QString kValue = QStringLiteral("value");
const QString kScaleX = QStringLiteral("scaleX");
const QString kScaleY = QStringLiteral("scaleY");
const QString kX = QStringLiteral("x");
const QString kY = QStringLiteral("y");
const QString kRotation = QStringLiteral("rotation");

// Drops the markers before the new start and keeps the others at their timeline places.
void shiftMarkers(QList<qint64>& markers, qint64 delta)
{
    // The binary search needs the markers in ascending order. With markers 200, 500, 900 and a
    // delta of 400, the 200 is erased and the rest become 100 and 500. A negative delta erases
    // nothing here and moves the markers later within the clip.
    const auto first = std::lower_bound(markers.begin(), markers.end(), delta);
    markers.erase(markers.begin(), first);
    for (qint64& marker : markers)
        marker -= delta;
}

} // namespace

// The names here and the branches of textTransformField must match: editTextClip dereferences the
// returned field without a null check because it passes names from this list.
const QStringList& textTransformKeys()
{
    static const QStringList keys{kScaleX, kScaleY, kX, kY, kRotation};
    return keys;
}

double* textTransformField(ClipTransform& transform, const QString& key)
{
    if (key == kScaleX)
        return &transform.scaleX;
    if (key == kScaleY)
        return &transform.scaleY;
    if (key == kX)
        return &transform.x;
    if (key == kY)
        return &transform.y;
    if (key == kRotation)
        return &transform.rotation;
    return nullptr;
}

// The pointer leads into project.texts, so it must not be used after clips are added to or removed
// from that list.
TextClip* findTextClip(Project& project, const QString& id)
{
    for (TextClip& clip : project.texts) {
        if (clip.id == id)
            return &clip;
    }
    return nullptr;
}

const TextClip* findTextClip(const Project& project, const QString& id)
{
    for (const TextClip& clip : project.texts) {
        if (clip.id == id)
            return &clip;
    }
    return nullptr;
}

bool textClipCovers(const TextClip& clip, qint64 time)
{
    return time >= clip.startMs && time < clip.startMs + clip.durationMs;
}

QVariantMap frameMeasuredValues(const Project& project, const QString& id, const QVariantMap& values, qint64 playhead)
{
    if (!values.value(QStringLiteral("frameEdit")).toBool())
        return values;
    const TextClip* clip = findTextClip(project, id);
    if (!clip)
        return values;
    // Evaluation runs on clip time, so the playhead is taken relative to the clip's start.
    const qint64 t = playhead - clip->startMs;
    const double width = project.canvasWidth;
    const double height = project.canvasHeight;
    const ClipTransform full = evaluatedTransform(clip->transform, t, width, height);
    // The copy loses the three entries that add motion on top; whatever else the visual document
    // holds, keyframes included, still counts in the base.
    ClipTransform plain = clip->transform;
    for (const char* key : {"textAnimations", "textTrackData", "clipEffects"})
        plain.visual.remove(QLatin1String(key));
    const ClipTransform base = evaluatedTransform(plain, t, width, height);

    QVariantMap result = values;
    // A key that is absent from the values stays absent, so the later edit does not touch that
    // field.
    const auto convert = [&](const QString& key, const auto& rule) {
        const auto it = result.find(key);
        if (it != result.end())
            *it = rule(it->toDouble());
    };
    // Offsets add up, so the added motion is subtracted. With a shown x of 120, a base x of 100
    // and a measured 150, the stored value becomes 130.
    convert(kX, [&](double v) { return v - full.x + base.x; });
    convert(kY, [&](double v) { return v - full.y + base.y; });
    convert(kRotation, [&](double v) { return v - full.rotation + base.rotation; });
    // Scales multiply, so the measured value is divided by the shown scale. With a base of 1, a
    // shown 1.5 and a measured 3, the result is 2. The tiny floor keeps a shown scale of zero from
    // dividing by zero.
    convert(kScaleX, [&](double v) { return base.scaleX * v / std::max(full.scaleX, 0.000001); });
    convert(kScaleY, [&](double v) { return base.scaleY * v / std::max(full.scaleY, 0.000001); });
    return result;
}

// Relies on the keys being in time order already and copies them in one pass. Setting time 500 in
// 0, 500, 1000 copies 0, puts the new entry before the old 500, skips that old one and copies
// 1000. An empty list gives just the new entry.
QJsonArray upsertKeyframe(const QJsonArray& keys, qint64 time, const QJsonValue& value)
{
    const QJsonObject entry{{kTime, time}, {kValue, value}};
    QJsonArray result;
    bool inserted = false;
    for (const QJsonValue& key : keys) {
        const qint64 at = key.toObject().value(kTime).toInteger();
        if (!inserted && at >= time) {
            result.append(entry);
            inserted = true;
        }
        if (inserted && at == time)
            continue;
        result.append(key);
    }
    // Reached without an insertion when each existing key is earlier than the new time, so the
    // entry goes last.
    if (!inserted)
        result.append(entry);
    return result;
}

TextClipEditResult editTextClip(Project& target, const QString& id, const QVariantMap& values, qint64 playhead)
{
    TextClip* found = findTextClip(target, id);
    if (!found)
        return TextClipEditResult::NoClip;
    TextClip& clip = *found;
    if (target.textLaneLocked(clip.lane))
        return TextClipEditResult::Refused;
    // Both values are taken before the start can change below, so keyframes land at the playhead's
    // place in the clip as it was before this edit.
    const qint64 t = playhead - clip.startMs;
    const bool inside = textClipCovers(clip, playhead);
    QJsonObject& visual = clip.transform.visual;

    if (values.contains(QStringLiteral("style"))) {
        const QJsonObject style = QJsonObject::fromVariantMap(values.value(QStringLiteral("style")).toMap());
        QJsonObject keys = visual.value(kKeys).toObject();
        for (auto it = style.constBegin(); it != style.constEnd(); ++it) {
            // Values are checked and written one by one, so a refusal can leave earlier style
            // values in the project.
            if (!validTextStyleValue(it.key(), it.value()))
                return TextClipEditResult::Refused;
            visual.insert(it.key(), it.value());
            // A field without keyframes does not gain one here: the plain value is enough for it.
            // A field that has them gets one at the playhead, since its keyframes decide what is
            // shown.
            if (inside && keys.contains(it.key()))
                keys.insert(it.key(), upsertKeyframe(keys.value(it.key()).toArray(), t, it.value()));
        }
        visual.insert(kKeys, keys);
    }

    bool anyTransform = false;
    for (const QString& key : textTransformKeys()) {
        if (!values.contains(key))
            continue;
        bool ok = false;
        // The conversion also accepts numeric text, which can spell infinity or not-a-number, so
        // finiteness is checked separately.
        const double number = values.value(key).toDouble(&ok);
        if (!ok || !std::isfinite(number))
            return TextClipEditResult::Refused;
        *textTransformField(clip.transform, key) = number;
        anyTransform = true;
    }
    if (anyTransform) {
        // Read again from the document because the style branch may have just stored new keyframes
        // there.
        QJsonObject keys = visual.value(kKeys).toObject();
        for (const QString& key : textTransformKeys()) {
            if (values.contains(key) && inside && keys.contains(key))
                keys.insert(
                    key, upsertKeyframe(keys.value(key).toArray(), t, *textTransformField(clip.transform, key)));
        }
        if (!keys.isEmpty())
            visual.insert(kKeys, keys);
    }

    if (values.contains(QStringLiteral("uniform")))
        clip.transform.uniform = values.value(QStringLiteral("uniform")).toBool();
    // Uniform scaling copies the edited axis to the other one, and the horizontal scale wins when
    // both are given: 2 and 3 become 2 and 2. Without a scale in the values the stored pair stays
    // as it is.
    if (clip.transform.uniform) {
        const bool x = values.contains(kScaleX);
        const bool y = values.contains(kScaleY);
        if (x)
            clip.transform.scaleY = clip.transform.scaleX;
        else if (y)
            clip.transform.scaleX = clip.transform.scaleY;
    }

    if (values.contains(QStringLiteral("text")))
        clip.text = values.value(QStringLiteral("text")).toString();

    const qint64 oldStart = clip.startMs;
    const bool start = values.contains(QStringLiteral("start"));
    const bool length = values.contains(QStringLiteral("length"));
    // Starts true because a conversion that is not asked for leaves it untouched.
    bool ok = true;
    if (start)
        clip.startMs = values.value(QStringLiteral("start")).toLongLong(&ok);
    if (!ok)
        return TextClipEditResult::Refused;
    if (length)
        clip.durationMs = values.value(QStringLiteral("length")).toLongLong(&ok);
    if (!ok)
        return TextClipEditResult::Refused;
    // Only a start moved later counts as cut from the front: from 1000 to 1400 passes 400, while
    // from 1000 to 600, or a length alone, passes 0.
    if (length)
        adjustTextMotion(clip, std::max<qint64>(0, clip.startMs - oldStart));
    // A start together with a length is a trim, so markers are shifted to stay put on the
    // timeline. A start alone moves the whole clip, and its markers travel along because they
    // count from the clip's start.
    if (start && length && clip.startMs != oldStart)
        shiftMarkers(clip.markers, clip.startMs - oldStart);

    if (values.contains(QStringLiteral("highlights"))) {
        // The given list replaces the old one; blank words and repeats are dropped after trimming.
        clip.highlights.clear();
        for (const QVariant& entry : values.value(QStringLiteral("highlights")).toList()) {
            const QString word = entry.toString().trimmed();
            if (!word.isEmpty() && !clip.highlights.contains(word))
                clip.highlights.append(word);
        }
    }

    if (values.contains(QStringLiteral("fontSize"))) {
        clip.fontSize = values.value(QStringLiteral("fontSize")).toDouble(&ok);
        if (!ok)
            return TextClipEditResult::Refused;
    }
    return TextClipEditResult::Edited;
}

bool textEditChangesLists(const QVariantMap& values)
{
    for (const char* key : {"text", "start", "length", "highlights", "fontSize"}) {
        if (values.contains(QLatin1String(key)))
            return true;
    }
    return false;
}

} // namespace tesk
