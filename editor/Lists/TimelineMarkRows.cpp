/*
 * Turns seams and ruler markers into keyed rows for the timeline. Each kind has a list of role
 * names and a function that makes the rows; values are matched to roles by position, so the two
 * must be changed together.
 */
#include "editor/Lists/TimelineMarkRows.h"

#include <QVariantMap>

namespace tesk {

QList<QByteArray> seamRowRoles()
{
    return {"seamId", "time", "lane", "duration", "maximum", "name", "start", "length"};
}

QList<KeyedRow> seamRowsOf(const QVariantList& seams)
{
    QList<KeyedRow> rows;
    rows.reserve(seams.size());
    for (const QVariant& entry : seams) {
        const QVariantMap seam = entry.toMap();
        const QString id = seam.value(QStringLiteral("id")).toString();
        const qint64 time = seam.value(QStringLiteral("time")).toLongLong();
        const qint64 duration = seam.value(QStringLiteral("duration")).toLongLong();
        // The span is centred on the cut: time 1000 with duration 400 starts at 800 and has length
        // 400. The halving drops a fraction, so duration 401 starts 200 before the cut.
        rows.append({id,
            {id, time, seam.value(QStringLiteral("lane")).toInt(), duration,
                seam.value(QStringLiteral("maximum")).toLongLong(), seam.value(QStringLiteral("name")).toString(),
                time - duration / 2, duration}});
    }
    return rows;
}

QList<QByteArray> markerRowRoles()
{
    return {"time", "number", "start", "length"};
}

QList<KeyedRow> markerRowsOf(const QList<qint64>& markers)
{
    QList<KeyedRow> rows;
    rows.reserve(markers.size());
    int same = 0;
    for (qsizetype i = 0; i < markers.size(); ++i) {
        const qint64 time = markers.at(i);
        // Counts equal times only among neighbours, so the ids are distinct only if the times are
        // in order: 500, 500, 900 give "500/0", "500/1" and "900/0". A repeated id would make the
        // model reset all its rows.
        same = i > 0 && markers.at(i - 1) == time ? same + 1 : 0;
        rows.append({QString::number(time) + QLatin1Char('/') + QString::number(same),
            {qlonglong(time), int(i + 1), qlonglong(time), qlonglong(0)}});
    }
    return rows;
}

} // namespace tesk
