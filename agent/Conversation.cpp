/*
 * Keeps a message list with two independent marks, one for announcements and one for saves, each
 * holding the lowest index changed since it was last taken. Edits lower both through changedFrom;
 * takeChangedFrom and takeUnsaved each read their own mark and move it to the list's end.
 */
#include "agent/Conversation.h"

#include <algorithm>
#include <utility>

namespace tesk::agentsessions {

// With both marks at 5, an append at 5 leaves them there and a replacement at 2 lowers them to 2.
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

bool Conversation::growAnswer(const QString& itemId, const QString& delta)
{
    // The type check makes the cast below valid; constLast and constData look without detaching
    // anything.
    if (m_messages.isEmpty() || m_messages.constLast().metaType() != QMetaType::fromType<QVariantMap>())
        return false;
    const auto* held = static_cast<const QVariantMap*>(m_messages.constLast().constData());
    const auto id = held->constFind(QStringLiteral("id"));
    if (id == held->cend() || id->toString() != itemId)
        return false;
    // Reached only after the id matched, so a refused piece moves no mark.
    auto* message = static_cast<QVariantMap*>(changeLast().data());
    QVariant& text = (*message)[QStringLiteral("text")];
    if (text.metaType() == QMetaType::fromType<QString>())
        static_cast<QString*>(text.data())->append(delta);
    else
        text = text.toString() + delta;
    return true;
}

bool Conversation::finishLastRequest(qint64 at)
{
    for (qsizetype i = m_messages.size() - 1; i >= 0; --i) {
        QVariantMap message = m_messages.at(i).toMap();
        if (message.value(QStringLiteral("role")).toString() != QLatin1String("user"))
            continue;
        if (message.contains(QStringLiteral("finishedAt")))
            return false;
        message.insert(QStringLiteral("finishedAt"), at);
        // The map is a copy, so replace has to write it back.
        replace(i, message);
        return true;
    }
    return true;
}

void Conversation::remove(qsizetype index, qsizetype count)
{
    if (count <= 0)
        return;
    // Later messages shift down, so all from here on count as changed. Removing the last of five
    // leaves mark and size at 4; only m_savedSize, still 5, shows the change.
    changedFrom(index);
    m_messages.remove(index, count);
}

void Conversation::assign(QVariantList messages)
{
    // Readers must see the whole new list, while the save mark then moves to its end.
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
        // Ten messages saved, then index 8 changed and one added: kept is 8 and after holds three.
        change.kept = std::min(m_savedFrom, m_messages.size());
        change.after = m_messages.mid(change.kept);
    }
    m_savedFrom = m_messages.size();
    m_savedSize = m_messages.size();
    m_writerHolds = true;
    return change;
}

} // namespace tesk::agentsessions
