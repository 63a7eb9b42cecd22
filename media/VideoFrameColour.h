#pragma once

#include <QImage>
#include <QObject>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

class QThreadPool;

namespace tesk {

// How a frame's YUV samples read as RGB wherever the program shows or paints them: the matrix and
// range the file is tagged with, else those ffmpeg reads an untagged picture of any size with
// (BT.601, limited range). The export hands an untagged source on untagged, so the file reads the
// same way. Left open, Qt's screen conversion would guess BT.709 for a tall frame while its picture
// conversion always reads BT.601, and the plain and the painted monitor would disagree.
struct FrameColours {
    QVideoFrameFormat::ColorSpace space = QVideoFrameFormat::ColorSpace_BT601;
    QVideoFrameFormat::ColorRange range = QVideoFrameFormat::ColorRange_Video;

    bool operator==(const FrameColours&) const = default;
};

FrameColours frameColours(const QVideoFrameFormat& format);

// The format states both its matrix and its range.
bool coloursStated(const QVideoFrameFormat& format);

// The frame's picture, its YUV samples read by `frameColours`; another format as Qt converts it.
// A frame that cannot be read gives a null image.
QImage videoFrameImage(const QVideoFrame& frame);
// The same picture with its rows spread over `pool` and the calling thread, for a worker that
// turns every frame of playback into a picture.
QImage videoFrameImage(const QVideoFrame& frame, QThreadPool& pool);

// The frame with its colours stated in its format, so that the screen reads it by the same rule:
// the frame itself when they are, else a copy of its pixels. An invalid frame stays invalid.
QVideoFrame colourStatedFrame(const QVideoFrame& frame);

// Keeps the frames a screen shows colour-stated: a frame that leaves its colours open is replaced
// there at once by its stated copy, on the thread that delivered it. The stated copy arrives as a
// frame of its own; a listener that converts frames may pass over the open one.
class FrameColourGuard : public QObject {
    Q_OBJECT

public:
    // Guards `sink` from now on, by a child that ends with it; a sink already guarded, or none,
    // changes nothing.
    static void guard(QVideoSink* sink);

private:
    explicit FrameColourGuard(QVideoSink* sink);
};

} // namespace tesk
