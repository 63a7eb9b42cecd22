#pragma once

#include "editor/Lists/ClipLists.h"

#include <QHash>
#include <QVariantList>

namespace tesk {

// The published clip list, kept row by row. After a change only the rows whose clip, start or
// asset facts differ are built and compared again, so the refresh after an edit costs the asset
// checks and the rows the edit touched, not the whole list.
class ClipListPublisher {
public:
    // Brings the list up to date with the project; true when it now differs by value from the
    // list published before.
    bool refresh(const Project& project, const ClipKeyframeTimes& keyframes, const ListedAssets& listed);
    const QVariantList& list() const { return m_list; }

private:
    struct Row {
        Clip clip;
        qint64 start = 0;
        ClipAssetFacts facts;
        QVariant map;
        qsizetype index = -1;
    };

    QHash<QString, Row> m_rows;
    KnownClipAssets m_assets;
    QVariantList m_list;
};

} // namespace tesk
