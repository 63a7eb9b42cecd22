#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

class QTemporaryDir;

namespace tesk {

struct Project;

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
    // One output of a batch: its kind ("video", "audio", "gif", "subtitle") and path.
    struct PendingOutput {
        QString kind;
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

    // Exports the project's sound alone to a wav, mp3, m4a or flac file. False when an export
    // runs already (no message) or on a refusal, reported through `failed`.
    bool startAudio(const Project& project, const QString& target, const QVariantMap& options);

    // Drops queued outputs and stops a running export; `cancelled` follows once ffmpeg ended.
    Q_INVOKABLE void cancel();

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
    // The end of the launch contract, once paths, duration and flags are set.
    void launch(const QStringList& arguments);
    void removeFile(const QString& path);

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
