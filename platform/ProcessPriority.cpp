#include "platform/ProcessPriority.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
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

#endif

} // namespace tesk::platform
