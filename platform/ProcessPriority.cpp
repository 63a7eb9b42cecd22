#include "platform/ProcessPriority.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace tesk::platform {

#ifdef Q_OS_WIN

void applyProcessPriority(QProcess& process, ProcessPriority priority)
{
    const DWORD priorityClass = priority == ProcessPriority::Idle ? IDLE_PRIORITY_CLASS : BELOW_NORMAL_PRIORITY_CLASS;
    process.setCreateProcessArgumentsModifier(
        [priorityClass](QProcess::CreateProcessArguments* args) { args->flags |= CREATE_NO_WINDOW | priorityClass; });
}

void endWithEditor(QProcess& process)
{
    process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* args) { args->flags |= CREATE_NO_WINDOW; });
}

void endWithEditorFedFrames(QProcess& process)
{
    endWithEditor(process);
}

bool processRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (process == nullptr)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

void endWithEditorAsGroup(QProcess& process)
{
    // A child on Windows ends with its console-less process; its own children are its own.
    endWithEditor(process);
}

void endProcessGroup(qint64)
{
}

#else

namespace {

// Niceness matching the Windows below-normal class; idle also drops to the idle scheduler.
constexpr int belowNormalNiceness = 10;
constexpr int idleNiceness = 19;
// The input pipe of a child fed raw frames; what an unprivileged process may ask by default.
constexpr int framePipeBytes = 1 << 20;

// Runs in the child between fork and exec: only async-signal-safe calls. The editor may have
// died before the death signal was armed; the parent's id tells.
void killWhenParentEnds(pid_t parent)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
}

// The read end of a pipe whose write end only the editor holds, for its whole life: when the
// editor ends, however it ends, the kernel closes the write end and every reader sees the end of
// the pipe. Both ends close on exec, so no program the editor starts holds either.
int editorLifeline()
{
    static const int readEnd = [] {
        int ends[2] = {-1, -1};
        if (pipe2(ends, O_CLOEXEC) != 0)
            return -1;
        return ends[0];
    }();
    return readEnd;
}

void doNothing(int)
{
}

// Closes every descriptor but `kept`; the watcher must hold neither the child's pipes (the
// editor would wait for their end) nor the editor's end of the lifeline.
void closeAllBut(int kept)
{
    const auto closeRange = [](unsigned first, unsigned last) {
        if (first > last)
            return;
        if (syscall(SYS_close_range, first, last, 0) == 0)
            return;
        rlimit limit{};
        const unsigned top = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
            ? unsigned(std::min<rlim_t>(limit.rlim_cur, 1u << 20)) - 1
            : 65535u;
        for (unsigned fd = first; fd <= std::min(last, top); ++fd)
            close(int(fd));
    };
    closeRange(0, unsigned(kept) - 1);
    closeRange(unsigned(kept) + 1, ~0u);
}

// Forked from a new group leader before it runs its program: stays in the leader's group and
// kills the whole group once the editor has ended (the lifeline closed) or the leader has (its
// parent changed), so nothing the leader started outlives either. The death signal alone
// reaches only the leader; what the leader started would run on under init. Only
// async-signal-safe calls: this is a fork of a threaded process.
void watchGroup(pid_t leader, int lifeline)
{
    closeAllBut(lifeline);
    // The leader's end arrives as SIGTERM; blocked but while waiting, so it cannot slip in
    // between the look at the parent and the wait.
    struct sigaction wake { };
    wake.sa_handler = doNothing;
    sigaction(SIGTERM, &wake, nullptr);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigset_t waiting;
    sigprocmask(SIG_BLOCK, &blocked, &waiting);
    sigdelset(&waiting, SIGTERM);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    while (getppid() == leader) {
        pollfd watched{lifeline, POLLIN, 0};
        if (ppoll(&watched, 1, nullptr, &waiting) > 0) {
            char byte = 0;
            if (read(lifeline, &byte, 1) <= 0)
                break;
        }
    }
    kill(0, SIGKILL);
    _exit(0);
}

} // namespace

void applyProcessPriority(QProcess& process, ProcessPriority priority)
{
    // A failure to lower the priority leaves the child at the editor's rather than stopping it.
    process.setChildProcessModifier([priority, parent = getpid()] {
        killWhenParentEnds(parent);
        if (priority == ProcessPriority::Idle) {
            setpriority(PRIO_PROCESS, 0, idleNiceness);
            sched_param param{};
            param.sched_priority = 0;
            sched_setscheduler(0, SCHED_IDLE, &param);
        } else {
            setpriority(PRIO_PROCESS, 0, belowNormalNiceness);
        }
    });
}

void endWithEditor(QProcess& process)
{
    process.setChildProcessModifier([parent = getpid()] { killWhenParentEnds(parent); });
}

void endWithEditorFedFrames(QProcess& process)
{
    // A pipe that stays at its default size still carries every byte, only in more reads.
    process.setChildProcessModifier([parent = getpid()] {
        killWhenParentEnds(parent);
        fcntl(STDIN_FILENO, F_SETPIPE_SZ, framePipeBytes);
    });
}

bool processRunning(qint64 pid)
{
    // A process of another user answers EPERM: it runs.
    return pid > 0 && (kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

void endWithEditorAsGroup(QProcess& process)
{
    process.setChildProcessModifier([parent = getpid(), lifeline = editorLifeline()] {
        killWhenParentEnds(parent);
        // Without a group of its own or a lifeline the child still ends with the editor, alone.
        if (setpgid(0, 0) != 0 || lifeline < 0)
            return;
        const pid_t leader = getpid();
        // The bare system call: no fork handlers of the library or a sanitizer run in this copy
        // of a threaded process, whose locks another thread may have held.
        if (syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0) == 0)
            watchGroup(leader, lifeline);
    });
}

void endProcessGroup(qint64 leader)
{
    // Never a group of the editor's own: a child that failed to lead one shares ours.
    if (leader <= 0 || pid_t(leader) == getpgrp())
        return;
    if (getpgid(pid_t(leader)) == pid_t(leader) || getpgid(pid_t(leader)) < 0)
        kill(-pid_t(leader), SIGKILL);
}

#endif

} // namespace tesk::platform
