/*
 * Selects detected faces and bodies on a clip and edits their retouching. Each operation first
 * resolves the one selected clip, then the selected targets of the right kind at the playhead, and
 * changes a copy of the clip's `beautyObjects`. Those copies go back through `setBeautyObjects`,
 * which validates them before the clip transform is edited. The selection is kept with the id of
 * the clip it was made on, and a brush drag is bracketed by `beginBeautyStroke` and
 * `endBeautyStroke`, with the objects from its start kept between them.
 */
#include "editor/EditorController.h"

#include "editor/People/BeautyEditing.h"
#include "editor/People/BeautyPresets.h"
#include "model/settings/Beauty.h"

#include <cmath>

namespace tesk {

namespace {

const QLatin1String kFaces("faces");
const QLatin1String kBodies("bodies");

bool knownTool(const QString& tool)
{
    static const QStringList tools{QStringLiteral("slim"), QStringLiteral("smooth"), QStringLiteral("blemish"),
        QStringLiteral("stretch"), QStringLiteral("bodySlim"), QStringLiteral("scale")};
    return tools.contains(tool);
}

} // namespace

// With several clips selected the answer is -1 even though one of them has the focus; callers take
// -1 as nothing to edit.
int EditorController::beautyClipIndex() const
{
    const int index = m_selection.focus.selectedClip;
    if (m_selection.lists.clips.size() != 1 || index < 0 || index >= m_doc.project.clips.size())
        return -1;
    return index;
}

// A selection made on another clip is hidden here, not cleared, so ids of one clip are never
// matched against the targets of another.
QStringList EditorController::beautySelectionHere() const
{
    const int index = beautyClipIndex();
    if (index < 0 || m_people.beautySelectionClip != m_doc.project.clips.at(index).id)
        return {};
    return m_people.beautySelection;
}

QVariantList EditorController::beautyCatalog() const
{
    return tesk::beautyCatalog();
}

QVariantList EditorController::beautyTargets() const
{
    const int index = beautyClipIndex();
    if (index < 0)
        return {};
    return m_peopleWorkers.beautyTargets(m_doc.project, index, m_transport.playhead(), beautySelectionHere());
}

// Goes through the targets at the playhead, so a selected face that is not found at this time is
// left out and edits do not touch it. The order is that of the targets, not of the clicks, which
// matters where callers use `ids.first()`.
QStringList EditorController::selectedBeautyIds(const QString& kind) const
{
    QStringList ids;
    for (const QVariant& entry : beautyTargets()) {
        const beauty::Target target = entry.value<beauty::Target>();
        if (target.selected() && target.kind() == kind)
            ids.append(target.id());
    }
    return ids;
}

QVariantMap EditorController::beautyValues() const
{
    const int index = beautyClipIndex();
    if (index < 0)
        return {};
    const QJsonObject objects
        = m_doc.project.clips.at(index).transform.visual.value(QStringLiteral("beautyObjects")).toObject();
    QVariantMap shown;
    for (const QString& kind : {QString(kFaces), QString(kBodies)}) {
        const QStringList ids = selectedBeautyIds(kind);
        if (ids.isEmpty())
            continue;
        // With several targets of a kind selected, the first one's values stand for all of them.
        const QJsonObject values = objects.value(ids.first()).toObject().value(QStringLiteral("values")).toObject();
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            // A member can hold face and body values together; without this test a selected face
            // would also show the body values under its id.
            if (beauty::bodyKey(it.key()) == (kind == kBodies))
                shown.insert(it.key(), it.value().toVariant());
        }
    }
    return shown;
}

bool EditorController::selectBeautyObject(const QString& id, bool additive, const QString& kind)
{
    const QVariantList targets = beautyTargets();
    const bool found = std::any_of(targets.cbegin(), targets.cend(), [&](const QVariant& entry) {
        const beauty::Target target = entry.value<beauty::Target>();
        return target.id() == id && target.kind() == kind;
    });
    if (!found)
        return false;
    // A target was found, so there is a clip: `beautyTargets()` is empty when the index is -1, and
    // the index needs no second check.
    const QString clipId = m_doc.project.clips.at(beautyClipIndex()).id;
    // Entries of the previous clip go before the additive case below, which would otherwise add to
    // them.
    if (m_people.beautySelectionClip != clipId) {
        m_people.beautySelection.clear();
        m_people.beautySelectionClip = clipId;
    }
    // The kind is part of the entry, so a face and a body with the same id are selected
    // separately.
    const QString entry = beauty::selectionEntry(kind, id);
    // A plain click leaves this entry alone selected, while an additive one toggles it: with faces
    // 1 and 2 selected, an additive click on 1 leaves 2.
    if (!additive)
        m_people.beautySelection = QStringList{entry};
    else if (m_people.beautySelection.contains(entry))
        m_people.beautySelection.removeAll(entry);
    else
        m_people.beautySelection.append(entry);
    emit playerSelectionChanged();
    emit clipTransformChanged();
    return true;
}

void EditorController::clearBeautySelection()
{
    if (m_people.beautySelection.isEmpty())
        return;
    m_people.beautySelection.clear();
    m_people.beautySelectionClip.clear();
    emit playerSelectionChanged();
    emit clipTransformChanged();
}

QJsonObject EditorController::selectedBeautyObjects() const
{
    const int index = beautyClipIndex();
    return index < 0 ? QJsonObject()
                     : m_doc.project.clips.at(index).transform.visual.value(QStringLiteral("beautyObjects")).toObject();
}

bool EditorController::setBeautyObjects(const QJsonObject& objects)
{
    // Past the schema's limits the edit is refused quietly, before the transform edit would
    // say why.
    if (!validBeautyValue(QStringLiteral("beautyObjects"), objects))
        return false;
    return setClipTransform({{QStringLiteral("beautyObjects"), objects.toVariantMap()}});
}

bool EditorController::setBeautyValue(const QString& key, double value)
{
    // The finite test is needed beside the range test because a NaN compares false with 100 and
    // would pass it. Both -100 and 100 are accepted here.
    if (beautyClipIndex() < 0 || !std::isfinite(value) || std::abs(value) > 100)
        return false;
    // The key alone decides the kind, so with a face and a body selected a body key changes only
    // the body.
    const QStringList ids = selectedBeautyIds(beauty::bodyKey(key) ? kBodies : kFaces);
    if (ids.isEmpty())
        return false;
    return setBeautyObjects(beauty::withValue(selectedBeautyObjects(), ids, key, value));
}

bool EditorController::appendBeautyStroke(
    const QString& tool, double x, double y, double dx, double dy, double size, double strength, bool protect)
{
    if (!knownTool(tool) || beautyClipIndex() < 0)
        return false;
    const QStringList ids = selectedBeautyIds(beautyBodyTool(tool) ? kBodies : kFaces);
    if (ids.isEmpty())
        return false;
    // Trail tools build up along a drag, so each call adds to the current objects. The other tools
    // start again from the objects saved at the start of the drag, and each call replaces the
    // previous one's stroke. On a target with 2 strokes, three accepted calls in one drag leave 5
    // with "smooth" but 3 with "slim". Outside a drag every tool appends.
    const bool trail = tool == QLatin1String("smooth") || tool == QLatin1String("blemish");
    const QJsonObject base
        = m_people.beautyStrokeActive && !trail ? m_people.beautyStrokeBase : selectedBeautyObjects();
    const QJsonObject stroke{{QStringLiteral("tool"), tool}, {QStringLiteral("x"), x}, {QStringLiteral("y"), y},
        {QStringLiteral("dx"), dx}, {QStringLiteral("dy"), dy}, {QStringLiteral("size"), size},
        {QStringLiteral("strength"), strength}, {QStringLiteral("protect"), protect}};
    const std::optional<QJsonObject> objects = beauty::withStroke(base, ids, stroke);
    return objects && setBeautyObjects(*objects);
}

// Needs a matching `endBeautyStroke`: while the flag is set, tools other than the trail ones write
// from this saved base and drop whatever changed in the objects since.
void EditorController::beginBeautyStroke()
{
    m_people.beautyStrokeActive = true;
    m_people.beautyStrokeBase = selectedBeautyObjects();
    beginClipTransform();
}

void EditorController::endBeautyStroke()
{
    m_people.beautyStrokeActive = false;
    m_people.beautyStrokeBase = {};
    endClipTransform();
}

QVariantList EditorController::makeupStyles(const QString& category) const
{
    return beauty::makeupStyles(category);
}

bool EditorController::resetBeauty(const QString& kind)
{
    if (kind == QLatin1String("portrait")) {
        // Read before the patch is applied, since both the decision to run again and the enabled
        // test below depend on the settings as they were.
        const QVariantMap settings = clipTransform();
        const int mode = settings.value(QStringLiteral("portraitMode")).toInt();
        // Data already present under mode 0 is kept and only the other settings are reset. Any
        // other mode, or no data, clears it and asks for a new analysis.
        const bool rerun = mode != 0 || settings.value(QStringLiteral("portraitData")).toString().isEmpty();
        QVariantMap patch{{QStringLiteral("portraitMode"), 0}, {QStringLiteral("portraitInverted"), false},
            {QStringLiteral("portraitFeather"), 0}, {QStringLiteral("portraitExpand"), 0},
            {QStringLiteral("portraitOutlineType"), 0}, {QStringLiteral("portraitOutlineColor"), 16777215},
            {QStringLiteral("portraitOutlineSize"), 4}, {QStringLiteral("portraitOutlineOpacity"), 100}};
        if (rerun)
            patch.insert(QStringLiteral("portraitData"), QString());
        if (!setClipTransform(patch))
            return false;
        // Runs only once the patch was accepted. The patch does not touch `portraitEnabled`, so a
        // portrait that is off has its data cleared without an analysis being started.
        if (rerun && settings.value(QStringLiteral("portraitEnabled")).toBool())
            analyzePeople(false, true);
        return true;
    }
    if (kind != QLatin1String("beauty") && kind != QLatin1String("body"))
        return false;
    if (beautyClipIndex() < 0)
        return false;
    // "beauty" takes out the face part and "body" the body part, for every member of the clip and
    // not just the selected ones.
    return setBeautyObjects(beauty::withoutPart(selectedBeautyObjects(), kind == QLatin1String("body")));
}

QStringList EditorController::beautyPresets() const
{
    return beauty::presetNames(beauty::presetCards(m_userLibraries, QStringLiteral("beauty")));
}

QStringList EditorController::bodyPresets() const
{
    return beauty::presetNames(beauty::presetCards(m_userLibraries, QStringLiteral("body")));
}

bool EditorController::manageBeautyPreset(const QString& name, const QString& action, const QString& kind)
{
    if (kind != QLatin1String("beauty") && kind != QLatin1String("body"))
        return false;
    const bool body = kind == QLatin1String("body");
    QList<beauty::PresetCard> cards = beauty::presetCards(m_userLibraries, kind);
    const int found = beauty::presetIndex(cards, name);
    // Removing needs no clip or selection, so it is handled before the target check that "add" and
    // "apply" must pass.
    if (action == QLatin1String("remove")) {
        if (found < 0)
            return false;
        cards.removeAt(found);
        beauty::storePresetCards(m_userLibraries, kind, cards);
        emit beautyPresetsChanged();
        return true;
    }
    if (action != QLatin1String("add") && action != QLatin1String("apply"))
        return false;
    const QStringList ids = selectedBeautyIds(body ? kBodies : kFaces);
    if (ids.isEmpty())
        return false;
    const QJsonObject objects = selectedBeautyObjects();
    if (action == QLatin1String("add")) {
        // A name already taken is refused, not overwritten. It is looked up again because `found`
        // was searched with the untrimmed name: " Soft " misses the card "Soft", but `named` finds
        // it.
        const QString named = beauty::newPresetName(kind, name, cards);
        if (cards.size() >= beauty::kMaxPresetCards || beauty::presetIndex(cards, named) >= 0)
            return false;
        cards.append({named, beauty::presetSubset(objects.value(ids.first()).toObject(), body)});
        beauty::storePresetCards(m_userLibraries, kind, cards);
        emit beautyPresetsChanged();
        return true;
    }
    if (found < 0)
        return false;
    const QJsonObject part = beauty::presetSubset(cards.at(found).data, body);
    QJsonObject applied = objects;
    // Replaces the kind's whole part rather than merging it: a value the target has and the preset
    // lacks is gone afterwards, while the other kind's part stays. All targets go into one
    // `setBeautyObjects` call, so a refusal leaves none of them changed.
    for (const QString& id : ids)
        applied.insert(id, beauty::withPart(objects.value(id).toObject(), part, body));
    return setBeautyObjects(applied);
}

} // namespace tesk
