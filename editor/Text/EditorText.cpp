/*
 * Edits, places, selects and shows the text clips of the timeline. An edit works on a copy of the
 * project and hands it to commit, so a refused step costs nothing but the copy. updateTextClip
 * adds a live mode, in which a run of small changes shares one undo point until a finishing call
 * closes it. The reading side answers from caches in m_text, which must be told when the list of
 * texts is replaced; for style edits announceTextStyleEdit does that.
 */
#include "editor/EditorController.h"

#include "app/UiLanguage.h"
#include "editor/Text/TextClipEdit.h"
#include "editor/Text/TextClipPlacement.h"
#include "editor/Text/TextFrame.h"
#include "editor/Text/TextLanes.h"
#include "editor/Timeline/ToolModes.h"

namespace tesk {

// An unchanged candidate never reaches commit, so it leaves no undo step. False can therefore mean
// either that nothing changed or that the commit was refused.
bool EditorController::commitTextProject(Project candidate)
{
    if (candidate == m_doc.project)
        return false;
    return commit(std::move(candidate), {}, EditCommit().refreshing(EditCommit::Refresh::Nothing));
}

void EditorController::endLiveTextEdit()
{
    if (!m_text.liveTextEdit)
        return;
    m_text.liveTextEdit = false;
    emit textPreviewChanged();
}

// With finish false, false and true in turn, the first call records an undo point and sets
// liveTextEdit, the second and third commit unrecorded, and the third clears the flag. One undo
// then takes back the whole run. A single call with finish true records its own step and never
// goes live.
bool EditorController::updateTextClip(const QString& id, const QVariantMap& values, bool finish)
{
    const QVariantMap measured = frameMeasuredValues(m_doc.project, id, values, playhead());
    if (isPlaying())
        stopPlayback();
    // A refused finishing call still ends the live edit: otherwise the next edit would join this
    // one's undo point and the timed autosave would wait for an edit that never closes.
    const auto refuse = [this, finish] {
        if (finish)
            endLiveTextEdit();
        return false;
    };
    if (m_doc.busy || !m_doc.editing || clipBusy(id))
        return refuse();
    Project candidate = m_doc.project;
    const TextClipEditResult result = editTextClip(candidate, id, measured, playhead());
    if (result == TextClipEditResult::Refused || result == TextClipEditResult::NoClip)
        return refuse();
    // Unlike commitTextProject, an edit that changes nothing counts as success here. It must still
    // close the live edit, since the last call of a drag often repeats the values already set.
    if (candidate == m_doc.project) {
        if (finish)
            endLiveTextEdit();
        return true;
    }
    const bool wasLive = m_text.liveTextEdit;
    // The commit leaves the announcing to this method, which picks between the full changed signal
    // and the narrower set for style edits below.
    EditCommit how = EditCommit().refreshing(EditCommit::Refresh::Nothing).announcing(EditCommit::Announce::Caller);
    if (wasLive)
        how.unrecorded();
    // Taken before the commit replaces the project, because the caches are rekeyed from the old
    // list to the new one.
    const QList<TextClip> previous = m_doc.project.texts;
    if (!commit(std::move(candidate), {}, how))
        return refuse();
    // Both announcements below tell the status line.
    m_statusSource = QStringLiteral("文本已更新");
    // Set only after a successful commit, so the next call cannot join an undo point that was
    // never recorded.
    if (!wasLive && !finish)
        m_text.liveTextEdit = true;
    if (textEditChangesLists(measured)) {
        emit changed();
    } else {
        announceTextStyleEdit(previous);
    }
    if (finish)
        m_text.liveTextEdit = false;
    return true;
}

// Moves the caches over to the new list instead of rebuilding them. It may be used only when texts
// were restyled or moved within the frame; an edit that changes the lists has to emit changed
// instead. The argument is the list as it was before the edit.
void EditorController::announceTextStyleEdit(const QList<TextClip>& previous)
{
    // Style and placement leave the text lists and the shown set as they were.
    m_text.lists.rekey(previous, m_doc.project.texts);
    m_text.captions.rekey(previous, m_doc.project.texts);
    emit selectionChanged();
    emit historyChanged();
    emit statusChanged();
    emit textPreviewChanged();
    emit textStyleChanged();
}

bool EditorController::addTextTrack()
{
    if (!m_doc.editing || m_doc.busy)
        return false;
    Project candidate = m_doc.project;
    // The left side changes the candidate and the right side moves it away, so the order matters,
    // and a failed edit never reaches the commit.
    return appendTextLane(candidate) && commitTextProject(std::move(candidate));
}

bool EditorController::removeTextTrack(int lane)
{
    if (m_doc.busy)
        return false;
    Project candidate = m_doc.project;
    if (!removeTextLane(candidate, lane) || !commitTextProject(std::move(candidate)))
        return false;
    // Done only after the commit has gone through, so a refused removal keeps the user's
    // selection.
    clearClipSelection();
    return true;
}

// Accepts a selection made of texts alone. With a clip or music item selected as well, moving only
// the texts would pull the selection apart, so the call is refused.
bool EditorController::moveTextSelection(qlonglong delta, int lane)
{
    const SelectionLists& selected = m_selection.lists;
    if (m_doc.busy || !m_doc.editing || selected.texts.isEmpty() || !selected.clips.isEmpty()
        || !selected.audio.isEmpty())
        return false;
    Project candidate = m_doc.project;
    return moveTextClips(candidate, selected.texts, delta, lane) && commitTextProject(std::move(candidate));
}

QString EditorController::textIdAt(qlonglong time, int lane, qlonglong tolerance) const
{
    return textClipIdAt(m_doc.project, time, lane, tolerance);
}

// A negative start stands for the playhead: -1 with the playhead at 2500 places the text at 2500.
// The length limit counts UTF-16 units, so a character outside the basic plane uses two of the
// 4000.
bool EditorController::addTextClip(const QString& text, qlonglong start, int lane)
{
    if (!m_doc.editing || m_doc.busy || text.trimmed().isEmpty() || text.size() > 4000)
        return false;
    Project candidate = m_doc.project;
    candidate.makeExplicit();
    const qint64 at = start < 0 ? playhead() : start;
    if (at > kMaxProjectTimeMs)
        return false;
    const int chosen = laneForNewTextClip(candidate, at, lane);
    if (chosen < 0)
        return false;
    // Kept as a local because the candidate is moved into the commit, and the id is still needed
    // to select the new text.
    const TextClip clip = newTextClip(text, at, chosen);
    candidate.texts.append(clip);
    if (!commit(
            std::move(candidate), QStringLiteral("已新建文本"), EditCommit().refreshing(EditCommit::Refresh::Nothing)))
        return false;
    selectTextClip(clip.id, false);
    return true;
}

bool EditorController::newManualSubtitle()
{
    if (!addTextClip(translated(QStringLiteral("新建字幕"))))
        return false;
    // The cue joins the step that added it.
    Project candidate = m_doc.project;
    // addTextClip leaves the new text as the only selected one, so the selection is what
    // identifies it here. Marking would hit other texts if that selection were ever made additive.
    for (TextClip& clip : candidate.texts) {
        if (m_selection.lists.texts.contains(clip.id))
            clip.subtitle.insert(QStringLiteral("imported"), true);
    }
    commit(std::move(candidate), QStringLiteral("已新建字幕"),
        EditCommit().unrecorded().refreshing(EditCommit::Refresh::Nothing));
    return true;
}

void EditorController::selectTextClip(const QString& id, bool additive)
{
    // Without additive the selection becomes this one text, and selected clips and music are
    // dropped with the old texts.
    const SelectionLists lists
        = additive ? toggledText(m_doc.project, m_selection.lists, id) : SelectionLists{{}, {}, {id}};
    selectIndices(indexVariants(lists.clips), indexVariants(lists.audio), textVariants(lists.texts));
}

void EditorController::useTextTool(const QString& id, qlonglong time, bool additive)
{
    // splitSelection works on the selection, so the clicked text has to be selected alone first;
    // otherwise the cut would go through whatever was selected before.
    if (m_timelineTools.toolMode == ToolMode::Split) {
        selectTextClip(id, false);
        splitSelection(time, -1, false);
        return;
    }
    if (m_timelineTools.toolMode == ToolMode::Left || m_timelineTools.toolMode == ToolMode::Right) {
        const SelectionLists lists
            = sideSelection(m_doc.project, m_timelineTools.toolMode == ToolMode::Left, time, -1, false);
        selectIndices(indexVariants(lists.clips), indexVariants(lists.audio), textVariants(lists.texts));
        return;
    }
    selectTextClip(id, additive);
}

// Any control other than visible or locked is refused, so the else branch below can only mean
// locked.
bool EditorController::toggleTextTrack(int lane, const QString& control)
{
    const bool visible = control == QLatin1String("visible");
    if (m_doc.busy || !m_doc.editing || lane < 0 || lane >= m_doc.project.textTracks.size()
        || (!visible && control != QLatin1String("locked")))
        return false;
    Project candidate = m_doc.project;
    TrackState& state = candidate.textTracks[lane];
    if (visible)
        state.visible = !state.visible;
    else
        state.locked = !state.locked;
    const EditCommit how = EditCommit::besidePlayback().announcing(EditCommit::Announce::Caller);
    if (!commit(std::move(candidate), {}, how))
        return false;
    // Hiding or showing a track changes the picture, while a lock does not, so only the first asks
    // for a new preview.
    if (visible)
        emit previewChanged();
    applyPlaybackStateChange(false, false);
    return true;
}

void EditorController::setTextDragHold(const QString& id)
{
    m_text.textDragHold = id;
}

void EditorController::setTextViewport(qlonglong start, qlonglong end, double scale, int firstLane, int lastLane)
{
    const QString& hold = m_text.textDragHold;
    m_lists.texts.setViewport(
        start, end, hold.isEmpty() ? QStringList{} : QStringList{hold}, scale, firstLane, lastLane);
}

QVariantMap EditorController::selectedText() const
{
    if (m_selection.lists.texts.size() != 1)
        return {};
    return selectedTextMap(m_doc.project, m_selection.lists.texts.first());
}

QVariantList EditorController::textClips() const
{
    return m_text.lists.clips(m_doc.project.texts);
}

// The result of the first call is dropped on purpose: it shows the current texts to the lists
// before the corrections are read from them.
QVariantList EditorController::subtitleCorrections() const
{
    m_text.lists.clips(m_doc.project.texts);
    return m_text.lists.subtitleCorrections();
}

QVariantList EditorController::textTrackRows() const
{
    return m_text.lists.trackRows(m_doc.project.texts, m_doc.project.textTracks);
}

QList<int> EditorController::activeCaptionIndices(const Project& project, qint64 time) const
{
    return m_text.captions.shownAt(project, time);
}

QStringList EditorController::visibleTextIds() const
{
    if (isAssetPreviewActive())
        return {};
    // The indices and the texts they point into must come from the same project, so both use the
    // shown one, which need not be m_doc.project.
    const Project& shown = visualProject();
    QStringList ids;
    for (int index : activeCaptionIndices(shown, previewPosition()))
        ids.append(shown.texts.at(index).id);
    return ids;
}

// Gives an empty map for a text that is not on screen at the preview position, as well as during
// an asset preview.
QVariantMap EditorController::textFrame(const QString& id) const
{
    if (isAssetPreviewActive())
        return {};
    const Project& shown = visualProject();
    const qint64 time = previewPosition();
    for (int index : activeCaptionIndices(shown, time)) {
        const TextClip& clip = shown.texts.at(index);
        if (clip.id != id)
            continue;
        const PreparedTextFrame& prepared = m_text.motions.prepared(shown.texts, clip);
        // The motion counts from the start of the clip: a text starting at 2000, seen at 2500, is
        // asked for its moment 500.
        const TextMoment moment = prepared.motion.at(time - clip.startMs, shown.canvasWidth, shown.canvasHeight);
        const TextImageInputs inputs
            = textImageInputs(prepared, moment, m_doc.project.canvasWidth, m_doc.project.canvasHeight);
        return textFrameMap(prepared, moment, m_text.urls.url(inputs));
    }
    return {};
}

QVariantList EditorController::renderedTextClips() const
{
    QVariantList frames;
    for (const QString& id : visibleTextIds())
        frames.append(textFrame(id));
    return frames;
}

} // namespace tesk
