/*
 * Stores a SourceText in a message map and reads it back, so a line made by the program can be put
 * into words again after the language changes. word() writes the keys and wordingOf() rebuilds the
 * text from them. The other functions go through wordingOf(), so a map without a string under
 * "wording" counts as plain text throughout.
 */
#include "agent/AgentNotices.h"

#include "app/UiLanguage.h"

#include <algorithm>

namespace tesk::agentnotices {

namespace {

const QString kText = QStringLiteral("text");
const QString kWording = QStringLiteral("wording");
const QString kFillers = QStringLiteral("fillers");

} // namespace

void word(QVariantMap& message, const SourceText& text)
{
    message.insert(kText, text.source());
    // The map may already hold an earlier line. Left in place, its wording would make shown()
    // replace the new verbatim text with the old words.
    message.remove(kWording);
    message.remove(kFillers);
    if (text.isVerbatim() || text.isEmpty())
        return;
    message.insert(kWording, text.pattern());
    const QStringList values = text.values();
    if (!values.isEmpty())
        message.insert(kFillers, values);
}

std::optional<SourceText> wordingOf(const QVariantMap& message)
{
    const auto wording = message.constFind(kWording);
    if (wording == message.constEnd() || wording->typeId() != QMetaType::QString)
        return std::nullopt;
    return SourceText::filled(wording->toString(), message.value(kFillers).toStringList());
}

QVariantList shown(QVariantList messages)
{
    for (QVariant& value : messages) {
        QVariantMap message = value.toMap();
        if (const std::optional<SourceText> wording = wordingOf(message)) {
            message.insert(kText, wording->shown());
            value = message;
        }
    }
    return messages;
}

bool holdsNotice(const QVariantList& messages, const QVariantMap& message)
{
    const QString role = message.value(QStringLiteral("role")).toString();
    const QString text = message.value(kText).toString();
    const std::optional<SourceText> wording = wordingOf(message);
    return std::any_of(messages.cbegin(), messages.cend(), [&](const QVariant& value) {
        const QVariantMap held = value.toMap();
        // The wording must match as well: a plain line with the same role and text has none, so it
        // does not count as the notice.
        return held.value(QStringLiteral("role")).toString() == role && held.value(kText).toString() == text
            && wordingOf(held) == wording;
    });
}

qsizetype firstReworded(const QVariantList& messages, const UiLanguage& language)
{
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const std::optional<SourceText> wording = wordingOf(messages.at(i).toMap());
        if (wording && wording->readsDifferently(language))
            return i;
    }
    return messages.size();
}

} // namespace tesk::agentnotices
