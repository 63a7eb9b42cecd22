#pragma once

#include "media/strip/TimelineClipTiles.h"

#include <QPainter>
#include <QSizeF>

namespace tesk {

// What painting a clip strip reads of its item.
struct TimelineStripLook {
    QSizeF size;
    bool audioOnly = false;
    bool hasComposition = false;
    bool compositionHasVideo = false;
    bool compositionHasAudio = false;
    bool animation = false;
    bool hasMedia = false;
    qreal waveformRatio = 0.4;
    qreal waveformOpacity = 1.0;
    qreal gain = 1.0;
    qint64 fadeIn = 0;
    qint64 fadeOut = 0;
    qint64 clipLength = 0;
    qreal offsetPixels = 0;
    qreal pixelsPerSecond = 80;
    // The scale the tiles were built at; painting stretches them until the next refresh.
    qreal refreshedPixelsPerSecond = 80;
};

// Backgrounds, the centre line, the tiles' thumbnails cropped to their cells, and their
// waveforms shaped by gain and fades. No antialiasing.
void paintTimelineStrip(QPainter& painter, const TimelineStripLook& look, const QList<TimelineClipTile>& tiles);

} // namespace tesk
