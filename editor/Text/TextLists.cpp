/*
 * Turns text clips and text lanes into the variant maps the interface reads, and caches the
 * results in TextListCache. A read compares the project list with a kept copy of the one last
 * built from and rebuilds on a difference. One build in clips also fills the start-ordered cue
 * list, so subtitleCorrections is as fresh as the last clips call. trackRows asks graphicLanes
 * first, since a lane's row depends on its clips as well as on its track state. Returned
 * references point into the cache, and a later rebuild changes what they show.
 */
#include "editor/Text/TextLists.h"

#include "editor/Text/TextListModels.h"
#include "model/settings/GraphicStyle.h"

#include <algorithm>
#include <utility>

namespace tesk {

QVariantMap textTransformMap(const ClipTransform& t)
{
    return {{QStringLiteral("scaleX"), t.scaleX}, {QStringLiteral("scaleY"), t.scaleY}, {QStringLiteral("x"), t.x},
        {QStringLiteral("y"), t.y}, {QStringLiteral("rotation"), t.rotation}, {QStringLiteral("uniform"), t.uniform}};
}

// The map holds no transform, which is what lets rekey keep it after a placement edit. A key added
// here that such an edit can change would go stale.
QVariantMap textClipMap(const TextClip& clip)
{
    return {
        {QStringLiteral("graphic"), isGraphic(clip)},
        {QStringLiteral("id"), clip.id},
        {QStringLiteral("text"), clip.text},
        {QStringLiteral("start"), clip.startMs},
        {QStringLiteral("length"), clip.durationMs},
        {QStringLiteral("lane"), clip.lane},
        {QStringLiteral("enabled"), clip.enabled},
        {QStringLiteral("fontSize"), clip.fontSize},
        {QStringLiteral("subtitle"), clip.subtitle.toVariantMap()},
        {QStringLiteral("highlights"), clip.highlights},
    };
}

QVariantMap textTrackRow(int lane, const TrackState& state, bool graphic)
{
    // "lane" is shifted to negative numbers, so text lane 2 gets -102, while "textLane" keeps the
    // plain 2.
    return {
        {QStringLiteral("text"), true},
        {QStringLiteral("type"), graphic ? QStringLiteral("graphic") : QStringLiteral("text")},
        {QStringLiteral("graphic"), graphic},
        {QStringLiteral("audio"), false},
        {QStringLiteral("lane"), -100 - lane},
        {QStringLiteral("textLane"), lane},
        {QStringLiteral("occupied"), true},
        {QStringLiteral("state"),
            QVariantMap{{QStringLiteral("locked"), state.locked}, {QStringLiteral("visible"), state.visible}}},
    };
}

const QVariantList& TextListCache::clips(const QList<TextClip>& texts)
{
    // m_hasClips tells a built empty list from one never built. After a match field by field the
    // new list is kept, so the next read matches by shared data.
    if (m_hasClips && (sameTextList(texts, m_clipSource) || texts == m_clipSource)) {
        m_clipSource = texts;
        return m_clipMaps;
    }
    m_hasClips = true;
    m_clipSource = texts;
    ++m_clipBuilds;
    m_clipMaps.clear();
    m_clipMaps.reserve(texts.size());
    QList<std::pair<qint64, QVariantMap>> cues;
    for (const TextClip& clip : texts) {
        const QVariantMap map = textClipMap(clip);
        m_clipMaps.append(map);
        if (SubtitleListModel::isSubtitle(clip))
            cues.append({clip.startMs, map});
    }
    // Sorting is stable: cues A at 500, B at 200 and C at 500 come out as B, A, C.
    std::stable_sort(cues.begin(), cues.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_corrections.clear();
    m_corrections.reserve(cues.size());
    for (const auto& cue : std::as_const(cues))
        m_corrections.append(cue.second);
    return m_clipMaps;
}

void TextListCache::rekey(const QList<TextClip>& previous, const QList<TextClip>& current)
{
    // Only a cache built from `previous` itself may move on; otherwise the next clips call
    // compares as usual.
    if (m_hasClips && sameTextList(previous, m_clipSource))
        m_clipSource = current;
}

const QSet<int>& TextListCache::graphicLanes(const QList<TextClip>& texts)
{
    // The kept copy holds the data alive and makes a caller's later edit detach, so an equal
    // address means equal content.
    if (m_hasLanes && sameTextList(texts, m_laneSource))
        return m_laneSet;
    m_hasLanes = true;
    m_laneSource = texts;
    m_laneSet.clear();
    for (const TextClip& clip : texts) {
        if (isGraphic(clip))
            m_laneSet.insert(clip.lane);
    }
    return m_laneSet;
}

const QVariantList& TextListCache::trackRows(const QList<TextClip>& texts, const QList<TrackState>& tracks)
{
    const QSet<int>& lanes = graphicLanes(texts);
    // Lane sets are compared by content, so a text edit that leaves the graphic lanes as they were
    // rebuilds no rows.
    if (lanes != m_rowGraphicLanes) {
        m_rowGraphicLanes = lanes;
        m_rowsStale = true;
    }
    if (m_hasRows && !m_rowsStale && tracks == m_rowStates) {
        m_rowStates = tracks;
        return m_rows;
    }
    m_hasRows = true;
    m_rowStates = tracks;
    m_rowsStale = false;
    ++m_rowBuilds;
    m_rows.clear();
    m_rows.reserve(tracks.size());
    for (int lane = 0; lane < tracks.size(); ++lane)
        m_rows.append(textTrackRow(lane, tracks.at(lane), m_rowGraphicLanes.contains(lane)));
    return m_rows;
}

} // namespace tesk
