#pragma once

#include "app/SourceText.h"

#include "editor/ClipOperation.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QObject;
class QProcess;
class QTemporaryDir;

namespace tesk {

// Lets go of the job's worker thread: a running one is asked to stop and deletes itself
// at its own end; one that no longer runs is deleted here.
void releaseOperationThread(ClipOperation& op);
// True when the worker thread this runs on has been asked to stop.
bool operationThreadInterrupted();
// Stops the workers the operation still holds, each cut off from `receiver` first, so a
// late signal reaches nobody; a killed process takes its partial files with it.
void stopOperationWorkers(ClipOperation& op, QObject* receiver);
// Ends a worker process at once and waits a little for it, cut off from `receiver` first so its
// end reaches nobody.
void stopWorkerProcess(QProcess* process, QObject* receiver);
// Deletes every file the operation lists as its output.
void removeOperationOutputs(const ClipOperation& op);

// Collects the end of the child's error output as it arrives (in `context`'s thread); a child
// that never stops talking keeps no more than the tail a failure shows.
std::shared_ptr<QByteArray> keepErrorTail(QProcess* process, QObject* context);
// What a failed child's job shows of its error output: the last 300 characters, or the exit
// code when it said nothing, in source form: the child's own words are shown as they are.
SourceText errorTail(const QByteArray& errors, int exitCode);

// An ffmpeg filter too long for one argument, written as a file into a private temporary folder
// named `prefix` + "-XXXXXX" for `-filter_script`; the folder goes with the last holder of the
// pointer. Null when the folder or the whole file cannot be written.
std::shared_ptr<QTemporaryDir> writeFilterScript(const QString& prefix, const QString& filter, QString* path);

} // namespace tesk
