#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace tesk::bench {

// Runs the event loop until `done` answers true; false when `timeoutMs` passed first.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace tesk::bench
