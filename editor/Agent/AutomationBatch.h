#pragma once

#include "model/Project.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>

// The batch edit an outside agent sends: its numbers, its fingerprint, the
// cache that makes a repeated request harmless, and the operations run on a
// working copy of the project. Everything here reads outside input: a bad
// member gives the batch's failure code, never a clamp or a guess.

namespace tesk::automation {

// Times, lengths, lanes and source positions: an absent member gives
// `fallback`; a present one must be an integral JSON number within ±24 h,
// anything else gives -1.
qint64 integerMember(const QJsonObject& object, const QString& key, qint64 fallback);

// The shortest clip, piece or source range an operation may make: one frame
// of the canvas, rounded up to whole milliseconds.
qint64 frameLength(double frameRate);

// The lowercase SHA-256 of the request's canonical compact form.
QString requestFingerprint(const QJsonObject& request);

// The answers of successful requests by request id, at most 64; the smallest id
// makes room for a new one.
class RequestCache {
public:
    static constexpr int capacity = 64;

    // The cached entry of `requestId`, or null.
    const QJsonObject* find(const QString& requestId) const;
    void store(const QString& requestId, const QString& fingerprint, const QJsonObject& result);
    void clear() { m_entries.clear(); }
    qsizetype size() const { return m_entries.size(); }

private:
    QMap<QString, QJsonObject> m_entries;
};

// Runs `operations` in order on `working`; the first failure's code, or an
// empty string when every operation passed.
QString applyOperations(Project& working, const QJsonArray& operations, qint64 frameMs);

// The open project with a batch's operations applied to a copy laid out
// explicitly, its empty lanes dropped and the model's rules checked. `code` is
// empty when `working` may replace the open project.
struct BatchResult {
    Project working;
    QString code;
};
BatchResult runBatch(const Project& open, const QJsonArray& operations);

// The failure answer of a batch or a snapshot.
QJsonObject failure(const QString& code);

} // namespace tesk::automation
