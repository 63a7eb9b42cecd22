#pragma once

#include <QJsonObject>
#include <QVariantList>

namespace tesk {

// `update` merged into `base`: objects member by member, nulls skipped, any
// other value replacing the old one whole.
QJsonObject mergeUsage(QJsonObject base, const QJsonObject& update);

// The lines the agent panel shows of a provider's usage document: what is
// left of each rate-limit window ({label, value, resetsAt}), credits, and a
// WorkBuddy account's remaining quantity ({label, value}). Malformed parts
// give no line. Labels are worded in the interface language of the moment.
QVariantList usageRowsOf(const QJsonObject& usage);

} // namespace tesk
