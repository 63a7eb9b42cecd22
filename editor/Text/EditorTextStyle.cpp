/*
 * Reads and changes the look of the selected texts: style properties, keyframes, animations, and
 * the user's favourite fonts and catalogue entries. Most edits go through a copy and
 * commitTextProject. setTextProperties instead checks the copy itself and swaps it in, so that a
 * drag on the canvas can send many small steps. Favourites belong to m_userLibraries, not to the
 * project, so they bypass commits and are announced by signals of their own.
 */
#include "editor/EditorController.h"

#include "editor/Text/TextAnimationEdit.h"
#include "editor/Text/TextFavorites.h"
#include "editor/Text/TextStyleEdit.h"
#include "model/ProjectValidAfter.h"
#include "model/settings/TextStyle.h"

namespace tesk {

QVariantMap EditorController::textStyle() const
{
    TextStyleContext context;
    context.playhead = playhead();
    context.busy = m_doc.busy;
    // Handed over as a function, so the style reader can ask about single texts without knowing
    // the controller.
    context.clipBusy = [this](const QString& id) { return clipBusy(id); };
    return m_text.style.read(m_doc.project, m_selection.lists.texts, context);
}

bool EditorController::textKeyframeAt(const QString& group) const
{
    return textStyle().value(QStringLiteral("canKeyframe")).toBool()
        && textKeyframesAt(m_doc.project, m_selection.lists.texts, playhead(), textStyleGroup(group));
}

bool EditorController::toggleTextKeyframes(const QString& group)
{
    const QVariantMap style = textStyle();
    if (!style.value(QStringLiteral("canKeyframe")).toBool() || !keyframeableTextGroup(style, group))
        return false;
    // Decided once for the whole selection, so the selected texts are all asked to lose their
    // keyframes or all to gain them, rather than each being flipped on its own.
    const bool removing = textKeyframeAt(group);
    Project candidate = m_doc.project;
    return toggleTextKeyframesIn(candidate, m_selection.lists.texts, playhead(), textStyleGroup(group), removing)
        && commitTextProject(std::move(candidate));
}

// Follows a fixed order: edit a copy, validate it, stop if nothing differs, check that it can be
// saved, and only then touch playback, history and the project. A refusal at any check leaves all
// three as they were.
bool EditorController::setTextProperties(const QVariantMap& values)
{
    const SelectionLists& selected = m_selection.lists;
    if (!m_doc.editing || m_doc.busy || selected.texts.isEmpty() || !selected.clips.isEmpty()
        || !selected.audio.isEmpty())
        return false;
    Project candidate = m_doc.project;
    bool different = false;
    const auto busy = [this](const QString& id) { return clipBusy(id); };
    if (!editTextProperties(candidate, selected.texts, playhead(), values, busy, &different)
        || !validAfter(candidate, m_doc.project) || !preservesBusyClips(candidate, {}))
        return false;
    // Asking for values that are already set succeeds without stopping playback or remembering an
    // undo state.
    if (!different)
        return true;
    if (const QString refusal = unsavableEdit(candidate); !refusal.isEmpty()) {
        emit error(refusal);
        return false;
    }
    if (isPlaying())
        stopPlayback();
    // Has to run while m_doc.project is still the old state, since the assignment below overwrites
    // it. The old texts are kept for the same reason, to rekey the caches.
    rememberTransformChange();
    const QList<TextClip> previous = m_doc.project.texts;
    m_doc.project = std::move(candidate);
    announceTextStyleEdit(previous);
    // While a drag on the canvas is active, only the narrow signals of announceTextStyleEdit go
    // out for each step, and the wider changed signal is held back.
    if (!m_canvas.transformDragActive)
        emit changed();
    return true;
}

bool EditorController::resetTextProperties(const QString& group)
{
    if (!m_doc.editing || m_doc.busy || m_selection.lists.texts.isEmpty())
        return false;
    Project candidate = m_doc.project;
    return resetTextPropertiesIn(candidate, m_selection.lists.texts, group) && commitTextProject(std::move(candidate));
}

QStringList EditorController::systemFonts() const
{
    return installedFontFamilies();
}

QStringList EditorController::fontFavorites() const
{
    return fontFavoriteList(m_userLibraries);
}

bool EditorController::toggleFontFavorite(const QString& family)
{
    if (!toggleFontFavoriteIn(m_userLibraries, family))
        return false;
    emit fontCatalogChanged();
    return true;
}

QVariantMap EditorController::textCatalogFavorites() const
{
    return catalogFavoriteLists(m_userLibraries);
}

bool EditorController::toggleTextCatalogFavorite(const QString& kind, const QString& id)
{
    if (!toggleCatalogFavoriteIn(m_userLibraries, kind, id))
        return false;
    emit textCatalogFavoritesChanged();
    return true;
}

QVariantMap EditorController::textAnimations() const
{
    return textAnimationView(m_doc.project, m_selection.lists.texts);
}

bool EditorController::setTextAnimation(const QString& phase, int type, int duration)
{
    if (!m_doc.editing || m_doc.busy || m_selection.lists.texts.isEmpty())
        return false;
    Project candidate = m_doc.project;
    // Tried on the copy before playback is stopped, so a refused animation does not interrupt it.
    if (!setTextAnimationIn(candidate, m_selection.lists.texts, phase, type, duration, m_text.tracking))
        return false;
    if (isPlaying())
        stopPlayback();
    return commitTextProject(std::move(candidate));
}

} // namespace tesk
