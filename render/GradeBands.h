#pragma once

// The worker pools of the grade's passes and the band runner over them, shared by the grade's
// sources only.

#include <QSemaphore>
#include <QThreadPool>
#include <memory>

namespace tesk::grade {

// One private pool per pass, so that a pass never waits behind another's bands.
enum class Pass { Lattice, Pixels, BeatBlur, Sharpen };

// The pool of `pass`: four threads that never expire.
QThreadPool& passPool(Pass pass);

// Runs `pass` over 0 … count − 1: in the calling thread, or in four disjoint bands on the
// pass's pool while the caller waits. The semaphore is shared so that a band's release never
// touches a semaphore the caller has already left behind.
template <typename Body> void rows(QThreadPool& pool, int count, bool parallel, const Body& pass)
{
    if (!parallel) {
        pass(0, count);
        return;
    }
    const auto done = std::make_shared<QSemaphore>();
    for (int i = 0; i < 4; ++i) {
        const int first = int(qint64(count) * i / 4);
        const int end = int(qint64(count) * (i + 1) / 4);
        pool.start([done, &pass, first, end] {
            pass(first, end);
            done->release();
        });
    }
    done->acquire(4);
}

} // namespace tesk::grade
