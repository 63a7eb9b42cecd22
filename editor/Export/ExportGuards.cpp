/*
 * Looks for unfinished work that must hold back an export of the active timeline, first a pending
 * speed edit, then the running clip operations, and returns the message of the first hit.
 */
#include "editor/Export/ExportGuards.h"

#include <QStringList>

namespace tesk {

QString timelineExportBlocker(const QString& activeTimelineId, const std::optional<QString>& pendingSpeedTimelineId,
    const QList<std::shared_ptr<ClipOperation>>& operations)
{
    if (pendingSpeedTimelineId && *pendingSpeedTimelineId == activeTimelineId)
        return QStringLiteral("请等待变速处理完成后导出。");
    // Kinds outside this list do not block, among them the "export" kind of a selection export.
    static const QStringList blocking{QStringLiteral("visualProcessing"), QStringLiteral("portraitMatting"),
        QStringLiteral("retime"), QStringLiteral("beatAnalysis")};
    for (const std::shared_ptr<ClipOperation>& op : operations) {
        if (op && op->timelineId == activeTimelineId && blocking.contains(op->kind))
            return QStringLiteral("请等待当前时间线的画面或变速处理完成后导出。");
    }
    return {};
}

} // namespace tesk
