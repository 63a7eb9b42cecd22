#pragma once

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tesk {

// The placeholder of a text worded by a count: "%n" stands for the number, and the language
// tables give such a text a form for each plural category of their language.
inline constexpr QLatin1String countPlaceholder("%n");

// The distinct placeholders ("%1", "%2", ... "%10" ..., and the count "%n") of a text, in
// the order of their first appearance.
QStringList placeholdersOf(const QString& text);

// Whether a table's key is a template that a text built at run time is matched against: it
// holds "%1" or the count "%n".
bool isTemplate(const QString& key);

// `text` with its count placeholder ("%n") filled by `count`: a text with a count built in the
// source language, worded by the count again wherever it is shown.
QString withCount(QString text, qint64 count);

// Replaces every placeholder of `text` that `values` names, in one pass: inserted
// text is never scanned again, and "%1" never matches the start of "%10".
QString fillPlaceholders(const QString& text, const QHash<QString, QString>& values);

// Matches `source` against the template `key` (a text with placeholders): on a
// whole-text match, returns what each placeholder of the key stood for. The count "%n"
// stands for a whole number only.
std::optional<QHash<QString, QString>> matchTemplate(const QString& key, const QString& source);

// The translation of a text built at run time from one of the templates of
// `table` (ascending key order, only keys holding "%1" or "%n"), or nothing. When given,
// `wordFiller` words each part that filled a placeholder before it goes in: a
// reason that is a source text of its own, filled into a sentence as plain text
// by a lower library, reads in the same language as the sentence around it. A
// part as long as the whole text is put in as it is, so the wording always ends.
// A template with a count is worded by `countedWording` (its key and the number "%n"
// stood for) when given, else by its entry of `table`.
std::optional<QString> translateByTemplate(const QMap<QString, QString>& table, const QString& source,
    const std::function<QString(const QString&)>& wordFiller = {},
    const std::function<QString(const QString&, qint64)>& countedWording = {});

} // namespace tesk
