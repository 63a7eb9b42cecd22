/*
 * Runs the start-up update check and turns its outcome into the state the start-up window binds
 * to. begin starts a worker thread whose job is given this object; the report and result signals
 * are handled by onReport and onResult, and emitted from another thread they are queued to this
 * object's own. Except for a hand-off, each outcome goes through finish, which announces completed
 * after a short delay. The status is kept as source text and translated only when read, so a
 * language change needs no new state.
 */
#include "services/StartupUpdater.h"

#include "app/UiLanguage.h"
#include "services/update/UpdateFiles.h"
#include "services/update/UpdateJob.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace tesk {

StartupUpdater::StartupUpdater(QObject* parent, bool autoHandoff)
    : QObject(parent)
    , m_statusSource(QStringLiteral("正在启动 TESK"))
    , m_autoHandoff(autoHandoff)
    , m_quit([] { QCoreApplication::quit(); })
{
    // Only the status is worded in the interface language; the progress and the hand-off state
    // are announced by their own changes.
    if (UiLanguage* language = UiLanguage::instance()) {
        connect(language, &UiLanguage::languageChanged, this, [this, language] {
            if (language->readsDifferently(m_statusSource))
                emit changed();
        });
    }
    connect(this, &StartupUpdater::report, this, &StartupUpdater::onReport);
    connect(this, &StartupUpdater::result, this, &StartupUpdater::onResult);
}

StartupUpdater::~StartupUpdater()
{
    // The job holds a plain pointer to this object, so the thread must have ended before
    // destruction goes on. Interruption is requested first; otherwise the wait could last as long
    // as the whole job.
    cancel();
    if (m_workerThread)
        m_workerThread->wait();
}

QString StartupUpdater::status() const
{
    return translated(m_statusSource);
}

QString StartupUpdater::updateRoot()
{
    const QString configured = qEnvironmentVariable("TESK_UPDATE_HOME");
    if (!configured.isEmpty())
        return QFileInfo(configured).absoluteFilePath();
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/updates");
}

QStringList StartupUpdater::arguments() const
{
    return m_arguments.isEmpty() ? QCoreApplication::arguments() : m_arguments;
}

void StartupUpdater::begin()
{
    // m_started is never reset, so later calls do nothing, even after cancel. Arguments and timing
    // must therefore be set before the first call.
    if (m_started)
        return;
    m_started = true;
    // A process started with this argument skips the check and goes straight to finish.
    if (arguments().contains(QStringLiteral("--update-child"))) {
        finish(QStringLiteral("正在完成更新并加载工程列表"));
        return;
    }
    update::UpdateJob job;
    job.updater = this;
    job.root = updateRoot();
    job.currentVersion = QCoreApplication::applicationVersion();
    job.programFolder = QCoreApplication::applicationDirPath();
    job.baseUrl = update::releaseServiceUrl(job.programFolder);
    job.releaseTimeoutMs = m_timing.releaseTimeoutMs;
    job.fileIdleTimeoutMs = m_timing.fileIdleTimeoutMs;
    // The lambda holds its own copy of the job, so the thread shares none of these fields.
    QThread* thread = QThread::create([job] { update::runUpdateJob(job); });
    m_workerThread = thread;
    // Once the thread object is deleted, the QPointer turns null, which is what cancel and the
    // destructor test.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void StartupUpdater::cancel()
{
    if (m_workerThread)
        m_workerThread->requestInterruption();
    if (!m_handoffId.isEmpty()) {
        const QString handoffs = updateRoot() + QStringLiteral("/handoffs/");
        // An existing .ack keeps the .json in place; without one, the hand-off is withdrawn by
        // deleting it.
        if (!QFileInfo::exists(handoffs + m_handoffId + QStringLiteral(".ack")))
            QFile::remove(handoffs + m_handoffId + QStringLiteral(".json"));
    }
}

void StartupUpdater::finish(const QString& text)
{
    if (m_ready)
        return;
    m_statusSource = text;
    m_progress = 1;
    emit changed();
    // Only the first finish arms the timer; later ones just replace the text.
    if (m_finishArmed)
        return;
    m_finishArmed = true;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this] {
        if (m_ready)
            return;
        // Set before the signals, so whoever handles them already reads ready as true.
        m_ready = true;
        emit changed();
        emit completed();
    });
    timer->start(m_timing.finishDelayMs);
}

void StartupUpdater::onReport(const QString& status, double progress)
{
    m_statusSource = status;
    m_progress = progress;
    emit changed();
}

void StartupUpdater::onResult(const QString& directory, const QString& executable, const QString& error)
{
    // An executable takes precedence over an error text. With both empty there is nothing to
    // install, and start-up simply continues.
    if (!executable.isEmpty()) {
        m_preparedPath = executable;
        emit changed();
        if (m_autoHandoff)
            handoff(directory, executable);
        else
            finish(QStringLiteral("更新文件已准备完成"));
    } else if (!error.isEmpty()) {
        finish(QStringLiteral("更新暂不可用，正在使用当前版本"));
    } else {
        finish(QStringLiteral("正在加载工程列表"));
    }
}

} // namespace tesk
