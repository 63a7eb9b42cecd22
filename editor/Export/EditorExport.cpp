/*
 * Exports video, timelines and subtitles, with each export held back until the account session has
 * been checked. An export method copies what it needs into an action and passes it to
 * authorizeExport; answerExportVerification later runs that action or reports why not. A ticket
 * ties the answer to its check, so a cancelled check cannot start an export. Because the editor
 * may change while the check is pending, blockers are tested again when the answer arrives.
 */
#include "editor/EditorController.h"

#include "app/UiLanguage.h"
#include "codeanimation/CodeAnimations.h"
#include "editor/Export/ExportDetails.h"
#include "editor/Export/ExportEstimate.h"
#include "editor/Export/ExportGuards.h"
#include "editor/Export/SubtitleExport.h"
#include "services/Account.h"

#include <QFileInfo>

namespace tesk {

// True means that the session check was started, not that the export was; later refusals arrive
// through signals. The action is dropped without running if the check is cancelled or fails.
bool EditorController::authorizeExport(std::function<void()> action)
{
    if (!m_doc.editing || m_exportJob.running() || m_exportState.verification.pending())
        return false;
    Account* account = Account::instance();
    if (!account || !account->requireLogin()) {
        emit error(QStringLiteral("请先登录"));
        return false;
    }
    const quint64 ticket = m_exportState.verification.begin();
    emit exportVerificationChanged();
    // A handler of that signal may have cancelled the check already.
    if (!m_exportState.verification.current(ticket))
        return false;
    // The action is moved into the callback because it has to outlive this call.
    account->verifySession(this, [this, ticket, action = std::move(action)](Account::SessionCheck outcome) {
        answerExportVerification(ticket, outcome, action);
    });
    return true;
}

void EditorController::answerExportVerification(quint64 ticket, int outcome, const std::function<void()>& action)
{
    // An answer whose ticket is no longer current is ignored, so a cancelled or replaced check has
    // no further effect.
    if (!m_exportState.verification.current(ticket))
        return;
    // The conditions for exporting are tested afresh: the project may have been closed, or a
    // recording or another export begun, since the check started.
    const ExportAnswer answer
        = exportAnswer(outcome, m_doc.editing && !m_doc.busy && !m_recording.active && !m_exportJob.running());
    if (answer.requireLogin) {
        if (Account* account = Account::instance())
            account->requireLogin();
    }
    if (!answer.message.isEmpty())
        emit error(answer.message);
    // The action runs while the check still counts as pending; it ends right after.
    if (answer.run)
        action();
    // The action or an error handler may have ended the check already. Asking by ticket avoids
    // sending the signal twice for one check.
    if (m_exportState.verification.conclude(ticket))
        emit exportVerificationChanged();
}

void EditorController::cancelExportVerification()
{
    if (m_exportState.verification.cancel())
        emit exportVerificationChanged();
}

bool EditorController::canStartTimelineExport()
{
    QList<std::shared_ptr<ClipOperation>> running;
    for (const std::shared_ptr<ClipOperation>& op : std::as_const(m_operations.registry))
        running.append(op);
    // Covers pending speed work and running clip operations. The reason is emitted here, so
    // callers just return on false.
    const QString blocker = timelineExportBlocker(m_doc.project.timelineId, pendingSpeedTimeline(), running);
    if (blocker.isEmpty())
        return true;
    emit error(blocker);
    return false;
}

void EditorController::exportVideo(const QUrl& url)
{
    if (!url.isLocalFile() || m_doc.busy || (m_doc.project.assets.isEmpty() && m_doc.project.textTracks.isEmpty())
        || m_recording.active || m_exportJob.running() || m_exportState.verification.pending())
        return;
    // The draft must be flushed before the project is copied into the action below, or the export
    // would miss whatever the flush writes to the project.
    if (m_codeAnimation.controller)
        m_codeAnimation.controller->flushDraft();
    // The action owns a copy of the project, so edits made during the session check do not reach
    // the exported file.
    authorizeExport([this, work = m_doc.project, path = url.toLocalFile()] {
        if (!canStartTimelineExport())
            return;
        // Room is checked in the destination folder for the video alone, since this path produces
        // a single file.
        const QString noRoom
            = exportSpaceRefusal(work, {{QStringLiteral("video"), true}}, QFileInfo(path).absolutePath());
        if (!noRoom.isEmpty()) {
            emit error(noRoom);
            return;
        }
        ExportRequest request;
        request.encoder = exportEncoderChoice();
        if (m_exportJob.start(work, path, request))
            setStatus(QStringLiteral("正在按项目画布与帧率导出 MP4…"));
    });
}

bool EditorController::exportTimeline(const QUrl& folder, const QString& baseName, const QVariantMap& options)
{
    if (m_doc.busy || m_recording.active || m_exportJob.running() || m_exportState.verification.pending()
        || !folder.isLocalFile())
        return false;
    if (m_codeAnimation.controller)
        m_codeAnimation.controller->flushDraft();
    // The options are parsed now but a refusal is held until the action runs, so this can return
    // true for options that will be refused.
    return authorizeExport([this, work = m_doc.project, path = folder.toLocalFile(), baseName, options,
                               parsed = parseExportRequest(options)] {
        if (!canStartTimelineExport())
            return;
        // Refused where the export would have refused it, after the session check.
        if (!parsed.request) {
            onExportFailed(parsed.refusal);
            return;
        }
        if (const QString noRoom = exportSpaceRefusal(work, options, path); !noRoom.isEmpty()) {
            emit error(noRoom);
            return;
        }
        ExportRequest request = *parsed.request;
        request.encoder = exportEncoderChoice();
        // The folder is remembered and the start announced only once the batch has started; a
        // failed start leaves the saved folder as it was.
        if (!m_exportJob.startBatch(work, path, baseName, request))
            return;
        m_userLibraries.saveExportFolder(m_doc.path, path);
        setStatus(QStringLiteral("正在导出时间线…"));
        emit timelineExportStarted();
    });
}

QVariantMap EditorController::exportEstimate(const QVariantMap& settings) const
{
    // The namespace is needed because this method hides the free function of the same name;
    // without it the call would look up the member.
    return tesk::exportEstimate(m_doc.project, exportRequestOf(settings));
}

QVariantMap EditorController::exportOptionTables() const
{
    return tesk::exportOptionTables();
}

QVariantMap EditorController::exportDetails() const
{
    return timelineExportDetails(m_doc.project, projectName(), m_userLibraries.exportFolder(m_doc.path));
}

bool EditorController::exportSubtitles(const QUrl& url)
{
    if (!m_doc.editing)
        return false;
    // The subtitle content is built before the session check, so an export with nothing to write
    // fails at once. The bytes are then fixed, and later edits do not change them.
    const SubtitleExportPlan plan = subtitleExportBytes(m_doc.project, url);
    if (!plan.bytes) {
        // A plan with neither bytes nor a refusal returns false without showing an error.
        if (!plan.refusal.isEmpty())
            emit error(translated(plan.refusal));
        return false;
    }
    return authorizeExport([this, path = url.toLocalFile(), document = *plan.bytes] {
        if (!saveSubtitleFile(path, document)) {
            emit error(QStringLiteral("字幕导出失败。"));
            return;
        }
        setStatus(QStringLiteral("导出完成：%1").arg(path));
        emit taskCompleted(QStringLiteral("字幕导出完成"));
    });
}

} // namespace tesk
