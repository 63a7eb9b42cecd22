/*
 * Gives the interface access to small pieces of editing state: the screen color pick, saved custom
 * colors, the selected effect and the modes of the canvas tools. Setters here compare first and
 * signal only a real change, so a view that writes back the value it was just given cannot cause a
 * loop.
 */
#include "editor/EditorController.h"

#include "editor/Canvas/ColorLibrary.h"
#include "editor/Canvas/ScreenColorPicker.h"

#include <QTimer>

namespace tesk {

void EditorController::pickScreenColor()
{
    // The session is also the context of the timer below, so if it is destroyed within the 60 ms
    // the start is never called.
    auto* session = new ScreenColorSession(this, [this](const QString& color) { emit screenColorPicked(color); });
    // The pick starts once the control that asked for it had time to close.
    QTimer::singleShot(60, Qt::PreciseTimer, session, [session] { session->start(); });
}

QStringList EditorController::customColors() const
{
    return m_userLibraries.customColors();
}

void EditorController::saveCustomColor(const QString& color, bool remove)
{
    const QString name = looks::colorName(color);
    // Text that is not a color is ignored without a signal, for saving and removing alike.
    if (name.isEmpty())
        return;
    m_userLibraries.saveCustomColors(looks::savedCustomColors(customColors(), name, remove));
    emit customColorsChanged();
}

QString EditorController::selectedEffectId() const
{
    return m_effects.selected;
}

void EditorController::setSelectedEffect(const QString& id)
{
    if (id == m_effects.selected)
        return;
    m_effects.selected = id;
    emit clipEffectsChanged();
}

bool EditorController::canPasteKeyframes() const
{
    return !m_effects.keyframeClipboard.isEmpty();
}

bool EditorController::isDeformationEditing() const
{
    return m_canvas.deformationEditing;
}

void EditorController::setDeformationEditing(bool on)
{
    if (on == m_canvas.deformationEditing)
        return;
    m_canvas.deformationEditing = on;
    emit deformationEditingChanged();
}

bool EditorController::gradingMask() const
{
    return m_canvas.gradingMask;
}

bool EditorController::isGraphicEditing() const
{
    return m_canvas.pen.editing;
}

bool EditorController::isGraphicDrawing() const
{
    return m_canvas.pen.drawing;
}

QVariantList EditorController::graphicDraft() const
{
    // Points go out as pairs of x and y, the same form that setGraphicDraft reads back.
    return draftVariants(m_canvas.pen.draft);
}

} // namespace tesk
