#pragma once

#include <QJsonObject>
#include <QSize>
#include <QString>

namespace tesk {

// One timeline sample: a thumbnail of a source at a time, or a waveform strip of a window of
// its audio. A plain value, copied between threads and compared only by `key`.
struct TimelineSampleRequest {
    // SHA-256 hex of the key text; empty in a source request.
    QString key;
    // The source file exactly as the caller gave it; empty for code animations.
    QString path;
    // Source time of a thumbnail, start of a waveform window (ms).
    qint64 time = 0;
    // 0 for a thumbnail; the waveform window's length (ms).
    qint64 length = 0;
    bool wave = false;
    // SHA-256 hex of the source's identity (file content or animation document).
    QString sourceId;
    // The code-animation document; empty for media files.
    QJsonObject animation;
    // Project canvas, for code animations.
    QSize canvas{-1, -1};
    // The code-animation clip's out point (ms).
    qint64 duration = 0;
};

// Identity of a media file's current content: its absolute path, size and modification time,
// so a renamed, rewritten or touched file gets new keys and stale samples are never shown.
QString timelineSourceId(const QString& path);

// The sample's name: digest of the source, time, length and the versioned kind suffix.
QString timelineSampleKey(const QString& sourceId, qint64 time, qint64 length, bool wave);

// Identity of a code-animation clip: the document with the canvas and the clip's out point.
QString timelineAnimationId(const QJsonObject& animation, QSize canvas, qint64 duration);

} // namespace tesk
