#pragma once

#include "model/Project.h"

#include <QList>

namespace tesk {

// Whether text clip `clip` of `project` is shown at `time`: enabled, on a visible lane, covering it.
bool textShownAt(const Project& project, const TextClip& clip, qint64 time);

// Which text clips are shown at a time, answered from the text list's clips in start order with
// the running maximum of their ends: a bisection finds the last clip starting by then, and the
// walk back stops once no earlier clip can still be running. Rebuilt only for another list.
class CaptionIndex {
public:
    // The indices into `project.texts` of the clips shown at `time`, ascending.
    QList<int> shownAt(const Project& project, qint64 time);

    // After an edit that changed only styles and placements of `previous`: the index holds for
    // `current` as well.
    void rekey(const QList<TextClip>& previous, const QList<TextClip>& current);

    // How many times the index was built.
    int builds() const { return m_builds; }

private:
    void rebuild(const QList<TextClip>& texts);

    bool m_built = false;
    // Held so that an edit of the indexed list detaches into new data.
    QList<TextClip> m_texts;
    QList<int> m_startOrder;
    QList<qint64> m_endPrefixMax;
    int m_builds = 0;
};

} // namespace tesk
