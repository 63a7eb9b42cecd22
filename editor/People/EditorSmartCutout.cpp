#include "editor/EditorController.h"
#include "editor/Operations/OperationWorkers.h"
#include "editor/People/SmartCutout.h"
#include "platform/VisionInterpreter.h"

#include <QThread>
#include <QTimer>

namespace tesk {

bool EditorController::identifyMatteStroke(const QString& target, const QJsonObject& request)
{
    if (!m_editing || !singleClipSelected() || selectedItemsLocked() || m_busy)
        return false;
    const std::optional<smartcutout::SmartStart> start
        = smartcutout::smartStart(m_project, m_selected.focus.selectedClip, playhead(), request);
    if (!start)
        return false;
    const std::shared_ptr<ClipOperation> op
        = beginClipOperation(start->clip.id, false, QStringLiteral("smartCutout"), QStringLiteral("智能抠像"));
    if (!op)
        return false;
    auto result = std::make_shared<smartcutout::SelectionResult>();
    const QString ffmpeg = ExportJob::executable();
    smartcutout::Analysis analysis;
    analysis.root = smartcutout::visionRoot();
    if (!analysis.root.isEmpty())
        analysis.interpreter = platform::visionInterpreter(analysis.root);
    const smartcutout::SmartStart run = *start;
    QThread* thread = QThread::create([result, ffmpeg, run, analysis] {
        smartcutout::run(*result, ffmpeg, run, analysis, operationThreadInterrupted);
    });
    const bool grade = m_canvas.gradingMask;
    startMatteJob(op, thread, QStringLiteral("识别对象边缘"), {}, [this, op, result, target, request, grade] {
        if (result->strokes.isEmpty()) {
            finishClipOperation(op, result->error, false);
            return;
        }
        const QString clipId = op->clipId;
        const bool applied = applyMatteJob(
            op,
            [clipId, result, target, request, grade](Project& project) {
                return smartcutout::applySelection(project, clipId, target, grade, request, result->strokes);
            },
            QStringLiteral("选区目标已改变"), false);
        if (!applied || !request.value(QLatin1String("upgrade")).toBool(false))
            return;
        // The identified cut-out goes on to follow its object over a video.
        QTimer::singleShot(0, this, [this, clipId] {
            const Asset* source = selectedSource();
            if (singleClipSelected() && m_project.clips.at(m_selected.focus.selectedClip).id == clipId && source
                && !source->stillImage)
                applyCustomCutout();
        });
    });
    return true;
}

} // namespace tesk
