#pragma once

#include "editor/Lists/ClipLists.h"
#include "editor/Lists/TimelineRowModel.h"

#include <QHash>
#include <QList>
#include <QVariantList>
#include <QVariantMap>

namespace tesk {

// The published clip list, kept row by row, and the timeline's model of the same rows. After a
// change only the rows whose clip, start or asset facts differ are built and compared again, so
// the refresh after an edit costs the asset checks and the rows the edit touched, not the whole
// list. The model announces the rows that came, went or moved, and for the rows that stayed
// only the roles that changed, so a view keeps every other delegate as it is.
class ClipListPublisher : public TimelineRowModel {
    Q_OBJECT

public:
    enum OwnRole {
        // Where the clip starts and how long it is, in ms, for views that keep only some rows.
        StartRole = FirstOwnRole,
        LengthRole,
        CompoundPartsRole,
    };

    using TimelineRowModel::TimelineRowModel;

    // Brings the list up to date with the project; true when the list now differs by value from
    // the one published before. The model's rows follow, whatever the answer.
    bool refresh(const Project& project, const ClipKeyframeTimes& keyframes, const ListedAssets& listed,
        const ClipRowMarks& marks = {});
    const QVariantList& list() const { return m_list; }

    // Answers from the typed rows, for the interface's pointer and drop checks.
    // The row of the clip `clipId`, else -1.
    Q_INVOKABLE int rowOf(const QString& clipId) const;
    // The id of the first clip of `lane` covering `timeMs`, else empty.
    Q_INVOKABLE QString clipIdAt(int lane, double timeMs) const;
    // Whether a clip edge of `lane` lies within `thresholdMs` of `timeMs`, not counting the rows
    // in `skipRows`.
    Q_INVOKABLE bool nearEdge(double timeMs, double thresholdMs, int lane, const QList<int>& skipRows) const;

    // Takes each row's fades from the clip of the same id at the same place in `project`.
    void setFades(const Project& project);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString idOf(qsizetype row) const override { return m_rows.at(row).clip.id; }
    const QVariant& mapOf(qsizetype row) const override { return m_rows.at(row).map; }
    QVariantMap fadesOf(qsizetype row) const override;
    RowMarks& marksOf(qsizetype row) override { return m_rows[row].marks; }

private:
    struct Row {
        Clip clip;
        qint64 start = 0;
        ClipAssetFacts facts;
        QVariant map;
        // Where the row was last announced.
        qsizetype index = -1;
        // Built for a row just inserted, and announced by its insertion.
        bool built = false;
        RowMarks marks;
        QVariantList compoundParts;
    };

    // Takes the row's marks and compound parts; the roles that changed.
    static QList<int> takeRowMarks(Row* row, bool selected, const ClipRowMarks& marks);

    QList<Row> m_rows;
    KnownClipAssets m_assets;
    // What the listed assets of the last refresh were made from.
    ListedInputs m_listedFrom;
    QVariantList m_list;
};

} // namespace tesk
