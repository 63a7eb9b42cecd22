#include "editor/EditorController.h"

#include "editor/Export/SelectionExport.h"

#include <QTimer>

namespace tesk {

namespace {

const QString kExportKind = QString::fromLatin1(kExportOperationKind);

} // namespace

void EditorController::setupClipExports()
{
    const auto exportOperations = [this] {
        QList<std::shared_ptr<ClipOperation>> held;
        for (const std::shared_ptr<ClipOperation>& op : std::as_const(m_operations.registry)) {
            if (op->kind == kExportKind)
                held.append(op);
        }
        return held;
    };
    connect(&m_exportJob, &ExportJob::changed, this, [this, exportOperations] {
        if (!m_exportState.clipExportActive)
            return;
        // The job's progress is already the share of a whole batch.
        const double progress = m_exportJob.progress();
        for (const std::shared_ptr<ClipOperation>& op : exportOperations())
            updateClipOperation(op, QStringLiteral("导出"), progress);
    });
    const auto end = [this, exportOperations](const QString& message) {
        if (!m_exportState.clipExportActive)
            return;
        for (const std::shared_ptr<ClipOperation>& op : exportOperations())
            finishClipOperation(op, message, false);
        // The job's own handlers of this signal still see a clip export; the flag goes after them.
        QTimer::singleShot(0, this, [this] {
            m_exportState.clipExportActive = false;
            emit taskChanged();
        });
    };
    connect(&m_exportJob, &ExportJob::completed, this, [end] { end({}); });
    connect(&m_exportJob, &ExportJob::cancelled, this, [end] { end({}); });
    connect(&m_exportJob, &ExportJob::failed, this, end);
}

} // namespace tesk
