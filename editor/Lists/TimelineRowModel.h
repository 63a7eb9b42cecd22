#pragma once

#include "editor/Lists/IdRowModel.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <initializer_list>

namespace tesk {

// What a timeline row shows besides its clip, handed in by the controller.
struct ClipRowMarks {
    // Rows of the selected clips.
    QList<int> selected;
    // The background operation of a clip by clip id, as `clipOperations` shows it.
    QVariantMap operations;
    // The parts of a compound clip by clip id, as `compoundPreviews` shows them.
    QVariantMap compoundParts;
    // The label colour of a clip by clip id; no entry for a clip without one.
    QVariantMap labelColors;
};

// "[operation · stage 46%] " for a clip's operation view, else empty.
QString operationPrefix(const QVariantMap& operation);

// Which of `size` rows are listed in `rows`; rows out of range are left out.
QList<bool> rowFlags(qsizetype size, const QList<int>& rows);

// The marks every timeline row keeps as it last announced them.
struct RowMarks {
    bool selected = false;
    QString labelColor;
    QString operationPrefix;
};

// What the timeline's row models (video and music clips) share: the roles both serve, the marks
// each row keeps, their count, and a revision that grows each time the list changes by value,
// which views read to follow what they answer.
class TimelineRowModel : public IdRowModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    enum Role {
        // The clip's map, as the published list holds it.
        ClipRole = Qt::UserRole + 1,
        // The row of the clip in the list: its index in the published list.
        RowRole,
        IdRole,
        SelectedRole,
        // {fadeIn, fadeOut} in ms.
        FadesRole,
        LabelColorRole,
        OperationPrefixRole,
        // The first role a model adds of its own.
        FirstOwnRole,
    };

    using IdRowModel::IdRowModel;

    int count() const { return rowCount(); }
    int revision() const { return m_revision; }
    // The clip's map of `row`, else an empty map.
    Q_INVOKABLE QVariantMap clipAt(int row) const;

    // Cheaper updates of one kind of mark, for changes that leave the clips alone.
    void select(const QList<int>& rows);
    void setOperations(const QVariantMap& operations);

    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    void revisionChanged();

protected:
    // The row's clip id, its map, its fades and its marks.
    virtual QString idOf(qsizetype row) const = 0;
    virtual const QVariant& mapOf(qsizetype row) const = 0;
    virtual QVariantMap fadesOf(qsizetype row) const = 0;
    virtual RowMarks& marksOf(qsizetype row) = 0;
    const RowMarks& marksOf(qsizetype row) const { return const_cast<TimelineRowModel*>(this)->marksOf(row); }

    // The shared roles of `row`; an invalid value for a role of the model's own.
    QVariant sharedData(qsizetype row, int role) const;
    // Takes the shared marks of the clip `id`; the roles that changed.
    static QList<int> takeMarks(RowMarks* marks, const QString& id, bool selected, const ClipRowMarks& given);
    // Announces `roles` for each run of neighbouring rows below `size` for which `change(row)`
    // is true (and did the change).
    template <typename Change> void changeRows(qsizetype size, Change change, const QList<int>& roles)
    {
        qsizetype runFirst = -1;
        for (qsizetype i = 0; i <= size; ++i) {
            const bool changed = i < size && change(i);
            if (changed && runFirst < 0)
                runFirst = i;
            if (!changed && runFirst >= 0) {
                emit dataChanged(index(int(runFirst)), index(int(i - 1)), roles);
                runFirst = -1;
            }
        }
    }
    // Takes each row's fades from the clip of the same id at the same place in `clips`;
    // `clipOf(row)` is the row's own clip.
    template <typename Clips, typename ClipOf> void takeFades(const Clips& clips, ClipOf clipOf)
    {
        changeRows(rowCount(),
            [&](qsizetype i) {
                if (i >= clips.size())
                    return false;
                auto& own = clipOf(i);
                const auto& clip = clips.at(i);
                if (clip.id != own.id || (clip.fadeInMs == own.fadeInMs && clip.fadeOutMs == own.fadeOutMs))
                    return false;
                own.fadeInMs = clip.fadeInMs;
                own.fadeOutMs = clip.fadeOutMs;
                return true;
            },
            {FadesRole});
    }
    static QVariantMap fadesMap(qint64 fadeIn, qint64 fadeOut);
    // Brings `rows` to the clips of `clips` by id (each row's `clip.id`), then each row that stayed
    // up to date, announcing what changed; `list` gets every row's map when any map changed, and
    // the answer says so. `build(i)` makes the row of `clips[i]` with its marks, `built` set;
    // `update(row, i, roles)` brings a row that stayed to `clips[i]`, appending the roles it
    // changed, true when its map changed; `takeMarks(row, i)` takes its marks, the roles that changed.
    template <typename Row, typename Clips, typename Build, typename Update, typename TakeMarks>
    bool followClips(
        QList<Row>& rows, const Clips& clips, Build build, Update update, TakeMarks takeMarks, QVariantList& list)
    {
        const bool sameIds = rows.size() == clips.size()
            && std::equal(rows.cbegin(), rows.cend(), clips.cbegin(),
                [](const Row& row, const auto& clip) { return row.clip.id == clip.id; });
        if (!sameIds) {
            QStringList ids;
            ids.reserve(clips.size());
            for (const auto& clip : clips)
                ids.append(clip.id);
            if (!placeRows(
                    rows, ids, [](const Row& row) { return row.clip.id; }, build)) {
                // Clip ids are unique in a valid project; rows of repeated ids are published whole.
                beginResetModel();
                rows.clear();
                rows.reserve(clips.size());
                for (qsizetype i = 0; i < clips.size(); ++i) {
                    rows.append(build(i));
                    rows.last().built = false;
                }
                endResetModel();
            }
        }
        // Clip ids differ, so the list does too: every row holds its clip's id.
        bool changed = !sameIds;
        QList<QList<int>> roles(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            Row& row = rows[i];
            if (row.built) {
                // Just inserted, with its marks: announced by its insertion.
                row.built = false;
            } else {
                if (update(row, i, roles[i]))
                    changed = true;
                if (row.index != i)
                    roles[i] << RowRole;
                roles[i] << takeMarks(row, i);
            }
            row.index = i;
        }
        announceRoles(roles);
        if (changed) {
            list.clear();
            list.reserve(rows.size());
            for (const Row& row : std::as_const(rows))
                list.append(row.map);
        }
        return changed;
    }
    // For a row whose clip goes from `own` to `clip`: takes `map` when it differs from `*stored`,
    // adding `mapRoles` to `roles`, and the fades role when the fades differ. True when the map
    // changed.
    template <typename ClipType>
    static bool takeRowChange(QVariant* stored, QVariant map, const ClipType& own, const ClipType& clip,
        std::initializer_list<int> mapRoles, QList<int>& roles)
    {
        const bool mapChanged = map != *stored;
        if (mapChanged) {
            roles << QList<int>(mapRoles);
            *stored = std::move(map);
        }
        if (own.fadeInMs != clip.fadeInMs || own.fadeOutMs != clip.fadeOutMs)
            roles << FadesRole;
        return mapChanged;
    }
    // After a refresh that found `before` rows: tells a new count, and a new revision when the
    // list changed by value.
    void announceRefresh(qsizetype before, bool changed);

private:
    int m_revision = 0;
};

} // namespace tesk
