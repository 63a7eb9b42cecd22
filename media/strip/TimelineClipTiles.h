#pragma once

#include "media/strip/TimelineSampleMemory.h"
#include "media/strip/TimelineSampleRequest.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

namespace tesk {

// One waveform window shown in a tile of a clip strip.
struct TimelineWaveSlice {
    // Strip pixels of the part of the window this tile shows.
    qreal x = 0;
    qreal width = 0;
    // The window's request span (source ms).
    qint64 start = 0;
    qint64 length = 0;
    // The source range this tile shows of the window (end exclusive).
    qint64 visibleStart = 0;
    qint64 visibleEnd = 0;
    QString key;
    QList<TimelineSampleMemory::WaveImage> images;
    // The exact image of `key` was found.
    bool ready = false;
    bool mirrored = false;
    // Amplitude factor of the slice's source part; 1 for an ordinary clip.
    qreal gain = 1.0;
};

// One 96-pixel cell of a clip strip.
struct TimelineClipTile {
    // Strip pixels from the clip's start.
    qreal x = 0;
    qreal width = 0;
    // Empty when the tile shows no thumbnail.
    QString frameKey;
    qint64 frameTime = 0;
    QList<TimelineWaveSlice> waves;
    // The exact thumbnail, a nearby substitute, or null.
    QImage image;
    bool exact = false;
    // The thumbnail's source when it is not the strip's own file (animations, compounds).
    QString sourceId;
};

// What the strip's tiles depend on, as the clip strip item holds it.
struct TimelineClipInputs {
    qint64 inPoint = 0;
    qint64 clipLength = 0;
    qint64 sourceDuration = 0;
    bool hasAudio = false;
    bool reversed = false;
    bool audioOnly = false;
    qreal offsetPixels = 0;
    qreal pixelsPerSecond = 80;
    qreal width = 0;
    QJsonObject timing;
};

// The strip's zoom-dependent steps and the range of tiles the item covers.
struct TimelineStripScale {
    static constexpr qreal tilePixels = 96;
    static constexpr int mostTiles = 64;

    qreal tileMs = 0;
    // Thumbnail times snap to multiples of this (125 ms doubled).
    qint64 frameStep = 125;
    // Waveform windows last this long (1000 ms doubled).
    qint64 windowLength = 1000;
    int first = 0;
    int end = 0;
    qreal clipPixels = 0;

    // The tile's width in strip pixels, 0 when the clip has ended before it.
    qreal tileWidth(int index) const;
};

TimelineStripScale timelineStripScale(const TimelineClipInputs& inputs);

struct TimelineClipPlan {
    QList<TimelineClipTile> tiles;
    QList<TimelineSampleRequest> requests;
};

// An ordinary clip of one media file: a thumbnail per tile at the middle of its source span
// (speed and reverse mapped) and the waveform windows the tile covers.
TimelineClipPlan planMediaStrip(const TimelineClipInputs& inputs, const TimelineSampleRequest& source, bool stillImage);
// A code-animation clip: a thumbnail per tile at its centre time.
TimelineClipPlan planAnimationStrip(const TimelineClipInputs& inputs, const TimelineSampleRequest& animation);
// The source request of a part's file; the strip item answers from what it examined before.
using TimelineSourceLookup = std::function<TimelineSampleRequest(const QString& path)>;

// A compound clip: each tile shows the winning picture part at its middle and the waveform
// windows of every audible part that sounds during it.
TimelineClipPlan planCompositionStrip(
    const TimelineClipInputs& inputs, const QVariantList& composition, const TimelineSourceLookup& sourceOf);

} // namespace tesk
