#pragma once

#include "model/Project.h"

#include <QList>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>

namespace tesk {

// Whether two lists are one shared list: same data, same length.
inline bool sameTextList(const QList<TextClip>& a, const QList<TextClip>& b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

// The placement keys of a text clip's transform as the interface reads them.
QVariantMap textTransformMap(const ClipTransform& transform);

// The interface's map of one text clip.
QVariantMap textClipMap(const TextClip& clip);

// The interface's row of text lane `lane`.
QVariantMap textTrackRow(int lane, const TrackState& state, bool graphic);

// The lists of text clips and text lane rows the interface re-reads after every change, kept
// with the project lists they were built from and rebuilt only when those differ: first by
// shared data, then field by field.
class TextListCache {
public:
    // One map per text clip, in list order.
    const QVariantList& clips(const QList<TextClip>& texts);
    // The maps of the subtitle cues of the list `clips` last built, in start order.
    const QVariantList& subtitleCorrections() const { return m_corrections; }
    // One row per text lane.
    const QVariantList& trackRows(const QList<TextClip>& texts, const QList<TrackState>& tracks);

    // After an edit that changed only styles and placements of `previous`: the cached clip maps
    // hold for `current` as well.
    void rekey(const QList<TextClip>& previous, const QList<TextClip>& current);

    // How many times the clip maps and the rows were built; a read that builds nothing leaves
    // them.
    int clipBuilds() const { return m_clipBuilds; }
    int rowBuilds() const { return m_rowBuilds; }

private:
    const QSet<int>& graphicLanes(const QList<TextClip>& texts);

    bool m_hasClips = false;
    QList<TextClip> m_clipSource;
    QVariantList m_clipMaps;
    QVariantList m_corrections;
    int m_clipBuilds = 0;

    // The graphic lanes, recomputed only when the text list itself is replaced.
    bool m_hasLanes = false;
    QList<TextClip> m_laneSource;
    QSet<int> m_laneSet;

    bool m_hasRows = false;
    bool m_rowsStale = false;
    QSet<int> m_rowGraphicLanes;
    QList<TrackState> m_rowStates;
    QVariantList m_rows;
    int m_rowBuilds = 0;
};

} // namespace tesk
