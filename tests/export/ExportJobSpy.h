/*
 * Collects the signals of one export job so that a test can start it, wait for its end and then
 * check what was announced.
 */
#pragma once

#include "export/ExportJob.h"

#include <QList>
#include <QStringList>
#include <QTest>

namespace tesk::test {

// Records what an export job announces, with the progress it shows at each change.
struct ExportJobSpy {
    // The connections keep this spy's address, so it must stay where it was built.
    explicit ExportJobSpy(ExportJob& job)
    {
        QObject::connect(&job, &ExportJob::changed, [this, &job] {
            // Repeated values are dropped: 0, 0, 0.5 is kept as 0, 0.5.
            if (progressSeen.isEmpty() || progressSeen.last() != job.progress())
                progressSeen.append(job.progress());
        });
        QObject::connect(&job, &ExportJob::completed, [this](const QString& path) { completedPaths.append(path); });
        QObject::connect(&job, &ExportJob::failed, [this](const QString& message) { failures.append(message); });
        QObject::connect(&job, &ExportJob::cancelled, [this] { ++cancellations; });
    }

    int ends() const { return int(completedPaths.size() + failures.size()) + cancellations; }
    bool waitForEnd(int timeoutMs = 60000) const
    {
        // Returns at once if an end is already recorded, and false on timeout.
        return QTest::qWaitFor([this] { return ends() > 0; }, timeoutMs);
    }

    QList<double> progressSeen;
    QStringList completedPaths;
    QStringList failures;
    int cancellations = 0;
};

} // namespace tesk::test
