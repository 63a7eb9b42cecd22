#include "editor/Lists/ClipListPublisher.h"

#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

// Which entries of `sequence` (distinct values) form one longest increasing run, by index.
QList<bool> longestIncreasing(const QList<qsizetype>& sequence)
{
    // tails[k]: index of the smallest last value of an increasing run of length k + 1.
    QList<qsizetype> tails;
    QList<qsizetype> before(sequence.size(), -1);
    for (qsizetype i = 0; i < sequence.size(); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), sequence.at(i),
            [&sequence](qsizetype index, qsizetype value) { return sequence.at(index) < value; });
        const qsizetype length = at - tails.begin();
        if (length > 0)
            before[i] = tails.at(length - 1);
        if (at == tails.end())
            tails.append(i);
        else
            *at = i;
    }
    QList<bool> kept(sequence.size(), false);
    for (qsizetype i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = before.at(i))
        kept[i] = true;
    return kept;
}

template <typename Rows> bool indexIds(const Rows& rows, QHash<QString, qsizetype>* index)
{
    index->reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        index->insert(rows.at(i).clip.id, i);
    return index->size() == rows.size();
}

} // namespace

QString operationPrefix(const QVariantMap& operation)
{
    if (operation.isEmpty())
        return {};
    QString text = QLatin1Char('[') + operation.value(QStringLiteral("operation")).toString() + QStringLiteral(" · ")
        + operation.value(QStringLiteral("stage")).toString();
    const QVariant progress = operation.value(QStringLiteral("progress"));
    if (progress.isValid() && progress.toDouble() >= 0)
        text += QLatin1Char(' ') + QString::number(std::lround(progress.toDouble() * 100)) + QLatin1Char('%');
    return text + QStringLiteral("] ");
}

bool ClipListPublisher::refresh(
    const Project& project, const ClipKeyframeTimes& keyframes, const ListedAssets& listed, const ClipRowMarks& marks)
{
    ClipAssetFactsCache facts(project, &listed, &m_assets);
    QHash<QString, qsizetype> known;
    indexIds(m_rows, &known);
    QList<bool> selected(project.clips.size(), false);
    for (int row : marks.selected) {
        if (row >= 0 && row < selected.size())
            selected[row] = true;
    }
    QList<Row> next;
    next.reserve(project.clips.size());
    QVariantList list;
    list.reserve(project.clips.size());
    bool changed = project.clips.size() != m_list.size();
    for (qsizetype i = 0; i < project.clips.size(); ++i) {
        const Clip& clip = project.clips.at(i);
        const qint64 clipStart = project.startOf(int(i));
        const ClipAssetFacts& asset = facts.of(clip.assetId);
        const auto found = known.constFind(clip.id);
        const Row* earlier = found != known.constEnd() ? &m_rows.at(*found) : nullptr;
        Row row;
        const bool same = earlier && earlier->start == clipStart && earlier->facts == asset && earlier->clip == clip;
        if (same) {
            row.map = earlier->map;
        } else {
            row.map = clipMap(clip, clipStart, asset, keyframes ? keyframes(int(i)) : QVariantList());
        }
        row.clip = clip;
        row.start = clipStart;
        row.facts = asset;
        // A row kept in its place is the one published there; any other is compared by value.
        if (!changed && !(same && earlier->index == i))
            changed = row.map != m_list.at(i);
        row.selected = selected.at(i);
        row.labelColor = marks.labelColors.value(clip.id).toString();
        row.operationPrefix = operationPrefix(marks.operations.value(clip.id).toMap());
        if (asset.virtualCompound)
            row.compoundParts = marks.compoundParts.value(clip.id).toList();
        list.append(row.map);
        next.append(std::move(row));
    }
    m_assets = facts.known();
    if (changed)
        m_list = std::move(list);
    placeRows(std::move(next));
    return changed;
}

// Removes the rows that went, moves the ones that changed places, inserts the new ones, then
// announces the roles that changed in the rows that stayed.
void ClipListPublisher::placeRows(QList<Row> next)
{
    QHash<QString, qsizetype> target;
    QHash<QString, qsizetype> current;
    if (!indexIds(next, &target) || !indexIds(m_rows, &current)) {
        // Clip ids are unique in a valid project; rows of repeated ids are published whole.
        beginResetModel();
        m_rows = std::move(next);
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            m_rows[i].index = i;
        endResetModel();
        return;
    }

    for (qsizetype last = m_rows.size() - 1; last >= 0; --last) {
        if (target.contains(m_rows.at(last).clip.id))
            continue;
        qsizetype first = last;
        while (first > 0 && !target.contains(m_rows.at(first - 1).clip.id))
            --first;
        beginRemoveRows(QModelIndex(), int(first), int(last));
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
        last = first;
    }

    // The longest run of rows already in order stays; every other row moves to just after the
    // row before it in the new order, taken in that order, which leaves all of them in order.
    QList<qsizetype> order;
    order.reserve(m_rows.size());
    for (const Row& row : std::as_const(m_rows))
        order.append(target.value(row.clip.id));
    const QList<bool> kept = longestIncreasing(order);
    if (kept.count(false) > 0) {
        QList<bool> stays(next.size(), false);
        for (qsizetype i = 0; i < order.size(); ++i)
            stays[order.at(i)] = kept.at(i);
        QList<qsizetype> wanted = order;
        std::sort(wanted.begin(), wanted.end());
        qsizetype previous = -1;
        for (qsizetype place : std::as_const(wanted)) {
            if (!stays.at(place)) {
                const qsizetype from = order.indexOf(place);
                const qsizetype to = previous < 0 ? 0 : order.indexOf(previous) + 1;
                if (to != from && to != from + 1) {
                    beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(to));
                    const qsizetype landing = from < to ? to - 1 : to;
                    m_rows.move(from, landing);
                    order.move(from, landing);
                    endMoveRows();
                }
            }
            previous = place;
        }
    }

    QList<bool> inserted(next.size(), false);
    for (qsizetype first = 0; first < next.size(); ++first) {
        if (current.contains(next.at(first).clip.id))
            continue;
        qsizetype last = first;
        while (last + 1 < next.size() && !current.contains(next.at(last + 1).clip.id))
            ++last;
        beginInsertRows(QModelIndex(), int(first), int(last));
        for (qsizetype i = first; i <= last; ++i) {
            m_rows.insert(i, std::move(next[i]));
            m_rows[i].index = i;
            inserted[i] = true;
        }
        endInsertRows();
        first = last;
    }

    qsizetype runFirst = -1;
    QList<int> runRoles;
    const auto flush = [&](qsizetype end) {
        if (runFirst >= 0)
            emit dataChanged(index(int(runFirst)), index(int(end - 1)), runRoles);
        runFirst = -1;
    };
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        QList<int> roles;
        if (!inserted.at(i)) {
            Row& row = m_rows[i];
            Row& now = next[i];
            if (row.map != now.map)
                roles << ClipRole << StartRole << LengthRole;
            if (row.index != i)
                roles << RowRole;
            if (row.selected != now.selected)
                roles << SelectedRole;
            if (row.clip.fadeInMs != now.clip.fadeInMs || row.clip.fadeOutMs != now.clip.fadeOutMs)
                roles << FadesRole;
            if (row.labelColor != now.labelColor)
                roles << LabelColorRole;
            if (row.operationPrefix != now.operationPrefix)
                roles << OperationPrefixRole;
            if (row.compoundParts != now.compoundParts)
                roles << CompoundPartsRole;
            row = std::move(now);
            row.index = i;
        }
        if (roles.isEmpty() || roles != runRoles)
            flush(i);
        if (!roles.isEmpty() && runFirst < 0) {
            runFirst = i;
            runRoles = roles;
        }
    }
    flush(m_rows.size());
}

template <typename Change> void ClipListPublisher::changeRows(Change change, const QList<int>& roles)
{
    qsizetype runFirst = -1;
    for (qsizetype i = 0; i <= m_rows.size(); ++i) {
        const bool changed = i < m_rows.size() && change(m_rows[i], i);
        if (changed && runFirst < 0)
            runFirst = i;
        if (!changed && runFirst >= 0) {
            emit dataChanged(index(int(runFirst)), index(int(i - 1)), roles);
            runFirst = -1;
        }
    }
}

void ClipListPublisher::select(const QList<int>& rows)
{
    QList<bool> selected(m_rows.size(), false);
    for (int row : rows) {
        if (row >= 0 && row < selected.size())
            selected[row] = true;
    }
    changeRows(
        [&selected](Row& row, qsizetype i) {
            if (row.selected == selected.at(i))
                return false;
            row.selected = selected.at(i);
            return true;
        },
        {SelectedRole});
}

void ClipListPublisher::setOperations(const QVariantMap& operations)
{
    changeRows(
        [&operations](Row& row, qsizetype) {
            QString prefix = operationPrefix(operations.value(row.clip.id).toMap());
            if (row.operationPrefix == prefix)
                return false;
            row.operationPrefix = std::move(prefix);
            return true;
        },
        {OperationPrefixRole});
}

void ClipListPublisher::setFades(const Project& project)
{
    changeRows(
        [&project](Row& row, qsizetype i) {
            if (i >= project.clips.size())
                return false;
            const Clip& clip = project.clips.at(i);
            if (clip.id != row.clip.id || (clip.fadeInMs == row.clip.fadeInMs && clip.fadeOutMs == row.clip.fadeOutMs))
                return false;
            row.clip.fadeInMs = clip.fadeInMs;
            row.clip.fadeOutMs = clip.fadeOutMs;
            return true;
        },
        {FadesRole});
}

int ClipListPublisher::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ClipListPublisher::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case ClipRole:
        return row.map;
    case RowRole:
        return index.row();
    case StartRole:
        return row.start;
    case LengthRole:
        return row.clip.outMs - row.clip.inMs;
    case IdRole:
        return row.clip.id;
    case SelectedRole:
        return row.selected;
    case FadesRole:
        return QVariantMap{
            {QStringLiteral("fadeIn"), row.clip.fadeInMs}, {QStringLiteral("fadeOut"), row.clip.fadeOutMs}};
    case LabelColorRole:
        return row.labelColor;
    case OperationPrefixRole:
        return row.operationPrefix;
    case CompoundPartsRole:
        return row.compoundParts;
    default:
        return {};
    }
}

QHash<int, QByteArray> ClipListPublisher::roleNames() const
{
    return {{ClipRole, "clip"}, {RowRole, "row"}, {StartRole, "start"}, {LengthRole, "length"}, {IdRole, "clipId"},
        {SelectedRole, "selected"}, {FadesRole, "fades"}, {LabelColorRole, "labelColor"},
        {OperationPrefixRole, "operationPrefix"}, {CompoundPartsRole, "compoundParts"}};
}

} // namespace tesk
