#pragma once

#include "editor/History/HistoryEntry.h"

#include <QList>
#include <QString>
#include <optional>

namespace tesk {

// The undo and redo lists of the open project, oldest first, newest last.
class UndoHistory {
public:
    // The two lists together never hold more than this: redo steps only come
    // from undo points, and every new point empties the redo list.
    static constexpr int kLimit = 100;

    const QList<HistoryEntry>& undoStack() const { return m_undoStack; }
    const QList<HistoryEntry>& redoStack() const { return m_redoStack; }

    // A new point drops the oldest one beyond the limit and every redo step.
    void push(HistoryEntry entry);
    // The newest undo point, with `present` kept as the newest redo step;
    // nothing, and no change, when there is no point.
    std::optional<HistoryEntry> undo(HistoryEntry present);
    // The mirror image of undo.
    std::optional<HistoryEntry> redo(HistoryEntry present);
    // Takes back the newest undo point without leaving a redo step, for an edit that rolls itself
    // back after its point was pushed: the redo list stays as the push left it, and an oldest
    // point the push dropped stays dropped. Nothing when there is no point.
    std::optional<HistoryEntry> dropNewest();
    void clear();
    // A saved rename reaches every point, so stepping never brings the old
    // name back.
    void renameProject(const QString& name);

private:
    QList<HistoryEntry> m_undoStack;
    QList<HistoryEntry> m_redoStack;
};

} // namespace tesk
