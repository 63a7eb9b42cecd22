/*
 * Keeps a list of applied effects in step with a newly given one through the smallest row changes,
 * so that views can hold on to their delegates. setEffects first drops vanished ids, then walks
 * the new list and moves, inserts or updates one row per position, and last trims what is left
 * over. Each structural change sits between its begin and end call, as Qt's model contract
 * demands.
 */
#include "editor/Canvas/AppliedEffectsModel.h"

#include <algorithm>

namespace tesk {

namespace {

// The roles whose values differ between two rows of one effect.
QList<int> changedRoles(const clipfx::AppliedEffect& held, const clipfx::AppliedEffect& given)
{
    // The id is not compared, because the caller has already matched the rows by it. A field
    // without a test here would go stale: with no role reported, setEffects leaves the held row
    // untouched.
    QList<int> roles;
    if (held.clipId != given.clipId)
        roles << AppliedEffectsModel::ClipIdRole;
    if (held.name != given.name)
        roles << AppliedEffectsModel::EffectNameRole;
    if (held.start != given.start)
        roles << AppliedEffectsModel::StartRole;
    if (held.end != given.end)
        roles << AppliedEffectsModel::EndRole;
    if (held.length != given.length)
        roles << AppliedEffectsModel::LengthRole;
    if (held.enabled != given.enabled)
        roles << AppliedEffectsModel::EffectEnabledRole;
    if (held.rangeModified != given.rangeModified)
        roles << AppliedEffectsModel::RangeModifiedRole;
    if (held.resourceKind != given.resourceKind)
        roles << AppliedEffectsModel::ResourceKindRole;
    return roles;
}

} // namespace

void AppliedEffectsModel::setEffects(const QList<clipfx::AppliedEffect>& effects)
{
    const qsizetype before = m_rows.size();
    // Rows whose effect is gone leave first, so the moves below only reorder what stays.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        const QString& id = m_rows.at(i).id;
        const bool kept = std::any_of(
            effects.cbegin(), effects.cend(), [&id](const clipfx::AppliedEffect& effect) { return effect.id == id; });
        if (!kept) {
            beginRemoveRows({}, int(i), int(i));
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    // Rows before `r` already match the new list. For example, A, B, C becoming C, A, D first
    // loses B, then C moves to the front, A stays and D is inserted.
    for (qsizetype r = 0; r < effects.size(); ++r) {
        const clipfx::AppliedEffect& given = effects.at(r);
        if (r >= m_rows.size() || m_rows.at(r).id != given.id) {
            qsizetype at = -1;
            for (qsizetype i = r + 1; i < m_rows.size() && at < 0; ++i) {
                if (m_rows.at(i).id == given.id)
                    at = i;
            }
            if (at < 0) {
                beginInsertRows({}, int(r), int(r));
                m_rows.insert(r, given);
                endInsertRows();
                // The inserted row equals the given one, so there is nothing left to compare.
                continue;
            }
            // `at` is greater than `r`, so this is an upward move and Qt's destination row equals
            // the final index. A downward move would need one more.
            beginMoveRows({}, int(at), int(at), {}, int(r));
            m_rows.move(at, r);
            endMoveRows();
        }
        const QList<int> roles = changedRoles(m_rows.at(r), given);
        if (roles.isEmpty())
            continue;
        // Stored before the signal, since views read the new values back through `data`.
        m_rows[r] = given;
        emit dataChanged(index(int(r)), index(int(r)), roles);
    }
    // What is left past the new list: a second row of an id the list holds once.
    if (m_rows.size() > effects.size()) {
        beginRemoveRows({}, int(effects.size()), int(m_rows.size() - 1));
        m_rows.resize(effects.size());
        endRemoveRows();
    }
    // Compares sizes only: one row removed and another inserted leaves the count unchanged and
    // sends nothing.
    if (m_rows.size() != before)
        emit countChanged();
}

int AppliedEffectsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AppliedEffectsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const clipfx::AppliedEffect& row = m_rows.at(index.row());
    switch (role) {
    case EffectIdRole:
        return row.id;
    case ClipIdRole:
        return row.clipId;
    case EffectNameRole:
        return row.name;
    case StartRole:
        return row.start;
    case EndRole:
        return row.end;
    case LengthRole:
        return row.length;
    case EffectEnabledRole:
        return row.enabled;
    case RangeModifiedRole:
        return row.rangeModified;
    case ResourceKindRole:
        return row.resourceKind;
    default:
        return {};
    }
}

QHash<int, QByteArray> AppliedEffectsModel::roleNames() const
{
    // Delegates bind to these names, so a new role needs an entry here as well as a case in
    // `data`.
    return {{EffectIdRole, "effectId"}, {ClipIdRole, "clipId"}, {EffectNameRole, "effectName"}, {StartRole, "start"},
        {EndRole, "end"}, {LengthRole, "length"}, {EffectEnabledRole, "effectEnabled"},
        {RangeModifiedRole, "rangeModified"}, {ResourceKindRole, "resourceKind"}};
}

} // namespace tesk
