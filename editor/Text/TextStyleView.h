#pragma once

#include "model/Project.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace tesk {

// The text style defaults with the graphic style defaults added, built once.
const QJsonObject& textPageDefaults();

// The style the text pages show of `clip` at clip time `time`: every text and graphic style
// default, the clip's own font size when its style names none, then its transform and style
// document with keyframes evaluated at `time` (on a 1920 by 1080 frame). Animations, tracking and
// clip effects are left out: the pages edit the values they start from.
QJsonObject flattened(const TextClip& clip, qint64 time);

// What the style view reads of the editor beside the project.
struct TextStyleContext {
    qint64 playhead = 0;
    // A blocking media task runs.
    bool busy = false;
    // Whether a background operation works on the text clip with that id.
    std::function<bool(const QString&)> clipBusy;
};

// The text pages' map of the selected text clips `ids` (visited in project order) at the
// playhead: the first clip's evaluated style with "available", "canKeyframe" and, for several
// clips, "mixed", the keys whose values differ among them. Reads that find nothing they depend on
// changed return the previous map: one clip's read compares the clip and its surroundings, a
// read of several compares the project's lists by identity. GUI thread only.
class TextStyleCache {
public:
    QVariantMap read(const Project& project, const QStringList& ids, const TextStyleContext& context);

    // How many maps were built; a read answered from the cache leaves it.
    int builds() const { return m_builds; }

private:
    struct Single {
        bool valid = false;
        // Held so that an edit of the list gives the project new storage: while it is the
        // project's list, the clip at `index` is the one read, unchanged.
        QList<TextClip> texts;
        qsizetype index = -1;
        QString id;
        QString family;
        ClipTransform transform;
        qint64 playhead = 0;
        qint64 startMs = 0;
        qint64 durationMs = 0;
        double fontSize = 0;
        int canvasWidth = 0;
        int canvasHeight = 0;
        bool locked = false;
        bool busy = false;
        QVariantMap result;
    };
    struct Multi {
        bool valid = false;
        QList<TextClip> texts;
        QList<TrackState> tracks;
        QStringList ids;
        qint64 playhead = 0;
        bool busy = false;
        QVariantMap result;
    };

    QVariantMap readSingle(const Project& project, const QString& id, const TextStyleContext& context);
    QVariantMap readSeveral(const Project& project, const QStringList& ids, const TextStyleContext& context);

    Single m_single;
    Multi m_multi;
    int m_builds = 0;
};

} // namespace tesk
