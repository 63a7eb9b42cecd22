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

// What a provider told of its usage, and the rows the panel shows of it.
class UsageState {
public:
    const QVariantList& rows() const { return m_rows; }
    // Whether anything is known of what is left.
    bool available() const { return !m_rows.isEmpty(); }
    // New information merged into what is known (`merge`), or in its place.
    void update(const QJsonObject& update, bool merge);
    void clear();
    // The rows worded anew in the interface language of the moment; true when they read
    // differently.
    bool reword();

private:
    QJsonObject m_usage;
    QVariantList m_rows;
};

} // namespace tesk
