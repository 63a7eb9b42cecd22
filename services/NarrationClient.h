#pragma once

#include "platform/AtomicFile.h"
#include "services/TransferGuard.h"
#include "services/speech/SpeechProtocol.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <memory>

class QNetworkReply;

namespace tesk {

// One request on the speech and music service that makes new audio: text to speech
// (narration, optionally in a voice cloned from reference PCM) or music generation (stem
// extraction included). It submits the request, polls the job, and downloads the finished
// WAV file into the output path. The texts it supplies itself arrive translated; the
// service's own texts are passed on as they come. GUI thread only; one job at a time.
class NarrationClient : public QObject {
    Q_OBJECT

public:
    // Waiting limits; the program keeps the defaults, tests shorten the poll.
    struct Timing {
        int pollMs = 700;
        int transferTimeoutMs = 30000;
        // The download of the finished audio; its folder is the output's.
        TransferLimits audioDownload = TransferLimits::upTo(speech::maxAudioResultBytes);
    };

    explicit NarrationClient(QObject* parent = nullptr);
    // Cancels a job that still runs; its cancellation request still goes out.
    ~NarrationClient() override;

    // Text to speech into the output path; the reference PCM (may be empty) clones a voice.
    // Does nothing while a job runs; fails when signed out.
    void start(const QString& text, const QString& voiceId, const QString& voiceVersion, const QString& language,
        const QString& outputPath, const QByteArray& referencePcm = {});
    // Music generation from the options, with an optional source and reference recording.
    // False when refused (an unreadable file, busy, signed out).
    bool startMusic(
        const QVariantMap& options, const QString& sourcePath, const QString& referencePath, const QString& outputPath);
    // Stops the job and tells the service when one was running; safe when idle. The service is
    // still told once this client is deleted, for as long as its parent (the application, when
    // it has none) lives.
    void cancel();
    // Ends the job with an error text.
    void fail(const QString& text);

    bool busy() const { return m_busy; }
    // The id that names this client's current (or last) request to the service.
    QString requestId() const { return m_requestId; }

    void setTiming(const Timing& timing);

signals:
    void progress(const QString& stage, double progress);
    void completed(const QString& path, qint64 durationMs);
    void failed(const QString& message);

private:
    bool begin(const QString& outputPath, bool music);
    void submitted(QNetworkReply* reply);
    void check();
    void fetch();
    QNetworkRequest request(const QString& path) const;
    // The music or the narration text of a situation, as source text: the stages and failures
    // leave in source form and are put in the interface language where they are shown, so a
    // change of language rewords what is shown without waiting for the next poll.
    QString text(const char* music, const char* narration) const;

    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    QTimer m_poll;
    std::unique_ptr<platform::AtomicFile> m_output;

    speech::JobAddress m_address;
    QString m_requestId;
    QString m_jobId;
    QString m_outputPath;
    bool m_busy = false;
    bool m_music = false;
    quint64 m_generation = 0;
    qint32 m_pollFailures = 0;
    Timing m_timing;
};

} // namespace tesk
