#include "editor/EditorController.h"

#include "editor/Selection/Marquee.h"

namespace tesk {

void EditorController::beginTimelineMarquee(bool additive)
{
    m_selection.marqueeActive = true;
    if (additive) {
        m_selection.marqueeTextSet = QSet<QString>(m_selected.lists.texts.begin(), m_selected.lists.texts.end());
        m_selection.marqueeBaseClipIndices = m_selected.lists.clips;
        m_selection.marqueeBaseAudioIndices = m_selected.lists.audio;
        m_selection.marqueeBaseTextIds = m_selected.lists.texts;
    } else {
        m_selection.marqueeTextSet.clear();
        m_selection.marqueeBaseClipIndices.clear();
        m_selection.marqueeBaseAudioIndices.clear();
        m_selection.marqueeBaseTextIds.clear();
    }
    m_lists.texts.setSelection(m_selection.marqueeTextSet);
    m_selection.marqueeClipIndices = m_selection.marqueeBaseClipIndices;
    m_selection.marqueeAudioIndices = m_selection.marqueeBaseAudioIndices;
    m_selection.marqueeTextIds = m_selection.marqueeBaseTextIds;
    // The lists the timeline reads just became empty.
    if (!additive && (!m_selected.lists.clips.isEmpty() || !m_selected.lists.audio.isEmpty()))
        emit timelineSelectionChanged();
}

void EditorController::updateTimelineMarquee(qlonglong first, qlonglong last, const QVariantList& rows)
{
    if (!m_selection.marqueeActive)
        return;
    const SelectionLists hits = marqueeHits(m_doc.project,
        {m_selection.marqueeBaseClipIndices, m_selection.marqueeBaseAudioIndices, m_selection.marqueeBaseTextIds},
        first, last, rows);
    const bool clipsChanged = hits.clips != m_selection.marqueeClipIndices;
    const bool audioChanged = hits.audio != m_selection.marqueeAudioIndices;
    if (!clipsChanged && !audioChanged && hits.texts == m_selection.marqueeTextIds)
        return;
    m_selection.marqueeClipIndices = hits.clips;
    m_selection.marqueeAudioIndices = hits.audio;
    m_selection.marqueeTextIds = hits.texts;
    m_selection.marqueeTextSet = QSet<QString>(hits.texts.begin(), hits.texts.end());
    m_lists.texts.setSelection(m_selection.marqueeTextSet);
    // Text lanes repaint through their model; only clip rows need the signal.
    if (clipsChanged || audioChanged)
        emit timelineSelectionChanged();
}

void EditorController::endTimelineMarquee(bool commit)
{
    if (!m_selection.marqueeActive)
        return;
    m_selection.marqueeActive = false;
    if (commit) {
        selectIndices(indexVariants(m_selection.marqueeClipIndices), indexVariants(m_selection.marqueeAudioIndices),
            textVariants(m_selection.marqueeTextIds));
    }
    m_lists.texts.setSelection(QSet<QString>(m_selected.lists.texts.begin(), m_selected.lists.texts.end()));
    emit timelineSelectionChanged();
    m_selection.marqueeBaseClipIndices.clear();
    m_selection.marqueeBaseAudioIndices.clear();
    m_selection.marqueeBaseTextIds.clear();
    m_selection.marqueeClipIndices.clear();
    m_selection.marqueeAudioIndices.clear();
    m_selection.marqueeTextIds.clear();
}

} // namespace tesk
