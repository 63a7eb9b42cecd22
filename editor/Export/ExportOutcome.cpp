/*
 * Turns the end of an export job into what the user is told, with less said for a selection
 * export.
 */
#include "editor/Export/ExportOutcome.h"

namespace tesk {

ExportNotice exportNotice(ExportOutcome outcome, bool clipExportActive, const QString& path)
{
    ExportNotice notice;
    switch (outcome) {
    case ExportOutcome::Completed:
        if (!clipExportActive)
            notice.status = QStringLiteral("导出完成：%1").arg(path);
        notice.announcesCompletion = true;
        break;
    case ExportOutcome::Failed:
        if (!clipExportActive) {
            notice.status = QStringLiteral("导出失败");
            notice.raisesError = true;
        }
        break;
    // clipExportActive plays no part here, so a cancelled selection export sets the status line
    // too.
    case ExportOutcome::Cancelled:
        notice.status = QStringLiteral("已取消导出");
        break;
    }
    return notice;
}

} // namespace tesk
