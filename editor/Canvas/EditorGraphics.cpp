/*
 * Adds shapes and stickers as clips on text lanes and runs the pen that draws a free polygon.
 * Points gather in m_canvas.pen.draft while the pen is drawing; closing the draft adds a rectangle
 * clip, turns it into the polygon and switches the pen to editing its vertices. Project changes
 * are built on a copy and take effect through a commit, whereas the pen's state is set directly
 * and announced with selectionChanged.
 */
#include "app/UiLanguage.h"
#include "editor/EditorController.h"

#include "editor/Canvas/GraphicShapes.h"
#include "model/ProjectValidAfter.h"
#include "model/settings/GraphicStyle.h"
#include "platform/LocalFiles.h"

#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

// The sticker picture's size as its header tells it, turned as the picture shows; invalid when
// the header does not tell.
QSize stickerSize(const QString& file)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    // QImageReader reports the size as stored, even with auto transform on. The 90 degree bit is
    // also part of the 270 degree value, so this one test covers both quarter turns: a stored 4000
    // by 3000 picture becomes 3000 by 4000.
    if (size.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        size.transpose();
    return size;
}

} // namespace

// Adds one graphic clip and selects it. The kind "custom" adds nothing yet: it only starts the
// pen, remembers the start time and returns true, and the clip follows when the draft is closed.
bool EditorController::addGraphicClip(const QString& kind, const QUrl& path, qlonglong start)
{
    if (!m_doc.editing || m_doc.busy)
        return false;
    if (kind == QLatin1String("custom")) {
        m_canvas.pen.drawing = true;
        m_canvas.pen.draft.clear();
        m_canvas.pen.start = start;
        emit selectionChanged();
        return true;
    }
    QJsonObject graphic{{QStringLiteral("kind"), kind}};
    QString name = translated(graphicKindName(kind));
    QSize sticker;
    if (kind == QLatin1String("sticker")) {
        // Only an existing regular local file becomes a sticker.
        const QString file = path.isLocalFile() ? platform::regularLocalFile(path.toLocalFile()) : QString();
        if (file.isEmpty())
            return false;
        graphic.insert(QStringLiteral("path"), file);
        name = QFileInfo(file).completeBaseName();
        sticker = stickerSize(file);
    }
    if (!validGraphic(graphic))
        return false;
    // A negative start means the playhead. The pen passes its remembered start through here too,
    // so for a drawn shape a negative value is resolved when the draft closes, not when drawing
    // began.
    const qint64 at = start < 0 ? playhead() : start;
    if (at < 0 || at > kMaxProjectTimeMs)
        return false;
    Project candidate = m_doc.project;
    candidate.makeExplicit();
    // The search may append a lane, so it works on the candidate; if the add is refused later, the
    // project keeps its old lanes.
    const int lane = laneForGraphic(candidate, at);
    if (lane < 0)
        return false;
    const TextClip clip = newGraphicClip(graphic, name, at, lane, sticker);
    candidate.texts.append(clip);
    if (!commitTextProject(std::move(candidate)))
        return false;
    // addGraphicDraftPoint relies on this selection to find the clip it has just added.
    selectTextClip(clip.id, false);
    return true;
}

// Adds a point to the draft, or closes it. Points are fractions of the canvas, and one outside 0
// to 1 is refused, not clamped. When closing, the given position must still be in range but is not
// added as a vertex.
bool EditorController::addGraphicDraftPoint(double x, double y, bool close)
{
    if (!m_canvas.pen.drawing || !std::isfinite(x) || !std::isfinite(y) || x < 0 || x > 1 || y < 0 || y > 1)
        return false;
    if (!close) {
        if (m_canvas.pen.draft.size() >= kMaxGraphicPoints)
            return false;
        m_canvas.pen.draft.append(QPointF(x, y));
        emit selectionChanged();
        return true;
    }
    const QList<QPointF> draft = m_canvas.pen.draft;
    // draftClosable comes first, so a draft that is too small or flat adds no clip and can still
    // be extended.
    if (!draftClosable(draft) || !addGraphicClip(QStringLiteral("rectangle"), QUrl(), m_canvas.pen.start))
        return false;
    // The rectangle just added becomes the polygon within the same undo step.
    Project candidate = m_doc.project;
    for (TextClip& clip : candidate.texts) {
        if (m_selection.lists.texts.contains(clip.id))
            makeDraftPolygon(clip, draft, QSize(candidate.canvasWidth, candidate.canvasHeight),
                translated(QStringLiteral("自定义图形")));
    }
    commit(std::move(candidate), {}, EditCommit().unrecorded().refreshing(EditCommit::Refresh::Nothing));
    m_canvas.pen.drawing = false;
    m_canvas.pen.draft.clear();
    m_canvas.pen.editing = true;
    emit selectionChanged();
    return true;
}

void EditorController::cancelGraphicDraft()
{
    m_canvas.pen.drawing = false;
    m_canvas.pen.draft.clear();
    emit selectionChanged();
}

// Moves one vertex of the single selected graphic. Here x and y are fractions of the shape's own
// box, not of the canvas. The first move of a drag records an undo step, the following ones join
// it unrecorded, and the call with finish set ends it: three moves leave one step to undo.
bool EditorController::setGraphicPoint(int index, double x, double y, bool finish)
{
    // As with text edits, a refused end of a vertex drag still closes the drag's undo point.
    const auto refuse = [this, finish] {
        if (finish)
            endLiveTextEdit();
        return false;
    };
    if (m_doc.busy || m_selection.lists.texts.size() != 1 || !std::isfinite(x) || !std::isfinite(y))
        return refuse();
    const QString id = m_selection.lists.texts.constFirst();
    Project candidate = m_doc.project;
    const auto found = std::find_if(
        candidate.texts.begin(), candidate.texts.end(), [&id](const TextClip& clip) { return clip.id == id; });
    // The test for a missing clip has to stay first, because the others dereference found.
    if (found == candidate.texts.end() || candidate.textLaneLocked(found->lane) || clipBusy(id)
        || !moveGraphicVertex(*found, index, x, y) || !validAfter(candidate, m_doc.project))
        return refuse();
    // A vertex that did not really move counts as success without a commit, but a finishing call
    // must still end the live edit.
    if (candidate == m_doc.project) {
        if (finish)
            endLiveTextEdit();
        return true;
    }
    if (isPlaying())
        stopPlayback();
    // The commit leaves announcing to this method, which sends its three signals below once
    // liveTextEdit is up to date.
    EditCommit how = EditCommit().refreshing(EditCommit::Refresh::Nothing).announcing(EditCommit::Announce::Caller);
    if (m_text.liveTextEdit)
        how.unrecorded();
    if (!commit(std::move(candidate), {}, how))
        return refuse();
    m_text.liveTextEdit = !finish;
    emit textPreviewChanged();
    emit selectionChanged();
    emit historyChanged();
    return true;
}

void EditorController::setGraphicEditing(bool on)
{
    if (on == m_canvas.pen.editing)
        return;
    m_canvas.pen.editing = on;
    emit selectionChanged();
}

void EditorController::setGraphicDrawing(bool on)
{
    if (on == m_canvas.pen.drawing)
        return;
    m_canvas.pen.drawing = on;
    emit selectionChanged();
}

void EditorController::setGraphicDraft(const QVariantList& points)
{
    // The comparison uses the converted points, so input that differs only in dropped or clamped
    // values signals no change.
    const QList<QPointF> draft = draftFromVariants(points);
    if (draft == m_canvas.pen.draft)
        return;
    m_canvas.pen.draft = draft;
    emit selectionChanged();
}

} // namespace tesk
