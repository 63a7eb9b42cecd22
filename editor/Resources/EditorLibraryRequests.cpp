/*
 * Carries out a library request, a map with an action, a kind, an id and optional details, either
 * as a preview or as an edit of the open project. libraryAction is the gate: it refuses requests
 * made for another project or an outdated preview, parks those whose resource must still download,
 * and fills in a missing target or filter row. What remains is built as a candidate copy of the
 * project, which a preview shows and an edit commits. Local looks aimed at named clips, custom
 * graphics and transitions leave this path early.
 */
#include "app/Preferences.h"
#include "app/UiLanguage.h"
#include "editor/EditorController.h"
#include "editor/Resources/LibraryCandidates.h"
#include "editor/Resources/LibraryDropPlan.h"
#include "model/ProjectValidAfter.h"
#include "model/SeamTransitions.h"
#include "model/settings/GraphicStyle.h"

#include <QFileInfo>
#include <optional>

namespace tesk {

namespace {

// How deep a library preview expands compound clips.
constexpr int kPreviewDepth = 8;
// A filter found on an existing lane must leave room for the default layer length.
constexpr qint64 kLayerSpanMs = 5000;

// Keys written into a request before it is parked for a download. When the request comes back,
// they show whether the same project, timeline and preview round are still current.
const QString kProjectStamp = QStringLiteral("__project");
const QString kTimelineStamp = QStringLiteral("__timeline");
const QString kGenerationStamp = QStringLiteral("__generation");

// The kinds whose id is a catalogue resource that is downloaded before use.
bool catalogueKind(const QString& kind)
{
    return kind == QLatin1String("adjustment") || kind == QLatin1String("filter") || kind == QLatin1String("sticker")
        || kind == QLatin1String("transition") || kind == QLatin1String("textpreset");
}

// Half-open range: a clip that starts at 1000 and lasts 500 covers 1000 to 1499, and 1500 already
// belongs to whatever follows.
bool spans(qint64 start, qint64 length, qint64 time)
{
    return start <= time && time < addTime(start, length);
}

// The clip a preview of `kind` at `time` lays its look over when the request names none: the
// first selected text (not a graphic) under the playhead for a text look, the clip shown for a
// grade; empty when there is none.
QString previewTarget(const Project& project, const QStringList& selectedTexts, const QString& kind, qint64 time)
{
    if (kind == QLatin1String("local-text") || kind == QLatin1String("textpreset")) {
        // Selection order decides here, not lane or start time: the first selected text that
        // qualifies wins.
        for (const QString& textId : selectedTexts) {
            const auto clip = std::find_if(
                project.texts.cbegin(), project.texts.cend(), [&](const TextClip& text) { return text.id == textId; });
            if (clip != project.texts.cend() && !isGraphic(*clip) && spans(clip->startMs, clip->durationMs, time))
                return clip->id;
        }
    } else if (kind == QLatin1String("adjustment") || kind == QLatin1String("local-lut")
        || kind == QLatin1String("local-adjustment")) {
        const int shown = project.clipAt(time);
        if (shown >= 0)
            return project.clips.at(shown).id;
    }
    return {};
}

// The row of the first unlocked filter lane that is free at `time` for a layer of the default
// length (its last clip a filter), so a filter goes there before it gets a new lane.
std::optional<int> freeFilterRow(const Project& project, qint64 time)
{
    const QList<TrackRef> tracks = project.orderedTracks();
    const QList<qint64> starts = clipStarts(project);
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        const TrackRef track = tracks.at(i);
        if (track.audio || project.track(false, track.lane).locked)
            continue;
        // The clips are walked in project order, so this ends as the index of the lane's final
        // clip; a lane without clips keeps -1 and is passed over below.
        qsizetype last = -1;
        bool overlapping = false;
        for (qsizetype c = 0; c < project.clips.size(); ++c) {
            const Clip& clip = project.clips.at(c);
            if (clip.lane != track.lane)
                continue;
            last = c;
            // Overlap counts only in a positioned project. At time 2000 the layer needs 2000 to
            // 7000: a clip starting at 6999 blocks the lane, one starting at 7000 does not.
            overlapping = overlapping
                || (project.positioned && starts.at(c) < addTime(time, kLayerSpanMs)
                    && addTime(starts.at(c), clip.length()) > time);
        }
        if (last < 0 || project.clips.at(last).trackKind() != QLatin1String("filter") || overlapping)
            continue;
        // Rows count the text tracks first and the ordered tracks after them: with two text
        // tracks, the track at index 1 is row 3.
        return int(project.textTracks.size() + i);
    }
    return std::nullopt;
}

} // namespace

// Gathers what the free function needs from the editor into a context and runs it on the current
// project. The three outputs are written only on success, so a false result leaves the caller's
// variables as they were.
bool EditorController::buildLibraryCandidate(
    const QVariantMap& request, Project& candidate, QString& selectId, bool& text) const
{
    LibraryCandidateContext context;
    context.playhead = playhead();
    context.clipBusy = [this](const QString& id) { return clipBusy(id); };
    context.preservesBusyClips = [this](const Project& project) { return preservesBusyClips(project, {}); };
    context.textPresets = localTextPresets();
    context.adjustmentPresets = adjustmentPresets();
    context.luts = importedLuts();
    context.catalogueItem = [this](const QString& id) {
        QJsonObject item = m_resources.entry(id);
        // Once downloaded, a resource's catalogue row is made from its manifest without the
        // definition; the looks it carries are in the manifest.
        const QString definition = QStringLiteral("definition");
        if (!item.isEmpty() && !item.contains(definition)) {
            const QJsonObject manifest = m_resources.selectedManifest(id);
            if (manifest.contains(definition))
                item.insert(definition, manifest.value(definition));
        }
        return item;
    };
    context.resourceReady
        = [this](const QString& id) { return m_resources.state(id).value(QStringLiteral("ready")).toBool(); };
    context.resourceName = [this](const QJsonObject& item) { return m_resources.name(item); };
    context.localFile = [this](const QString& id, const QString& path) { return m_resources.localFile(id, path); };
    context.cacheManifest = [this](const QString& id) { return m_resources.cacheManifest(id); };
    context.projectFolder = QFileInfo(m_doc.path).absolutePath();
    context.cacheRoot = Preferences::cacheRoot();
    context.newText = translated(QStringLiteral("新建文本"));
    LibraryCandidate built;
    // The namespace must be spelled out: inside this class the plain name finds the member
    // function, which hides the free one.
    if (!tesk::buildLibraryCandidate(m_doc.project, request, context, built))
        return false;
    candidate = std::move(built.project);
    selectId = built.selectId;
    text = built.text;
    return true;
}

// True does not prove that the project changed: it is also the answer for a preview and for a
// request parked until its download ends.
bool EditorController::libraryAction(const QVariantMap& asked)
{
    if (!m_doc.editing || m_doc.busy || m_recording.active)
        return false;
    QVariantMap request = asked;
    const QString kind = request.value(QStringLiteral("kind")).toString();
    const QString id = request.value(QStringLiteral("id")).toString();
    const bool preview = request.value(QStringLiteral("action")).toString() == QLatin1String("preview");
    if (!libraryKinds().contains(kind))
        return false;
    if (!preview && kind == QLatin1String("graphic") && id == QLatin1String("custom"))
        return addGraphicClip(
            QStringLiteral("custom"), QUrl(), request.value(QStringLiteral("time"), playhead()).toLongLong());
    const QStringList targets = request.value(QStringLiteral("targets")).toStringList();
    if (!preview && !targets.isEmpty()
        && (kind == QLatin1String("local-text") || kind == QLatin1String("local-adjustment")
            || kind == QLatin1String("local-lut")))
        return applyLibraryTargets(kind, id, targets);
    if (!libraryRequestCurrent(request, preview))
        return false;
    if (catalogueKind(kind) && !m_resources.state(id).value(QStringLiteral("ready")).toBool()) {
        if (!preview && !autoSave())
            return false;
        request.insert(kProjectStamp, m_doc.path);
        request.insert(kTimelineStamp, m_doc.project.timelineId);
        // Stored before the download starts, because a resource already complete in the cache can
        // be reported ready during that call.
        m_resourceState.pendingLibraryActions[id].append(request);
        m_resources.download(id);
        return true;
    }
    if (preview) {
        // A transition shows no preview here; the request counts as handled, and playback is not
        // stopped for it.
        if (kind == QLatin1String("transition"))
            return true;
        endAssetPreview();
        stopPlayback();
        // A preview looks at the playhead, whatever time the request carried, and the missing
        // target is searched at that same moment.
        const qint64 now = playhead();
        request.insert(QStringLiteral("time"), now);
        if (request.value(QStringLiteral("target")).toString().isEmpty()) {
            if (const QString target = previewTarget(m_doc.project, m_selection.lists.texts, kind, now);
                !target.isEmpty())
                request.insert(QStringLiteral("target"), target);
        }
    } else {
        // Transitions change a seam between clips and skip the candidate below. The resource is
        // known to be ready at this point, so it can be applied at once.
        if (kind == QLatin1String("transition"))
            return commitLibraryTransition(request);
        if (!autoSave())
            return false;
        if (kind == QLatin1String("filter") && !request.contains(QStringLiteral("row"))) {
            const qint64 time = request.value(QStringLiteral("time"), playhead()).toLongLong();
            // A row given by the caller stands. Otherwise a free filter lane is named here, with
            // insertion off; if there is none, the request goes on unchanged.
            if (const std::optional<int> row = freeFilterRow(m_doc.project, time)) {
                request.insert(QStringLiteral("row"), *row);
                request.insert(QStringLiteral("insertion"), false);
            }
        }
    }
    Project candidate;
    QString selectId;
    bool text = false;
    if (!buildLibraryCandidate(request, candidate, selectId, text))
        return false;
    if (preview) {
        showLibraryPreview(candidate);
        return true;
    }
    if (kind == QLatin1String("local-sticker"))
        m_resources.retainImport(id);
    endLibraryPreview();
    // The callback keeps the new clip's id rather than an index and looks it up in the project as
    // it stands when the callback runs.
    return commit(std::move(candidate), {}, EditCommit().selecting([this, selectId, text] {
        if (text) {
            selectTextClip(selectId, false);
            return;
        }
        for (qsizetype i = 0; i < m_doc.project.clips.size(); ++i) {
            if (m_doc.project.clips.at(i).id == selectId)
                selectClip(int(i), false);
        }
    }));
}

// Returns false for a request whose project, timeline or preview round has passed. One without a
// project stamp skips the project check. A fresh preview gets its generation written into the
// caller's map, which is why the request is taken by reference.
bool EditorController::libraryRequestCurrent(QVariantMap& request, bool preview)
{
    if (request.contains(kProjectStamp)
        && (request.value(kProjectStamp).toString() != m_doc.path
            || request.value(kTimelineStamp).toString() != m_doc.project.timelineId))
        return false;
    if (!preview)
        return true;
    // A stamped preview is only compared: stamp 4 against a counter at 5 means that the round has
    // moved on, and the late request is dropped.
    if (request.contains(kGenerationStamp))
        return request.value(kGenerationStamp).toULongLong() == m_resourceState.libraryPreviewGeneration;
    // The running preview is ended before the counter is read, so the stamp already reflects
    // whatever that call does to it.
    endLibraryPreview();
    request.insert(kGenerationStamp, m_resourceState.libraryPreviewGeneration);
    return true;
}

// Asset paths are swapped on the rendered result only, so the candidate keeps its own. The active
// flag is set before the announcement, so a listener that reads it finds the preview on.
void EditorController::showLibraryPreview(const Project& candidate)
{
    m_resourceState.libraryPreview = candidate.rendered(kPreviewDepth);
    for (Asset& asset : m_resourceState.libraryPreview.assets)
        asset.path = previewAssetPath(asset);
    m_resourceState.libraryPreviewActive = true;
    announceLibraryPreview();
}

// Replaces the look of the named clips in one copy of the project and commits once, so they share
// a single edit. A graphic, a filter layer, a busy clip or one on a locked lane does not count as
// a match. An id missing from the preset list ends the request before anything is copied.
bool EditorController::applyLibraryTargets(const QString& kind, const QString& id, const QStringList& targets)
{
    const QVariantList list = kind == QLatin1String("local-text") ? localTextPresets()
        : kind == QLatin1String("local-adjustment")               ? adjustmentPresets()
                                                                  : importedLuts();
    const QJsonObject found = preset(list, id);
    if (found.isEmpty())
        return false;
    const QJsonObject properties = found.value(QStringLiteral("properties")).toObject();
    Project copy = m_doc.project;
    for (const QString& target : targets) {
        bool matched = false;
        if (kind == QLatin1String("local-text")) {
            for (TextClip& clip : copy.texts) {
                if (clip.id != target || isGraphic(clip) || clipBusy(clip.id) || copy.textLaneLocked(clip.lane))
                    continue;
                replaceText(clip, properties);
                matched = true;
            }
        } else {
            for (Clip& clip : copy.clips) {
                if (clip.id != target || clip.trackKind() == QLatin1String("filter") || clipBusy(clip.id)
                    || copy.track(false, clip.lane).locked)
                    continue;
                replaceGrade(clip.transform, properties, kind == QLatin1String("local-adjustment"));
                matched = true;
            }
        }
        // One target that cannot take the look refuses the whole request.
        if (!matched)
            return false;
    }
    if (!validAfter(copy, m_doc.project) || !preservesBusyClips(copy, {}))
        return false;
    endLibraryPreview();
    return commit(std::move(copy), {}, EditCommit().refreshing(EditCommit::Refresh::Nothing));
}

// Puts a transition on the seam at the start of the target clip. The applying call returns
// nothing, so success is read by comparing the project before and after; an application that
// leaves it equal gives false.
bool EditorController::commitLibraryTransition(const QVariantMap& request)
{
    const QString target = request.value(QStringLiteral("target")).toString();
    const QString left = request.value(QStringLiteral("seamLeft")).toString();
    const auto clip = std::find_if(m_doc.project.clips.cbegin(), m_doc.project.clips.cend(),
        [&](const Clip& candidate) { return candidate.id == target; });
    if (target.isEmpty() || clip == m_doc.project.clips.cend())
        return false;
    const qint64 start = m_doc.project.startOf(int(clip - m_doc.project.clips.cbegin()));
    const QVariantMap seam = transitionAt(clip->lane, start, 0);
    // When the request names the clip on the left, the seam must still have that clip there; a cut
    // that has gained another neighbour since is refused.
    if (seam.isEmpty() || (!left.isEmpty() && seam.value(QStringLiteral("left")).toString() != left))
        return false;
    const Project before = m_doc.project;
    applyDownloadedResource(request.value(QStringLiteral("id")).toString(), target, start);
    return !(m_doc.project == before);
}

// With texts selected, the preset goes to them through the targets path, where one locked or busy
// text refuses the whole request. With none selected, the request carries a time instead and takes
// the candidate path.
void EditorController::applyTextPreset(const QString& id)
{
    if (preset(localTextPresets(), id).isEmpty())
        return;
    if (!m_selection.lists.texts.isEmpty()) {
        libraryAction(QVariantMap{{QStringLiteral("action"), QStringLiteral("commit")},
            {QStringLiteral("kind"), QStringLiteral("local-text")}, {QStringLiteral("id"), id},
            {QStringLiteral("targets"), QVariant(m_selection.lists.texts)}});
        return;
    }
    libraryAction(QVariantMap{{QStringLiteral("action"), QStringLiteral("commit")},
        {QStringLiteral("kind"), QStringLiteral("local-text")}, {QStringLiteral("id"), id},
        {QStringLiteral("time"), playhead()}});
}

} // namespace tesk
