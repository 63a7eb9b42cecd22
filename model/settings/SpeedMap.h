#pragma once

#include "model/settings/Speed.h"

namespace tesk {

// The speed map of a source range of `durationMs` read once: the answers of speedOutputTime,
// speedSourceTime and speedDuration for the same range and settings, for callers that map
// several times between two changes (a curve's map costs a read of every node).
class SpeedMap {
public:
    SpeedMap() = default;
    SpeedMap(int64_t durationMs, const QJsonObject& timing);

    int64_t durationMs() const { return m_duration; }
    double outputTime(double sourceMs) const;
    double sourceTime(double outputMs) const;
    // The output length, at least 1.
    int64_t outputLength() const;
    const QList<SpeedSegment>& segments() const { return m_map; }

private:
    int64_t m_duration = 0;
    QList<SpeedSegment> m_map;
};

} // namespace tesk
