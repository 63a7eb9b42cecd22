#pragma once

#include <QElapsedTimer>
#include <QString>

namespace tesk {
class TransportPlayer;
}

namespace tesk::transport {

// Whether `player`'s source is the local file `path` (players are given absolute paths).
bool holdsMedia(const TransportPlayer& player, const QString& path);

// Milliseconds since the timer started; -1 when it never did.
inline qint64 elapsedOrNone(const QElapsedTimer& timer)
{
    return timer.isValid() ? timer.elapsed() : -1;
}

} // namespace tesk::transport
