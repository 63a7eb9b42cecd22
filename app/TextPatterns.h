#pragma once

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace tesk {

// The distinct placeholders ("%1", "%2", ... "%10" ...) of a text, in the order of
// their first appearance.
QStringList placeholdersOf(const QString& text);

// Replaces every placeholder of `text` that `values` names, in one pass: inserted
// text is never scanned again, and "%1" never matches the start of "%10".
QString fillPlaceholders(const QString& text, const QHash<QString, QString>& values);

// Matches `source` against the template `key` (a text with placeholders): on a
// whole-text match, returns what each placeholder of the key stood for.
std::optional<QHash<QString, QString>> matchTemplate(const QString& key, const QString& source);

// The translation of a text built at run time from one of the templates of
// `table` (ascending key order, only keys holding "%1"), or nothing.
std::optional<QString> translateByTemplate(const QMap<QString, QString>& table, const QString& source);

} // namespace tesk
