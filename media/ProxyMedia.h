#pragma once

#include "model/Project.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>

namespace tesk {

// Proxy heights the project setting and the preferences accept.
bool validProxyHeight(int height);

// The proxy file of a source at a height, in the proxies folder: named by the digest of the
// source's canonical path, size, modification time and the height.
QString proxyFilePath(const QString& proxiesDir, const QString& source, int height);

// Whether an asset gets a proxy: a video of the project with an existing local file.
bool proxyEligible(const Project& project, const Asset& asset);

// What a plan depends on; unchanged inputs mean nothing to do. Of the assets only the ids and
// paths count, compared in place, since a plan is asked for after every change of the project.
struct ProxyPlanInputs {
    QString projectPath;
    bool enabled = false;
    int height = 0;
    QString cacheRoot;
    QList<Asset> assets;
    bool samePlan(const ProxyPlanInputs& other) const;
};

// What a plan takes from the user's preferences: read when they change, not at every plan.
struct ProxyPreferences {
    int defaultHeight = 720;
    QString cacheRoot;
};

// The ffmpeg arguments converting the checked local source into the partial file: picture
// only, at most `height` lines, never enlarged, even sizes, with progress on standard output.
QStringList proxyArguments(const QString& input, const QString& partial, int height);

// Share of a job done, 0..1, from one line of ffmpeg's progress output; none for other lines.
std::optional<double> proxyProgressLine(const QByteArray& line, qint64 durationMs);

// Low-resolution preview copies of the project's videos, made one after another by ffmpeg in
// the media cache's "proxies" folder. Only preview code asks `previewPath`; exports and analysis
// always read the sources. Runs on the GUI thread with one reused child process.
class ProxyMedia : public QObject {
    Q_OBJECT

public:
    static constexpr const char* startFailure = "无法启动代理转换，请检查 FFmpeg。";
    static constexpr const char* conversionFailure = "部分代理转换失败，继续使用原素材；可关闭后重试。";

    explicit ProxyMedia(QProcess& process, QObject* parent = nullptr);
    ~ProxyMedia() override;

    // Plans the project's proxies when anything they depend on changed (project may be null);
    // false when the signature is unchanged. Starts the first job.
    bool plan(const Project* project, const QString& projectPath, bool enabled, int height, const QString& cacheRoot);
    // Forgets the last plan, so the next one starts over (the cache folder moved).
    void forgetPlan() { m_planned.reset(); }
    // Kills the running job, removes its partial file, empties the queue and the ready map.
    void cancel();

    // The ready proxy of a source path, else the path itself; the file is not checked.
    QString previewPath(const QString& source) const { return m_files.value(source, source); }

    const QHash<QString, QString>& files() const { return m_files; }
    QString partialFile() const { return m_partial; }
    bool busy() const { return m_process.state() != QProcess::NotRunning || !m_queue.isEmpty(); }
    int total() const { return m_total; }
    int done() const { return m_done; }
    int planHeight() const { return m_planHeight; }
    double progress() const { return m_progress; }
    QString error() const { return m_error; }

signals:
    void changed();
    // The files in use changed: the controller recomputes what cache sweeps keep.
    void filesInUseChanged();
    // A job ended: the preview should open its files again.
    void previewFilesChanged();
    // The whole queue ran without an error.
    void completed();

private:
    void nextProxy();
    void scheduleNext(quint64 generation);
    void readProgress();
    void jobEnded(int exitCode, QProcess::ExitStatus status);
    void startFailed(QProcess::ProcessError error);
    // Every entry of the queue ended (by a job or a file an earlier job made) without an error.
    void announceIfComplete();
    void detach();
    void removePartial();

    QProcess& m_process;
    QList<QMetaObject::Connection> m_connections;
    QHash<QString, QString> m_files;
    std::optional<ProxyPlanInputs> m_planned;
    QString m_proxiesDir;
    QString m_partial;
    QString m_output;
    QString m_source;
    QString m_error;
    QList<QPair<QString, QString>> m_queue;
    int m_total = 0;
    int m_done = 0;
    int m_planHeight = 720;
    double m_progress = 0;
    qint64 m_sourceDurationMs = 0;
    QByteArray m_outputBuffer;
    QHash<QString, qint64> m_durations;
    // Continuations belong to the plan that scheduled them; a newer plan makes them stale.
    quint64 m_generation = 0;
};

} // namespace tesk
