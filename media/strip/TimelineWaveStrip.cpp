/*
 * Reduces a stream of 16-bit sample values to peaks per column and paints such peaks as a strip.
 * The reader places each window relative to the first request's time and advances one shared
 * position with each read, so data must arrive in stream order without gaps.
 */
#include "media/strip/TimelineWaveStrip.h"

#include <QColor>
#include <QPainter>
#include <QtEndian>
#include <cmath>

namespace tesk {

TimelineWaveReader::TimelineWaveReader(const QList<TimelineSampleRequest>& waves)
{
    const qint64 seek = waves.isEmpty() ? 0 : waves.first().time;
    m_waves.reserve(waves.size());
    for (const TimelineSampleRequest& request : waves) {
        TimelineWave wave;
        wave.request = request;
        wave.start = (request.time - seek) * timelineWaveValuesPerMs;
        // At least 1, because the column is found by dividing by the length.
        wave.length = std::max<qint64>(request.length * timelineWaveValuesPerMs, 1);
        m_waves.append(wave);
    }
}

void TimelineWaveReader::consume(QByteArray& buffer, const std::function<void(TimelineWave&)>& finished)
{
    // An odd trailing byte is half a value and stays in the buffer for the next read.
    const qsizetype values = buffer.size() / 2;
    const auto* bytes = reinterpret_cast<const uchar*>(buffer.constData());
    // Only the waves still open and reached by this read need a look per value.
    for (TimelineWave& wave : m_waves) {
        if (wave.done)
            continue;
        const qint64 from = std::max(wave.start, m_position);
        const qint64 to = std::min(wave.start + wave.length, m_position + values);
        for (qint64 c = from; c < to; ++c) {
            const qint16 value = qFromLittleEndian<qint16>(bytes + (c - m_position) * 2);
            // Widened before the absolute value is taken, so -32768 becomes exactly 1.0.
            const double amplitude = std::abs(double(value)) / 32768.0;
            // A 1000 ms window spans 32000 values, so the one at offset 16000 falls in column 96.
            const int column = std::clamp(
                int(double(c - wave.start) * timelineWaveColumns / double(wave.length)), 0, timelineWaveColumns - 1);
            wave.peaks[column] = std::max(wave.peaks[column], amplitude);
            ++wave.count;
        }
    }
    m_position += values;
    // The values were read through a pointer into this buffer, so the removal has to come after
    // the folding.
    buffer.remove(0, values * 2);
    for (TimelineWave& wave : m_waves) {
        // A window that the stream ends inside is not marked done here; its count tells how much
        // arrived.
        if (!wave.done && wave.start + wave.length <= m_position) {
            wave.done = true;
            finished(wave);
        }
    }
}

QImage timelineWaveStrip(const TimelineWavePeaks& peaks)
{
    QImage strip(timelineWaveColumns, timelineWaveHeight, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.setPen(QPen(QColor(QStringLiteral("#a8e3ca")), 1));
    for (int x = 0; x < timelineWaveColumns; ++x) {
        // A peak of 0.25 gives a half-height of 5.5, drawn from 6.5 to 17.5; the root makes quiet
        // sound easier to see.
        const double h = 11.0 * std::sqrt(peaks[x]);
        painter.drawLine(QPointF(x, 12.0 - h), QPointF(x, 12.0 + h));
    }
    return strip;
}

} // namespace tesk
