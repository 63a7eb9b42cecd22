/*
 * Works out what the project would be after a library item is applied, on a copy that the caller
 * gets back in `out`. buildLibraryCandidate() finds the item's properties and name by kind, then
 * either restyles the clip named as target or makes a new text or layer clip, on a lane the
 * project has or on a new one. The steps change the copy as they go, so `out` is a finished
 * candidate only when the answer is true. The edited project itself is read and never written.
 * Callbacks in the context may be absent, and each use tests for that first.
 */
#include "editor/Resources/LibraryCandidates.h"

#include "editor/Canvas/AdjustmentLayers.h"
#include "editor/Canvas/GraphicShapes.h"
#include "editor/Resources/LibraryDropPlan.h"
#include "editor/Resources/TextDecoration.h"
#include "editor/Text/TextClipPlacement.h"
#include "editor/Text/TextLanes.h"
#include "model/ProjectValidAfter.h"
#include "model/settings/CodeAnimation.h"
#include "model/settings/ColorGrade.h"
#include "model/settings/GraphicStyle.h"
#include "model/settings/TextStyle.h"
#include "platform/LocalFiles.h"
#include "platform/PathIdentity.h"

#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <algorithm>

namespace tesk {

namespace {

const QString kKeys = QStringLiteral("keys");
// Properties of this colour section are not part of a grade: replaceGrade() neither removes nor
// sets their values.
const QString kIdentity = QStringLiteral("Identity");

bool oneOf(const QString& kind, std::initializer_list<const char*> kinds)
{
    return std::any_of(kinds.begin(), kinds.end(), [&](const char* name) { return kind == QLatin1String(name); });
}

// Kinds whose id is a catalogue resource that must be downloaded before use.
bool catalogueLook(const QString& kind)
{
    return oneOf(kind, {"adjustment", "filter", "sticker", "textpreset"});
}

// The folder of the canvas picture a layer of this use shows, below `base`.
std::pair<QString, QString> canvasPlace(const LibraryCandidateContext& context, const QString& kind, bool preview)
{
    // A preview keeps its canvas under the cache root, so trying out an item puts no canvas in the
    // project folder.
    if (preview)
        return {context.cacheRoot, QStringLiteral("LibraryPreview")};
    if (kind == QLatin1String("code-animation"))
        return {context.projectFolder, QStringLiteral("Media/CodeAnimations")};
    if (kind == QLatin1String("filter"))
        return {context.projectFolder, QStringLiteral("Media/Filters")};
    return {context.projectFolder, QStringLiteral("Media/Adjustments")};
}

// Restyles the text clip `target` in place. A graphic, a clip on a locked lane or a busy clip is
// passed over, which ends in false just like an unknown id. Without a clipBusy callback no clip
// counts as busy.
bool onTextTarget(
    LibraryCandidate& out, const QString& target, const QJsonObject& properties, const LibraryCandidateContext& context)
{
    Project& project = out.project;
    for (TextClip& clip : project.texts) {
        if (clip.id != target || isGraphic(clip) || project.textLaneLocked(clip.lane)
            || (context.clipBusy && context.clipBusy(clip.id)))
            continue;
        replaceText(clip, properties);
        out.selectId = clip.id;
        return project.valid();
    }
    return false;
}

// The counterpart of onTextTarget() for video clips. A clip on a filter track is refused, and so
// is one that is locked or busy. With `reset` the old grade goes first; without it the new values
// are laid over the old ones.
bool onLayerTarget(LibraryCandidate& out, const QString& target, const QJsonObject& properties, bool reset,
    const LibraryCandidateContext& context)
{
    Project& project = out.project;
    for (Clip& clip : project.clips) {
        if (clip.id != target || clip.trackKind() == QLatin1String("filter") || project.track(false, clip.lane).locked
            || (context.clipBusy && context.clipBusy(clip.id)))
            continue;
        replaceGrade(clip.transform, properties, reset);
        out.selectId = clip.id;
        return project.valid();
    }
    return false;
}

// A text lane at `lane`: the text clips from there up move one lane up.
bool insertTextLane(Project& project, int lane)
{
    if (project.textTracks.size() >= kMaxTextLanes)
        return false;
    // With the new lane at 1, clips on lanes 1 and 2 move to 2 and 3 while lane 0 stays. The
    // caller adds its own clip afterwards, or that clip would be moved as well.
    for (TextClip& clip : project.texts) {
        if (clip.lane >= lane)
            ++clip.lane;
    }
    project.textTracks.insert(lane, TrackState());
    return true;
}

// A video lane at track position `index` of `tracks`; its lane number, or -1 when the project
// holds the most lanes.
int insertVideoLane(Project& project, const QList<TrackRef>& tracks, int index)
{
    // The limit applies only while there are clips: a project without any starts again at one lane
    // below, whatever its count says.
    if (!project.clips.isEmpty() && project.videoLaneCount >= kMaxVideoLanes)
        return -1;
    const qsizetype trackCount = tracks.size();
    if (!project.library.value(QStringLiteral("projectSettings"))
             .toObject()
             .value(QStringLiteral("freeLayers"))
             .toBool(true)) {
        // Without free layers the new track may not go below the video tracks' count: with two
        // video and two audio tracks, index 4 becomes 2. A project that lacks the setting counts
        // as having free layers.
        const int videoTracks
            = int(std::count_if(tracks.cbegin(), tracks.cend(), [](const TrackRef& track) { return !track.audio; }));
        index = std::min(index, videoTracks);
    }
    // Lanes count from the bottom: the new one sits above the video tracks listed below it.
    const int lane = int(std::count_if(tracks.cbegin() + std::min<qsizetype>(index, trackCount), tracks.cend(),
        [](const TrackRef& track) { return !track.audio; }));
    const bool hadClips = !project.clips.isEmpty();
    for (Clip& clip : project.clips) {
        if (clip.lane >= lane)
            ++clip.lane;
    }
    // The primary lane is kept by number, so it moves up with its clips to go on meaning the same
    // lane.
    if (hadClips && project.primaryVideoLane >= lane)
        ++project.primaryVideoLane;
    // Built as a new map, since moving keys up one by one in the old map could overwrite a
    // neighbour not yet moved.
    QMap<int, TrackState> states;
    for (auto it = project.videoLaneStates.cbegin(); it != project.videoLaneStates.cend(); ++it)
        states.insert(it.key() >= lane ? it.key() + 1 : it.key(), it.value());
    // Lane 0 keeps its state in videoTrack, outside the map. When the new lane takes its place,
    // that state moves to key 1 and the new lane starts with a default one.
    if (lane == 0) {
        states.insert(1, project.videoTrack);
        project.videoTrack = TrackState();
    }
    states.remove(lane);
    project.videoLaneStates = states;
    project.videoLaneCount = hadClips ? project.videoLaneCount + 1 : 1;
    QList<TrackRef> order;
    // The listed tracks are renumbered before the new one goes in, so the new track keeps the
    // number `lane`.
    for (TrackRef track : tracks) {
        if (!track.audio && track.lane >= lane)
            ++track.lane;
        order.append(track);
    }
    order.insert(std::min<qsizetype>(index, order.size()), TrackRef{false, lane});
    project.trackOrder = order;
    return lane;
}

// Finds the picture file of a sticker: a local one names its path in the request, a catalogue one
// names a file in its definition that the localFile callback resolves. Returns false when no
// usable file results.
bool stickerPicture(const QString& kind, const QVariantMap& request, const QJsonObject& item, const QString& id,
    const LibraryCandidateContext& context, QString& path)
{
    if (kind == QLatin1String("local-sticker")) {
        path = request.value(QStringLiteral("path")).toString();
    } else {
        const QString file
            = item.value(QStringLiteral("definition")).toObject().value(QStringLiteral("file")).toString();
        path = context.localFile ? context.localFile(id, file) : QString();
    }
    // The request's path may come from any caller: only a regular file is read, never a pipe.
    path = platform::regularLocalFile(path);
    return !path.isEmpty();
}

// `appended` tells whether the clip went onto a lane the project had, leaving the other text
// clips as they were.
bool newTextItem(LibraryCandidate& out, const QVariantMap& request, const QString& kind, const QString& id, qint64 time,
    const QString& name, const QJsonObject& properties, const QJsonObject& item, const LibraryCandidateContext& context,
    bool& appended)
{
    // The lane is settled first, then the clip is made for it, and the clip joins the project
    // last, so opening a lane moves only the clips that were there before.
    Project& project = out.project;
    LibraryLanding landing;
    landing.row = std::max(request.value(QStringLiteral("row")).toInt(), 0);
    const bool insertion = request.value(QStringLiteral("insertion"), true).toBool();
    // A lane the plan would refuse (a locked one) takes a new track here.
    if (!libraryTextLanding(project, kind, time, insertion, landing))
        landing.inserting = true;
    if (landing.inserting && !insertTextLane(project, landing.row))
        return false;
    TextClip clip = newTextClip(name, time, landing.row);
    if (kind == QLatin1String("local-text") || kind == QLatin1String("textpreset")) {
        replaceText(clip, properties);
    } else if (kind == QLatin1String("new-text")) {
        clip.text = context.newText;
    } else {
        // For a shape the id itself is the graphic's kind. Everything else that gets here is a
        // sticker, which also needs a picture path and that picture's size.
        const bool shape = kind == QLatin1String("graphic");
        QJsonObject graphic{{QStringLiteral("kind"), shape ? id : QStringLiteral("sticker")}};
        QSize size;
        if (!shape) {
            QString path;
            if (!stickerPicture(kind, request, item, id, context, path))
                return false;
            graphic.insert(QStringLiteral("path"), path);
            size = QImageReader(path).size();
        }
        if (!validGraphic(graphic))
            return false;
        // This replaces the whole clip made above, its id included, so selectId is read only after
        // this point.
        clip = newGraphicClip(graphic, name, time, landing.row, size);
        if (kind == QLatin1String("sticker"))
            applyStudioMotion(clip, item, name);
    }
    out.selectId = clip.id;
    project.texts.append(clip);
    appended = !landing.inserting;
    return true;
}

bool newLayerItem(LibraryCandidate& out, const QVariantMap& request, const QString& kind, const QString& id,
    qint64 time, const QString& name, const QJsonObject& properties, bool preview,
    const LibraryCandidateContext& context)
{
    Project& project = out.project;
    const QList<TrackRef> tracks = project.orderedTracks();
    // Rows count the text lanes first and the ordered tracks after them: with three text lanes,
    // row 5 is track index 2. A row among the text lanes is clamped to index 0, and one past the
    // end to the track count.
    const int textRows = int(project.textTracks.size());
    LibraryLanding landing;
    landing.row = std::max(request.value(QStringLiteral("row")).toInt(), 0);
    const bool insertion = request.value(QStringLiteral("insertion"), true).toBool();
    // A locked lane the plan refuses takes a new lane here.
    if (!libraryLayerLanding(project, kind, time, insertion, tracks, landing))
        landing.inserting = true;
    const int index = std::clamp(landing.row - textRows, 0, int(tracks.size()));
    int lane = 0;
    // An index equal to the track count has no track to land on, so it opens a new lane even when
    // the plan did not ask for one.
    if (!landing.inserting && index < tracks.size()) {
        lane = tracks.at(index).lane;
    } else {
        lane = insertVideoLane(project, tracks, index);
        if (lane < 0)
            return false;
    }

    const auto [base, folder] = canvasPlace(context, kind, preview);
    if (!ensureLayerCanvas(base, folder))
        return false;
    const QString canvas = layerCanvasPath(base, folder);
    const bool code = kind == QLatin1String("code-animation");
    const bool filter = kind == QLatin1String("filter");
    QString assetId;
    // Layers on the same canvas share one asset, but a filter shares only with its own resource,
    // because the library entry written at the end holds one filterResource per asset. A code
    // animation skips the search and gets an asset of its own.
    if (!code) {
        for (const Asset& asset : project.assets) {
            if (!platform::samePath(asset.path, canvas))
                continue;
            const QString filterResource
                = project.library.value(asset.id).toObject().value(QStringLiteral("filterResource")).toString();
            if (!filter || filterResource == id)
                assetId = asset.id;
        }
    }
    if (assetId.isEmpty()) {
        if (project.assets.size() >= kMaxProjectAssets)
            return false;
        const Asset asset = layerCanvasAsset(project, canvas);
        project.assets.append(asset);
        assetId = asset.id;
    }
    // The clip gets the fixed layer length and takes its start and lane from the landing, not from
    // the asset.
    Clip clip = makeClip(assetId, 0, kAdjustmentClipMs);
    clip.startMs = time;
    clip.lane = lane;
    if (code) {
        // The id "3d" picks the 3D scene and any other id the plain default. Either document takes
        // over the project's frame rate.
        QJsonObject document = id == QLatin1String("3d") ? defaultScene3DAnimation() : defaultCodeAnimation();
        document.insert(QStringLiteral("fps"), project.canvasFrameRate);
        clip.codeAnimation = document;
    } else {
        // A filter layer carries both marks, a plain adjustment layer only the first.
        clip.transform.visual.insert(QStringLiteral("gradeAdjustmentLayer"), true);
        if (filter)
            clip.transform.visual.insert(QStringLiteral("gradeFilterLayer"), true);
    }
    replaceGrade(clip.transform, properties, kind == QLatin1String("local-adjustment"));
    out.selectId = clip.id;
    project.clips.append(clip);
    QJsonObject entry{{QStringLiteral("name"), name}};
    if (filter)
        entry.insert(QStringLiteral("filterResource"), id);
    project.library.insert(assetId, entry);
    return true;
}

} // namespace

// The first entry with this id, or an empty object, which buildLibraryCandidate() takes as not
// found.
QJsonObject preset(const QVariantList& presets, const QString& id)
{
    for (const QVariant& entry : presets) {
        const QVariantMap map = entry.toMap();
        if (map.value(QStringLiteral("id")) == QVariant(id))
            return QJsonObject::fromVariantMap(map);
    }
    return {};
}

// Gives the clip the preset's look as a whole: the old style is removed, the defaults are filled
// in, and the preset's values go over them. A property the preset leaves out therefore gets its
// default, not the clip's former value. The text itself is not touched.
void replaceText(TextClip& clip, const QJsonObject& preset)
{
    QJsonObject& visual = clip.transform.visual;
    for (const QString& key : visual.keys()) {
        if (textStyleProperty(key))
            visual.remove(key);
    }
    // Entries under `keys` for style and placement belong to the old look and go with it; entries
    // for other properties stay. The object read here is a copy, so it has to be inserted again.
    QJsonObject keys = visual.value(kKeys).toObject();
    for (const QString& key : keys.keys()) {
        if (textStyleProperty(key) || oneOf(key, {"scaleX", "scaleY", "x", "y", "rotation"}))
            keys.remove(key);
    }
    visual.insert(kKeys, keys);
    const QJsonObject defaults = textStyleDefaults();
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it)
        visual.insert(it.key(), it.value());
    for (auto it = preset.constBegin(); it != preset.constEnd(); ++it) {
        if (textStyleProperty(it.key()))
            visual.insert(it.key(), it.value());
    }
    // The font size is held twice, in the visual properties and on the clip, and both must agree.
    // When the property is not a number the clip falls back to 56.
    const QJsonValue size = visual.value(QStringLiteral("textFontSize"));
    clip.fontSize = size.isDouble() ? size.toDouble() : 56.0;
    // Placement is replaced as well: a preset that gives only x = 0.2 sets y and rotation to 0 and
    // both scales to 1, wherever the clip was before.
    clip.transform.scaleX = preset.value(QStringLiteral("scaleX")).toDouble(1.0);
    clip.transform.scaleY = preset.value(QStringLiteral("scaleY")).toDouble(1.0);
    clip.transform.x = preset.value(QStringLiteral("x")).toDouble(0.0);
    clip.transform.y = preset.value(QStringLiteral("y")).toDouble(0.0);
    clip.transform.rotation = preset.value(QStringLiteral("rotation")).toDouble(0.0);
    clip.transform.uniform = preset.value(QStringLiteral("uniform")).toBool(true);
}

// Writes the grade's colour values into the transform and ignores its other properties. Without
// `reset`, values the grade does not name stay as they were, and so do the entries under `keys`.
void replaceGrade(ClipTransform& transform, const QJsonObject& grade, bool reset)
{
    QJsonObject& visual = transform.visual;
    const auto graded = [](const QString& key) { return colorProperty(key) && colorSection(key) != kIdentity; };
    if (reset) {
        for (const QString& key : visual.keys()) {
            if (graded(key))
                visual.remove(key);
        }
        QJsonObject keys = visual.value(kKeys).toObject();
        // The test here is wider than the one for values: entries of the Identity section are
        // removed too, though the values of that section stay.
        for (const QString& key : keys.keys()) {
            if (colorProperty(key))
                keys.remove(key);
        }
        visual.insert(kKeys, keys);
    }
    for (auto it = grade.constBegin(); it != grade.constEnd(); ++it) {
        if (graded(it.key()))
            visual.insert(it.key(), it.value());
    }
}

// The order matters: the request is checked, the project copied, the item's properties resolved,
// the clip changed or made, the resource recorded, and the result validated last, so that the
// check covers all of it.
bool buildLibraryCandidate(
    const Project& edited, const QVariantMap& request, const LibraryCandidateContext& context, LibraryCandidate& out)
{
    const QString kind = request.value(QStringLiteral("kind")).toString();
    const QString id = request.value(QStringLiteral("id")).toString();
    // A target sent with a filter is dropped, so a filter becomes a layer of its own and never
    // changes an existing clip.
    const QString target
        = kind == QLatin1String("filter") ? QString() : request.value(QStringLiteral("target")).toString();
    const bool preview = request.value(QStringLiteral("action")).toString() == QLatin1String("preview");
    // A request without a time lands at the playhead. Transitions are refused here because they
    // belong to a seam and not to a time and row.
    const qint64 time = request.value(QStringLiteral("time"), context.playhead).toLongLong();
    if (!libraryKinds().contains(kind) || kind == QLatin1String("transition") || time < 0)
        return false;
    out.project = edited;
    out.project.makeExplicit();
    out.text = textKind(kind);
    out.selectId.clear();

    const QJsonObject item = context.catalogueItem ? context.catalogueItem(id) : QJsonObject();
    QJsonObject properties;
    // Only a fallback: the presets and catalogue looks below replace it with their own name.
    QString name = request.value(QStringLiteral("name"), kind).toString();
    if (oneOf(kind, {"local-text", "local-adjustment", "local-lut"})) {
        const QVariantList& list = kind == QLatin1String("local-text") ? context.textPresets
            : kind == QLatin1String("local-adjustment")                ? context.adjustmentPresets
                                                                       : context.luts;
        const QJsonObject found = preset(list, id);
        if (found.isEmpty())
            return false;
        properties = found.value(QStringLiteral("properties")).toObject();
        name = found.value(QStringLiteral("name")).toString();
    } else if (catalogueLook(kind)) {
        // A missing callback counts as not ready, so a resource is not used unless it is known to
        // be there.
        if (!context.resourceReady || !context.resourceReady(id))
            return false;
        if (kind == QLatin1String("filter")
            && item.value(QStringLiteral("kind")).toString() != QLatin1String("adjustment"))
            return false;
        properties = item.value(QStringLiteral("definition")).toObject().value(QStringLiteral("properties")).toObject();
        name = context.resourceName ? context.resourceName(item) : id;
    }

    // A target ends the work here: the helper has tested that clip for being busy and has
    // validated the project, and no resource entry is written. Kinds that cannot restyle a clip
    // fail instead of falling back to a new one.
    if (!target.isEmpty()) {
        if (kind == QLatin1String("local-text") || kind == QLatin1String("textpreset"))
            return onTextTarget(out, target, properties, context);
        if (oneOf(kind, {"local-adjustment", "local-lut", "adjustment"}))
            return onLayerTarget(out, target, properties, kind == QLatin1String("local-adjustment"), context);
        return false;
    }

    bool textsAppended = false;
    const bool made = out.text
        ? newTextItem(out, request, kind, id, time, name, properties, item, context, textsAppended)
        : newLayerItem(out, request, kind, id, time, name, properties, preview, context);
    if (!made)
        return false;
    // Records the version, kind and folder of the catalogue item in the project under its id,
    // replacing an earlier entry for the same id. The folder is empty when there is no manifest.
    if (!item.isEmpty()) {
        QJsonObject resources = out.project.library.value(QStringLiteral("resources")).toObject();
        const QString manifest = context.cacheManifest ? context.cacheManifest(id) : QString();
        resources.insert(id,
            QJsonObject{{QStringLiteral("version"), item.value(QStringLiteral("version"))},
                {QStringLiteral("kind"), item.value(QStringLiteral("kind"))},
                {QStringLiteral("directory"), manifest.isEmpty() ? QString() : QFileInfo(manifest).absolutePath()}});
        out.project.library.insert(QStringLiteral("resources"), resources);
    }
    // The check for added texts is used only when the clip joined an existing lane. Opening a lane
    // can renumber other text clips, so that case takes the general check, as layers do. The busy
    // clips are compared last, and only for a valid project.
    const bool valid = textsAppended ? validAfterAddingTexts(out.project, edited) : validAfter(out.project, edited);
    return valid && (!context.preservesBusyClips || context.preservesBusyClips(out.project));
}

} // namespace tesk
