#pragma once

#include "app/SourceText.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace tesk {

class UiLanguage;

namespace agentnotices {

// The lines the program itself adds to a conversation (a failure, a notice, a tool call's
// outcome) keep their words in source form beside the text: "text" holds the whole line in
// the source language (what a saved session, the model's history and an older program read),
// "wording" the source text with its placeholders and "fillers" what fills them, shown as
// given. A line is put in the interface language when the conversation is read, so a change of
// language rewords the lines already shown. The model's and the user's words are never touched.

// Writes `text` into `message`: a text shown as given sets "text" alone.
void word(QVariantMap& message, const SourceText& text);
// The line's words, when the program made them; none for the model's and the user's words.
std::optional<SourceText> wordingOf(const QVariantMap& message);
// `messages` as the interface shows them now: every worded line in the language of the moment.
QVariantList shown(QVariantList messages);
// Whether `messages` already hold a line of the role and words of `message`.
bool holdsNotice(const QVariantList& messages, const QVariantMap& message);
// The first line of `messages` that reads differently in `language` than in the language just
// left; the list's length when none does.
qsizetype firstReworded(const QVariantList& messages, const UiLanguage& language);

} // namespace agentnotices

} // namespace tesk
