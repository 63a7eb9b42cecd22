#pragma once

#include "export/BakeSteps.h"

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <atomic>

namespace tesk::bake {

// A raw bgra frame source: a source frame reader.
class FrameReader {
public:
    FrameReader(int width, int height)
        : m_width(width)
        , m_height(height)
    {
    }
    ~FrameReader() { end(process, killWaitMs); }

    // The next frame, or a null image when the reader ended (or the stop flag rose) first.
    QImage next(const std::atomic_bool& stop)
    {
        const qsizetype bytes = qsizetype(m_width) * m_height * 4;
        while (m_buffer.size() < bytes) {
            if (stop)
                break;
            m_buffer += process.readAllStandardOutput();
            if (m_buffer.size() >= bytes)
                break;
            if (process.state() == QProcess::NotRunning)
                break;
            process.waitForReadyRead(pollMs);
        }
        if (m_buffer.size() < bytes)
            return {};
        QImage frame
            = QImage(reinterpret_cast<const uchar*>(m_buffer.constData()), m_width, m_height, QImage::Format_ARGB32)
                  .copy();
        m_buffer.remove(0, bytes);
        return frame;
    }

    QProcess process;

private:
    int m_width;
    int m_height;
    QByteArray m_buffer;
};

} // namespace tesk::bake
