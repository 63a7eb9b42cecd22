/*
 * Plans library drops on the timeline, ends a running library preview and keeps the user's text
 * presets. Drop planning passes a snapshot of the editor's state to planLibraryDrop, while the
 * preview and preset methods change shared state first and then signal the interface.
 */
#include "editor/EditorController.h"
#include "editor/Resources/LibraryDropPlan.h"
#include "editor/Resources/TextPresets.h"
#include "model/settings/GraphicStyle.h"

namespace tesk {

QVariantMap EditorController::libraryDropPlan(const QVariantMap& request) const
{
    LibraryDropContext context;
    context.editing = m_doc.editing;
    context.busy = m_doc.busy;
    context.recording = m_recording.active;
    context.playhead = playhead();
    context.clipBusy = [this](const QString& id) { return clipBusy(id); };
    return planLibraryDrop(m_doc.project, request, context);
}

void EditorController::endLibraryPreview()
{
    // Counted before the test, so a call that finds no active preview starts a new generation too.
    ++m_resourceState.libraryPreviewGeneration;
    if (!m_resourceState.libraryPreviewActive)
        return;
    m_resourceState.libraryPreviewActive = false;
    m_resourceState.libraryPreview = Project();
    announceLibraryPreview();
}

void EditorController::announceLibraryPreview()
{
    // The cache flag and the visible text ids are set before the signals, because directly
    // connected slots run inside emit and would read the old state.
    m_preview.previewCacheValid = false;
    m_text.lastVisibleTextIds = visibleTextIds();
    emit textVisibilityChanged();
    emit previewChanged();
    emit textPreviewChanged();
    emit presentationChanged();
}

QVariantList EditorController::localTextPresets() const
{
    return textPresetList(m_userLibraries);
}

void EditorController::saveTextPreset(const QString& name)
{
    if (m_selection.lists.texts.size() != 1)
        return;
    const QString& id = m_selection.lists.texts.constFirst();
    const auto clip = std::find_if(
        m_doc.project.texts.cbegin(), m_doc.project.texts.cend(), [&](const TextClip& text) { return text.id == id; });
    // Graphics share the texts list but cannot become text presets.
    if (clip == m_doc.project.texts.cend() || isGraphic(*clip))
        return;
    if (!appendTextPreset(m_userLibraries, name,
            textPresetProperties(*clip, playhead(), m_doc.project.canvasWidth, m_doc.project.canvasHeight)))
        return;
    emit textCatalogFavoritesChanged();
}

void EditorController::deleteTextPreset(const QString& id)
{
    removeTextPreset(m_userLibraries, id);
    emit textCatalogFavoritesChanged();
}

} // namespace tesk
