#pragma once

#include "platform/FrameSpan.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace tesk {

// One decode of fixed-size raw frames that a child (ffmpeg writing "rawvideo" to "pipe:1") puts
// on its standard output, read on a worker thread. The caller builds the arguments: every input
// in them is an absolute path answered by `platform::regularLocalFile`, behind
// "-protocol_whitelist" "file".
struct RawFrameRead {
    QString program;
    QStringList arguments;
    // The size of one frame; at least 1.
    qint64 frameBytes = 1;
    // How many frames the decode should give: what progress is measured against (at least 1).
    qint64 expectedFrames = 1;
    // Once more than this many frames have arrived the reader stops the child.
    qint64 maxFrames = 0;
    // Asked between reads; true stops the child and the read. Unset: the calling thread's
    // interruption request.
    std::function<bool()> cancelled = {};
    // Told the share of the expected frames read so far, 0 to 1, after every read.
    std::function<void(double)> progress = {};
};

// What the read gave. Each caller decides what the limit means for it.
struct RawFrames {
    // Everything the child wrote, a partial last frame included.
    QByteArray bytes;
    // Whole frames in `bytes`: a partial last frame does not count.
    qint64 frames = 0;
    // The program was found and started in time.
    bool started = false;
    // `cancelled` answered true; `bytes` holds what came before.
    bool cancelled = false;
    // More than `maxFrames` frames arrived, while the child ran (it was then stopped) or before
    // the reader saw its end.
    bool overLimit = false;
    // The child ended by itself, normally and with exit code 0; never for a child the reader
    // stopped.
    bool succeeded = false;
};

// The read of `span` by `program` (ffmpeg), its filter chain read from `filterScript` when one is
// given; the caller adds the frame counts and the callbacks.
RawFrameRead frameRead(const QString& program, const platform::FrameSpan& span, const QString& filterScript = {});

// Starts the child with its standard input and error on the null device, ties it to the editor,
// and reads until it ends, `cancelled` answers true, or more than `maxFrames` frames are in; a
// child still running then is killed. Blocks the calling thread.
RawFrames readRawFrames(const RawFrameRead& read);

} // namespace tesk
