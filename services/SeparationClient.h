#pragma once

#include "platform/AtomicFile.h"
#include "services/TransferGuard.h"
#include "services/speech/SpeechProtocol.h"

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

class QNetworkReply;

namespace tesk {

namespace separation {

// How a job of a mode is extracted, submitted and fetched. "transcript" is speech recognition,
// a mode beginning with "vc-" a voice conversion, any other mode names the stem of a separation.
bool voiceConversion(const QString& mode);
int channelCount(const QString& mode, bool transcript);
int sampleRate(const QString& mode, bool transcript);
QString submissionPath(const QString& mode, bool transcript);
QString resultPath(const QString& jobId, const QString& mode, bool transcript);

// The ffmpeg arguments that cut [startMs, startMs + durationMs) of the source's audio into
// the 16-bit PCM WAV `inputPath`, played backwards when reversed. The source must already be
// an absolute path of a regular local file; ffmpeg may open local files only.
QStringList extractionArguments(const QString& source, qint64 startMs, qint64 durationMs, bool reversed,
    const QString& mode, bool transcript, const QString& inputPath);

} // namespace separation

// A job's private temporary folder: this prefix, the editor's process id and a UUID
// (platform::ownedTempFolderStem), so a killed editor's are known at the next start.
inline constexpr char kSeparationFolderPrefix[] = "tesk-separation-";

// One job on the speech service that starts from a stretch of media audio: the separation of
// one stem, a transcription, or a voice conversion. The stretch is cut out with ffmpeg into a
// private temporary folder, uploaded, polled until the service reports an outcome, and the
// result downloaded (audio into the output path, or the transcript). Each job ends with one of
// `completed`, `transcriptCompleted` or `failed`, or silently by `cancel`. The texts it emits
// are untranslated source texts. GUI thread only; owners use one client per job.
class SeparationClient : public QObject {
    Q_OBJECT

public:
    // Waiting limits; the program keeps the defaults, tests shorten the poll.
    struct Timing {
        int pollMs = 1000;
        int transferTimeoutMs = 60000;
        // The download of a result; an audio result's folder is the output's.
        TransferLimits resultDownload = TransferLimits::upTo(speech::maxAudioResultBytes);
    };

    explicit SeparationClient(QObject* parent = nullptr);
    // Cancels whatever still runs.
    ~SeparationClient() override;

    // Begins a job on [startMs, startMs + durationMs) of the source file; reversed plays the
    // extracted audio backwards. The output path receives an audio result. Does nothing while
    // a job runs; refuses (with `failed`) when signed out or the duration is not 1..1800000.
    void start(const QString& source, qint64 startMs, qint64 durationMs, bool reversed, const QString& mode,
        const QString& outputPath);
    // A transcription with the given options; does nothing at all while a job runs.
    void startTranscript(
        const QString& source, qint64 startMs, qint64 durationMs, bool reversed, const QJsonObject& options);
    // Stops the job in whatever phase, asks the service to drop it (best effort), removes the
    // temporary files and the unfinished output, and returns to idle. Safe when idle.
    void cancel();
    // Ends the job with an error text.
    void fail(const QString& text);

    bool busy() const { return m_busy; }
    // 0..1, or -1 while indeterminate.
    double progress() const { return m_progress; }
    // The nonce that names the running submission to the service; empty when no job runs.
    QString requestNonce() const { return m_requestNonce; }
    // For "vc-personal": the reference voice as raw PCM, uploaded unchanged.
    void setReference(const QByteArray& pcm) { m_reference = pcm; }
    QByteArray reference() const { return m_reference; }

    void setTiming(const Timing& timing);

signals:
    void changed();
    void message(const QString& text);
    void completed(const QString& path);
    void transcriptCompleted(const QJsonObject& result);
    void failed(const QString& text);

private:
    void extractionFinished(int exitCode, QProcess::ExitStatus status);
    void extractionError();
    void submit();
    void check();
    void fetch();
    void fetchTranscript();
    void fetchAudio();
    QNetworkRequest request(const QString& path) const;
    void sendDelete(const QString& path);
    // Fails; a reply of 401 then ends the login the job started under, if it still holds.
    void failReply(int status, const QString& text);
    // As failReply, with the sign-in text for a 401.
    void failDownload(int status, const QString& text);
    void setProgress(double progress);

    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    QTimer m_poll;
    QProcess m_ffmpeg;
    std::unique_ptr<platform::AtomicFile> m_output;

    speech::JobAddress m_address;
    QString m_requestNonce;
    QString m_jobId;
    QString m_mode;
    QString m_outputPath;
    QString m_inputPath;
    QByteArray m_reference;
    QJsonObject m_options;
    bool m_transcript = false;
    bool m_busy = false;
    double m_progress = -1;
    quint64 m_generation = 0;
    Timing m_timing;
};

} // namespace tesk
