/*
 * Holds the undo and redo points as two stacks. undo and redo run the same step with the stacks
 * swapped, so each entry taken from one side is matched by the present state put on the other.
 */
#include "editor/History/UndoHistory.h"

#include <utility>

namespace tesk {

namespace {

// Moves `present` onto `to` and gives back the newest entry of `from`.
std::optional<HistoryEntry> step(QList<HistoryEntry>& from, QList<HistoryEntry>& to, HistoryEntry present)
{
    if (from.isEmpty())
        return std::nullopt;
    // The two lists must be different ones, or takeLast would hand back the state just appended.
    to.append(std::move(present));
    return from.takeLast();
}

} // namespace

void UndoHistory::push(HistoryEntry entry)
{
    m_undoStack.append(std::move(entry));
    // Each push adds one entry, so removing one is enough: 101 goes back to 100.
    if (m_undoStack.size() > kLimit)
        m_undoStack.removeFirst();
    m_redoStack.clear();
}

std::optional<HistoryEntry> UndoHistory::undo(HistoryEntry present)
{
    return step(m_undoStack, m_redoStack, std::move(present));
}

std::optional<HistoryEntry> UndoHistory::redo(HistoryEntry present)
{
    return step(m_redoStack, m_undoStack, std::move(present));
}

std::optional<HistoryEntry> UndoHistory::dropNewest()
{
    if (m_undoStack.isEmpty())
        return std::nullopt;
    return m_undoStack.takeLast();
}

void UndoHistory::clear()
{
    m_undoStack.clear();
    m_redoStack.clear();
}

void UndoHistory::renameProject(const QString& name)
{
    for (HistoryEntry& entry : m_undoStack)
        entry.project.name = name;
    for (HistoryEntry& entry : m_redoStack)
        entry.project.name = name;
}

} // namespace tesk
