/*
 * Starts code host processes on a launcher thread and hands them to their callers on the thread
 * that made the launcher. launch() only notes a request; at the end of the event loop's turn
 * endTurn() runs the queued work, then handOver() passes the requests on as one batch. start()
 * brings each process up and deliver() calls back with it, unless drop() or claim() took the
 * ticket first. The jobs are shared between the two threads under m_mutex, while the requests and
 * callbacks stay with the owning thread.
 */
#include "codeanimation/CodeHostLauncher.h"

#include "model/settings/CodeAnimation.h"
#include "platform/ProcessPriority.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMetaObject>
#include <algorithm>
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

// The first candidate that holds host.html wins, so the environment variable goes before the
// folders around the application. The result is an absolute path, or empty when no candidate fits.
QString codeHostRuntime(const QString& applicationDir)
{
    const QStringList candidates{qEnvironmentVariable("TESK_CODE_ANIMATION_RUNTIME"),
        applicationDir + QStringLiteral("/tools/code-animation"),
        applicationDir + QStringLiteral("/../../../build/code-animation-runtime"),
        applicationDir + QStringLiteral("/../../build/code-animation-runtime")};
    for (const QString& candidate : candidates) {
        // An unset variable gives an empty candidate, which would otherwise look for /host.html at
        // the root of the file system.
        if (!candidate.isEmpty() && QFileInfo(candidate + QStringLiteral("/host.html")).isFile())
            return QDir(candidate).absolutePath();
    }
    return {};
}

// True means only that the start was asked for: QProcess reports a failed launch later, so the
// caller still has to wait for it. On false, `error` holds the message and the process was not
// touched.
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

// Has three outcomes: a line to send, an empty result with `refused` untouched when there is
// nothing to send, and an empty result with `refused` set when the document is not valid.
QByteArray firstLine(const HostLaunch& launch, QString& refused)
{
    const FirstFrame& frame = launch.frame;
    // A frame with a document takes precedence over the ready-made message, and its request number
    // serves as the revision too.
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
    // Compact JSON escapes line breaks inside strings, so the closing newline is the only one and
    // marks the end of the message.
    return QJsonDocument(first).toJson(QJsonDocument::Compact) + '\n';
}

CodeHostLauncher::CodeHostLauncher()
    : m_owner(QThread::currentThread())
    , m_applicationDir(QCoreApplication::applicationDirPath())
    , m_inbox(std::make_unique<QObject>())
    , m_worker(std::make_unique<QObject>())
{
    m_thread.setObjectName(QStringLiteral("Code host launcher"));
    // Calls queued to the worker run on the launcher's thread, while those queued to the inbox run
    // on the thread that constructed it.
    m_worker->moveToThread(&m_thread);
    m_turnEnd.setSingleShot(true);
    m_turnEnd.setInterval(0);
    QObject::connect(&m_turnEnd, &QTimer::timeout, m_inbox.get(), [this] { endTurn(); });
}

CodeHostLauncher::~CodeHostLauncher()
{
    m_turnEnd.stop();
    // Launches the launcher's thread never saw never start.
    m_asked.clear();
    {
        const std::lock_guard lock(m_mutex);
        // A batch already running goes on through its tickets after quit(); start() passes over
        // those marked here.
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

// Nothing has begun when the ticket is returned, so a drop() or claim() in the same turn just
// removes the request.
quint64 CodeHostLauncher::launch(HostLaunch launch, Started started)
{
    const quint64 ticket = ++m_tickets;
    m_asked.push_back(Asked{ticket, std::move(launch), std::move(started)});
    if (!std::exchange(m_turnEndArmed, true))
        m_turnEnd.start();
    return ticket;
}

void CodeHostLauncher::handOver()
{
    if (m_asked.empty())
        return;
    // An editor that never shows a code animation runs no launcher thread.
    if (!m_thread.isRunning())
        m_thread.start();
    std::vector<quint64> tickets;
    tickets.reserve(m_asked.size());
    {
        const std::lock_guard lock(m_mutex);
        for (Asked& asked : m_asked) {
            // Jobs and callbacks are recorded before the batch is queued, because start() ignores
            // a ticket it can't find.
            m_jobs[asked.ticket].launch = std::move(asked.launch);
            m_waiting.insert(asked.ticket, std::move(asked.started));
            tickets.push_back(asked.ticket);
        }
    }
    m_asked.clear();
    QMetaObject::invokeMethod(
        m_worker.get(),
        [this, tickets = std::move(tickets)] {
            for (const quint64 ticket : tickets)
                start(ticket);
        },
        Qt::QueuedConnection);
}

void CodeHostLauncher::queueTurnEnd(TurnEndWork& work)
{
    work.m_queued = true;
    // Only the address is kept: the work must stay alive until it has run or forget() has removed
    // it.
    m_turnEndWork.push_back(&work);
    if (!std::exchange(m_turnEndArmed, true))
        m_turnEnd.start();
}

// Takes the work out of the queue and out of the list endTurn() is walking. There its entry is set
// to null, not erased, so the loop's iterators stay valid: if A and B are running and A forgets B,
// the loop meets null and skips it.
void CodeHostLauncher::forget(TurnEndWork& work)
{
    if (!std::exchange(work.m_queued, false))
        return;
    m_turnEndWork.erase(std::remove(m_turnEndWork.begin(), m_turnEndWork.end(), &work), m_turnEndWork.end());
    if (m_turnEndRunning)
        std::replace(m_turnEndRunning->begin(), m_turnEndRunning->end(), &work, static_cast<TurnEndWork*>(nullptr));
}

void CodeHostLauncher::endTurn()
{
    // Work queued from here on waits for the next turn.
    m_turnEndArmed = false;
    // The queue left empty keeps the room of the last turn's, so the first work queued in a turn
    // allocates nothing.
    std::vector<TurnEndWork*> running = std::exchange(m_turnEndWork, std::move(m_turnEndSpare));
    // Work may run an event loop of its own and come back here; the outer list is put back once
    // this one is done.
    std::vector<TurnEndWork*>* const outer = std::exchange(m_turnEndRunning, &running);
    for (TurnEndWork*& work : running) {
        if (!work)
            continue;
        // The entry and the flag are cleared before the call, so work that queues itself again
        // while running is kept for the next turn.
        TurnEndWork* now = std::exchange(work, nullptr);
        now->m_queued = false;
        now->m_run();
    }
    m_turnEndRunning = outer;
    running.clear();
    m_turnEndSpare = std::move(running);
    // Launches asked for by the work above leave with the others.
    handOver();
}

// Runs on the launcher's thread. The lock is held only to read the job and to store its result, so
// the owning thread isn't held up by it while a process starts.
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
        // From here on drop() returns false and claim() waits for the result.
        job->second.stage = Stage::Starting;
        launch = job->second.launch;
    }
    auto process = std::make_unique<QProcess>();
    platform::endWithEditor(*process);
    QString error;
    const QByteArray first = firstLine(launch, error);
    // Each failure leaves a null process and a message, and the job still reaches Done, so its
    // caller always gets an answer.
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
        // An object can only be moved away from the thread it lives on, so this has to happen
        // here, after the last use of the process.
        process->moveToThread(m_owner);
    }
    {
        const std::lock_guard lock(m_mutex);
        // The entry is still there: drop() leaves a job in Starting alone, and claim() and
        // deliver() erase it only after Done.
        Job& job = m_jobs.at(ticket);
        job.stage = Stage::Done;
        job.process = std::move(process);
        job.error = error;
        m_done.push_back(ticket);
        // One posted call serves every job finished before it runs: if 4 and 5 are both done by
        // then, deliver() takes both.
        if (!std::exchange(m_deliveryPosted, true))
            QMetaObject::invokeMethod(
                m_inbox.get(), [this] { deliver(); }, Qt::QueuedConnection);
    }
    m_settled.notify_all();
}

std::vector<CodeHostLauncher::Asked>::iterator CodeHostLauncher::askedLaunch(quint64 ticket)
{
    return std::find_if(
        m_asked.begin(), m_asked.end(), [ticket](const Asked& asked) { return asked.ticket == ticket; });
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

// True means that no process will start and the callback won't run. False means the launch has
// begun, has finished or is unknown, so a process may still arrive.
bool CodeHostLauncher::drop(quint64 ticket)
{
    if (const auto asked = askedLaunch(ticket); asked != m_asked.end()) {
        m_asked.erase(asked);
        return true;
    }
    const std::lock_guard lock(m_mutex);
    const auto job = m_jobs.find(ticket);
    if (job == m_jobs.end() || job->second.stage != Stage::Queued)
        return false;
    // The job stays in the map as a mark for start(), which erases it when it reaches the ticket.
    job->second.stage = Stage::Dropped;
    m_waiting.remove(ticket);
    return true;
}

// Takes the result directly instead of through the callback, blocking while the process is
// starting. Null with `error` untouched means the launch never began or the ticket is unknown;
// after a failed start `error` holds the message.
std::unique_ptr<QProcess> CodeHostLauncher::claim(quint64 ticket, QString* error)
{
    // Not handed over yet: it never begins.
    if (const auto asked = askedLaunch(ticket); asked != m_asked.end()) {
        m_asked.erase(asked);
        return nullptr;
    }
    // With its callback gone, deliver() skips this ticket. The callbacks are used on the owning
    // thread only, so this needs no lock.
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
