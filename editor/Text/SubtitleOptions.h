#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace tesk {

// The subtitle recognition choices a project keeps in its `library` under "subtitleOptions",
// with the languages and the vocabulary at their defaults when missing; the switches have none.
QVariantMap subtitleOptions(const QJsonObject& library);

// The value option `key` stores for `value`, checked and normalised; none for an unknown key or a
// value the option refuses (a language outside the list, "auto" as the target, over 100 words).
std::optional<QJsonValue> subtitleOptionValue(const QString& key, const QVariant& value);

// `library` with option `key` set to `value`.
QJsonObject withSubtitleOption(QJsonObject library, const QString& key, const QJsonValue& value);

} // namespace tesk
