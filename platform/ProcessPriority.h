#pragma once

#include <QProcess>

namespace tesk::platform {

// How much of the machine a helper process may take from the editor. Background work
// (timeline samples, proxies, exports while editing) must never slow playback.
enum class ProcessPriority { BelowNormal, Idle };

// Sets the priority the process starts with and ties it to the editor as endWithEditor does;
// call before QProcess::start. On Windows the process also gets no console window. Replaces
// any child-process modifier set earlier.
void applyProcessPriority(QProcess& process, ProcessPriority priority);

// Every child the editor starts ends with it, also when the editor is killed: on Linux the
// kernel kills the child when the thread that started it ends, so start children from the
// GUI thread or from a worker that waits for them. Call before QProcess::start; replaces any
// child-process modifier set earlier.
void endWithEditor(QProcess& process);

// endWithEditor for a child fed whole raw frames on its standard input (a layer writer): on
// Linux its input pipe also holds 1 MiB rather than 64 KiB, so the child takes a frame in a few
// large reads instead of many small ones that each wait for the editor's next write. Elsewhere
// the same as endWithEditor.
void endWithEditorFedFrames(QProcess& process);

// Whether a process of this id runs on this machine (any user's); false once it has ended.
bool processRunning(qint64 pid);

// endWithEditor for a child that starts children of its own (an agent CLI and the tools it
// runs): the child also leads a process group of its own, which endProcessGroup ends whole. On
// Linux a small watcher in that group ends the group when the editor ends, however it ends (the
// kernel's death signal reaches only the child), or when the child does.
void endWithEditorAsGroup(QProcess& process);

// Kills every process of the group that the child `leader` (a process id answered while it ran)
// led when started by endWithEditorAsGroup, the leader too if it still runs. Call it when the
// child is stopped or has finished, so nothing it started outlives it.
void endProcessGroup(qint64 leader);

} // namespace tesk::platform
