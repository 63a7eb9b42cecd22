#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// Choosing among the models a Codex provider offers and the reasoning effort
// of each: the rules the agent's settings read, kept apart from the agent.

namespace tesk::providermodels {

// The record of `model` in `models`, or with no model chosen the one marked
// as default; empty when none matches.
QVariantMap modelInfo(const QVariantList& models, const QString& model);

// A record's effort levels, trimmed, each once, in its order.
QStringList effortLevels(const QVariantMap& info);

// The effort in use: the one saved for the record's model when it still
// offers it, else the record's own default when offered, else empty.
QString effortInUse(const QVariantMap& info, const QVariantMap& savedEfforts);

} // namespace tesk::providermodels
