#pragma once

#include "model/Project.h"
#include "render/VisionRecord.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <array>
#include <optional>

namespace tesk::beauty {

// A value key of the body (a field of the catalogue's "body" section); every other key is a
// face key, the makeup keys among them.
bool bodyKey(const QString& key);

// The face part (`body` false) or the body part of a `beautyObjects` member: exactly `values`
// and `strokes`, each holding only that kind's entries, in their order.
QJsonObject presetSubset(const QJsonObject& member, bool body);

// One face or body the people analysis found at a time, which is also the interface's entry of
// `beautyTargets`: QML reads its `id`, `kind`, `bbox`, `regions` and `selected` as the entry's
// members, and C++ converts it to that map with `toMap()`. It holds only the person as the vision
// reader found it (its lists shared with the reader's), and reads each member from it when asked: the inspector reads
// the targets on every playhead move for their selection alone, while the overlay that draws the regions
// (`beautyRegions` of the record: rings of [x, y] frame fractions under `outline`, and for faces
// `eyes`, `brows`, `nose` and `mouth`) reads them once per picture it paints.
class Target {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QJsonArray bbox READ bbox CONSTANT)
    Q_PROPERTY(QVariantMap regions READ regions CONSTANT)
    Q_PROPERTY(bool selected READ selected CONSTANT)

public:
    Target() = default;
    // The target of one of the record's faces or, with `body`, of its bodies.
    Target(const VisionPerson& person, bool body);

    QString id() const;
    // "faces" or "bodies".
    QString kind() const;
    bool body() const { return m_body; }
    // The person's box {x, y, width, height} as the vision record gives it; empty without one.
    QJsonArray bbox() const;
    QVariantMap regions() const;
    // The selection holds the target; set only in the interface's list (`TargetCache::entries`).
    bool selected() const { return m_selected; }
    Target selectedAs(bool selected) const;

    QVariantMap toMap() const;

private:
    VisionPerson m_person;
    bool m_body = false;
    bool m_selected = false;
};

// The source-media time the clip shows at `playhead`, when the clip starting at `start` covers
// it: counted from the out point for a reversed clip, then through the live speed curve or
// else the clip's `sourceTimeMap`. None outside the clip.
std::optional<qint64> targetTime(const Clip& clip, qint64 start, qint64 playhead);

// The targets of `clip` at `playhead`: the faces when face retouching is on, then the bodies
// when body retouching is on, as the clip's people analysis found them at the time the clip
// shows. None when the clip is off, on a hidden lane or not under the playhead.
QList<Target> targetsAt(const Project& project, int index, qint64 playhead);

// The interface's list of the targets of a clip at playheads, for the inspector and the overlay
// that read it again on every playhead move. What the clip's settings say of its targets (the
// kinds shown, the result folder, the time mapping) is taken once per change of its visual and
// speed documents, and the lists found are kept by the time the clip shows for that folder,
// those kinds and the tracking revision, each with the selection it was flagged for.
class TargetCache {
public:
    // The targets `targetsAt` gives, each `selected` when `selection` holds it;
    // `trackingRevision` counts the updates of results still growing.
    QVariantList entries(
        const Project& project, int index, qint64 playhead, int trackingRevision, const QStringList& selection);

private:
    // The most lists kept; the oldest goes first.
    static constexpr int kKept = 256;

    // What a clip's visual and speed documents say of its targets.
    struct Shown {
        // The documents it was taken from, compared first by identity.
        QJsonObject visual;
        QJsonObject timing;
        bool faces = false;
        bool bodies = false;
        QString folder;
        // The speed curve when it is live, else the visual `sourceTimeMap`.
        QJsonObject timeMap;
    };
    struct Found {
        QVariantList entries;
        QStringList selection;
    };
    const Shown& shown(const Clip& clip);
    void forget();

    std::optional<Shown> m_shown;
    int m_revision = 0;
    QHash<qint64, Found> m_found;
    // The times of `m_found` in the order they were read, as a ring.
    std::array<qint64, kKept> m_order{};
    int m_next = 0;
};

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

Q_DECLARE_TYPEINFO(tesk::beauty::Target, Q_RELOCATABLE_TYPE);
