#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "export/ExportRequest.h"
#include "media/CodeAnimationFrames.h"
#include "model/Project.h"

class QTemporaryDir;

namespace tesk {

class VisualBakeJob;

// The failure message of an export from ffmpeg's error tail: "导出失败：\n", then, when the tail
// shows a cause a user can act on (a full disk, a place that cannot be written, a source that
// cannot be read), that cause in a sentence of its own, then the tail itself. The hidden file the
// run wrote into is named by the target the user chose, never by its temporary name.
QString exportFailureMessage(const QString& errorTail, const QString& tempPath, const QString& finalPath);

// Runs every file export of the editor through one ffmpeg child process at a time: follows
// ffmpeg's progress lines, keeps the tail of its error output for the failure message, lets
// it write a hidden file beside the target and renames that into place only after a clean
// run, never replacing anything. The editor owns one and shares it between timeline and
// selection exports.
class ExportJob : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)

public:
    // One output of a batch: its kind and path.
    struct PendingOutput {
        ExportKind kind = ExportKind::Video;
        QString path;
    };

    explicit ExportJob(QObject* parent = nullptr);
    ~ExportJob() override;

    // The ffmpeg program: TESK_FFMPEG when set (unchecked), else tools/ffmpeg
    // beside the program, else ffmpeg on the search path; empty when none.
    static QString executable();

    bool running() const { return m_running; }
    // 0..1; during a batch the share of the whole batch, so the bar runs once across it.
    double progress() const;
    // The running output's own fraction, whether or not a batch runs.
    double outputProgress() const { return m_progress; }
    bool batchActive() const { return m_batchActive; }
    int finishedOutputs() const { return m_finishedOutputs; }
    int totalOutputs() const { return m_totalOutputs; }

    // Exports the project's sound alone to a wav, mp3, m4a or flac file, encoded as
    // `request.audio` asks. False when an export runs already (no message) or on a refusal,
    // reported through `failed`.
    bool startAudio(const Project& project, const QString& target, const ExportRequest& request);

    // Exports the project's picture and sound to an mp4, mov, mkv or gif file, encoded as
    // `request.video` asks. False when an export runs already (no message) or on a refusal,
    // reported through `failed`.
    bool start(const Project& project, const QString& target, const ExportRequest& request);

    // Exports one timeline into the outputs of `request`, sharing `baseName` in `folder`, one
    // after another. True while the batch runs, or when it already wrote everything.
    bool startBatch(
        const Project& project, const QString& folder, const QString& baseName, const ExportRequest& request);

    // Drops queued outputs and stops a running export; `cancelled` follows once ffmpeg ended.
    Q_INVOKABLE void cancel();

    // Where the pre-render's code-animation frames come from; none fails their bake.
    void setCodeAnimationFrames(std::shared_ptr<const CodeAnimationFrameSource> frames)
    {
        m_animationFrames = std::move(frames);
    }

signals:
    void changed();
    void failed(const QString& message);
    void completed(const QString& path);
    void cancelled();

private slots:
    void consumeProgress();
    void finish(int exitCode, QProcess::ExitStatus exitStatus);

private:
    void keepErrorTail();
    void startFailed(QProcess::ProcessError error);
    void stopBatch();
    // Starts the next queued output of a batch, or ends the batch.
    void nextOutput();
    void writeSubtitleOutput(const QString& path);
    // The end of the launch contract, once paths, duration and flags are set.
    void launch(const QStringList& arguments);
    void removeFile(const QString& path);
    // Hands the project to a new pre-render; its completion starts the export again with the
    // baked files in the request.
    void preRender(const Project& work, const QString& target, const ExportRequest& request);
    // The video export's second half, once no layer waits for a pre-render.
    bool launchVideo(const Project& work, const QString& target, const ExportRequest& request, bool visualGraph);

    // The pre-render whose files the running export reads; kept until the next one.
    std::unique_ptr<VisualBakeJob> m_bakeJob;
    // Raised by every pre-render and every cancel: a late completion of an older one is ignored.
    quint64 m_bakeGeneration = 0;
    std::shared_ptr<const CodeAnimationFrameSource> m_animationFrames;
    // The batch's own copy of the project and its request.
    Project m_project;
    ExportRequest m_batchRequest;
    bool m_batchActive = false;
    qint32 m_finishedOutputs = 0;
    qint32 m_totalOutputs = 0;
    QList<PendingOutput> m_pendingOutputs;
    // Scratch folder of a video export's captions, also ffmpeg's working folder.
    std::unique_ptr<QTemporaryDir> m_captionDir;
    QProcess m_process;
    QString m_tempPath;
    QString m_finalPath;
    QString m_filterScriptPath;
    QByteArray m_stdoutBuffer;
    QByteArray m_stderrTail;
    qint64 m_durationMs = 0;
    // A video export's frame rate (0 for sound alone) and the frames ffmpeg reported written:
    // a clean run whose video falls short of the length failed.
    double m_videoFrameRate = 0;
    std::optional<qint64> m_videoFrames;
    // The software-encoder command kept for the one retry after a hardware encoder failed.
    QStringList m_softwareArguments;
    bool m_hardwareFallback = false;
    // After a pre-render ffmpeg's share of the progress is 0.4 to 1.
    bool m_baked = false;
    bool m_running = false;
    bool m_cancelRequested = false;
    double m_progress = 0;
};

} // namespace tesk
