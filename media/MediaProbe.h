#pragma once

#include "model/Project.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QMediaPlayer;
class QProcess;
class QVideoFrame;

namespace tesk {

// Reads one local file and reports what makes it an asset: duration, picture
// size, frame rate, the kind of media and a small thumbnail. One file at a
// time; a new start abandons the previous one. Every start ends in exactly one
// `completed` or `failed` unless it is cancelled or replaced first.
class MediaProbe : public QObject {
    Q_OBJECT

public:
    // The overall limit of a media probe, covering the audio steps too.
    static constexpr int kTimeoutMs = 15000;
    // Each ffmpeg step of the audio branch gets at most this long.
    static constexpr int kAudioStepMs = 5000;
    static constexpr qint64 kCoverOutputLimit = 4194304;

    explicit MediaProbe(QObject* parent = nullptr);
    ~MediaProbe() override;

    // Cached audio-only copy of a media file; neither creates nor checks it.
    static QString audioPreviewPath(const QString& mediaPath);
    // The folder of every probe thumbnail.
    static QString thumbnailFolder();

    void start(const QString& path, const QString& assetId);
    // Abandons the running probe without a signal.
    void cancel();

signals:
    void completed(const tesk::Asset& m_asset, const QString& thumbnail);
    void failed(const QString& message);

private:
    void abandon();
    void probeImage(const QString& path);
    void probeMedia(const QString& path);
    void onMediaStatus(quint64 m_generation);
    void onVideoFrame(quint64 m_generation, const QVideoFrame& frame);
    void fail(const QString& message, quint64 m_generation);
    void queueCompleted(const QString& thumbnail);
    void readAudioCover(QMediaPlayer* mediaPlayer, quint64 m_generation);
    void finishAudio(quint64 m_generation, const QImage& cover, bool previewDone);
    void dropProcess();
    void releasePlayer();

    QPointer<QProcess> m_process;
    QPointer<QMediaPlayer> m_player;
    QTimer m_timer;
    quint64 m_generation = 0;
    bool m_settled = true;
    bool m_loaded = false;
    Asset m_asset;
    QByteArray m_coverOutput;
};

} // namespace tesk
