#pragma once

#include "platform/FfmpegArgs.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tesk::platform {

// A range of a file at a rate and size as gray or BGRA frames: what a tracker reads to follow a
// picture and a bake reads to paint it, decoded by ffmpeg to raw frames on its standard output.
// Every reader that takes pictures out of a media file pixel by pixel describes them this way,
// so they share one command line: quiet, the local-file input, the first video stream only.
struct FrameSpan;

// Filters joined into one chain, the empty ones and stray trailing commas left out.
QString joinedFilters(const QStringList& filters);

struct FrameSpan {
    enum class Pixels { Gray, Bgra };

    // One `regularLocalFile` answered: absolute, regular, no link.
    QString path;
    // The part of the file decoded; seek and length act on the input.
    ffmpeg::Range range;
    // How long the frames last once `before` ran (a retimed clip's differ from its source's);
    // negative: as long as the input gives.
    qint64 lengthMs = -1;
    // Filters the frames pass before they take their rate and size (speed, trims); may be empty.
    QString before;
    // The source plays backwards: "reverse" comes first. Gray frames, small by nature, shrink
    // before it, as it holds the whole span in memory.
    bool reversed = false;
    double rate = 25.0;
    QSize size;
    Pixels pixels = Pixels::Gray;
    // Decoding and filter threads: trackers take one so playback keeps the rest.
    int threads = 1;

    // The bytes of one frame.
    qint64 frameBytes() const;
    // The whole filter chain from `before` to the frames' rate, size and pixel format.
    QString filter() const;
    // ffmpeg's arguments after the program, with the chain on the command line, or read from
    // `filterScript` (a file holding `filter()`) where it may be too long for one.
    QStringList arguments(const QString& filterScript = {}) const;
};

} // namespace tesk::platform
