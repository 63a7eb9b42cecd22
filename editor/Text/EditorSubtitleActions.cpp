/*
 * Carries out subtitle deletion, insertion and batch actions on the open project. Each action
 * edits a copy, and playback stops only once that edit has succeeded, so a refused request
 * disturbs nothing. Selection and seeking follow the commit, because they concern clips of the
 * committed project.
 */
#include "editor/EditorController.h"

#include "app/UiLanguage.h"
#include "editor/Selection/SelectionModel.h"
#include "editor/Text/SubtitleActions.h"
#include "editor/Text/SubtitleHighlights.h"
#include "editor/Text/TextListModels.h"

namespace tesk {

bool EditorController::deleteSubtitle(const QString& id)
{
    if (!m_doc.editing || m_doc.busy || m_text.tracking.busy(id))
        return false;
    Project candidate = m_doc.project;
    const std::optional<QString> nearest = removeSubtitleCue(candidate, id);
    // No value means nothing was removed, while an empty id means the cue was removed with no
    // other to select.
    if (!nearest)
        return false;
    if (isPlaying())
        stopPlayback();
    if (!commitTextProject(std::move(candidate)))
        return false;
    selectIndices({}, {}, nearest->isEmpty() ? QVariantList{} : textVariants({*nearest}));
    return true;
}

bool EditorController::insertSubtitleAfter(const QString& id)
{
    if (!m_doc.editing || m_doc.busy)
        return false;
    Project candidate = m_doc.project;
    const QString cueId = newId();
    if (!insertSubtitleCueAfter(candidate, id, cueId, translated(QStringLiteral("新建字幕"))))
        return false;
    // Read before the candidate is moved into the commit; the new cue is expected at the end of
    // the text list.
    const qint64 start = candidate.texts.constLast().startMs;
    if (isPlaying())
        stopPlayback();
    if (!commit(
            std::move(candidate), QStringLiteral("已新建字幕"), EditCommit().refreshing(EditCommit::Refresh::Nothing)))
        return false;
    selectTextClip(cueId, false);
    seekTimeline(start);
    return true;
}

int EditorController::subtitleAction(const QString& action, const QString& query, const QString& value)
{
    if (!m_doc.editing || m_doc.busy)
        return 0;
    const std::optional<SubtitleBatch> batch = subtitleBatchNamed(action);
    if (!batch)
        return 0;
    SubtitleBatchRequest request{*batch, query, value, selectedTextIdList(), {}, true, {}};
    if (!subtitleBatchAcceptable(request))
        return 0;
    if (m_text.tracking.running())
        request.trackedTextId = m_text.tracking.trackedTextId;
    // With a single text selected the action toggles: a bilingual clip asks for false, any other
    // for true. With several selected, the request keeps true.
    if (*batch == SubtitleBatch::Bilingual && m_selection.lists.texts.size() == 1) {
        for (const TextClip& clip : std::as_const(m_doc.project.texts)) {
            if (clip.id == m_selection.lists.texts.first())
                request.bilingual = !clip.subtitle.value(QLatin1String("bilingual")).toBool(false);
        }
    }
    if (usesAutomaticHighlights(request)) {
        QStringList ids;
        QStringList texts;
        for (const TextClip& clip : std::as_const(m_doc.project.texts)) {
            if (SubtitleListModel::isSubtitle(clip)) {
                ids.append(clip.id);
                texts.append(clip.text);
            }
        }
        // Every subtitle of the project is passed, not just the selected ones. Both lists grow
        // together, so the words at i belong to the id at i.
        const QList<QStringList> words = automaticSubtitleHighlights(texts, {});
        for (qsizetype i = 0; i < ids.size(); ++i)
            request.automaticHighlights.insert(ids.at(i), words.at(i));
    }
    Project candidate = m_doc.project;
    const int changed = applySubtitleBatch(candidate, request);
    // A batch that changes nothing makes no commit and leaves playback running.
    if (changed == 0)
        return 0;
    if (isPlaying())
        stopPlayback();
    return commit(std::move(candidate), QStringLiteral("字幕已更新"),
               EditCommit().refreshing(EditCommit::Refresh::Nothing))
        ? changed
        : 0;
}

} // namespace tesk
