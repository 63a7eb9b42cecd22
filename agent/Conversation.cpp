#include "agent/Conversation.h"

#include <algorithm>
#include <utility>

namespace tesk::agentsessions {

void Conversation::changedFrom(qsizetype index)
{
    m_publishedFrom = std::min(m_publishedFrom, index);
    m_savedFrom = std::min(m_savedFrom, index);
}

void Conversation::append(const QVariant& message)
{
    changedFrom(m_messages.size());
    m_messages.append(message);
}

void Conversation::replace(qsizetype index, const QVariant& message)
{
    if (m_messages.at(index) == message)
        return;
    changedFrom(index);
    m_messages[index] = message;
}

QVariant& Conversation::changeLast()
{
    changedFrom(m_messages.size() - 1);
    return m_messages.last();
}

void Conversation::remove(qsizetype index, qsizetype count)
{
    if (count <= 0)
        return;
    changedFrom(index);
    m_messages.remove(index, count);
}

void Conversation::assign(QVariantList messages)
{
    changedFrom(0);
    m_messages = std::move(messages);
    m_savedFrom = m_messages.size();
    m_savedSize = m_messages.size();
    m_writerHolds = false;
}

qsizetype Conversation::takeChangedFrom()
{
    const qsizetype from = std::min(m_publishedFrom, m_messages.size());
    m_publishedFrom = m_messages.size();
    return from;
}

ConversationChange Conversation::takeUnsaved(bool whole)
{
    ConversationChange change;
    if (whole || !m_writerHolds) {
        change.after = m_messages;
    } else {
        change.kept = std::min(m_savedFrom, m_messages.size());
        change.after = m_messages.mid(change.kept);
    }
    m_savedFrom = m_messages.size();
    m_savedSize = m_messages.size();
    m_writerHolds = true;
    return change;
}

} // namespace tesk::agentsessions
