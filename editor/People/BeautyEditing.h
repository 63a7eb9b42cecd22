#pragma once

#include "model/Project.h"

#include <QCache>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace tesk::beauty {

// A value key of the body (a field of the catalogue's "body" section); every other key is a
// face key, the makeup keys among them.
bool bodyKey(const QString& key);

// The face part (`body` false) or the body part of a `beautyObjects` member: exactly `values`
// and `strokes`, each holding only that kind's entries, in their order.
QJsonObject presetSubset(const QJsonObject& member, bool body);

// One face or body the people analysis found at a time.
struct Target {
    QString id;
    // "faces" or "bodies".
    QString kind;
    // The interface's entry: `id`, `kind`, `bbox` and `regions` (the `selected` flag is the
    // caller's to add).
    QVariantMap entry;
};

// The source-media time the clip shows at `playhead`, when the clip starting at `start` covers
// it: counted from the out point for a reversed clip, then through the live speed curve or
// else the clip's `sourceTimeMap`. None outside the clip.
std::optional<qint64> targetTime(const Clip& clip, qint64 start, qint64 playhead);

// The targets of `clip` at `playhead`: the faces when face retouching is on, then the bodies
// when body retouching is on, as the clip's people analysis found them at the time the clip
// shows. None when the clip is off, on a hidden lane or not under the playhead.
QList<Target> targetsAt(const Project& project, int index, qint64 playhead);

// The targets of clips at playheads, kept by the folder, the time the clip shows, the kinds
// shown and the tracking revision: the inspector reads them again on every playhead move, and
// turning a record into regions and list entries costs far more than finding the record.
class TargetCache {
public:
    // As `targetsAt`; `trackingRevision` counts the updates of results still growing.
    QList<Target> at(const Project& project, int index, qint64 playhead, int trackingRevision);

private:
    QCache<QString, QList<Target>> m_targets{256};
};

// The interface's list of `targets`, each entry `selected` when the selection holds it.
QVariantList targetEntries(const QList<Target>& targets, const QStringList& selection);

// The selection entry of a target: its kind, ":" and its id.
QString selectionEntry(const QString& kind, const QString& id);

// `objects` with `key` set to `value` in the `values` of every member named in `ids`.
QJsonObject withValue(QJsonObject objects, const QStringList& ids, const QString& key, double value);

// `base` with `stroke` appended to the `strokes` of every member named in `ids`; none when a
// member already holds 256 strokes.
std::optional<QJsonObject> withStroke(QJsonObject base, const QStringList& ids, const QJsonObject& stroke);

// `objects` with one kind's part (`body`) taken out of every member; members left empty go.
QJsonObject withoutPart(const QJsonObject& objects, bool body);

// `member` with its `body` part replaced by `part` (values set over the other part's, strokes
// appended after the other part's).
QJsonObject withPart(const QJsonObject& member, const QJsonObject& part, bool body);

// The 8 style cards of a makeup category: `id`, `name`, `image` (an SVG data URL), `category`.
QVariantList makeupStyles(const QString& category);

} // namespace tesk::beauty
