#pragma once

#include <QList>
#include <QMutex>
#include <atomic>
#include <optional>

namespace tesk {

// A stretch of a mix in sample frames, [from, to).
struct MixFrames {
    qint64 from = 0;
    qint64 to = 0;

    bool operator==(const MixFrames&) const = default;
};

// The next stretch of a mix of `total` frames to render, given what is `rendered` and the frame
// the output wants next: from there when it is missing (at most `head` frames, so that sound
// starts soon), else the next missing stretch after it, else the first one before it.
std::optional<MixFrames> nextMixWindow(const QList<MixFrames>& rendered, qint64 total, qint64 wanted, qint64 head);

// Which frames of a mix file being rendered hold their samples. The render thread adds what it
// wrote, the output thread reads only what is there, and the GUI thread says where the output
// plays next so that the render goes there first.
class MixCoverage {
public:
    MixCoverage(qint64 totalFrames, qint64 bytesPerFrame);

    qint64 totalFrames() const { return m_total; }
    void add(MixFrames frames);
    QList<MixFrames> rendered() const;
    bool complete() const;
    // Rendered bytes from `offset` (from the start of the samples) on, up to `most`.
    qint64 readableBytes(qint64 offset, qint64 most) const;

    void want(qint64 frame);
    qint64 wanted() const { return m_wanted.load(); }
    // Counts `want` calls, so the render can tell a new wish from the one it follows.
    quint64 wishes() const { return m_wishes.load(); }

private:
    const qint64 m_total;
    const qint64 m_bytesPerFrame;
    mutable QMutex m_mutex;
    QList<MixFrames> m_rendered;
    std::atomic<qint64> m_wanted{0};
    std::atomic<quint64> m_wishes{0};
};

} // namespace tesk
