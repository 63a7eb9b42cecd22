/*
 * Turns a click in the player into a clip selection and describes the selected clips for the
 * player. Both use the preview position and do nothing while an asset preview is shown, because
 * the picture then does not come from the project.
 */
#include "editor/EditorController.h"

#include "codeanimation/CodeAnimations.h"
#include "editor/Canvas/PlayerPick.h"

#include <cmath>

namespace tesk {

int EditorController::selectPlayerLayer(double x, double y, bool cycle, bool additive)
{
    if (m_doc.busy || isAssetPreviewActive() || !std::isfinite(x) || !std::isfinite(y))
        return -1;
    PickPictures pictures;
    // The picker fetches pictures through these callbacks only while it tests for hits, and a
    // missing code animation controller yields a null image.
    pictures.prepared = [this](const QString& key) { return layerEffect(key); };
    pictures.codeAnimationFrame = [this](const QString& clipId) {
        return m_codeAnimation.controller ? m_codeAnimation.controller->frame(clipId) : QImage();
    };
    const QList<int> selected = m_selection.lists.clips;
    // Only a cycling click needs every hit; any other takes the topmost.
    const bool everyHit = cycle && selected.size() == 1;
    const QList<int> hits = m_picking.picker.hits(m_doc.project, previewPosition(), {x, y}, pictures, !everyHit);
    const int chosen = chosenHit(hits, selected, cycle);
    if (chosen < 0)
        return -1;
    // Playback stops only once a clip was really hit; a click on empty space returns -1 and lets
    // it run on.
    if (isPlaying())
        stopPlayback();
    selectClip(chosen, additive);
    return chosen;
}

QVariantMap EditorController::playerSelection() const
{
    if (isAssetPreviewActive())
        return {};
    return playerSelectionOf(m_doc.project, m_selection.lists.clips, previewPosition());
}

} // namespace tesk
