/*
 * Builds the JSON request lines for the people and portrait workers, reduces their reply objects
 * to one `WorkerReply`, names result folders by hash and overlays the state of running jobs on the
 * monitor's layers. The request builders start from the fields in `common`, add what their worker
 * needs and end in `line`. No process is started and no state is kept between calls: job, reply
 * and layers come from the caller, and only `addLiveVisionSources` changes what it is given.
 */
#include "editor/People/VisionWorkers.h"

#include "app/VisionRoot.h"
#include "editor/Operations/ClipOperationRegistry.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <algorithm>
#include <cmath>

namespace tesk::vision {

namespace {

// A reported failure keeps its beginning, while the error output of a stopped worker keeps its
// end, where the last lines written are.
constexpr qsizetype kReasonChars = 1200;
constexpr qsizetype kPeopleTailChars = 400;
constexpr qsizetype kPortraitTailChars = 300;

// Compact JSON escapes line breaks inside strings, so the appended "\n" is the only one and ends
// exactly one request.
QByteArray line(const QJsonObject& object)
{
    // QJsonObject keeps its members in key order at every level.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// The members both run requests and the track request share.
QJsonObject common(const VisionJob& job)
{
    // "start" is absent because the two workers get different times under it: the people requests
    // send the focus there, the portrait request the start of the range.
    return {
        {QStringLiteral("source"), job.source},
        {QStringLiteral("output"), job.output},
        {QStringLiteral("fps"), job.fps},
        {QStringLiteral("width"), job.width},
        {QStringLiteral("height"), job.height},
        {QStringLiteral("ffmpeg"), job.ffmpeg},
        {QStringLiteral("still"), job.still},
        {QStringLiteral("fine"), job.fine},
    };
}

QJsonObject peopleRequest(const VisionJob& job)
{
    QJsonObject request = common(job);
    request.insert(QStringLiteral("start"), job.focus);
    request.insert(QStringLiteral("objects"), job.objects);
    return request;
}

} // namespace

QString visionRoot()
{
    // A non-empty setting is returned as it stands, without a search; an empty one counts as not
    // set.
    const QString configured = qEnvironmentVariable("TESK_VISION_ROOT");
    if (!configured.isEmpty())
        return configured;
    // Without an application object there is no program folder to ask for, so an empty one goes
    // into the search.
    const QString programDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return findVisionRoot(QString(), QDir::currentPath(), programDir);
}

QString peopleScript(const QString& root)
{
    return root + QStringLiteral("/analyze.py");
}

QString portraitScript(const QString& root)
{
    return root + QStringLiteral("/portrait.py");
}

QString portraitModel(const QString& root)
{
    return root + QStringLiteral("/data/models/rvm_mobilenetv3_fp32.onnx");
}

bool workerAvailable(const QProcess* worker)
{
    return worker && worker->state() != QProcess::NotRunning;
}

double trackingFps(double fps)
{
    // The negated test also catches NaN, which fails every comparison. So 0.5 and NaN give 1, 10
    // stays 10 and 29.97 becomes 12.
    if (!(fps >= 1.0))
        return 1.0;
    return std::min(fps, 12.0);
}

QByteArray peopleRunLine(const VisionJob& job, const QString& token)
{
    QJsonObject request = peopleRequest(job);
    request.insert(QStringLiteral("action"), QStringLiteral("run"));
    request.insert(QStringLiteral("token"), token);
    // The range travels inside this object, next to the bounded rate. A 30 fps job thus sends 30
    // in the outer "fps" and 12 here.
    request.insert(QStringLiteral("tracking"),
        QJsonObject{
            {QStringLiteral("fps"), trackingFps(job.fps)},
            {QStringLiteral("start"), job.rangeStart},
            {QStringLiteral("end"), job.rangeEnd},
        });
    return line(request);
}

// Unlike a run line this one has no token, and the tracking object is passed on as given instead
// of being built from the job's range and rate.
QByteArray peopleTrackLine(const VisionJob& job, const QJsonObject& tracking)
{
    QJsonObject request = peopleRequest(job);
    request.insert(QStringLiteral("action"), QStringLiteral("track"));
    request.insert(QStringLiteral("tracking"), tracking);
    return line(request);
}

QByteArray portraitRunLine(const VisionJob& job, const QString& token)
{
    QJsonObject request = common(job);
    request.insert(QStringLiteral("action"), QStringLiteral("run"));
    request.insert(QStringLiteral("token"), token);
    request.insert(QStringLiteral("start"), job.rangeStart);
    request.insert(QStringLiteral("end"), job.rangeEnd);
    request.insert(QStringLiteral("focus"), job.focus);
    request.insert(QStringLiteral("clockMap"), QJsonObject());
    return line(request);
}

QByteArray cancelLine(const QString& token)
{
    return line({{QStringLiteral("action"), QStringLiteral("cancel")}, {QStringLiteral("token"), token}});
}

QString resultFolderKey(const ResultKeyInputs& inputs)
{
    // The version is part of the hashed text, so raising it for one kind gives all its results new
    // folders. The frame is fixed at -1 for a portrait: focus times 1000 and 5000 share one
    // matting folder but name two people analyses.
    QJsonObject key{
        {QStringLiteral("version"), inputs.portrait ? 4 : 6},
        {QStringLiteral("clock"), inputs.clock},
        {QStringLiteral("frame"), inputs.portrait ? qint64(-1) : inputs.frame},
        {QStringLiteral("portrait"), inputs.portrait},
        {QStringLiteral("source"), inputs.source},
        {QStringLiteral("size"), inputs.size},
        {QStringLiteral("mtime"), inputs.mtime},
        {QStringLiteral("in"), inputs.inMs},
        {QStringLiteral("out"), inputs.outMs},
        {QStringLiteral("fine"), inputs.fine},
    };
    // An absent setting leaves its key out altogether, so absent and a stored false hash to
    // different folders.
    if (!inputs.faces.isUndefined())
        key.insert(QStringLiteral("faces"), inputs.faces);
    if (!inputs.bodies.isUndefined())
        key.insert(QStringLiteral("bodies"), inputs.bodies);
    // The key order of QJsonObject makes this text, and so the hash, independent of the order of
    // the inserts above.
    const QByteArray compact = QJsonDocument(key).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(QCryptographicHash::hash(compact, QCryptographicHash::Sha256).toHex());
}

QString resultFolder(const QString& projectFile, const QString& key)
{
    // Only the path is composed here; no folder is created.
    return QFileInfo(projectFile).absolutePath() + QStringLiteral("/Media/.vision/") + key;
}

WorkerReply readReply(const QJsonObject& reply, bool portrait)
{
    // The order of the tests decides when a reply carries several flags: a people reply with both
    // "trackingReady" and "done" reads as Tracking, and "done" wins over "failed". A reply that
    // matches none of them is Progress.
    WorkerReply read;
    read.token = reply.value(QStringLiteral("token")).toString();
    read.directory = reply.value(QStringLiteral("directory"));
    if (!portrait
        && (reply.value(QStringLiteral("trackingReady")).toBool()
            || reply.value(QStringLiteral("trackingUpdated")).toBool())) {
        read.kind = WorkerReply::Kind::Tracking;
    } else if (portrait && reply.value(QStringLiteral("previewReady")).toBool()) {
        read.kind = WorkerReply::Kind::Preview;
    } else if (reply.value(QStringLiteral("done")).toBool()) {
        // "done" must be true to count, whereas the mere presence of "failed" is a failure; a
        // value that is not a string leaves the reason empty.
        read.kind = WorkerReply::Kind::Done;
    } else if (reply.contains(QStringLiteral("failed"))) {
        read.kind = WorkerReply::Kind::Failed;
        read.message = (portrait ? QStringLiteral("智能抠像失败：%1") : QStringLiteral("人物分析失败：%1"))
                           .arg(reply.value(QStringLiteral("failed")).toString().left(kReasonChars));
    } else {
        read.kind = WorkerReply::Kind::Progress;
        // A missing stage falls back to the name of the analysis, and a missing progress to 0.
        read.stage = reply.value(QStringLiteral("stage"))
                         .toString(portrait ? QStringLiteral("智能抠像") : QStringLiteral("分析人脸 / 人体"));
        read.progress = reply.value(QStringLiteral("progress")).toDouble(0.0);
    }
    return read;
}

QString workerStoppedMessage(bool portrait, const QByteArray& errorTail)
{
    // Decoding comes before the cut, so the limits count characters rather than bytes and the cut
    // cannot split a multi-byte UTF-8 sequence.
    const QString text = QString::fromUtf8(errorTail);
    return portrait ? QStringLiteral("抠像进程已停止：%1").arg(text.right(kPortraitTailChars))
                    : QStringLiteral("人物识别进程已停止：%1").arg(text.right(kPeopleTailChars));
}

void addLiveVisionSources(MonitorLayers& layers, const QString& timelineId, const QMap<QString, QString>& previews,
    const ClipOperationRegistry& operations, int trackingRevision)
{
    const QString portraitKey = QStringLiteral("portraitData");
    const QString portraitRevisionKey = QStringLiteral("portraitCacheRevision");
    const QString revisionKey = QStringLiteral("beautyTrackingRevision");
    for (MonitorLayer& layer : layers) {
        // The evaluated settings and the stored ones both: timed settings are evaluated anew
        // from the stored document.
        const auto put = [&layer](const QString& key, const QJsonValue& value) {
            layer.transform.visual.insert(key, value);
            layer.rawVisual.insert(key, value);
        };
        if (!previews.isEmpty()) {
            const QString key = ClipOperationRegistry::keyOf(timelineId, layer.id);
            const auto preview = previews.constFind(key);
            // An empty preview path is treated like none, and the layer keeps the portrait data it
            // already has.
            if (preview != previews.constEnd() && !preview->isEmpty()) {
                put(portraitKey, *preview);
                const ClipOperationRegistry::Operation op = operations.value(key);
                // Scaling turns the progress into an integer that changes with small steps: 0.25
                // gives 25000, 0.25001 gives 25001. Without an operation under the key it is 0.
                put(portraitRevisionKey, op ? int(std::llround(op->progress * 100000)) : 0);
                // The matte the effect pool draws reads the preview from the layer's look; a moving
                // layer's look is then moved to its time again.
                layer.look.matte = matteLook(layer.transform.visual);
                if (layer.motion)
                    layer.motion->keyframes.applyEffects(
                        layer.look, layer.keyTime, layer.motion->canvas.width(), layer.motion->canvas.height());
            }
        }
        // This runs for layers without a preview too, since people tracking can grow with no
        // portrait job running.
        if (!layer.rawVisual.value(QLatin1String("visionData")).toString().isEmpty())
            put(revisionKey, trackingRevision);
    }
}

} // namespace tesk::vision
