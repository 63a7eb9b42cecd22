/*
 * Tracks a rubber-band selection on the timeline without touching the real selection until it
 * ends. The start fixes base lists, each update computes new hits from them, and the end either
 * hands the hits to selectIndices or discards them. While marqueeActive is set, the selection
 * getters for clips and audio return the marquee lists, and the text model shows the marquee's
 * text set.
 */
#include "editor/EditorController.h"

#include "editor/Selection/Marquee.h"

namespace tesk {

// An additive marquee starts from the present selection, any other from nothing. The base lists
// then stay unchanged until the end.
void EditorController::beginTimelineMarquee(bool additive)
{
    m_selectionGestures.marqueeActive = true;
    if (additive) {
        m_selectionGestures.marqueeTextSet
            = QSet<QString>(m_selection.lists.texts.begin(), m_selection.lists.texts.end());
        m_selectionGestures.marqueeBaseClipIndices = m_selection.lists.clips;
        m_selectionGestures.marqueeBaseAudioIndices = m_selection.lists.audio;
        m_selectionGestures.marqueeBaseTextIds = m_selection.lists.texts;
    } else {
        m_selectionGestures.marqueeTextSet.clear();
        m_selectionGestures.marqueeBaseClipIndices.clear();
        m_selectionGestures.marqueeBaseAudioIndices.clear();
        m_selectionGestures.marqueeBaseTextIds.clear();
    }
    m_lists.texts.setSelection(m_selectionGestures.marqueeTextSet);
    m_selectionGestures.marqueeClipIndices = m_selectionGestures.marqueeBaseClipIndices;
    m_selectionGestures.marqueeAudioIndices = m_selectionGestures.marqueeBaseAudioIndices;
    m_selectionGestures.marqueeTextIds = m_selectionGestures.marqueeBaseTextIds;
    // The lists the timeline reads just became empty.
    if (!additive && (!m_selection.lists.clips.isEmpty() || !m_selection.lists.audio.isEmpty()))
        emit timelineSelectionChanged();
}

void EditorController::updateTimelineMarquee(qlonglong first, qlonglong last, const QVariantList& rows)
{
    if (!m_selectionGestures.marqueeActive)
        return;
    // The base lists are passed rather than the previous hits, so an item that was hit by an
    // earlier, larger rectangle is not carried over into a smaller one.
    const SelectionLists hits = marqueeHits(m_doc.project,
        {m_selectionGestures.marqueeBaseClipIndices, m_selectionGestures.marqueeBaseAudioIndices,
            m_selectionGestures.marqueeBaseTextIds},
        first, last, rows);
    const bool clipsChanged = hits.clips != m_selectionGestures.marqueeClipIndices;
    const bool audioChanged = hits.audio != m_selectionGestures.marqueeAudioIndices;
    // Pointer moves that hit the same items stop here, without resetting the text model or sending
    // a signal.
    if (!clipsChanged && !audioChanged && hits.texts == m_selectionGestures.marqueeTextIds)
        return;
    m_selectionGestures.marqueeClipIndices = hits.clips;
    m_selectionGestures.marqueeAudioIndices = hits.audio;
    m_selectionGestures.marqueeTextIds = hits.texts;
    m_selectionGestures.marqueeTextSet = QSet<QString>(hits.texts.begin(), hits.texts.end());
    m_lists.texts.setSelection(m_selectionGestures.marqueeTextSet);
    // Text lanes repaint through their model; only clip rows need the signal.
    if (clipsChanged || audioChanged)
        emit timelineSelectionChanged();
}

void EditorController::endTimelineMarquee(bool commit)
{
    if (!m_selectionGestures.marqueeActive)
        return;
    // Cleared before selectIndices, because selectedClipIndexList and selectedAudioIndexList read
    // the marquee lists while it is set, and listeners to selectionChanged must get the real
    // selection.
    m_selectionGestures.marqueeActive = false;
    if (commit) {
        selectIndices(indexVariants(m_selectionGestures.marqueeClipIndices),
            indexVariants(m_selectionGestures.marqueeAudioIndices), textVariants(m_selectionGestures.marqueeTextIds));
    }
    // Puts the text model back on the real selection. After a cancel this undoes the highlighting;
    // after a commit it shows what selectIndices accepted. The signal follows in both cases
    // because the getters have switched back to the real lists.
    m_lists.texts.setSelection(QSet<QString>(m_selection.lists.texts.begin(), m_selection.lists.texts.end()));
    emit timelineSelectionChanged();
    m_selectionGestures.marqueeBaseClipIndices.clear();
    m_selectionGestures.marqueeBaseAudioIndices.clear();
    m_selectionGestures.marqueeBaseTextIds.clear();
    m_selectionGestures.marqueeClipIndices.clear();
    m_selectionGestures.marqueeAudioIndices.clear();
    m_selectionGestures.marqueeTextIds.clear();
}

} // namespace tesk
