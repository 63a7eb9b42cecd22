/*
 * Tracks which frames of a growing mix are rendered and picks the stretch to render next. Finished
 * stretches go through add into one sorted list without overlaps, which readableBytes and complete
 * query under the same mutex. The wanted frame and its wish counter are atomics outside that lock.
 */
#include "media/audio/MixCoverage.h"

#include <QMutexLocker>
#include <algorithm>

namespace tesk {

namespace {

// Relies on the spans being sorted by from, the order in which add leaves them.
QList<MixFrames> gapsOf(const QList<MixFrames>& rendered, qint64 total)
{
    QList<MixFrames> gaps;
    qint64 at = 0;
    for (const MixFrames& span : rendered) {
        if (span.from > at)
            gaps.append({at, std::min(span.from, total)});
        at = std::max(at, span.to);
    }
    if (at < total)
        gaps.append({at, total});
    return gaps;
}

} // namespace

// With 0-100 and 300-400 rendered of 1000 and a head of 50, wanting 150 gives 150-200, wanting 350
// gives 400-1000, and wanting 1000 falls back to 100-300.
std::optional<MixFrames> nextMixWindow(const QList<MixFrames>& rendered, qint64 total, qint64 wanted, qint64 head)
{
    const QList<MixFrames> gaps = gapsOf(rendered, total);
    if (gaps.isEmpty())
        return std::nullopt;
    wanted = std::clamp<qint64>(wanted, 0, total);
    for (const MixFrames& gap : gaps) {
        if (gap.from <= wanted && wanted < gap.to)
            return MixFrames{wanted, std::min(gap.to, wanted + std::max<qint64>(head, 1))};
        if (gap.from > wanted)
            return gap;
    }
    return gaps.first();
}

MixCoverage::MixCoverage(qint64 totalFrames, qint64 bytesPerFrame)
    : m_total(totalFrames)
    , m_bytesPerFrame(std::max<qint64>(bytesPerFrame, 1))
{
}

void MixCoverage::add(MixFrames frames)
{
    frames.from = std::clamp<qint64>(frames.from, 0, m_total);
    frames.to = std::clamp<qint64>(frames.to, frames.from, m_total);
    if (frames.to == frames.from)
        return;
    QMutexLocker lock(&m_mutex);
    QList<MixFrames> merged;
    for (const MixFrames& span : std::as_const(m_rendered)) {
        // Touching spans merge too, so 0-10 and 10-20 become 0-20; complete relies on this, as it
        // looks for one single span.
        if (span.to < frames.from || span.from > frames.to) {
            merged.append(span);
        } else {
            frames.from = std::min(frames.from, span.from);
            frames.to = std::max(frames.to, span.to);
        }
    }
    merged.append(frames);
    std::sort(merged.begin(), merged.end(), [](const MixFrames& a, const MixFrames& b) { return a.from < b.from; });
    m_rendered = std::move(merged);
}

QList<MixFrames> MixCoverage::rendered() const
{
    QMutexLocker lock(&m_mutex);
    return m_rendered;
}

bool MixCoverage::complete() const
{
    QMutexLocker lock(&m_mutex);
    return m_rendered.size() == 1 && m_rendered.first() == MixFrames{0, m_total};
}

qint64 MixCoverage::readableBytes(qint64 offset, qint64 most) const
{
    // With 4-byte frames and 0-10 rendered, offset 12 lies in frame 3 and 28 bytes can be read.
    const qint64 frame = offset / m_bytesPerFrame;
    QMutexLocker lock(&m_mutex);
    for (const MixFrames& span : m_rendered) {
        if (span.from <= frame && frame < span.to)
            return std::clamp<qint64>(span.to * m_bytesPerFrame - offset, 0, most);
    }
    return 0;
}

void MixCoverage::want(qint64 frame)
{
    // The frame is stored before the count rises, so whoever sees the new count also reads this
    // frame or a later one.
    m_wanted.store(std::clamp<qint64>(frame, 0, m_total));
    m_wishes.fetch_add(1);
}

} // namespace tesk
