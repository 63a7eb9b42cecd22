/*
 * Carries out the timeline's tools and named actions. useTimelineTool acts on a pointer position
 * by the current tool mode, and timelineAction maps an action name to a method or to an edit of a
 * project copy that is then committed. What the selection allows is worked out by capabilities,
 * which some actions ask before they touch the copy. The commit options decide whether playback
 * goes on and what is refreshed.
 */
#include "editor/EditorController.h"

#include "editor/Timeline/TimelineActions.h"
#include "editor/Timeline/ToolModes.h"
#include "model/ProjectValidAfter.h"
#include "platform/LocalFiles.h"

namespace tesk {

void EditorController::setToolMode(const QString& mode)
{
    const std::optional<ToolMode> named = toolModeNamed(mode);
    // An unknown name is ignored, and choosing the current mode again sends no signal.
    if (m_doc.busy || !named || *named == m_timelineTools.toolMode)
        return;
    m_timelineTools.toolMode = *named;
    emit toolModeChanged();
}

void EditorController::useTimelineTool(int index, bool audio, qlonglong time)
{
    // A negative index means that no clip is addressed and passes. Any other index must lie inside
    // the list that audio chooses, because at() is called with it below.
    if (m_doc.busy || (index >= 0 && index >= (audio ? m_doc.project.music.size() : m_doc.project.clips.size())))
        return;
    if (m_timelineTools.toolMode == ToolMode::Split) {
        splitSelection(time, index, audio);
        return;
    }
    if (m_timelineTools.toolMode == ToolMode::Select) {
        if (index < 0)
            return;
        if (audio)
            selectMusic(index, false);
        else
            selectClip(index, false);
        return;
    }
    qint64 reference = time;
    // With a clip given, the side is measured from that clip's start and not from the pointer. A
    // click at 4200 on a clip that starts at 3000 uses 3000.
    if (index >= 0)
        reference = audio ? m_doc.project.music.at(index).startMs : m_doc.project.startOf(index);
    // Split and Select have returned by now, so any mode other than Left selects the right side.
    const SelectionLists lists
        = sideSelection(m_doc.project, m_timelineTools.toolMode == ToolMode::Left, reference, index, audio);
    selectIndices(indexVariants(lists.clips), indexVariants(lists.audio), textVariants(lists.texts));
}

QVariantMap EditorController::toolCapabilities() const
{
    return capabilities().toMap();
}

ToolCapabilities EditorController::capabilities() const
{
    CapabilityContext context;
    context.lists = m_selection.lists;
    context.locked = selectedItemsLocked();
    context.importing = m_doc.busy;
    context.playhead = m_transport.playhead();
    // The file check is handed over as a function, so toolCapabilities can ask about a path
    // without depending on the platform code.
    context.fileExists = [](const QString& path) { return !platform::regularLocalFile(path).isEmpty(); };
    return tesk::toolCapabilities(m_doc.project, context);
}

QVariantMap EditorController::timelineSettings() const
{
    return timelineSettingsOf(m_doc.project);
}

qint64 EditorController::actionTime() const
{
    // While the axis preview is active, actions apply at the previewed time instead of the
    // playhead.
    return m_transport.isAxisPreviewActive() ? m_transport.axisTime() : m_transport.playhead();
}

bool EditorController::timelineAction(const QString& action)
{
    // Tested before the busy guard, so recording can be toggled while the document is busy or not
    // being edited.
    if (action == QLatin1String("record")) {
        toggleRecording();
        return true;
    }
    if (m_doc.busy || !m_doc.editing)
        return false;
    if (action == QLatin1String("undo")) {
        undo();
        return true;
    }
    if (action == QLatin1String("redo")) {
        redo();
        return true;
    }
    // Index -1 addresses no particular clip, so the split goes by the selection and the action
    // time.
    if (action == QLatin1String("split"))
        return splitSelection(actionTime(), -1, false);
    if (action == QLatin1String("trimLeft") || action == QLatin1String("trimRight")) {
        if (selectionBusy())
            return false;
        return trimSelection(action == QLatin1String("trimLeft"));
    }
    if (action == QLatin1String("delete")) {
        deleteSelected();
        return true;
    }
    if (action == QLatin1String("reverse")) {
        if (selectionBusy() || !capabilities().singleMotion)
            return false;
        Project candidate = m_doc.project;
        // first() must not be called on an empty list, so singleMotion has to imply a selected
        // clip.
        Clip& clip = candidate.clips[m_selection.lists.clips.first()];
        clip.reversed = !clip.reversed;
        const QString status = clip.reversed ? QStringLiteral("已启用临时倒放") : QStringLiteral("已取消倒放");
        // The shown frame comes from the other end of the media now: load it again.
        return commit(std::move(candidate), status, EditCommit().selecting([this] { m_transport.forgetFrameKey(); }));
    }
    if (action == QLatin1String("freeze"))
        return generateMedia(QStringLiteral("freeze"));
    if (action == QLatin1String("mirror") || action == QLatin1String("rotate")) {
        if (!capabilities().video)
            return false;
        Project candidate = m_doc.project;
        mirrorOrRotate(&candidate, m_selection.lists.clips, action == QLatin1String("rotate"));
        return commit(std::move(candidate), {}, EditCommit().refreshing(EditCommit::Refresh::Nothing));
    }
    if (action == QLatin1String("marker")) {
        const qint64 time = actionTime();
        // With anything selected, even only a text, the action marks the selection; the timeline's
        // own markers are toggled only when all three lists are empty.
        if (!m_selection.lists.clips.isEmpty() || !m_selection.lists.audio.isEmpty()
            || !m_selection.lists.texts.isEmpty())
            return markSelectedClips(time);
        return toggleMarkerAt(time);
    }
    // Switch names come last; a name that matches nothing answers false.
    if (timelineSwitch(action))
        return toggleTimelineSwitch(action);
    return false;
}

bool EditorController::toggleMarkerAt(qint64 time)
{
    Project candidate = m_doc.project;
    if (!toggleTimelineMarker(candidate.markers, time))
        return false;
    // Marker edits let playback go on.
    return commit(std::move(candidate), {}, EditCommit::besidePlayback());
}

bool EditorController::toggleTimelineSwitch(const QString& verb)
{
    // The toggle is worked out on a copy inside the result, so both refusals below leave the
    // project as it was.
    const SwitchToggle toggle = toggledSwitch(m_doc.project, verb);
    if (!preservesBusyClips(toggle.candidate, {}))
        return false;
    // Turning a switch on can move records, so the outcome is checked against the current project
    // before it is committed.
    if (toggle.packingRefused || !validAfter(toggle.candidate, m_doc.project)) {
        emit error(QStringLiteral("联动后轨道发生重叠，请先调整素材。"));
        return false;
    }
    // The old value has to be saved before the commit, because endAxis compares it with whatever
    // m_doc.project holds when the commit runs it. The preview ends only on a change from on to
    // off.
    const bool axisWasOn = m_doc.project.previewAxis;
    const auto endAxis = [this, axisWasOn] {
        if (axisWasOn && !m_doc.project.previewAxis)
            endAxisPreview();
    };
    // Moved records change what is played and shown, so this commit does not ask to keep playing
    // or to skip the refresh.
    if (toggle.moved)
        return commit(toggle.candidate, {}, EditCommit().selecting(endAxis));
    // Only a switch changed: playback goes on.
    return commit(toggle.candidate, {},
        EditCommit()
            .keepPlaying()
            .refreshing(EditCommit::Refresh::Nothing)
            .announcing(EditCommit::Announce::Settings)
            .selecting(endAxis));
}

} // namespace tesk
