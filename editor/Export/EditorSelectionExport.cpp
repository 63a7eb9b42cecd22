/*
 * Starts exports of the current selection, either all of it or a single audio clip. Both methods
 * check the editor's state, then hand authorizeExport a callback that carries its own project, so
 * the file shows the selection as it stood at the request. The callback opens clip operations for
 * the clips involved before it starts the shared job, and finishes them itself only if the job
 * refuses.
 */
#include "editor/EditorController.h"

#include "app/UiLanguage.h"
#include "editor/Export/ExportDetails.h"
#include "editor/Export/SelectionExport.h"

#include <QFileInfo>

namespace tesk {

namespace {

const QString kExportKind = QString::fromLatin1(kExportOperationKind);

ExportRequest selectionExportRequest()
{
    // Every default of the export job, with the encoder the preferences chose.
    ExportRequest request;
    request.encoder = exportEncoderChoice();
    return request;
}

} // namespace

bool EditorController::exportSelection(const QUrl& url)
{
    if (m_doc.busy || m_recording.active || selectionBusy() || !url.isLocalFile() || m_selection.lists.empty())
        return false;
    return authorizeExport([this, path = url.toLocalFile(), work = selectionProject()] {
        const auto busy = [this](const auto& items) {
            return std::any_of(items.cbegin(), items.cend(), [this](const auto& item) { return clipBusy(item.id); });
        };
        // The checks at the top ran before the authorization, and a clip may have become busy
        // since, so the clips are looked at once more.
        if (busy(work.clips) || busy(work.music)) {
            emit error(QString::fromUtf8(kSelectionExportBusy));
            return;
        }
        // Keeps the operations opened here, so that a refused start can finish exactly these.
        QList<std::shared_ptr<ClipOperation>> held;
        const auto hold = [&](const QString& id, bool music) {
            if (std::shared_ptr<ClipOperation> op
                = beginClipOperation(id, music, kExportKind, QStringLiteral("导出片段")))
                held.append(op);
        };
        for (const Clip& clip : work.clips)
            hold(clip.id, false);
        for (const MusicClip& clip : work.music)
            hold(clip.id, true);
        // Text clips hold nothing: an export of text alone is reported as a whole export.
        m_exportState.clipExportActive = !held.isEmpty();
        if (m_exportJob.start(work, path, selectionExportRequest())) {
            rememberSelectionExportFolder(m_userLibraries, QFileInfo(path).absolutePath());
            return;
        }
        // A refused start has to undo both the flag and the holds; after an accepted one the
        // method has already returned with the operations still open.
        m_exportState.clipExportActive = false;
        for (const std::shared_ptr<ClipOperation>& op : std::as_const(held))
            finishClipOperation(op, QString::fromUtf8(kSelectionExportNotStarted), false);
    });
}

bool EditorController::exportSelectedAudio(const QUrl& url)
{
    if (selectionBusy() || m_exportJob.running() || !m_doc.editing || m_doc.busy || m_recording.active
        || !url.isLocalFile())
        return false;
    std::optional<Project> work = selectedAudioExport(m_doc.project, m_selection.lists);
    if (!work)
        return false;
    // Taking the first entry needs no check, as selectedAudioExport puts exactly one clip into any
    // project it returns.
    const QString id = work->music.first().id;
    return authorizeExport([this, path = url.toLocalFile(), work = std::move(*work), id] {
        const std::shared_ptr<ClipOperation> op = beginClipOperation(id, true, kExportKind, QStringLiteral("导出音频"));
        if (!op) {
            emit error(QString::fromUtf8(kSelectedAudioChanged));
            return;
        }
        m_exportState.clipExportActive = true;
        if (m_exportJob.startAudio(work, path, selectionExportRequest())) {
            rememberSelectionExportFolder(m_userLibraries, QFileInfo(path).absolutePath());
            return;
        }
        m_exportState.clipExportActive = false;
        finishClipOperation(op, QString::fromUtf8(kSelectionExportNotStarted), false);
    });
}

} // namespace tesk
