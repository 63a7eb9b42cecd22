#pragma once

#include "media/strip/TimelineSampleRequest.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <array>
#include <functional>

namespace tesk {

constexpr int timelineWaveColumns = 192;
constexpr int timelineWaveHeight = 24;
// 16 kHz interleaved stereo: sample values per millisecond.
constexpr qint64 timelineWaveValuesPerMs = 32;

using TimelineWavePeaks = std::array<double, timelineWaveColumns>;

// One waveform being gathered from the decoder's raw s16le stereo stream.
struct TimelineWave {
    TimelineSampleRequest request;
    // Per column, the largest absolute sample value seen, 0..1.
    TimelineWavePeaks peaks{};
    // First sample value of the window, counted from the seek point, and how many it spans.
    qint64 start = 0;
    qint64 length = 1;
    // Values that fell inside the window so far.
    qint64 count = 0;
    bool done = false;
};

// Folds the stream into the waves of one decoder run, whose seek point is the first wave's time.
class TimelineWaveReader {
public:
    explicit TimelineWaveReader(const QList<TimelineSampleRequest>& waves);

    // Consumes the whole sample values at the front of the buffer, then hands every wave whose
    // window the stream has passed to `finished`, in wave order, marking it done.
    void consume(QByteArray& buffer, const std::function<void(TimelineWave&)>& finished);

    QList<TimelineWave>& waves() { return m_waves; }

private:
    QList<TimelineWave> m_waves;
    // Sample values read since the seek point.
    qint64 m_position = 0;
};

// The 192×24 strip of the peaks: one centred bar per column, square-root scaled.
QImage timelineWaveStrip(const TimelineWavePeaks& peaks);

} // namespace tesk
