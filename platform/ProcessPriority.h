#pragma once

#include <QProcess>

namespace tesk::platform {

// How much of the machine a helper process may take from the editor. Background work
// (timeline samples, proxies, exports while editing) must never slow playback.
enum class ProcessPriority { BelowNormal, Idle };

// Sets the priority the process starts with; call before QProcess::start. On Windows the
// process also gets no console window. Replaces any child-process modifier set earlier.
void applyProcessPriority(QProcess& process, ProcessPriority priority);

} // namespace tesk::platform
