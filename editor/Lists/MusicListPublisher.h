#pragma once

#include "editor/Lists/ClipLists.h"
#include "editor/Lists/TimelineRowModel.h"

#include <QList>
#include <QVariantList>

namespace tesk {

// The published music list and the timeline's model of the same rows. The rows follow the music
// clips by id: the ones that came, went or moved are announced as such, and of the others only
// the rows whose clip, place, asset facts or marks differ announce their changed roles.
class MusicListPublisher : public TimelineRowModel {
    Q_OBJECT

public:
    enum OwnRole {
        // Where the clip starts and how long it is, in ms, for views that keep only some rows.
        StartRole = FirstOwnRole,
        LengthRole,
    };

    using TimelineRowModel::TimelineRowModel;

    // Brings the list up to date with the project's music; true when the list now differs by
    // value from the one published before. `marks.selected` holds rows of the music list.
    bool refresh(const Project& project, const ListedAssets& listed, const ClipRowMarks& marks = {});
    const QVariantList& list() const { return m_list; }

    // Takes each row's fades from the music clip of the same id at the same place in `project`.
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
        MusicClip clip;
        ClipAssetFacts facts;
        QVariant map;
        RowMarks marks;
        // Where the row was last announced.
        qsizetype index = -1;
        // Built for a row just inserted, and announced by its insertion.
        bool built = false;
    };

    QList<Row> m_rows;
    KnownClipAssets m_assets;
    // What the listed assets of the last refresh were made from.
    ListedInputs m_listedFrom;
    QVariantList m_list;
};

} // namespace tesk
