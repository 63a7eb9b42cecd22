#include "platform/ProcessPriority.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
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
    process.setChildProcessModifier([parent = getpid()] {
        killWhenParentEnds(parent);
        setpgid(0, 0);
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
