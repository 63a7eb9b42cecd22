#pragma once

#include "editor/Text/TextImageUrl.h"
#include "model/Project.h"
#include "model/TextLayerMotion.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace tesk {

// What the monitor's text frames read of one text clip, prepared once per change of the clip:
// its motion, which gives each moment's look and placement, and what does not change with time.
struct PreparedTextFrame {
    explicit PreparedTextFrame(const TextClip& clip);

    // The clip as it was prepared from.
    TextClip clip;
    TextLayerMotion motion;
    // The graphic's description as the interface reads it (its vertices), or nothing.
    QVariant graphicData;
    // The drawn text (a bilingual cue's source line below it).
    QString displayed;
    // A text's shape box as stored: a graphic's follows its style at each moment.
    double shapeWidth = 0;
    double shapeHeight = 0;
};

// The player's frame of `prepared` at `moment` (its motion's `at`): its placement, opacity, raster
// size and picture `image`, as the interface reads them.
QVariantMap textFrameMap(const PreparedTextFrame& prepared, const TextMoment& moment, const QString& image);

// What the caption picture of `prepared` at `moment` is drawn from on a canvas of `width` x `height`.
TextImageInputs textImageInputs(const PreparedTextFrame& prepared, const TextMoment& moment, int width, int height);

// The prepared text frames of the shown clips by id. An entry is prepared again when its clip
// changed; entries that no lookup asked for while the previous list was shown go when another
// list comes.
class TextMotionCache {
public:
    // The prepared frame of `clip`, one of `texts`.
    const PreparedTextFrame& prepared(const QList<TextClip>& texts, const TextClip& clip);
    // How many times a clip was prepared.
    int builds() const { return m_builds; }
    qsizetype size() const { return m_entries.size(); }

private:
    struct Entry {
        std::shared_ptr<const PreparedTextFrame> frame;
        // The list's generation of the last lookup.
        quint64 used = 0;
    };

    // Held so that an edit of the list seen detaches into new data.
    QList<TextClip> m_texts;
    bool m_seen = false;
    quint64 m_generation = 0;
    QHash<QString, Entry> m_entries;
    int m_builds = 0;
};

} // namespace tesk
