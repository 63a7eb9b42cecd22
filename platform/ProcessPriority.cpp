#include "platform/ProcessPriority.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sched.h>
#include <sys/resource.h>
#endif

namespace tesk::platform {

#ifdef Q_OS_WIN

void applyProcessPriority(QProcess& process, ProcessPriority priority)
{
    const DWORD priorityClass = priority == ProcessPriority::Idle ? IDLE_PRIORITY_CLASS : BELOW_NORMAL_PRIORITY_CLASS;
    process.setCreateProcessArgumentsModifier(
        [priorityClass](QProcess::CreateProcessArguments* args) { args->flags |= CREATE_NO_WINDOW | priorityClass; });
}

#else

namespace {

// Niceness matching the Windows below-normal class; idle also drops to the idle scheduler.
constexpr int belowNormalNiceness = 10;
constexpr int idleNiceness = 19;

} // namespace

void applyProcessPriority(QProcess& process, ProcessPriority priority)
{
    // Runs in the child between fork and exec: only async-signal-safe calls, and a failure
    // leaves the child at the editor's priority rather than stopping it.
    process.setChildProcessModifier([priority] {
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

#endif

} // namespace tesk::platform
