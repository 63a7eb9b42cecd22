#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace tesk {

// What a sweep works on, copied on the GUI thread when it starts, so the
// worker never touches the preferences object.
struct CacheSweepJob {
    QString root;
    QStringList protectedPaths;
    QVariantMap values; // a copy of Preferences::values(): autoClear, cacheDays, cacheLimitGB
    bool clearAll = false;
    QDateTime now; // ages are counted in local midnights up to this moment
};

struct CacheSweepResult {
    QString root;
    qint64 totalBytes = 0;
    bool clearAll = false;
    bool interrupted = false;
};

// Measures the cache under `job.root` and deletes what the rules say: every
// unprotected file when clearing, otherwise (with autoClear) expired files and
// the oldest managed files beyond the size cap. Nothing is deleted in a root
// that is missing, unmarked or a symbolic link. `stopRequested` is asked
// between files; when it answers true the walk ends early.
CacheSweepResult sweepCache(const CacheSweepJob& job, const std::function<bool()>& stopRequested = {});

// The key under which a path is matched against the protected paths: resolved,
// cleaned and with its letter case folded.
QString protectedPathKey(const QString& path);

// Local midnights passed between the two moments (0 on the same day).
qint64 midnightsBetween(const QDateTime& from, const QDateTime& to);

} // namespace tesk
