#pragma once

#include "media/monitor/MonitorLayer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

class QProcess;

namespace tesk {
class ClipOperationRegistry;
}

namespace tesk::vision {

// The vision service's folder: TESK_VISION_ROOT when set, else the first of the working folder
// and the program folder's "../../.." that holds "services/vision/analyze.py" (that
// "services/vision", absolute); empty when none does.
QString visionRoot();

// The entries of the vision root the editor uses.
QString peopleScript(const QString& root);
QString portraitScript(const QString& root);
QString portraitModel(const QString& root);

// A worker that is starting or running; an exited one serves no job.
bool workerAvailable(const QProcess* worker);

// What one job of either worker is asked to do; the fields of its request line.
struct VisionJob {
    // The media file, as checked to be a regular local file.
    QString source;
    // The result folder the worker creates and fills.
    QString output;
    // The focus time, in source-media ms.
    qint64 focus = 0;
    // The job's source range [rangeStart, rangeEnd), in source-media ms.
    qint64 rangeStart = 0;
    qint64 rangeEnd = 0;
    double fps = 0.0;
    int width = 0;
    int height = 0;
    QString ffmpeg;
    bool still = false;
    bool fine = false;
    // "face", "body" or "both" (people analysis only).
    QString objects;
};

// The asset's frame rate as the tracking rate: bounded to 1..12 frames a second.
double trackingFps(double fps);

// The request lines, each one compact JSON object with its keys in order, then "\n".
QByteArray peopleRunLine(const VisionJob& job, const QString& token);
// Resumes the tracking of a finished analysis with the `tracking` object its manifest stored.
QByteArray peopleTrackLine(const VisionJob& job, const QJsonObject& tracking);
QByteArray portraitRunLine(const VisionJob& job, const QString& token);
QByteArray cancelLine(const QString& token);

// What names a result folder: every input that changes the result.
struct ResultKeyInputs {
    bool portrait = false;
    // The clip's speed settings, as stored.
    QJsonObject clock;
    // The focus time of a people analysis; a portrait matting has none.
    qint64 frame = -1;
    // The clip's stored `beautyEnabled` and `bodyEnabled`, undefined when absent.
    QJsonValue faces = QJsonValue::Undefined;
    QJsonValue bodies = QJsonValue::Undefined;
    // The media file: absolute path, size in bytes, modification time in ms since the epoch.
    QString source;
    qint64 size = 0;
    qint64 mtime = 0;
    qint64 inMs = 0;
    qint64 outMs = 0;
    bool fine = false;
};

// The folder's name: 64 lowercase hex digits of the SHA-256 of the compact key object.
QString resultFolderKey(const ResultKeyInputs& inputs);
// The folder inside the project folder of `projectFile`: "<folder>/Media/.vision/<key>".
QString resultFolder(const QString& projectFile, const QString& key);

// One reply line of a worker, as far as the editor reads it.
struct WorkerReply {
    enum class Kind {
        // People worker: the tracking results in `directory` grew or are complete (no token).
        Tracking,
        // Portrait worker: a preview matte is ready in `directory`.
        Preview,
        // The job is finished; `directory` names its result folder.
        Done,
        // The job failed; `message` says why.
        Failed,
        // Stage and progress of the job.
        Progress,
    };
    Kind kind = Kind::Progress;
    QString token;
    // As sent, for the comparison with a clip's `visionData`.
    QJsonValue directory;
    // Failed: the user's sentence with the reason cut to its first 1200 characters.
    QString message;
    QString stage;
    double progress = 0.0;
};

// Reads one reply object of the people (`portrait` false) or portrait worker.
WorkerReply readReply(const QJsonObject& reply, bool portrait);

// What the exit of a worker tells its pending job: the sentence with the last 400 (people) or
// 300 (portrait) characters of the worker's error output.
QString workerStoppedMessage(bool portrait, const QByteArray& errorTail);

// What the running jobs add to the monitor's layers of timeline `timelineId`: a clip with a
// portrait preview (by operation key) shows it as its portrait matte, with the progress of the
// operation under that key as "portraitCacheRevision" so that the matte is read again as the job
// goes on, and a clip with a people analysis carries the tracking revision as
// "beautyTrackingRevision", so that the landmarks the renderer cached are read again as tracking
// grows.
void addLiveVisionSources(MonitorLayers& layers, const QString& timelineId, const QMap<QString, QString>& previews,
    const ClipOperationRegistry& operations, int trackingRevision);

} // namespace tesk::vision
