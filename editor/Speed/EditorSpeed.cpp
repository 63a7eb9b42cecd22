/*
 * Turns edits from the speed controls into pending settings and commits them to the project as a
 * retimed clip. Every edit passes through configureSpeedSettings, which merges it into the current
 * view, stores it as pending, and tries to apply it. The pending settings are the shared state:
 * they stay while the document is busy or an operation holds the clip, and a later
 * applySpeedSettings can still commit them. The same path decides when an edit ends a beat
 * analysis or starts a new one.
 */
#include "editor/EditorController.h"
#include "editor/Speed/SpeedRetime.h"
#include "editor/Speed/SpeedSettings.h"
#include "model/settings/Speed.h"

#include <QJsonArray>
#include <QTimer>

namespace tesk {

namespace {

const QString kBeatAnalysis = QStringLiteral("beatAnalysis");
// Inside a drag the monitor follows the retimed clip at most this often, and once after the
// last move: a frame of a 30 fps preview.
constexpr int kDragPreviewMs = 33;
const QString kBeatEffect = QStringLiteral("beatEffect");

// A new curve or preset makes the analysis pointless, since its result would replace the nodes
// just chosen; so does switching the beat effect to "none".
bool endsBeatAnalysis(const QJsonObject& values)
{
    return values.contains(QStringLiteral("nodes")) || values.contains(QStringLiteral("preset"))
        || (values.contains(kBeatEffect) && values.value(kBeatEffect).toString() == QLatin1String("none"));
}

// The source, frequency and speed shape the detected curve, so changing them needs a new run. A
// changed effect needs one only while no beats are stored: going from "flash" to "swing" with
// beats present keeps them. With the effect at "none" nothing is detected.
bool asksForBeats(const QJsonObject& values, const QJsonObject& next)
{
    const bool beatKey = values.contains(QStringLiteral("beatSource"))
        || values.contains(QStringLiteral("beatFrequency")) || values.contains(QStringLiteral("beatSpeed"))
        || (values.contains(kBeatEffect) && next.value(QStringLiteral("beats")).toArray().isEmpty());
    return beatKey && next.value(kBeatEffect).toString() != QLatin1String("none");
}

} // namespace

std::shared_ptr<ClipOperation> EditorController::speedOperation(const QString& clipId) const
{
    return m_operations.registry.value(ClipOperationRegistry::keyOf(m_doc.project.timelineId, clipId));
}

std::optional<speed::SpeedView> EditorController::currentSpeedView(bool lengths) const
{
    const std::optional<speed::SpeedClip> clip = speed::speedClip(m_doc.project, m_selection.lists);
    if (!clip)
        return std::nullopt;
    speed::SpeedContext context;
    context.busy = m_doc.busy;
    context.playhead = m_transport.playhead();
    context.lengths = lengths;
    if (const std::shared_ptr<ClipOperation> op = speedOperation(clip->id)) {
        context.operation = true;
        context.operationKind = op->kind;
        context.progress = op->progress;
        context.stage = op->stage;
    }
    return speed::speedView(m_doc.project, *clip, speed::storedSpeedSettings(m_doc.project, *clip, m_speed.pending),
        context, m_doc.speedMaps);
}

QVariantMap EditorController::speedSettings() const
{
    const std::optional<speed::SpeedView> view = currentSpeedView();
    return view ? speed::speedSettingsMap(m_doc.project, *view, m_speed.nodes) : speed::unavailableSpeedSettings();
}

// The timeline is given only while settings wait; after a successful apply the ids remain but no
// longer count.
std::optional<QString> EditorController::pendingSpeedTimeline() const
{
    if (!m_speed.pending.waiting())
        return std::nullopt;
    return m_speed.pending.timelineId;
}

bool EditorController::configureSpeed(const QVariantMap& values)
{
    return configureSpeedSettings(QJsonObject::fromVariantMap(values));
}

bool EditorController::configureSpeedSettings(const QJsonObject& values)
{
    return configureSpeedSettings(
        values, [&values](const QJsonObject& settings) { return speed::mergedSpeedSettings(settings, values); }, {});
}

bool EditorController::configureSpeedSettings(const QJsonObject& values,
    const std::function<std::optional<QJsonObject>(const QJsonObject& settings)>& merge,
    std::optional<speed::SpeedView> view)
{
    if (!view)
        view = currentSpeedView();
    if (!view || !view->editable)
        return false;
    const speed::SpeedClip clip = *speed::speedClip(m_doc.project, m_selection.lists);
    // There is room for one clip's pending settings, so those of another clip or timeline are
    // applied before they are overwritten.
    if (m_speed.pending.waiting()
        && (m_speed.pending.clipId != clip.id || m_speed.pending.timelineId != m_doc.project.timelineId)) {
        // Another clip's settings become their own undo step, even inside a drag.
        const bool gesture = m_canvas.transformDragActive;
        m_canvas.transformDragActive = false;
        applySpeedSettings();
        m_canvas.transformDragActive = gesture;
        // Applying may have changed the project, which makes the earlier view stale.
        view = currentSpeedView();
        if (!view)
            return false;
    }
    // The merge may refuse the values; this clip's pending settings are then left as they were.
    const std::optional<QJsonObject> next = merge(view->settings);
    if (!next)
        return false;
    m_speed.pending = {*next, clip.id, m_doc.project.timelineId};
    if (isPlaying())
        stopPlayback();
    emit speedSettingsChanged();
    applySpeedSettings();
    const std::shared_ptr<ClipOperation> op = speedOperation(clip.id);
    // While an analysis runs, the apply above returns false and the settings stay pending. If the
    // edit ends the analysis, the operation is finished first and the apply repeated.
    if (op && op->kind == kBeatAnalysis && endsBeatAnalysis(values)) {
        finishClipOperation(op, QString(), false);
        // The analysis held the clip; with it gone the settings apply now.
        applySpeedSettings();
    }
    // Comes last so that detection starts from the settings just stored, and replaces an analysis
    // that is still running with the old ones.
    if (asksForBeats(values, *next))
        detectSpeedBeats();
    return true;
}

bool EditorController::editSpeedNode(int index, double time, double left, double right)
{
    const std::optional<speed::SpeedView> view = currentSpeedView(false);
    if (!view)
        return false;
    const QJsonArray before = view->settings.value(QStringLiteral("nodes")).toArray();
    const std::optional<QJsonArray> nodes = speed::editedSpeedNodes(before, index, time, left, right);
    if (!nodes)
        return false;
    // Recorded before configuring, because that emits speedSettingsChanged and speedSettings()
    // reads this node state.
    m_speed.nodes.edited(before, *nodes, index);
    // The moved node stays inside its neighbours and the rest comes from valid settings, so a
    // pointer move checks one node, not the whole curve.
    const QJsonArray curve = *nodes;
    return configureSpeedSettings(
        QJsonObject{{QStringLiteral("preset"), QStringLiteral("custom")}, {QStringLiteral("nodes"), curve}},
        [&curve](const QJsonObject& settings) { return std::optional(speed::withSpeedCurve(settings, curve)); }, view);
}

bool EditorController::addSpeedNode()
{
    const std::optional<speed::SpeedView> view = currentSpeedView();
    // The new node goes at the cursor, which needs the playhead inside the clip.
    if (!view || !view->inClip)
        return false;
    const std::optional<QJsonArray> nodes
        = speed::insertedSpeedNode(view->settings.value(QStringLiteral("nodes")).toArray(), view->cursor);
    if (!nodes)
        return false;
    return configureSpeedSettings(
        QJsonObject{{QStringLiteral("preset"), QStringLiteral("custom")}, {QStringLiteral("nodes"), *nodes}});
}

bool EditorController::resetSpeedCurve()
{
    const std::optional<speed::SpeedView> view = currentSpeedView(false);
    if (!view)
        return false;
    // Passing "nodes" also ends a running analysis, so its result cannot overwrite the reset
    // curve.
    return configureSpeedSettings(
        QJsonObject{{QStringLiteral("nodes"), speedPreset(view->settings.value(QStringLiteral("preset")).toString())}});
}

bool EditorController::applySpeedSettings()
{
    // With nothing waiting there is nothing to commit, and the result only tells whether speed is
    // available for the selection.
    if (!m_speed.pending.waiting()) {
        const std::optional<speed::SpeedView> view = currentSpeedView();
        return view && view->available;
    }
    // These refusals keep the pending settings, so a later call can try again.
    if (m_speed.pending.timelineId != m_doc.project.timelineId || m_doc.busy || speedOperation(m_speed.pending.clipId))
        return false;
    // The retime works on a copy because it can alter the project before it fails; the document
    // changes only through the commit.
    Project candidate = m_doc.project;
    if (!speed::retimeClip(candidate, m_speed.pending.clipId, m_speed.pending.settings, m_doc.speedMaps))
        return false;
    // An unchanged project is valid as it stands; a changed one passes the commit's checks.
    if (!(candidate == m_doc.project)) {
        // During a drag the commit refreshes nothing itself and the preview follows on a timer, so
        // rapid moves do not each redraw it. Outside a drag, changed() is emitted at once.
        EditCommit how = EditCommit().inGesture().announcing(EditCommit::Announce::Caller);
        if (m_canvas.transformDragActive)
            how.refreshing(EditCommit::Refresh::Nothing);
        if (!commit(std::move(candidate), {}, how))
            return false;
        if (m_canvas.transformDragActive)
            refreshPreviewSoon();
        else
            emit changed();
    }
    // Cleared only after success, and only the settings: the ids stay, and applyBeatCurve still
    // compares them and falls back to its snapshot when the settings are empty.
    m_speed.pending.settings = QJsonObject();
    emit speedSettingsChanged();
    return true;
}

void EditorController::refreshPreviewSoon()
{
    // Calls that come while the timer runs share its refresh. Moves at 0, 10 and 20 ms give one
    // refresh at about 33 ms; a move at 40 ms starts the next timer, so the last position is shown
    // too.
    if (m_speed.previewQueued)
        return;
    m_speed.previewQueued = true;
    QTimer::singleShot(kDragPreviewMs, this, [this] {
        m_speed.previewQueued = false;
        refreshPlayhead();
    });
}

void EditorController::dropPendingSpeedSettings()
{
    // Unlike a successful apply, this also forgets which clip and timeline the settings belonged
    // to.
    m_speed.pending = {};
}

} // namespace tesk
