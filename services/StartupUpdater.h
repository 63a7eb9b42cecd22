#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QThread;
class QTimer;

namespace tesk {

// The start-up updater behind the start-up window: checks the release service once per start
// on a worker thread, stages and verifies a newer release, hands over to it, and announces with
// `completed` when the program may go on to its main window. Every failure ends in `completed`.
class StartupUpdater : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(QString preparedPath READ preparedPath NOTIFY changed)

public:
    explicit StartupUpdater(QObject* parent = nullptr, bool autoHandoff = true);
    ~StartupUpdater() override;

    QString status() const;
    double progress() const { return m_progress; }
    bool ready() const { return m_ready; }
    QString preparedPath() const { return m_preparedPath; }

    Q_INVOKABLE void begin();
    Q_INVOKABLE void cancel();

    static QString updateRoot();
    static bool safeRelativePath(const QString& path);
    static bool validateManifest(const QJsonObject& manifest, QString* error = nullptr);
    static bool acknowledgeBoot(const QStringList& arguments);
    static bool forwardInstalled(const QStringList& arguments);

    // Seams for tests; the program keeps the defaults.
    struct Timing {
        int releaseTimeoutMs = 5000;
        int fileIdleTimeoutMs = 60000;
        int handoffTickMs = 100;
        int handoffMaxTicks = 100;
        int finishDelayMs = 450;
    };
    void setTiming(const Timing& timing) { m_timing = timing; }
    void setQuitFunction(std::function<void()> quit) { m_quit = std::move(quit); }
    void setArguments(const QStringList& arguments) { m_arguments = arguments; }

Q_SIGNALS:
    void changed();
    void completed();
    void report(const QString& status, double progress);
    void result(const QString& directory, const QString& executable, const QString& error);

private:
    void finish(const QString& text);
    void handoff(const QString& directory, const QString& executable);
    void onReport(const QString& status, double progress);
    void onResult(const QString& directory, const QString& executable, const QString& error);
    QStringList arguments() const;

    QString m_statusSource;
    QString m_preparedPath;
    QString m_handoffId;
    double m_progress = 0;
    bool m_ready = false;
    bool m_started = false;
    bool m_finishArmed = false;
    bool m_autoHandoff = true;
    QPointer<QThread> m_workerThread;
    Timing m_timing;
    std::function<void()> m_quit;
    QStringList m_arguments;
};

} // namespace tesk
