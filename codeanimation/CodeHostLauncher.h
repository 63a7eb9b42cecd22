#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QThread>
#include <QTimer>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tesk {

// The first frame a launched host is asked for, with the document it draws. The command is made
// of it where the line is written, so the step that asks for the host builds no JSON.
struct FirstFrame {
    QJsonObject document;
    qint64 time = 0;
    qint64 duration = 0;
    // The request number, which is also the document's revision.
    qint64 request = 0;
};

// What a code host needs to start, fixed when it is asked for.
struct HostLaunch {
    // The name of the frame block the host makes.
    QString mapping;
    QSize canvas;
    // The first command the host reads, written by the launcher once the host runs; its
    // document is checked first, and a document no host can draw starts none.
    QJsonObject first;
    // Instead of `first` when its document is not empty: the frame whose command comes first.
    FirstFrame frame{};
};

// The line of a host's first command (`frame`'s when it has a document, else `first`); empty,
// with `refused` saying why, when it carries a document no host can draw.
QByteArray firstLine(const HostLaunch& launch, QString& refused);

// Starts code hosts on a thread of its own, so the playhead's step that asks for a host never
// waits for the program to be loaded. Each started process is handed, with no parent, to the
// thread that made the launcher, which owns it from then on; until then only the launcher's
// thread touches it. The hosts end with the editor: the launcher's thread, which the kernel ties
// them to, runs until the launcher goes, and a launcher goes only after every process it handed
// over (a host still starting is waited for, one not yet begun never starts).
// The folder holding the host program and its page: TESK_CODE_ANIMATION_RUNTIME, else
// tools/code-animation beside the program in `applicationDir`, else the build trees' runtime
// folders; the first that holds a host.html. Empty when none does.
QString codeHostRuntime(const QString& applicationDir);
// Starts the host of `launch` from the runtime found from `applicationDir` in `process`, which
// reports the rest of its start itself; false, with `error` saying why, without a runtime.
bool startCodeHost(QProcess& process, const HostLaunch& launch, const QString& applicationDir, QString& error);

// Work done once at the end of the current turn of the event loop of a launcher's owning thread
// (CodeHostLauncher::atTurnEnd): queued any number of times during a turn, it runs once.
class TurnEndWork {
public:
    explicit TurnEndWork(std::function<void()> run)
        : m_run(std::move(run))
    {
    }

private:
    friend class CodeHostLauncher;
    std::function<void()> m_run;
    bool m_queued = false;
};

class CodeHostLauncher {
public:
    // Called on the launcher's owning thread: the running host, or null and why it did not start.
    using Started = std::function<void(std::unique_ptr<QProcess> process, const QString& error)>;

    CodeHostLauncher();
    ~CodeHostLauncher();
    CodeHostLauncher(const CodeHostLauncher&) = delete;
    CodeHostLauncher& operator=(const CodeHostLauncher&) = delete;

    // Queues the start of a host; `started` runs later on the owning thread, unless claim came
    // first. Answers the launch's ticket. The launches asked for during one turn of the owning
    // thread's event loop reach the launcher's thread together at its end, so the playhead's
    // step that asks for a host neither locks nor posts across threads.
    quint64 launch(HostLaunch launch, Started started);
    // The host of a launch its asker needs now, without `started` being called: a start not yet
    // begun is dropped (null), one under way is waited for. Owning thread only.
    std::unique_ptr<QProcess> claim(quint64 ticket, QString* error = nullptr);
    // Forgets a launch not yet begun, which then never starts, and answers true; false, with
    // nothing changed, for one under way or done. Never waits. Owning thread only.
    bool drop(quint64 ticket);

    // Runs `work` once at the end of this turn of the owning thread's event loop, however often
    // it is queued meanwhile: after the first, queuing it again in the same turn is a flag test.
    // Owning thread only.
    void atTurnEnd(TurnEndWork& work)
    {
        if (!work.m_queued)
            queueTurnEnd(work);
    }
    // Takes queued work back, before whatever it runs on goes. Owning thread only.
    void forget(TurnEndWork& work);

private:
    enum class Stage { Queued, Starting, Done, Dropped };
    struct Job {
        HostLaunch launch;
        Stage stage = Stage::Queued;
        std::unique_ptr<QProcess> process;
        QString error;
    };
    // A launch asked for during this turn, not yet handed to the launcher's thread.
    struct Asked {
        quint64 ticket = 0;
        HostLaunch launch;
        Started started;
    };
    void start(quint64 ticket);
    void deliver();
    void queueTurnEnd(TurnEndWork& work);
    void endTurn();
    // Hands the launches asked for so far to the launcher's thread, in their order.
    void handOver();
    std::vector<Asked>::iterator askedLaunch(quint64 ticket);

    // The owning thread's side: the launches asked for during this turn, the callers waiting for
    // their hosts, the work queued for the end of the turn (and, while it runs, the work taken
    // from that queue) and the one timer that ends the turn.
    std::vector<Asked> m_asked;
    QHash<quint64, Started> m_waiting;
    std::vector<TurnEndWork*> m_turnEndWork;
    std::vector<TurnEndWork*> m_turnEndSpare;
    std::vector<TurnEndWork*>* m_turnEndRunning = nullptr;
    bool m_turnEndArmed = false;
    QTimer m_turnEnd;
    quint64 m_tickets = 0;
    QThread* m_owner = nullptr;
    // Where the lookups of the runtime start from, read once on the owning thread.
    QString m_applicationDir;
    // Both threads: the jobs by ticket, guarded by m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_settled;
    std::unordered_map<quint64, Job> m_jobs;
    // The tickets done since the last delivery, in the order they were done.
    std::vector<quint64> m_done;
    bool m_deliveryPosted = false;
    // Lives on the owning thread: the launcher's thread posts deliveries to it.
    std::unique_ptr<QObject> m_inbox;
    // Lives on the launcher's thread: starts run there, in the order asked.
    std::unique_ptr<QObject> m_worker;
    QThread m_thread;
};

} // namespace tesk
