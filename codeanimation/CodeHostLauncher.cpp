#include "codeanimation/CodeHostLauncher.h"

#include "model/settings/CodeAnimation.h"
#include "platform/ProcessPriority.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMetaObject>
#include <utility>
#include <vector>

namespace tesk {

namespace {

// The code host as the build names it in the runtime folder.
#ifdef Q_OS_WIN
const QString kHostProgram = QStringLiteral("/tesk-code-host.exe");
#else
const QString kHostProgram = QStringLiteral("/tesk-code-host");
#endif

} // namespace

QString codeHostRuntime(const QString& applicationDir)
{
    const QStringList candidates{qEnvironmentVariable("TESK_CODE_ANIMATION_RUNTIME"),
        applicationDir + QStringLiteral("/tools/code-animation"),
        applicationDir + QStringLiteral("/../../../build/code-animation-runtime"),
        applicationDir + QStringLiteral("/../../build/code-animation-runtime")};
    for (const QString& candidate : candidates) {
        if (!candidate.isEmpty() && QFileInfo(candidate + QStringLiteral("/host.html")).isFile())
            return QDir(candidate).absolutePath();
    }
    return {};
}

bool startCodeHost(QProcess& process, const HostLaunch& launch, const QString& applicationDir, QString& error)
{
    const QString folder = codeHostRuntime(applicationDir);
    const QString program = folder + kHostProgram;
    if (folder.isEmpty() || !QFileInfo(program).isFile()) {
        error = QStringLiteral("未找到代码动画运行环境");
        return false;
    }
    process.setWorkingDirectory(folder);
    process.start(program,
        {launch.mapping, QString::number(launch.canvas.width()), QString::number(launch.canvas.height()),
            folder + QStringLiteral("/host.html")},
        QIODevice::ReadWrite);
    return true;
}

QByteArray firstLine(const HostLaunch& launch, QString& refused)
{
    const FirstFrame& frame = launch.frame;
    const QJsonObject first = frame.document.isEmpty()
        ? launch.first
        : QJsonObject{{QStringLiteral("time"), frame.time}, {QStringLiteral("duration"), frame.duration},
            {QStringLiteral("request"), frame.request}, {QStringLiteral("capture"), false},
            {QStringLiteral("document"), frame.document}, {QStringLiteral("revision"), frame.request}};
    if (first.isEmpty())
        return {};
    const QJsonValue document = first.value(QLatin1StringView("document"));
    if (document.isObject() && !validCodeAnimation(document.toObject())) {
        refused = QStringLiteral("代码动画必须使用 TESK TSX 文档");
        return {};
    }
    return QJsonDocument(first).toJson(QJsonDocument::Compact) + '\n';
}

CodeHostLauncher::CodeHostLauncher()
    : m_owner(QThread::currentThread())
    , m_applicationDir(QCoreApplication::applicationDirPath())
    , m_inbox(std::make_unique<QObject>())
    , m_worker(std::make_unique<QObject>())
{
    m_thread.setObjectName(QStringLiteral("Code host launcher"));
    m_worker->moveToThread(&m_thread);
}

CodeHostLauncher::~CodeHostLauncher()
{
    {
        const std::lock_guard lock(m_mutex);
        for (auto& [ticket, job] : m_jobs) {
            if (job.stage == Stage::Queued)
                job.stage = Stage::Dropped;
        }
    }
    // A start under way ends first; nothing queued begins.
    m_thread.quit();
    m_thread.wait();
    // Hosts started for callers that never took them: the kernel ended them with the thread
    // they were tied to, and they are reaped here.
    for (auto& [ticket, job] : m_jobs) {
        if (job.process) {
            job.process->kill();
            job.process->waitForFinished();
        }
    }
}

quint64 CodeHostLauncher::launch(const HostLaunch& launch, Started started)
{
    // An editor that never shows a code animation runs no launcher thread.
    if (!m_thread.isRunning())
        m_thread.start();
    const quint64 ticket = ++m_tickets;
    m_waiting.insert(ticket, std::move(started));
    {
        const std::lock_guard lock(m_mutex);
        m_jobs[ticket].launch = launch;
    }
    QMetaObject::invokeMethod(
        m_worker.get(), [this, ticket] { start(ticket); }, Qt::QueuedConnection);
    return ticket;
}

void CodeHostLauncher::start(quint64 ticket)
{
    HostLaunch launch;
    {
        const std::lock_guard lock(m_mutex);
        const auto job = m_jobs.find(ticket);
        if (job == m_jobs.end())
            return;
        if (job->second.stage == Stage::Dropped) {
            m_jobs.erase(job);
            return;
        }
        job->second.stage = Stage::Starting;
        launch = job->second.launch;
    }
    auto process = std::make_unique<QProcess>();
    platform::endWithEditor(*process);
    QString error;
    const QByteArray first = firstLine(launch, error);
    if (!error.isEmpty()) {
        process.reset();
    } else if (!startCodeHost(*process, launch, m_applicationDir, error)) {
        process.reset();
    } else if (!process->waitForStarted()) {
        error = process->errorString();
        process.reset();
    } else {
        // Left in the write buffer, which drains on the owning thread, before any later line.
        if (!first.isEmpty())
            process->write(first);
        process->moveToThread(m_owner);
    }
    {
        const std::lock_guard lock(m_mutex);
        Job& job = m_jobs.at(ticket);
        job.stage = Stage::Done;
        job.process = std::move(process);
        job.error = error;
        m_done.push_back(ticket);
        if (!std::exchange(m_deliveryPosted, true))
            QMetaObject::invokeMethod(
                m_inbox.get(), [this] { deliver(); }, Qt::QueuedConnection);
    }
    m_settled.notify_all();
}

void CodeHostLauncher::deliver()
{
    std::vector<std::pair<Started, Job>> ready;
    {
        const std::lock_guard lock(m_mutex);
        m_deliveryPosted = false;
        // A ticket claimed meanwhile was taken with its job.
        for (const quint64 ticket : std::exchange(m_done, {})) {
            const auto job = m_jobs.find(ticket);
            if (job == m_jobs.end() || !m_waiting.contains(ticket))
                continue;
            ready.emplace_back(m_waiting.take(ticket), std::move(job->second));
            m_jobs.erase(job);
        }
    }
    // A caller may launch or claim again from its callback.
    for (auto& [started, job] : ready)
        started(std::move(job.process), job.error);
}

bool CodeHostLauncher::drop(quint64 ticket)
{
    const std::lock_guard lock(m_mutex);
    const auto job = m_jobs.find(ticket);
    if (job == m_jobs.end() || job->second.stage != Stage::Queued)
        return false;
    job->second.stage = Stage::Dropped;
    m_waiting.remove(ticket);
    return true;
}

std::unique_ptr<QProcess> CodeHostLauncher::claim(quint64 ticket, QString* error)
{
    m_waiting.remove(ticket);
    std::unique_lock lock(m_mutex);
    const auto job = m_jobs.find(ticket);
    if (job == m_jobs.end())
        return nullptr;
    if (job->second.stage == Stage::Queued) {
        // The launcher's thread finds it dropped and forgets it.
        job->second.stage = Stage::Dropped;
        return nullptr;
    }
    m_settled.wait(lock, [this, ticket] { return m_jobs.at(ticket).stage == Stage::Done; });
    const auto done = m_jobs.find(ticket);
    std::unique_ptr<QProcess> process = std::move(done->second.process);
    if (error)
        *error = done->second.error;
    m_jobs.erase(done);
    return process;
}

} // namespace tesk
