#pragma once

#include <QList>
#include <QPointer>
#include <QThread>

namespace tesk {

// The worker threads of mask tracking, cut-out following and the smart cut-out. A thread deletes
// itself after its operation took its result; the editor's end stops and waits for those still
// running, so none outlives it.
struct MatteJobs {
    QList<QPointer<QThread>> threads;

    void add(QThread* thread)
    {
        threads.removeAll(nullptr);
        threads.append(thread);
    }
    void stopAll()
    {
        for (const QPointer<QThread>& thread : threads) {
            if (thread)
                thread->requestInterruption();
        }
        for (const QPointer<QThread>& thread : threads) {
            if (thread)
                thread->wait();
        }
        threads.clear();
    }
};

} // namespace tesk
