#pragma once

#include "editor/Lists/ClipLists.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QVariantList>
#include <QVariantMap>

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

// The published clip list, kept row by row, and the timeline's model of the same rows. After a
// change only the rows whose clip, start or asset facts differ are built and compared again, so
// the refresh after an edit costs the asset checks and the rows the edit touched, not the whole
// list. The model announces the rows that came, went or moved, and for the rows that stayed
// only the roles that changed, so a view keeps every other delegate as it is.
class ClipListPublisher : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        // The clip's map of 24 keys, as `list()` holds it.
        ClipRole = Qt::UserRole + 1,
        // The row of the clip in the list: its index in `clips`.
        RowRole,
        // Where the clip starts and how long it is, in ms, for views that keep only some rows.
        StartRole,
        LengthRole,
        IdRole,
        SelectedRole,
        // {fadeIn, fadeOut} in ms.
        FadesRole,
        LabelColorRole,
        OperationPrefixRole,
        CompoundPartsRole,
    };

    using QAbstractListModel::QAbstractListModel;

    // Brings the list up to date with the project; true when the list now differs by value from
    // the one published before. The model's rows follow, whatever the answer.
    bool refresh(const Project& project, const ClipKeyframeTimes& keyframes, const ListedAssets& listed,
        const ClipRowMarks& marks = {});
    const QVariantList& list() const { return m_list; }

    // Cheaper updates of one kind of mark, for changes that leave the clips alone.
    void select(const QList<int>& rows);
    void setOperations(const QVariantMap& operations);
    // Takes each row's fades from the clip of the same id at the same place in `project`.
    void setFades(const Project& project);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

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
        bool selected = false;
        QString labelColor;
        QString operationPrefix;
        QVariantList compoundParts;
    };

    template <typename Build> bool placeRows(const Project& project, Build build);
    // Takes the row's marks; the roles that changed.
    static QList<int> takeMarks(Row* row, bool selected, const ClipRowMarks& marks);
    void rebuildList();
    template <typename Change> void changeRows(Change change, const QList<int>& roles);

    QList<Row> m_rows;
    KnownClipAssets m_assets;
    QVariantList m_list;
};

} // namespace tesk
