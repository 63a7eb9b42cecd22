/*
 * Answers which text clips cover a time from a sorted index that is rebuilt when the project's
 * text list is no longer the indexed one.
 */
#include "editor/Text/CaptionIndex.h"

#include "editor/Text/TextLists.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace tesk {

bool textShownAt(const Project& project, const TextClip& clip, qint64 time)
{
    return clip.enabled && project.textLaneVisible(clip.lane) && clip.startMs <= time
        && time < clip.startMs + clip.durationMs;
}

void CaptionIndex::rebuild(const QList<TextClip>& texts)
{
    m_built = true;
    ++m_builds;
    m_texts = texts;
    m_startOrder.resize(texts.size());
    std::iota(m_startOrder.begin(), m_startOrder.end(), 0);
    std::stable_sort(m_startOrder.begin(), m_startOrder.end(),
        [&](int a, int b) { return texts.at(a).startMs < texts.at(b).startMs; });
    m_endPrefixMax.clear();
    m_endPrefixMax.reserve(texts.size());
    qint64 running = std::numeric_limits<qint64>::min();
    for (int index : std::as_const(m_startOrder)) {
        const TextClip& clip = texts.at(index);
        // Ends of 500, 300 and 900 in start order give 500, 500 and 900.
        running = std::max(running, clip.startMs + clip.durationMs);
        m_endPrefixMax.append(running);
    }
}

QList<int> CaptionIndex::shownAt(const Project& project, qint64 time)
{
    const QList<TextClip>& texts = project.texts;
    if (!m_built || !sameTextList(texts, m_texts))
        rebuild(texts);
    // The first clip starting after `time`; a clip starting exactly then still counts as begun.
    const auto after = std::upper_bound(m_startOrder.cbegin(), m_startOrder.cend(), time,
        [&](qint64 at, int index) { return at < texts.at(index).startMs; });
    QList<int> shown;
    for (qsizetype k = (after - m_startOrder.cbegin()) - 1; k >= 0; --k) {
        if (m_endPrefixMax.at(k) <= time)
            break;
        const int index = m_startOrder.at(k);
        // The walk also passes clips that have ended, are disabled or lie on a hidden lane, so
        // each is tested.
        if (textShownAt(project, texts.at(index), time))
            shown.append(index);
    }
    // The walk yields clips by descending start, so the indices need sorting.
    std::sort(shown.begin(), shown.end());
    return shown;
}

void CaptionIndex::rekey(const QList<TextClip>& previous, const QList<TextClip>& current)
{
    // The order and end maxima are kept, so this holds only while starts, durations and clip order
    // are unchanged.
    if (m_built && sameTextList(previous, m_texts) && previous.size() == current.size())
        m_texts = current;
}

} // namespace tesk
