#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace tesk::agentsessions {

// The messages of one session next to the file the session writer keeps: a run of messages kept
// from the last hand-over, and the ones after them.
struct ConversationChange {
    qsizetype kept = 0;
    QVariantList after;
};

// The conversation of the active session, which remembers where it changed since it was last
// announced and since it was last handed to the session writer, as the first message changed
// each time. Nothing else holds its list, so a message added costs the same however long the
// conversation is: no announcement compares it with an older copy, no save copies it whole.
class Conversation {
public:
    const QVariantList& messages() const { return m_messages; }
    qsizetype size() const { return m_messages.size(); }
    bool isEmpty() const { return m_messages.isEmpty(); }

    void append(const QVariant& message);
    // Replaces the message at `index`; a replacement equal to it changes nothing.
    void replace(qsizetype index, const QVariant& message);
    // A piece of the streamed answer `itemId`: the last message grows when it is that answer's;
    // false, with nothing changed, when it is not. The message and its text are detached at most
    // once between hand-overs, so a long answer costs its own length, not its length per piece.
    bool growAnswer(const QString& itemId, const QString& delta);
    // Marks the latest request (the last "user" message) finished at `at`; false when it already
    // was, true also when there is none.
    bool finishLastRequest(qint64 at);
    // Removes `count` messages from `index` on.
    void remove(qsizetype index, qsizetype count);
    // Another conversation in its place, as it is on disk (a session read, or a new one with
    // nothing yet): the writer holds nothing of it yet.
    void assign(QVariantList messages);
    void clear() { assign({}); }

    // The first message changed since the last call, or the list's length when none did; the
    // next call counts from now.
    qsizetype takeChangedFrom();
    // Whether anything changed since the conversation was last handed to the writer or assigned.
    bool unsaved() const { return m_savedFrom < m_messages.size() || m_savedSize != m_messages.size(); }
    // What changed since the last hand-over, for a writer that holds what that one gave; the
    // whole conversation when `whole` or when the writer holds nothing of it. From then on it
    // counts as handed over.
    ConversationChange takeUnsaved(bool whole);

private:
    void changedFrom(qsizetype index);
    // The last message, to be changed in place; there must be one.
    QVariant& changeLast();

    QVariantList m_messages;
    qsizetype m_publishedFrom = 0;
    qsizetype m_savedFrom = 0;
    // The length of the conversation as last handed over: a shorter one changed too.
    qsizetype m_savedSize = 0;
    bool m_writerHolds = false;
};

} // namespace tesk::agentsessions
