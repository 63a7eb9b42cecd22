/*
 * Turns the selected text clips into one map of evaluated style values and keeps the last map, so
 * an unchanged read costs no evaluation. One id goes through readSingle and several through
 * readSeveral; each has its own cache slot, so going from one kind of selection to the other
 * discards neither. Both build with flattened(), which evaluates a clip's transform at clip time
 * and fills the gaps from textPageDefaults(). The slots hold implicitly shared copies of the
 * project's lists, and comparing data pointers with them shows cheaply whether the project was
 * edited.
 */
#include "editor/Text/TextStyleView.h"

#include "editor/Text/TextClipEdit.h"
#include "model/settings/GraphicStyle.h"
#include "model/settings/Keyframes.h"
#include "model/settings/TextStyle.h"
#include "model/settings/VisualSettings.h"

#include <QFontInfo>
#include <QGuiApplication>

#include <algorithm>

namespace tesk {

namespace {

const QString kAvailable = QStringLiteral("available");
const QString kCanKeyframe = QStringLiteral("canKeyframe");
const QString kMixed = QStringLiteral("mixed");
const QString kTextFont = QStringLiteral("textFont");
const QString kTextFontSize = QStringLiteral("textFontSize");

QVariantMap unavailable()
{
    return {{kAvailable, false}, {kCanKeyframe, false}};
}

qint64 clipTime(const TextClip& clip, qint64 playhead)
{
    // A playhead before the clip reads the style at its start: for a clip starting at 5000,
    // playhead 3000 gives 0 and 6500 gives 1500. There is no upper limit.
    return std::max<qint64>(0, playhead - clip.startMs);
}

} // namespace

const QJsonObject& textPageDefaults()
{
    static const QJsonObject defaults = [] {
        QJsonObject all = textStyleDefaults();
        const QJsonObject graphic = graphicStyleDefaults();
        // insert() replaces, so a graphic default wins over a text default of the same key.
        for (auto it = graphic.constBegin(); it != graphic.constEnd(); ++it)
            all.insert(it.key(), it.value());
        return all;
    }();
    return defaults;
}

QJsonObject flattened(const TextClip& clip, qint64 time)
{
    ClipTransform plain = clip.transform;
    for (const char* key : {"textAnimations", "textTrackData", "clipEffects"})
        plain.visual.remove(QLatin1String(key));
    // The evaluated document overwrites the defaults and the clip's font size: filling in only
    // what it lacks gives the same document with far fewer insertions.
    QJsonObject result = transformJson(evaluatedTransform(plain, time, 1920, 1080));
    // This has to come before the defaults are filled in: a default font size would otherwise
    // claim the key and hide the clip's own.
    if (!result.contains(kTextFontSize))
        result.insert(kTextFontSize, clip.fontSize);
    const QJsonObject& defaults = textPageDefaults();
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
        if (!result.contains(it.key()))
            result.insert(it.key(), it.value());
    }
    return result;
}

QVariantMap TextStyleCache::read(const Project& project, const QStringList& ids, const TextStyleContext& context)
{
    if (ids.isEmpty())
        return unavailable();
    if (ids.size() == 1)
        return readSingle(project, ids.constFirst(), context);
    return readSeveral(project, ids, context);
}

QVariantMap TextStyleCache::readSingle(const Project& project, const QString& id, const TextStyleContext& context)
{
    // The family is part of the cache key because it stands in for an empty "textFont" further
    // down.
    const QString family = QGuiApplication::font().family();
    Single& s = m_single;
    // While the project's list is the one read last, the clip read then is still the first with
    // that id and has not changed; else it is looked up and compared field by field.
    const bool sameList = s.valid && s.id == id && s.texts.constData() == project.texts.constData()
        && s.texts.size() == project.texts.size();
    // The stored index is only usable while the storage and the length are those of the last
    // build.
    const TextClip* clip = sameList ? &project.texts.at(s.index) : findTextClip(project, id);
    if (!clip)
        return unavailable();
    // The lock comes from outside the text list, so it is compared even when the list is
    // unchanged.
    const bool locked = project.textLaneLocked(clip->lane);
    if (s.valid && s.id == id && s.family == family && s.playhead == context.playhead
        && s.canvasWidth == project.canvasWidth && s.canvasHeight == project.canvasHeight && s.locked == locked
        && s.busy == context.busy
        && (sameList
            || (s.transform == clip->transform && s.startMs == clip->startMs && s.durationMs == clip->durationMs
                && s.fontSize == clip->fontSize)))
        return s.result;

    ++m_builds;
    QVariantMap map = flattened(*clip, clipTime(*clip, context.playhead)).toVariantMap();
    map.insert(kAvailable, true);
    map.insert(kCanKeyframe, textClipCovers(*clip, context.playhead) && !locked && !context.busy);
    // QFontInfo names the family the platform really resolved, which may differ from the one the
    // application font asks for.
    if (map.value(kTextFont).toString().isEmpty())
        map.insert(kTextFont, QFontInfo(QGuiApplication::font()).family());

    s.valid = true;
    // Holding the list also keeps its address from being reused, so an equal data pointer really
    // means the same content.
    s.texts = project.texts;
    s.index = clip - project.texts.constData();
    s.id = id;
    s.family = family;
    s.transform = clip->transform;
    s.playhead = context.playhead;
    s.startMs = clip->startMs;
    s.durationMs = clip->durationMs;
    s.fontSize = clip->fontSize;
    s.canvasWidth = project.canvasWidth;
    s.canvasHeight = project.canvasHeight;
    s.locked = locked;
    s.busy = context.busy;
    s.result = map;
    return map;
}

QVariantMap TextStyleCache::readSeveral(const Project& project, const QStringList& ids, const TextStyleContext& context)
{
    Multi& m = m_multi;
    // Any edit of a text clip or track gives new storage and so a rebuild, even for clips outside
    // the selection. The ids are compared in order as well.
    if (m.valid && m.texts.constData() == project.texts.constData() && m.texts.size() == project.texts.size()
        && m.tracks.constData() == project.textTracks.constData() && m.tracks.size() == project.textTracks.size()
        && m.ids == ids && m.playhead == context.playhead && m.busy == context.busy)
        return m.result;

    ++m_builds;
    QVariantMap result;
    QStringList mixed;
    bool canKeyframe = !context.busy;
    bool found = false;
    for (const TextClip& clip : project.texts) {
        if (!ids.contains(clip.id))
            continue;
        const QVariantMap style = flattened(clip, clipTime(clip, context.playhead)).toVariantMap();
        if (!found) {
            result = style;
            found = true;
        } else {
            // Each further clip is compared with the first one found, whose values stay in the
            // map. Font sizes 40, 40 and 52 give 40, with "textFontSize" listed once in "mixed".
            for (auto it = style.constBegin(); it != style.constEnd(); ++it) {
                if (result.value(it.key()) != it.value() && !mixed.contains(it.key()))
                    mixed.append(it.key());
            }
        }
        // One clip that is off the playhead, locked or busy blocks keyframing for the whole
        // selection. The callback is tested first because calling an empty std::function throws.
        if (!textClipCovers(clip, context.playhead) || project.textLaneLocked(clip.lane)
            || (context.clipBusy && context.clipBusy(clip.id)))
            canKeyframe = false;
    }
    // With none of the ids left there is nothing to keyframe.
    result.insert(kAvailable, found);
    result.insert(kCanKeyframe, found && canKeyframe);
    result.insert(kMixed, mixed);

    m.valid = true;
    m.texts = project.texts;
    m.tracks = project.textTracks;
    m.ids = ids;
    m.playhead = context.playhead;
    m.busy = context.busy;
    m.result = result;
    return result;
}

} // namespace tesk
