/*
 * Runs person recognition and portrait matting on the selected clip and stores the result folder
 * in its visual settings. analyzePeople derives the folder from the source and the settings, then
 * either uses a finished one at once or queues a clip operation. The queued operation calls
 * startPeopleJob, which hands the work to m_peopleWorkers. applyPeopleAnalysis stores the result
 * later and tests everything again, because the project can change in between. enableBeauty flips
 * the switches and starts or ends the analysis that belongs to them.
 */
#include "editor/EditorController.h"

#include "app/UiLanguage.h"
#include "editor/Operations/ClipJobTimeline.h"
#include "editor/People/PeopleAnalysis.h"
#include "editor/People/VisionWorkers.h"
#include "editor/Selection/SelectionSummary.h"
#include "export/ExportJob.h"
#include "platform/LocalFiles.h"
#include "platform/VisionInterpreter.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTimer>

namespace tesk {

namespace {

// The wait between two tries at storing a result while the document is busy.
constexpr int kBusyRetryMs = 100;
// The manifest is read as the vision reader reads it.
constexpr qint64 kManifestCap = 256 * 1024;

// These kinds mark the operations, so that enableBeauty can tell an analysis from other work on
// the same clip.
const QLatin1String kPeopleKind("peopleAnalysis");
const QLatin1String kPortraitKind("portraitMatting");

// The tracking a finished analysis stored, or an empty object when its manifest cannot be read.
QJsonObject storedTracking(const QString& folder)
{
    const platform::FileRead read = platform::readRegularFile(folder + QStringLiteral("/manifest.json"), kManifestCap);
    if (!read.ok())
        return {};
    // Qt turns a missing or mistyped level into an empty object, so broken JSON reads the same as
    // a manifest without tracking.
    return QJsonDocument::fromJson(read.bytes).object().value(QStringLiteral("tracking")).toObject();
}

// The selected clip's media as the vision worker may read it, or why an analysis cannot start: a
// refusal for the user to mend comes with its message, a silent one without.
struct AnalysisSource {
    // At most one of the two is filled; both empty is the silent refusal.
    QString path;
    QString refusal;
};

AnalysisSource analysisSource(const ProjectState& doc, const Selection& selected, bool locked)
{
    const int index = selected.focus.selectedClip;
    if (selected.lists.clips.size() != 1 || index < 0 || index >= doc.project.clips.size() || doc.busy || locked)
        return {};
    const Clip& clip = doc.project.clips.at(index);
    const Asset* found = doc.project.asset(clip.assetId);
    if (!found || found->audioOnly || doc.project.virtualAsset(clip.assetId))
        return {};
    // The worker decodes the file with its own ffmpeg: only a regular local file goes to it.
    const QString source = found->path.isEmpty() ? QString() : platform::regularLocalFile(found->path);
    if (source.isEmpty())
        return {{}, QStringLiteral("素材文件不存在，请先链接媒体后重试智能抠像")};
    // The interpreter is looked for before anything is queued, so a missing model environment is
    // reported straight away.
    if (!platform::fileStatus(platform::visionInterpreter(vision::visionRoot())).regularFile)
        return {{}, QStringLiteral("人物模型环境未安装，请运行 services/vision/setup.ps1 或 setup.sh")};
    return {source, {}};
}

} // namespace

bool EditorController::analyzePeople(bool fine, bool portrait)
{
    const AnalysisSource found = analysisSource(m_doc, m_selection, selectionSummary().locked);
    if (!found.refusal.isEmpty())
        emit error(found.refusal);
    // Saving comes before the folder is worked out, because that is derived from m_doc.path. A
    // refused source returns before the save, and a failed save ends the call.
    if (found.path.isEmpty() || !autoSave())
        return false;
    const QString& source = found.path;
    const int index = m_selection.focus.selectedClip;
    const Clip clip = m_doc.project.clips.at(index);
    const Asset asset = *m_doc.project.asset(clip.assetId);

    const vision::JobTimes times = vision::jobTimes(clip, asset, m_doc.project.startOf(index), m_transport.playhead());
    const QFileInfo file(source);
    // The key takes in the file, the trim, the timing, the focus time and the switches. A file
    // replaced under the same path goes in with its new size or modification time, and a clip cut
    // from 5000 to 4000 ms with its new outMs.
    vision::ResultKeyInputs key;
    key.portrait = portrait;
    key.clock = clip.timing;
    key.frame = times.focus;
    key.faces = clip.transform.visual.value(QStringLiteral("beautyEnabled"));
    key.bodies = clip.transform.visual.value(QStringLiteral("bodyEnabled"));
    key.source = source;
    key.size = file.size();
    key.mtime = file.lastModified().toMSecsSinceEpoch();
    key.inMs = clip.inMs;
    key.outMs = clip.outMs;
    key.fine = fine;
    const QString folder = vision::resultFolder(m_doc.path, vision::resultFolderKey(key));

    // The job is a plain value without references into the project, since it is copied into the
    // operation and used after this method has returned.
    vision::VisionJob job;
    job.source = source;
    job.output = folder;
    job.focus = times.focus;
    job.rangeStart = times.rangeStart;
    job.rangeEnd = times.rangeEnd;
    job.fps = asset.frameRate;
    job.width = asset.width;
    job.height = asset.height;
    job.ffmpeg = ExportJob::executable();
    job.still = asset.stillImage;
    job.fine = fine;
    job.objects = vision::analysisObjects(clip.transform.visual);

    // The manifest is the mark of a finished folder; a folder without one is analysed again.
    if (platform::fileStatus(folder + QStringLiteral("/manifest.json")).regularFile) {
        // A finished folder is used again; tracking left unfinished goes on in the background.
        if (!portrait && !asset.stillImage && !QFileInfo::exists(folder + QStringLiteral("/track/complete"))) {
            const QJsonObject tracking = storedTracking(folder);
            // Without a tracking record there is nothing to go on with, but the folder is still
            // used below.
            if (!tracking.isEmpty()) {
                m_peopleWorkers.continueTracking(vision::peopleTrackLine(job, tracking));
            }
        }
        return setClipTransform({{portrait ? QStringLiteral("portraitData") : QStringLiteral("visionData"), folder}});
    }

    const std::shared_ptr<ClipOperation> op = beginClipOperation(clip.id, false, portrait ? kPortraitKind : kPeopleKind,
        portrait ? QStringLiteral("智能抠像") : QStringLiteral("人物识别"));
    if (!op)
        return false;
    // The operation owns the start function, so a strong pointer captured in it would keep the
    // operation alive through itself.
    const std::weak_ptr<ClipOperation> weak = op;
    op->start = [this, weak, job, portrait] {
        if (const std::shared_ptr<ClipOperation> waiting = weak.lock())
            startPeopleJob(waiting, job, portrait);
    };
    // The queue is pumped from the event loop, so the job cannot start or fail before this method
    // has returned.
    QTimer::singleShot(0, this, [this] { pumpSeparationQueue(); });
    return true;
}

void EditorController::startPeopleJob(
    const std::shared_ptr<ClipOperation>& op, const vision::VisionJob& job, bool portrait)
{
    // When the worker does not take the job, the operation is finished with a message instead of
    // being left waiting.
    if (!m_peopleWorkers.run(
            op, portrait, portrait ? vision::portraitRunLine(job, op->token) : vision::peopleRunLine(job, op->token))) {
        finishClipOperation(
            op, portrait ? QStringLiteral("抠像模型环境未安装") : QStringLiteral("人物模型环境未安装"), false);
        return;
    }
    updateClipOperation(op, portrait ? QStringLiteral("准备智能抠像") : QStringLiteral("分析人脸 / 人体"), 0);
}

void EditorController::applyPeopleAnalysis(
    const std::shared_ptr<ClipOperation>& op, const QString& directory, bool portrait)
{
    // Tested again on each retry, as the operation can be finished while the result waits for the
    // document.
    if (!m_operations.registry.registered(op))
        return;
    if (m_doc.busy) {
        // The retry holds the operation by a strong pointer, so it lives until the next try.
        QTimer::singleShot(
            kBusyRetryMs, this, [this, op, directory, portrait] { applyPeopleAnalysis(op, directory, portrait); });
        return;
    }
    // The operation may belong to a timeline that is no longer the open one. The change is made on
    // that timeline and folded back into the project unless it is the current one.
    std::optional<Project> target = clipJobTimeline(m_doc.project, op->timelineId);
    if (!target) {
        finishClipOperation(op, QStringLiteral("原时间线已不存在"), false);
        return;
    }
    const QString key = portrait ? QStringLiteral("portraitData") : QStringLiteral("visionData");
    bool found = false;
    for (Clip& clip : target->clips) {
        if (clip.id != op->clipId)
            continue;
        clip.transform.visual.insert(key, directory);
        found = true;
    }
    const bool onCurrent = op->timelineId == m_doc.project.timelineId;
    Project result = onCurrent ? std::move(*target) : foldClipJobTimeline(m_doc.project, *target);
    // The result is dropped when the clip is gone, when the project would be invalid, or when
    // clips held by other operations would change. The operation's own key is exempt, because it
    // is still registered here.
    if (!found || !result.valid() || !preservesBusyClips(result, op->key)) {
        finishClipOperation(op, QStringLiteral("识别目标已更改"), false);
        return;
    }
    completeClipOperation(op, false);
    // Only the clip's look changes: playback goes on and the playhead stays.
    if (commit(std::move(result), {}, EditCommit::besidePlayback()))
        emit playerSelectionChanged();
}

// The kind doubles as the stem of the setting's name, "beauty" giving "beautyEnabled", so other
// words are refused before anything is written.
bool EditorController::enableBeauty(const QString& kind, bool on)
{
    if (kind != QLatin1String("beauty") && kind != QLatin1String("body") && kind != QLatin1String("portrait"))
        return false;
    const int index = m_selection.focus.selectedClip;
    if (m_selection.lists.clips.size() != 1 || index < 0 || index >= m_doc.project.clips.size())
        return false;
    // An analysis that would be refused leaves the switch as it was, so it never shows on over
    // sections that wait for an analysis that does not come.
    if (on) {
        const AnalysisSource found = analysisSource(m_doc, m_selection, selectionSummary().locked);
        if (!found.refusal.isEmpty())
            emit error(found.refusal);
        if (found.path.isEmpty())
            return false;
    }
    // The switches are part of the result key, so an analysis begun before this change would
    // answer for other settings. It is ended whether the switch goes on or off.
    const std::shared_ptr<ClipOperation> running = m_operations.registry.value(
        ClipOperationRegistry::keyOf(m_doc.project.timelineId, m_doc.project.clips.at(index).id));
    if (running && (running->kind == kPeopleKind || running->kind == kPortraitKind))
        finishClipOperation(running, {}, false);
    // The switch is written before the analysis starts, because analyzePeople reads
    // "beautyEnabled" and "bodyEnabled" from the clip.
    if (!setClipTransform({{kind + QStringLiteral("Enabled"), on}}))
        return false;
    if (on) {
        // Portrait mode 1 asks for the fine run, other values for the plain one; faces and bodies
        // are analysed fine.
        if (kind == QLatin1String("portrait"))
            return analyzePeople(clipTransform().value(QStringLiteral("portraitMode")).toInt() == 1, true);
        return analyzePeople(true, false);
    }
    if (kind != QLatin1String("portrait")) {
        // Switching off also drops the selected entries of that kind: "beauty" removes those that
        // begin with "faces:" and leaves those with "bodies:".
        const QString prefix = kind == QLatin1String("beauty") ? QStringLiteral("faces:") : QStringLiteral("bodies:");
        m_people.beautySelection.removeIf([&prefix](const QString& entry) { return entry.startsWith(prefix); });
        emit playerSelectionChanged();
    }
    return true;
}

} // namespace tesk
