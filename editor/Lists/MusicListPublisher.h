#pragma once

#include "editor/Lists/ClipLists.h"
#include "editor/Lists/TimelineRowModel.h"

#include <QList>
#include <QVariantList>

namespace tesk {

// The published music list and the timeline's model of the same rows. While the clip ids stay
// in order only the rows whose clip, asset facts or marks differ announce their changed roles;
// any other change publishes the rows whole (music lanes hold few clips).
class MusicListPublisher : public TimelineRowModel {
    Q_OBJECT

public:
    using TimelineRowModel::TimelineRowModel;

    // Brings the list up to date with the project's music; true when the list now differs by
    // value from the one published before. `marks.selected` holds rows of the music list.
    bool refresh(const Project& project, const ListedAssets& listed, const ClipRowMarks& marks = {});
    const QVariantList& list() const { return m_list; }

    // Takes each row's fades from the music clip of the same id at the same place in `project`.
    void setFades(const Project& project);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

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
    };

    // Changes the rows in place while the ids stay in order; true when a map changed.
    bool updateRows(
        const Project& project, ClipAssetFactsCache& facts, const QList<bool>& selected, const ClipRowMarks& marks);

    QList<Row> m_rows;
    KnownClipAssets m_assets;
    // What the listed assets of the last refresh were made from.
    ListedInputs m_listedFrom;
    QVariantList m_list;
};

} // namespace tesk
