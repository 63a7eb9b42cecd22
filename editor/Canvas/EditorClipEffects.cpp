/*
 * Adds, moves, switches and removes the effects on clips and text clips, and lists them for the
 * interface. An edit looks its owner up by id as a Target, which holds a copy of the owner's
 * transform; the effect list inside it is changed, stored into a copy of the project and
 * committed. These commits leave announcing to the caller, so each method emits its own signals
 * afterwards. Effect times are stored on the owner's media clock, while placement works in
 * timeline time.
 */
#include "editor/EditorController.h"

#include "editor/Canvas/ClipEffectEdit.h"
#include "model/settings/ClipEffects.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariantMap>

#include <optional>

namespace tesk {

namespace {

const QString& effectsKey()
{
    static const QString key = QStringLiteral("clipEffects");
    return key;
}

// The clip or text clip that owns an effect list, as found in one project.
struct Target {
    QString id;
    // A copy: setEffects changes only this one until store writes it back.
    ClipTransform transform;
    // Stays 0 for a text clip, whose media clock starts with the text itself.
    qint64 mediaIn = 0;
    qint64 mediaLength = 0;
    qint64 timelineStart = 0;
    // The clip's lane (0 the main track); -100 minus the lane for a text clip.
    int laneCode = 0;
    bool laneLocked = false;
    bool isText = false;
    // Where the owner lies in the project's clips, or its texts when `isText`.
    int index = -1;

    // Returns a copy, so a change to the list needs setEffects. A missing list reads as empty.
    QJsonArray effects() const { return transform.visual.value(effectsKey()).toArray(); }
    void setEffects(const QJsonArray& effects) { transform.visual.insert(effectsKey(), effects); }
};

// Clips come first; a clip with the id whose asset is missing or holds only sound owns nothing,
// and then no text clip is asked.
Target target(const Project& project, const QString& id)
{
    // Returned as it stands, an empty id and index -1 mean "no owner", which editable and store
    // both check.
    Target found;
    for (int i = 0; i < project.clips.size(); ++i) {
        const Clip& clip = project.clips.at(i);
        if (clip.id != id)
            continue;
        const Asset* asset = project.asset(clip.assetId);
        if (!asset || asset->audioOnly)
            return found;
        found.id = clip.id;
        found.transform = clip.transform;
        found.mediaIn = clip.inMs;
        found.mediaLength = clip.length();
        found.timelineStart = project.startOf(i);
        found.laneCode = clip.lane;
        found.laneLocked = project.track(false, clip.lane).locked;
        found.index = i;
        return found;
    }
    for (int i = 0; i < project.texts.size(); ++i) {
        const TextClip& text = project.texts.at(i);
        if (text.id != id)
            continue;
        found.id = text.id;
        found.transform = text.transform;
        found.mediaLength = text.durationMs;
        found.timelineStart = text.startMs;
        // Text lane 2 gives -102, so text lanes cannot be confused with clip lanes, which count up
        // from 0.
        found.laneCode = -100 - text.lane;
        found.laneLocked = project.textLaneLocked(text.lane);
        found.isText = true;
        found.index = i;
        return found;
    }
    return found;
}

// Writes the owner back into `project`, the project it was found in (or a copy of it).
void store(Project& project, const Target& owner)
{
    // Uses the position found earlier, so the clips and texts must not have been added to, removed
    // or reordered since target ran.
    if (owner.index < 0)
        return;
    if (owner.isText)
        project.texts[owner.index].transform = owner.transform;
    else
        project.clips[owner.index].transform = owner.transform;
}

// What an edit of an owner's effects asks before anything else.
bool editable(const Target& owner, bool ownerBusy)
{
    return !owner.id.isEmpty() && !owner.laneLocked && !ownerBusy;
}

// An entry an edit may change: its owner, the owner's list and where the entry lies in it.
struct EditedEffect {
    Target owner;
    QJsonArray effects;
    int index = -1;
};

// The common entry check of the edits below. It hands back copies and changes nothing; no value
// means that the edit is refused.
std::optional<EditedEffect> editedEffect(
    const EditorController& editor, const Project& project, const QString& clipId, const QString& effectId)
{
    if (!editor.isEditing() || editor.isBusy())
        return std::nullopt;
    EditedEffect edited{target(project, clipId), {}, -1};
    if (!editable(edited.owner, editor.clipBusy(edited.owner.id)))
        return std::nullopt;
    edited.effects = edited.owner.effects();
    edited.index = clipfx::findEffect(edited.effects, effectId);
    if (edited.index < 0)
        return std::nullopt;
    return edited;
}

} // namespace

QVariantList EditorController::clipEffectCatalog() const
{
    QVariantList rows;
    // Animations are listed before effects. Each row keeps its own fields and gains "type" and
    // "name", copied from the metadata and the title.
    for (const QString& kind : {QStringLiteral("animation"), QStringLiteral("effect")}) {
        for (const QVariant& item : m_resources.entries(kind)) {
            QVariantMap row = item.toMap();
            const QVariantMap metadata = row.value(QStringLiteral("metadata")).toMap();
            row.insert(QStringLiteral("type"), metadata.value(QStringLiteral("effectType")));
            row.insert(QStringLiteral("name"), row.value(QStringLiteral("title")));
            rows.append(row);
        }
    }
    return rows;
}

QVariantMap EditorController::clipEffectPlacement(
    const QString& clipId, qlonglong position, double snapDistance, int type) const
{
    const Target owner = target(m_doc.project, clipId);
    // The refused case is an empty map, without the "valid" key that a usable placement carries.
    if (m_doc.busy || !editable(owner, clipBusy(owner.id)) || owner.mediaLength <= 0)
        return {};
    const clipfx::Spot spot
        = clipfx::placeEffect({owner.timelineStart, owner.mediaLength}, playhead(), position, snapDistance, type);
    return {{QStringLiteral("valid"), true}, {QStringLiteral("start"), spot.start},
        {QStringLiteral("length"), spot.length}, {QStringLiteral("lane"), owner.laneCode},
        {QStringLiteral("previewLane"), owner.laneCode}, {QStringLiteral("audio"), false},
        {QStringLiteral("text"), owner.isText}, {QStringLiteral("clipId"), clipId},
        {QStringLiteral("snapped"), spot.snapped}};
}

bool EditorController::addClipEffect(int type, const QString& clipId, qlonglong position)
{
    if (!m_doc.editing || m_doc.busy || !clipfx::effectTypeKnown(type))
        return false;
    QStringList owners;
    // A given id is the only owner; otherwise the effect goes to every selected clip and then to
    // every selected text.
    if (!clipId.isEmpty()) {
        owners.append(clipId);
    } else {
        for (const int index : selectedClipIndexList()) {
            if (index >= 0 && index < m_doc.project.clips.size())
                owners.append(m_doc.project.clips.at(index).id);
        }
        owners.append(selectedTextIdList());
    }
    if (owners.isEmpty())
        return false;
    // All owners are changed in this one copy, so a refusal halfway through leaves the project
    // untouched and success is a single commit.
    Project candidate = m_doc.project;
    QString newest;
    bool namedText = false;
    for (const QString& id : owners) {
        // Looked up in the candidate, so the effects added earlier in this loop are counted.
        Target owner = target(candidate, id);
        if (!editable(owner, clipBusy(owner.id)) || owner.mediaLength <= 0)
            return false;
        QJsonArray effects = owner.effects();
        if (effects.size() >= kMaxClipEffects)
            return false;
        const clipfx::Spot spot
            = clipfx::placeEffect({owner.timelineStart, owner.mediaLength}, playhead(), position, 0, type);
        // From timeline to media time: with the owner starting at 5000 and its media at 2000, a
        // spot at 5300 is stored as 2300.
        const QJsonObject entry
            = clipfx::newEffectEntry(type, spot.start - owner.timelineStart + owner.mediaIn, spot.length);
        // With several owners the last one's entry ends up as the selected effect.
        newest = entry.value(QLatin1String("id")).toString();
        effects.append(entry);
        owner.setEffects(effects);
        store(candidate, owner);
        namedText = owner.isText;
    }
    // Runs after the commit and searches the live project, because selectClip needs an index and
    // the caller gave an id. When the selection supplied the owners, it is left as it is.
    const auto selectOwner = [this, clipId, namedText] {
        if (clipId.isEmpty())
            return;
        if (namedText) {
            selectTextClip(clipId, false);
            return;
        }
        for (int i = 0; i < m_doc.project.clips.size(); ++i) {
            if (m_doc.project.clips.at(i).id == clipId) {
                selectClip(i, false);
                return;
            }
        }
    };
    if (!commit(std::move(candidate), {},
            EditCommit().refreshing(EditCommit::Refresh::Nothing).announcing(EditCommit::Announce::Caller)))
        return false;
    selectOwner();
    // Set before the signals, so that listeners already read the new selection.
    m_effects.selected = newest;
    emit visualPropertiesChanged();
    emit changed();
    emit clipEffectsChanged();
    return true;
}

bool EditorController::editClipEffect(
    const QString& clipId, const QString& effectId, qlonglong start, qlonglong end, bool remove)
{
    std::optional<EditedEffect> edited = editedEffect(*this, m_doc.project, clipId, effectId);
    if (!edited)
        return false;
    // Taken from the same project state in which the owner was found, so the owner's index still
    // fits.
    Project candidate = m_doc.project;
    Target& owner = edited->owner;
    QJsonArray& effects = edited->effects;
    const int index = edited->index;
    // Removal ignores start and end.
    if (remove) {
        effects.removeAt(index);
    } else {
        // The range is checked against the owner's length, not its place on the timeline;
        // setEffectRange is then given the media start as well.
        if (!clipfx::rangeFits(start, end, owner.mediaLength, candidate.canvasFrameRate))
            return false;
        QJsonObject entry = effects.at(index).toObject();
        clipfx::setEffectRange(entry, start, end, owner.mediaIn);
        effects.replace(index, entry);
    }
    owner.setEffects(effects);
    store(candidate, owner);
    // Playback stops only once the edit has passed its checks.
    if (isPlaying())
        stopPlayback();
    // Inside a drag only the first step records an undo point; the drag's end announces
    // `changed`, which brings the history along.
    const bool recording = !(m_canvas.transformDragActive && m_canvas.transformDragRecorded);
    if (!commit(std::move(candidate), {},
            EditCommit().refreshing(EditCommit::Refresh::Nothing).announcing(EditCommit::Announce::Caller).inGesture()))
        return false;
    // The selection must not keep the id of an effect that is gone.
    if (remove && m_effects.selected == effectId)
        m_effects.selected.clear();
    emit visualPropertiesChanged();
    // Only a text clip's effects change the drawn text.
    if (owner.isText)
        emit textPreviewChanged();
    // Outside a drag everything is announced; the first recorded step of a drag announces just the
    // history, and later steps neither.
    if (!m_canvas.transformDragActive)
        emit changed();
    else if (recording)
        emit historyChanged();
    emit clipEffectsChanged();
    return true;
}

bool EditorController::setClipEffectEnabled(const QString& clipId, const QString& effectId, bool enabled)
{
    std::optional<EditedEffect> edited = editedEffect(*this, m_doc.project, clipId, effectId);
    if (!edited)
        return false;
    Target& owner = edited->owner;
    QJsonArray& effects = edited->effects;
    const int index = edited->index;
    QJsonObject entry = effects.at(index).toObject();
    // Already in the wanted state: reported as success, with no commit and no signals.
    if (clipfx::effectEnabled(entry) == enabled)
        return true;
    entry.insert(QStringLiteral("enabled"), enabled);
    effects.replace(index, entry);
    owner.setEffects(effects);
    Project candidate = m_doc.project;
    store(candidate, owner);
    if (!commit(std::move(candidate), {},
            EditCommit().refreshing(EditCommit::Refresh::Nothing).announcing(EditCommit::Announce::Caller)))
        return false;
    // Switching an effect off also deselects it, while switching it on selects nothing.
    if (!enabled && m_effects.selected == effectId)
        m_effects.selected.clear();
    emit visualPropertiesChanged();
    emit changed();
    emit clipEffectsChanged();
    return true;
}

namespace {

// The effect list the inspector shows: the one selected text clip's, else the inspected clip's.
struct InspectedEffects {
    QJsonArray effects;
    QString ownerId;
    qint64 mediaIn = 0;
    qint64 length = 0;
};

std::optional<InspectedEffects> inspectedEffects(const Project& project, const QStringList& texts, int clipIndex)
{
    // Only a single selected text counts; with none, with several, or with an id the project does
    // not know, the inspected clip is used.
    if (texts.size() == 1) {
        for (const TextClip& text : project.texts) {
            if (text.id == texts.first())
                return InspectedEffects{
                    text.transform.visual.value(effectsKey()).toArray(), text.id, 0, text.durationMs};
        }
    }
    // The inspected index may be -1 or out of date, which then shows no effects.
    if (clipIndex < 0 || clipIndex >= project.clips.size())
        return std::nullopt;
    const Clip& clip = project.clips.at(clipIndex);
    return InspectedEffects{clip.transform.visual.value(effectsKey()).toArray(), clip.id, clip.inMs, clip.length()};
}

} // namespace

QVariantList EditorController::appliedClipEffects() const
{
    const std::optional<InspectedEffects> shown
        = inspectedEffects(m_doc.project, selectedTextIdList(), m_selection.focus.inspectedClip);
    return shown ? clipfx::appliedEffects(shown->effects, shown->ownerId, shown->mediaIn, shown->length)
                 : QVariantList();
}

QAbstractListModel* EditorController::clipEffectRows()
{
    // The model is a member of the controller, so the caller must not delete it.
    return &m_effects.rows;
}

void EditorController::refreshClipEffectRows()
{
    const std::optional<InspectedEffects> shown
        = inspectedEffects(m_doc.project, selectedTextIdList(), m_selection.focus.inspectedClip);
    // With nothing inspected the rows are emptied, so that no effects of an earlier owner stay
    // listed.
    m_effects.rows.setEffects(shown
            ? clipfx::appliedEffectRows(shown->effects, shown->ownerId, shown->mediaIn, shown->length)
            : QList<clipfx::AppliedEffect>());
}

} // namespace tesk
