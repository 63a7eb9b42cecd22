/*
 * Works out which clips the monitor shows at a time and how each one looks. MonitorLayerCache
 * prepares once per project state: spans for finding clips, rows holding the time-independent part
 * of each layer, and checks for deciding on composition. layersAt then fills in the values of the
 * moment, reusing its last choice of rows while the time stays between the same clip edges. The
 * free functions answer the same questions without a lasting cache, and the map functions turn
 * layers into variant values.
 */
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
#include <limits>

namespace tesk {

namespace {

// The clip's settings change the evaluated transform with time.
bool timedSettings(const QJsonObject& visual)
{
    if (visual.isEmpty())
        return false;
    // Presence of a key is what counts, not its value: a stored "gradeBeatEnabled" of false still
    // makes the clip timed. That costs extra work per tick but does not change the result.
    for (const char* key : {"keys", "gradeBeatEnabled", "maskTracking", "gradeMaskTracking", "clipEffects",
             "textAnimations", "textTrackData"}) {
        if (visual.contains(QLatin1String(key)))
            return true;
    }
    return false;
}

// The look must be computed before the transform is moved into the layer, since the move may leave
// `evaluated` empty.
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
    // A code animation takes the size of the canvas; its asset's size is not used.
    layer.width = code ? shown.canvasWidth : asset.width;
    layer.height = code ? shown.canvasHeight : asset.height;
    layer.fps = asset.frameRate;
    layer.still = asset.stillImage;
    layer.inPoint = clip.inMs;
    layer.outPoint = clip.outMs;
    layer.reversed = clip.reversed;
    layer.liveSpeed = live;
    // With live speed, a set "sourceReversed" flips the clip's direction: reversed twice plays
    // forward. Without live speed the flag is ignored.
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

// Sorts the reasons for composition by cost. `composed` holds whatever the look, `settingsCompose`
// comes from the settings document, and `settings` tells that the look is still worth checking
// because settings exist at all.
MonitorLayerCache::ClipRule clipRule(const Clip& clip)
{
    const QJsonObject& visual = clip.transform.visual;
    MonitorLayerCache::ClipRule rule;
    rule.composed = !clip.codeAnimation.isEmpty() || liveSpeed(clip.timing) || clip.adjustmentLayer();
    rule.settings = !visual.isEmpty();
    rule.settingsCompose = !visual.value(QStringLiteral("clipEffects")).toArray().isEmpty() || hasMatteEffects(visual)
        || visual.value(QStringLiteral("deformEnabled")).toBool()
        || visual.value(QStringLiteral("shadowEnabled")).toBool() || drawnStroke(visual);
    return rule;
}

// The look asks for composition by its opacity, blending or corners over their defaults.
bool lookComposes(const VisualLook& look)
{
    // Opacity and blend mode count only while blending is enabled.
    if (look.blendEnabled && (look.opacity != settings::kOpacityDefault || look.blendMode != u"normal"))
        return true;
    // Corners are compared with the shared radius, not with zero: radius 12 with four corners of
    // 12 is plain, but one corner of 0 asks for composition.
    return std::any_of(
        look.corners.cbegin(), look.corners.cend(), [&look](double corner) { return corner != look.radius; });
}

// Whether the clips shown at `time` ask for composition beyond one plain picture.
// `forEachSpan(visit)` calls `visit(clip, start, end)` for each clip of a visible lane that is on,
// in clip list order, until it returns true; `ruleOf(clip)` gives a clip's rule, `lookAt(clip,
// keyTime)` its look at a moment of its keyframe clock and `filterOf(clip)` whether it is a filter layer.
template <typename ForEachSpan, typename RuleOf, typename LookAt, typename FilterOf>
bool compositionNeeded(const ForEachSpan& forEachSpan, const Project& shown, qint64 time, const RuleOf& ruleOf,
    const LookAt& lookAt, const FilterOf& filterOf)
{
    int visible = 0;
    qint64 spanStart = 0;
    qint64 spanEnd = 0;
    bool composed = false;
    forEachSpan([&](int index, qint64 start, qint64 end) {
        // The end is exclusive, so at a cut only the following clip counts.
        if (start > time || time >= end)
            return false;
        const MonitorLayerCache::ClipRule& rule = ruleOf(index);
        // A second visible clip is enough by itself. The count is not raised when the rule already
        // decides, which is harmless because the visit stops there.
        composed = rule.composed || ++visible == 2;
        if (composed)
            return true;
        spanStart = start;
        spanEnd = end;
        // The keyframe clock starts at the clip's in point. A clip placed at 5000 with in point
        // 2000 has key time 2500 at time 5500.
        const qint64 keyTime = shown.clips.at(index).inMs + time - start;
        composed = rule.settings && (rule.settingsCompose || lookComposes(lookAt(index, keyTime)));
        return composed;
    });
    // From here on exactly one clip is visible and it needs no composition by itself; with none
    // visible the answer is false.
    if (composed || visible != 1)
        return composed;
    // A filter layer next to the one picture grades it somewhere in its span.
    forEachSpan([&](int index, qint64 start, qint64 end) {
        // Overlap with the picture's span is tested, not cover of `time`. For a picture from 0 to
        // 4000 and a filter from 3000 to 5000, composition is already needed at 1000.
        composed = start < spanEnd && end > spanStart && filterOf(index);
        return composed;
    });
    return composed;
}

// The eight transform values of the plain picture's placement.
QVariantMap placementMap(const VisualLook& look)
{
    return {
        {QStringLiteral("x"), look.x},
        {QStringLiteral("y"), look.y},
        {QStringLiteral("rotation"), look.rotation},
        {QStringLiteral("scaleX"), look.scaleX},
        {QStringLiteral("scaleY"), look.scaleY},
        {QStringLiteral("radius"), look.radius},
        {QStringLiteral("uniform"), look.uniform},
        {QStringLiteral("mirror"), look.mirror},
    };
}

// Evaluates the whole settings document for one moment, for callers that have no prepared motion.
VisualLook evaluatedLook(const Clip& clip, qint64 keyTime, const Project& shown)
{
    return visualLook(evaluatedTransform(clip.transform, keyTime, shown.canvasWidth, shown.canvasHeight));
}

} // namespace

// Fills in what depends on the moment. For a timed row the layer must be a fresh copy of the row's
// layer, because the keyframes are applied on top of the look it brings.
void MonitorLayerCache::placeInTime(
    MonitorLayer& layer, const Row& row, const Clip& clip, qint64 clipTime, const Project& shown)
{
    // The out point is exclusive, hence the 1: with in 1000 and out 3000, a reversed clip begins
    // at 2999 and a forward one at 1000.
    const qint64 mediaTime = clip.reversed ? clip.outMs - 1 - clipTime : clip.inMs + clipTime;
    layer.sourceRate = layer.liveSpeed ? row.speed.rateAt(mediaTime) : 1.0;
    // With live speed, the clip's media moment is mapped through its speed to the position in the
    // source; the cutout time keeps the unmapped moment.
    layer.position = layer.liveSpeed ? qint64(row.speed.mediaTime(mediaTime)) : mediaTime;
    layer.cutoutFrameTime = mediaTime;
    if (!row.timed)
        return;
    // Keyframes run forward even when the clip is reversed, so this does not reuse `mediaTime`.
    const qint64 keyTime = clip.inMs + clipTime;
    layer.keyTime = keyTime;
    // `motion` is set here: prepare makes it for timed clips that are enabled, and rows exist for
    // enabled clips only.
    row.motion->keyframes.apply(layer.look, layer.transform, keyTime, shown.canvasWidth, shown.canvasHeight);
    layer.effectsActive = !layer.look.effects.passes.isEmpty();
}

// Compares exactly the parts that prepare copies. If preparation starts to depend on another part
// of the project, it must be added in both places, or stale rows would be served.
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
    // No time has been answered for the new rows yet; -1 keeps layersAt from reusing the old
    // coverage.
    m_lastTime = -1;
    m_last.clear();
    m_spans.clear();
    m_rows.clear();
    m_checks.clear();
    m_checks.reserve(shown.clips.size());
    for (int i = 0; i < shown.clips.size(); ++i) {
        const Clip& clip = shown.clips.at(i);
        // Made for disabled and hidden clips too, so that a clip's index is also the index of its
        // check.
        Check& check = m_checks.emplace_back();
        check.rule = clipRule(clip);
        check.look = visualLook(clip.transform);
        check.timed = timedSettings(clip.transform.visual);
        // Each tick moves the look of the stored settings by their typed tracks, without
        // evaluating the settings document again.
        if (check.timed && clip.enabled)
            check.motion = layerMotion(clip.transform, QSize(shown.canvasWidth, shown.canvasHeight));
        if (!clip.enabled || !shown.track(false, clip.lane).visible)
            continue;
        Span span;
        span.start = shown.startOf(i);
        span.end = span.start + clip.length();
        span.lane = clip.lane;
        span.clip = i;
        // Marks clips that may become the main clip of a positioned project; code animations and
        // filters may not.
        span.candidate = clip.codeAnimation.isEmpty() && !check.look.filter;
        m_spans.append(span);
        // A clip without its asset keeps its span, so it still counts for composition and for the
        // coverage limits, but it yields no layer.
        const Asset* asset = shown.asset(clip.assetId);
        if (!asset)
            continue;
        Row row;
        row.start = span.start;
        row.clip = i;
        row.timed = check.timed;
        row.layer = baseLayer(shown, clip, *asset);
        if (row.layer.liveSpeed)
            row.speed = ClipSpeed(clip.timing);
        row.motion = check.motion;
        if (row.motion) {
            // The layer starts from the stored look and transform; placeInTime moves a copy of
            // them to the wanted moment.
            row.layer.look = row.motion->look;
            row.layer.transform = clip.transform;
            row.layer.motion = row.motion;
        } else {
            // Nothing in the settings changes with time: the stored transform is every moment's.
            setLook(row.layer, clip.transform);
        }
        m_rows.append(std::move(row));
    }
    // Lower lanes come first, and the stable sort keeps clip list order within a lane. This is the
    // order of the layers handed out.
    std::stable_sort(m_rows.begin(), m_rows.end(),
        [&shown](const Row& a, const Row& b) { return shown.clips.at(a.clip).lane < shown.clips.at(b.clip).lane; });
    // Built after the sort, because sorting changes the row numbers. Spans without a row get -1.
    QHash<int, int> rowOfClip;
    for (int r = 0; r < m_rows.size(); ++r)
        rowOfClip.insert(m_rows.at(r).clip, r);
    for (Span& span : m_spans)
        span.row = rowOfClip.value(span.clip, -1);
}

// The result is a reference to the cache's own list, overwritten by later calls; copy it to keep
// it.
const MonitorLayers& MonitorLayerCache::layersAt(const Project& shown, qint64 time)
{
    if (!sameSource(shown))
        prepare(shown);
    else if (time == m_lastTime)
        return m_last;
    // Between the nearest clip edges the same rows stay covered. With clips from 0 to 4000 and
    // 3000 to 6000, a search at 3500 holds from 3000 up to but not including 4000.
    const bool sameSpans = m_lastTime >= 0 && m_coveredFrom <= time && time < m_coveredUntil;
    m_lastTime = time;
    // The main clip of a positioned project: the top lane's first candidate covering the time.
    int primary = -1;
    if (sameSpans) {
        if (!shown.positioned)
            primary = shown.clipAt(time);
        // Layer i belongs to the i-th covering row, since the search below fills both lists in the
        // same order.
        for (qsizetype i = 0; i < m_last.size(); ++i) {
            const Row& row = m_rows.at(m_covering.at(i));
            MonitorLayer& layer = m_last[i];
            // Read before the layer is replaced below, as the row's stored layer does not carry
            // this moment's choice. In a positioned project the choice cannot change while the
            // same spans are covered.
            const bool main = shown.positioned ? layer.primary : row.clip == primary;
            // A timed look is moved from the stored one at each time; a still one stays.
            if (row.timed)
                layer = row.layer;
            layer.primary = main;
            placeInTime(layer, row, shown.clips.at(row.clip), time - row.start, shown);
        }
        return m_last;
    }
    m_last.clear();
    m_covering.clear();
    m_coveredFrom = std::numeric_limits<qint64>::min();
    m_coveredUntil = std::numeric_limits<qint64>::max();
    int primaryLane = 0;
    for (const Span& span : std::as_const(m_spans)) {
        // A clip still to come limits how long this answer holds, and one already over limits how
        // far back it reaches.
        if (span.start > time) {
            m_coveredUntil = std::min(m_coveredUntil, span.start);
            continue;
        }
        if (time >= span.end) {
            m_coveredFrom = std::max(m_coveredFrom, span.end);
            continue;
        }
        m_coveredFrom = std::max(m_coveredFrom, span.start);
        m_coveredUntil = std::min(m_coveredUntil, span.end);
        if (span.row >= 0)
            m_covering.append(span.row);
        // The strict comparison keeps the first candidate in clip list order when several share
        // the top lane.
        if (span.candidate && (primary < 0 || span.lane > primaryLane)) {
            primary = span.clip;
            primaryLane = span.lane;
        }
    }
    // The coverage limits are set by now, so later times within the same gap return the empty list
    // without a new search.
    if (m_covering.isEmpty())
        return m_last;
    // Projects that are not positioned take the main clip from clipAt, replacing the choice made
    // by lanes.
    if (!shown.positioned)
        primary = shown.clipAt(time);
    // Rows were collected in clip order; sorting their numbers brings back the lane order made in
    // prepare.
    std::sort(m_covering.begin(), m_covering.end());
    for (const int r : std::as_const(m_covering)) {
        const Row& row = m_rows.at(r);
        MonitorLayer& layer = m_last.emplace_back(row.layer);
        layer.primary = row.clip == primary;
        placeInTime(layer, row, shown.clips.at(row.clip), time - row.start, shown);
    }
    return m_last;
}

// For a single moment. The layers are copied into the result before the local cache goes away.
MonitorLayers monitorLayers(const Project& shown, qint64 time)
{
    MonitorLayerCache cache;
    return cache.layersAt(shown, time);
}

// Gives the settings as they stand at the layer's moment. With motion they are evaluated from the
// stored transform at the layer's key time; without it the layer's transform already holds for
// every moment.
QJsonObject monitorLayerSettings(const MonitorLayer& layer)
{
    QJsonObject settings = layer.motion ? transformJson(evaluatedTransform(layer.motion->stored, layer.keyTime,
                               layer.motion->canvas.width(), layer.motion->canvas.height()))
                                        : transformJson(layer.transform);
    // The values are those of one moment, so the keyframes they came from are left out.
    settings.remove(QStringLiteral("keys"));
    // Keyed opacity moves the look alone; the transform's document keeps a prepared moment's.
    settings.insert(QStringLiteral("opacity"), layer.look.placement.opacity);
    return settings;
}

QVariantMap monitorLayerMap(const MonitorLayer& layer)
{
    QJsonObject json = monitorLayerSettings(layer);
    // These five are taken out before the conversion so that they remain JSON values in the map
    // instead of becoming nested variant maps and lists. A missing one is put back as an empty
    // object or array.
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
    // Under software rendering a clip at the time is reason enough, and the clip's settings are
    // not looked at.
    if (softwareRendering)
        return shown.clipAt(time) >= 0;
    // Leaves out the same clips as prepare does, disabled ones and those on hidden lanes, so that
    // both ways of asking agree.
    const auto forEachSpan = [&shown](const auto& visit) {
        for (int i = 0; i < shown.clips.size(); ++i) {
            const Clip& clip = shown.clips.at(i);
            if (!clip.enabled || !shown.track(false, clip.lane).visible)
                continue;
            const qint64 start = shown.startOf(i);
            if (visit(i, start, start + clip.length()))
                return;
        }
    };
    // Declared outside the lambda because the lambda returns a reference to it. Each call
    // overwrites it, so a rule is good only until the next one is asked for.
    MonitorLayerCache::ClipRule rule;
    return compositionNeeded(
        forEachSpan, shown, time,
        [&](int clip) -> const MonitorLayerCache::ClipRule& {
            rule = clipRule(shown.clips.at(clip));
            return rule;
        },
        [&](int clip, qint64 keyTime) { return evaluatedLook(shown.clips.at(clip), keyTime, shown); },
        [&](int clip) { return shown.clips.at(clip).filterLayer(); });
}

QVariantMap plainPreviewTransform(const Project& shown, qint64 time)
{
    const int index = shown.clipAt(time);
    if (index < 0)
        return placementMap(VisualLook());
    const Clip& clip = shown.clips.at(index);
    // Turns timeline time into key time: at 5500, a clip that starts at 5000 with in point 2000 is
    // evaluated at 2500.
    return placementMap(evaluatedLook(clip, time + clip.inMs - shown.startOf(index), shown));
}

VisualLook MonitorLayerCache::lookAt(int index, qint64 keyTime, const Project& shown) const
{
    const Check& check = m_checks.at(index);
    // When no keyframe moves the placement, the look made in prepare holds for every moment.
    if (!check.motion || !check.motion->keyframes.movesPlacement())
        return check.look;
    // Look and transform are copied because `apply` changes them; the prepared motion is shared
    // with the rows and must keep its stored values.
    LayerLook look = check.motion->look;
    ClipTransform transform = check.motion->stored;
    check.motion->keyframes.apply(look, transform, keyTime, shown.canvasWidth, shown.canvasHeight);
    return look.placement;
}

bool MonitorLayerCache::presentationNeeded(const Project& shown, qint64 time, bool softwareRendering)
{
    if (softwareRendering)
        return shown.clipAt(time) >= 0;
    if (!sameSource(shown))
        prepare(shown);
    // The spans already leave out disabled clips and hidden lanes, and they keep clip list order,
    // as compositionNeeded expects.
    const auto forEachSpan = [this](const auto& visit) {
        for (const Span& span : std::as_const(m_spans)) {
            if (visit(span.clip, span.start, span.end))
                return;
        }
    };
    return compositionNeeded(
        forEachSpan, shown, time, [this](int clip) -> const ClipRule& { return m_checks.at(clip).rule; },
        [&](int clip, qint64 keyTime) { return lookAt(clip, keyTime, shown); },
        [this](int clip) { return m_checks.at(clip).look.filter; });
}

QVariantMap MonitorLayerCache::plainPreviewTransform(const Project& shown, qint64 time)
{
    // Asked first, so a moment without a clip gets the default placement without preparing the
    // cache.
    const int index = shown.clipAt(time);
    if (index < 0)
        return placementMap(VisualLook());
    if (!sameSource(shown))
        prepare(shown);
    return placementMap(lookAt(index, time + shown.clips.at(index).inMs - shown.startOf(index), shown));
}

} // namespace tesk
