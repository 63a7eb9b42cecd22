/*
 * Applies downloaded catalogue resources to the open project. applyResource queues a note of the
 * target, time and project, then starts the download; resourceReady takes the notes back and
 * passes on those that still fit the open project. applyDownloadedResource then finds the manifest
 * and files, and applyPreparedResource waits out a busy editor and sends the resource to the
 * method for its kind. Kinds applied directly are then recorded in the project library.
 * resourceReady and resourceFailed also move the restoring of library assets forward while a
 * project opens.
 */
#include "app/UiLanguage.h"
#include "editor/EditorController.h"
#include "editor/Resources/ResourceApplication.h"
#include "editor/Resources/TextDecoration.h"
#include "model/ProjectValidAfter.h"
#include "model/settings/GraphicStyle.h"
#include "services/Account.h"

#include <QJsonArray>
#include <QTimer>

namespace tesk {

namespace {

// A blocking media job holds the editor busy for a moment: an application waits this long and
// asks again.
constexpr int kBusyRetryMs = 60;

// The first key holds per-clip sound entries in the project library. The second is put into a
// manifest in memory to carry a fan-out's on or off decision to the sound methods.
const QString kAudioResources = QStringLiteral("audioResources");
const QString kDisablePreset = QStringLiteral("_disableAudioPreset");

} // namespace

// Works in two modes. With a target, or at most one selected item, it queues a single use and
// starts the download. With several selected items it calls itself once per item, each time with
// an explicit target, so the inner calls take the first mode.
void EditorController::applyResource(const QString& id, const QString& target, qlonglong time)
{
    // Stock video and audio are media-library items, whatever the caller aimed them at.
    for (const QString& kind : {QStringLiteral("video"), QStringLiteral("audio")}) {
        for (const QVariant& row : m_resources.entries(kind)) {
            if (row.toMap().value(QStringLiteral("id")).toString() == id) {
                addLibraryMedia(id, false, time, -1);
                return;
            }
        }
    }
    if (!m_doc.editing || m_doc.busy || !saveBeforeLibraryUse())
        return;
    const SelectionLists& selected = m_selection.lists;
    if (!target.isEmpty() || selected.clips.size() + selected.audio.size() + selected.texts.size() <= 1) {
        // Without a target, a selected text comes first, then a selected audio clip, then the
        // inspected clip. If none applies, the aim stays empty and the method for the resource's
        // kind decides what that means.
        QString aim = target;
        if (aim.isEmpty() && !selected.texts.isEmpty())
            aim = selected.texts.constFirst();
        else if (aim.isEmpty() && !selected.audio.isEmpty() && selected.audio.constFirst() < m_doc.project.music.size())
            aim = m_doc.project.music.at(selected.audio.constFirst()).id;
        else if (aim.isEmpty() && m_selection.focus.inspectedClip >= 0
            && m_selection.focus.inspectedClip < m_doc.project.clips.size())
            aim = m_doc.project.clips.at(m_selection.focus.inspectedClip).id;
        ResourceUse use;
        use.projectPath = m_doc.path;
        use.timelineId = m_doc.project.timelineId;
        use.target = aim;
        // Keeps the time as it was asked, even when negative. The repeat check runs before the
        // playhead is filled in below, so it does not see a playhead that has moved between two
        // presses.
        use.askedTime = time;
        // This reference holds only until the download call: resourceReady can take the entry out
        // of the map while that call runs.
        QList<ResourceUse>& pending = m_resourceState.pendingResourceUses[id];
        if (repeatedResourceUse(pending, use))
            return;
        // Set only during a fan-out. The decision is stored per resource and target, because the
        // download may end long after the loop has restored the batch value.
        if (m_resourceState.batchResourceDisable)
            m_resourceState.resourceIntents.insert(resourceIntentKey(id, aim), *m_resourceState.batchResourceDisable);
        use.time = time < 0 ? playhead() : time;
        // The client answers a resource that is complete in the cache during the call.
        pending.append(use);
        m_resources.download(id);
        return;
    }

    const std::optional<bool> outer = m_resourceState.batchResourceDisable;
    // Stays empty when the resource is not listed as an audio preset.
    QString slot;
    for (const QVariant& row : m_resources.entries(QStringLiteral("audiopreset"))) {
        const QVariantMap map = row.toMap();
        if (map.value(QStringLiteral("id")).toString() == id) {
            slot = map.value(QStringLiteral("subtype")).toString();
            break;
        }
    }
    // Indexes are turned into ids before anything is applied, since an application can finish
    // inside the loop and change the project. Indexes out of range are left out.
    QStringList clipIds;
    QStringList musicIds;
    for (const int index : selected.clips) {
        if (index >= 0 && index < m_doc.project.clips.size())
            clipIds.append(m_doc.project.clips.at(index).id);
    }
    for (const int index : selected.audio) {
        if (index >= 0 && index < m_doc.project.music.size())
            musicIds.append(m_doc.project.music.at(index).id);
    }
    // A copy, because the selection above is a live reference and applying a text resource selects
    // its target, which would change the list being walked.
    const QStringList texts = selected.texts;
    // One on or off answer is settled for the whole selection before the first clip changes. If
    // each clip toggled on its own state, a mixed selection would come out mixed again.
    m_resourceState.batchResourceDisable = batchRemovesPreset(m_doc.project, clipIds + musicIds, slot, id);
    for (const QString& clipId : clipIds + musicIds + texts)
        applyResource(id, clipId, time);
    m_resourceState.batchResourceDisable = outer;
}

// Clears every queue here that waits for this resource as well as the transfer itself, so a later
// download of the same id does not replay old requests. Local media uses stay, even if their item
// id is the same.
void EditorController::cancelResourceDownload(const QString& id)
{
    m_resources.cancelDownload(id);
    m_resourceState.pendingResourceUses.remove(id);
    dropResourceIntents(m_resourceState.resourceIntents, id);
    m_resourceState.pendingLibraryActions.remove(id);
    m_resourceState.libraryMedia.pending.removeIf(
        [&id](const LibraryUse& use) { return !use.local && use.itemId == id; });
}

void EditorController::applyDownloadedResource(const QString& id, const QString& target, qint64 time)
{
    QJsonObject manifest = m_resources.selectedManifest(id);
    const QString key = resourceIntentKey(id, target);
    // Taking the decision removes it, so it steers one application only. Inside the manifest it
    // also survives the wait for a busy editor, which passes the manifest on.
    if (m_resourceState.resourceIntents.contains(key))
        manifest.insert(kDisablePreset, m_resourceState.resourceIntents.take(key));
    if (manifest.isEmpty() || !m_doc.editing)
        return;
    // Filled with the local file for each path that the manifest names. If that fails, nothing is
    // applied and the user is told to download again.
    QMap<QString, QString> paths;
    if (!resourcePaths(
            manifest, [this, &id](const QString& path) { return m_resources.localFile(id, path); }, paths)) {
        emit error(QStringLiteral("资源缓存不完整，请重新下载"));
        return;
    }
    applyPreparedResource(manifest, target, time, paths);
}

void EditorController::applyPreparedResource(
    const QJsonObject& manifest, const QString& target, qint64 time, const QMap<QString, QString>& paths)
{
    if (m_doc.busy) {
        const QString projectPath = m_doc.path;
        const QString timelineId = m_doc.project.timelineId;
        // The capture copies the manifest, target and paths, although they are references here, so
        // they outlive this call. The timer belongs to the controller and does not fire after its
        // destruction. Each retry checks the busy state again, and the chain ends if editing stops
        // or another project or timeline is opened.
        QTimer::singleShot(kBusyRetryMs, this, [=, this] {
            if (m_doc.editing && m_doc.path == projectPath && m_doc.project.timelineId == timelineId)
                applyPreparedResource(manifest, target, time, paths);
        });
        return;
    }
    const QString id = manifest.value(QStringLiteral("id")).toString();
    // A break leads to the library record below, a return skips it. Methods that report failure
    // therefore leave no record, and the adjustment and media cases hand the work to another path
    // that does not come back here.
    switch (resourceDispatch(manifest.value(QStringLiteral("kind")).toString())) {
    case ResourceDispatch::SoundPreset:
        if (!applySoundPreset(manifest, target))
            return;
        break;
    case ResourceDispatch::Adjustment:
        // An adjustment resource becomes a filter layer through the same request path that library
        // actions use, including its search for a free filter lane.
        libraryAction(QVariantMap{{QStringLiteral("action"), QStringLiteral("commit")},
            {QStringLiteral("kind"), QStringLiteral("filter")}, {QStringLiteral("id"), id},
            {QStringLiteral("time"), time}});
        return;
    case ResourceDispatch::Media:
        addLibraryMedia(id, false, time, -1);
        return;
    case ResourceDispatch::Sticker:
        if (!applyStickerResource(manifest, time, paths))
            return;
        break;
    case ResourceDispatch::ClipEffect:
        if (!applyClipEffectResource(manifest, target, time))
            return;
        break;
    case ResourceDispatch::TextLook:
    case ResourceDispatch::TextDecoration:
        if (!applyTextResource(manifest, target, time))
            return;
        break;
    case ResourceDispatch::Transition:
        if (!applyTransitionResource(manifest, target))
            return;
        break;
    case ResourceDispatch::RecordOnly:
        break;
    }
    recordResource(manifest, paths);
}

// Adds the graphic first and then writes the motion and the name into it in place. It finds the
// new clip through the text selection, so it relies on addGraphicClip leaving that clip selected.
// No commit follows the change, so the signals are sent by hand.
bool EditorController::applyStickerResource(
    const QJsonObject& manifest, qint64 time, const QMap<QString, QString>& paths)
{
    const QJsonObject definition = manifest.value(QStringLiteral("definition")).toObject();
    const QString file = paths.value(definition.value(QStringLiteral("file")).toString());
    if (!addGraphicClip(QStringLiteral("sticker"), file.isEmpty() ? QUrl() : QUrl::fromLocalFile(file), time))
        return false;
    // Part of the step that added the sticker.
    const QString name = m_resources.name(manifest);
    for (TextClip& clip : m_doc.project.texts) {
        if (!m_selection.lists.texts.contains(clip.id))
            continue;
        applyStudioMotion(clip, manifest, name);
        clip.text = name;
    }
    emit changed();
    emit clipEffectsChanged();
    emit visualPropertiesChanged();
    return true;
}

bool EditorController::applyClipEffectResource(const QJsonObject& manifest, const QString& target, qint64 time)
{
    const QJsonObject definition = manifest.value(QStringLiteral("definition")).toObject();
    // A definition without a numeric type passes -1 on.
    if (!addClipEffect(definition.value(QStringLiteral("type")).toInt(-1), target, time))
        return false;
    const QString name = m_resources.name(manifest);
    // The effect just added is the selected one: it carries the resource's name and version.
    const auto label = [&](QJsonObject& visual) {
        // Qt's JSON getters return copies, so the changed entry is put back into the array and the
        // array back into the object; without both steps the label would be lost.
        QJsonArray effects = visual.value(QStringLiteral("clipEffects")).toArray();
        for (qsizetype i = 0; i < effects.size(); ++i) {
            QJsonObject entry = effects.at(i).toObject();
            if (entry.value(QStringLiteral("id")).toString() != m_effects.selected)
                continue;
            entry.insert(QStringLiteral("name"), name);
            entry.insert(QStringLiteral("resourceId"), manifest.value(QStringLiteral("id")).toString());
            entry.insert(QStringLiteral("resourceVersion"), manifest.value(QStringLiteral("version")).toString());
            entry.insert(QStringLiteral("resourceKind"), manifest.value(QStringLiteral("kind")).toString());
            effects.replace(i, entry);
        }
        visual.insert(QStringLiteral("clipEffects"), effects);
    };
    // The target id may belong to a media clip or to a text, so both lists are searched.
    for (Clip& clip : m_doc.project.clips) {
        if (clip.id == target)
            label(clip.transform.visual);
    }
    for (TextClip& clip : m_doc.project.texts) {
        if (clip.id == target)
            label(clip.transform.visual);
    }
    m_statusSource = manifest.value(QStringLiteral("kind")).toString() == QLatin1String("animation")
        ? QStringLiteral("已应用动画")
        : QStringLiteral("已应用特效");
    emit changed();
    emit clipEffectsChanged();
    return true;
}

// Makes sure that the right text is selected, then works on the selection. A target must be an
// existing text that is not a graphic; without a target a new text is added at the given time.
// Looks go through setTextProperties, while decorations are toggled on a copy and committed.
bool EditorController::applyTextResource(const QJsonObject& manifest, const QString& target, qint64 time)
{
    if (!target.isEmpty()) {
        const auto clip = std::find_if(m_doc.project.texts.cbegin(), m_doc.project.texts.cend(),
            [&](const TextClip& text) { return text.id == target; });
        if (clip == m_doc.project.texts.cend() || isGraphic(*clip))
            return false;
        selectTextClip(target, false);
    } else if (!addTextClip(translated(QStringLiteral("新建文本")), time, -1)) {
        return false;
    }
    const QJsonObject definition = manifest.value(QStringLiteral("definition")).toObject();
    if (resourceDispatch(manifest.value(QStringLiteral("kind")).toString()) == ResourceDispatch::TextLook)
        return setTextProperties(definition.value(QStringLiteral("properties")).toObject().toVariantMap());
    const QString name = m_resources.name(manifest);
    Project copy = m_doc.project;
    // One locked, busy or graphic clip in the selection refuses the decoration. The changes sit in
    // a copy, so clips already toggled in this loop are dropped with it.
    for (TextClip& clip : copy.texts) {
        if (!m_selection.lists.texts.contains(clip.id))
            continue;
        if (copy.textLaneLocked(clip.lane) || clipBusy(clip.id) || isGraphic(clip))
            return false;
        toggleTextDecoration(clip, manifest, name);
    }
    stopPlayback();
    if (!commitTextProject(copy))
        return false;
    emit textPreviewChanged();
    emit clipEffectsChanged();
    emit visualPropertiesChanged();
    return true;
}

bool EditorController::applySoundPreset(const QJsonObject& manifest, const QString& target)
{
    const SoundPreset preset = soundPreset(manifest);
    // Catalogue voices need a conversion or the undoing of one. False keeps the caller from
    // recording the resource, since at this point a conversion has at best been started.
    if (preset.slot == QLatin1String("voice") && preset.value.startsWith(QLatin1String("vc-"))) {
        applyCatalogueVoice(manifest, target, preset.value);
        return false;
    }
    // Stays unset for a single press and holds a value only when a fan-out has decided for the
    // whole selection.
    std::optional<bool> disable;
    if (manifest.contains(kDisablePreset))
        disable = manifest.value(kDisablePreset).toBool();
    Project copy = m_doc.project;
    if (!toggleSoundPreset(copy, manifest, target, disable, [this](const QString& id) { return clipBusy(id); })) {
        emit error(QStringLiteral("请选择未锁定且未在处理的音频或视频片段"));
        return false;
    }
    if (!validAfter(copy, m_doc.project)) {
        emit error(QStringLiteral("工程校验失败，无法应用声音效果"));
        return false;
    }
    // The clip under the playhead is looked up again: its sound changed.
    if (!commit(std::move(copy), {}, EditCommit().selecting([this] { m_transport.invalidateFrame(); })))
        return false;
    emit audioSettingsChanged();
    emit selectionChanged();
    return true;
}

// Converts the target's audio to a catalogue voice, or points the clip back to the audio it had
// before. The original is remembered in the clip's library entry, so a second press of the same
// voice undoes the first, and changing voices starts from the original again. Targets that cannot
// be converted are passed over without a message.
void EditorController::applyCatalogueVoice(const QJsonObject& manifest, const QString& target, const QString& mode)
{
    if (clipBusy(target))
        return;
    const QString id = manifest.value(QStringLiteral("id")).toString();
    // Tells which of the two clip lists holds the target; the track lookup, the undo and the clip
    // operation below all depend on it.
    bool music = false;
    QString assetId;
    int lane = 0;
    QJsonObject audioSettings;
    for (const MusicClip& clip : m_doc.project.music) {
        if (clip.id == target) {
            music = true;
            assetId = clip.assetId;
            lane = clip.lane;
            audioSettings = clip.audioSettings;
            break;
        }
    }
    if (!music) {
        const auto clip = std::find_if(m_doc.project.clips.cbegin(), m_doc.project.clips.cend(),
            [&](const Clip& candidate) { return candidate.id == target; });
        if (clip == m_doc.project.clips.cend())
            return;
        assetId = clip->assetId;
        lane = clip->lane;
        audioSettings = clip->audioSettings;
    }
    const Asset* asset = m_doc.project.asset(assetId);
    if (!asset || !asset->hasAudio || asset->stillImage || audioSettings.value(QStringLiteral("detached")).toBool()
        || m_doc.project.virtualAsset(assetId) || m_doc.project.track(music, lane).locked)
        return;
    QJsonObject resources = m_doc.project.library.value(kAudioResources).toObject();
    QJsonObject entry = resources.value(target).toObject();
    // The remembered original counts only while the clip still uses the conversion result. With
    // result B and base A, a clip on B can go back to A; once the clip uses C, the old entry is
    // ignored and C is the new source.
    const bool converted = entry.value(QStringLiteral("voiceResult")).toString() == assetId;
    const QString baseId = converted ? entry.value(QStringLiteral("voiceBase")).toString() : QString();
    const bool hasBase = !baseId.isEmpty() && m_doc.project.asset(baseId) != nullptr;
    // A fan-out's decision wins. Otherwise, pressing the voice that is already applied means
    // removal.
    const bool disable = manifest.contains(kDisablePreset)
        ? manifest.value(kDisablePreset).toBool()
        : hasBase && entry.value(QStringLiteral("voice")).toString() == id;
    if (disable) {
        if (!hasBase)
            return;
        Project copy = m_doc.project;
        // The timing data can name the source asset too; where it does, both must change together
        // or the clip would refer to two different sources.
        const auto pointBack = [&](QString& clipAsset, QJsonObject& timing) {
            clipAsset = baseId;
            if (timing.contains(QStringLiteral("sourceAsset")))
                timing.insert(QStringLiteral("sourceAsset"), baseId);
        };
        for (MusicClip& clip : copy.music) {
            if (music && clip.id == target)
                pointBack(clip.assetId, clip.timing);
        }
        for (Clip& clip : copy.clips) {
            if (!music && clip.id == target)
                pointBack(clip.assetId, clip.timing);
        }
        // Only the voice keys go; other sound settings kept in the clip's entry stay.
        entry.remove(QStringLiteral("voiceResult"));
        entry.remove(QStringLiteral("voiceBase"));
        entry.remove(QStringLiteral("voice"));
        resources.insert(target, entry);
        copy.library.insert(kAudioResources, resources);
        if (commit(std::move(copy)))
            emit audioSettingsChanged();
        return;
    }
    QString source = assetId;
    if (hasBase) {
        // Reached only when a fan-out asks for the voice to be on and this clip already has it, so
        // there is nothing to convert.
        if (entry.value(QStringLiteral("voice")).toString() == id)
            return;
        // Converting the original rather than the last result keeps voices from being stacked on
        // each other.
        source = baseId;
    }
    Account* account = Account::instance();
    if (!account || !account->requireLogin())
        return;
    if (const std::shared_ptr<ClipOperation> op
        = beginClipOperation(target, music, QStringLiteral("clone"), QStringLiteral("转换音色"))) {
        // The operation carries the voice and its source asset along with it, and both are set
        // before the service is started.
        op->voiceId = id;
        op->voiceBase = source;
        m_speechServices.startCloneSpeech(op, mode, {});
    }
}

// Writes straight into the current project rather than through a commit. A resource used again
// replaces its earlier record under the same id. The nested object is a copy, so it has to be
// inserted again after the change.
void EditorController::recordResource(const QJsonObject& manifest, const QMap<QString, QString>& paths)
{
    QJsonObject resources = m_doc.project.library.value(QStringLiteral("resources")).toObject();
    resources.insert(manifest.value(QStringLiteral("id")).toString(), resourceRecord(manifest, paths));
    m_doc.project.library.insert(QStringLiteral("resources"), resources);
    emit historyChanged();
}

// Serves two waiters in turn: the asset being restored while a project opens, then the uses queued
// by applyResource. When the delivered version is not the pinned one it returns early, before the
// queue is taken, so those uses are kept for the next answer.
void EditorController::resourceReady(const QString& resourceId)
{
    if (m_importState.batch.openingProject && !m_importState.batch.restoringAssetId.isEmpty()
        && m_importState.batch.batchIndex < m_importState.batch.batchAssets.size()) {
        Asset& entry = m_importState.batch.batchAssets[m_importState.batch.batchIndex];
        const QJsonObject library = m_doc.batch.library.value(entry.id).toObject();
        if (library.value(QStringLiteral("resourceId")).toString() == resourceId) {
            const QString wanted = library.value(QStringLiteral("resourceVersion")).toString();
            // A project that names no version takes the one delivered; asking again would answer
            // ready again, for ever. The pending uses wait for the pinned version.
            if (!wanted.isEmpty() && m_resources.deliveredVersion(resourceId) != wanted) {
                // Started from the event loop, not from inside this callback, since the client can
                // answer during the download call and would enter this method again.
                QTimer::singleShot(0, this, [this, resourceId, wanted] { m_resources.download(resourceId, wanted); });
                return;
            }
            const QString local
                = m_resources.localFile(resourceId, library.value(QStringLiteral("resourceFile")).toString());
            m_importState.batch.restoringAssetId.clear();
            if (local.isEmpty()) {
                // Without a local file the asset is passed over. Otherwise the index stays where
                // it is, so the next probe finds this asset with its new path.
                ++m_importState.batch.batchIndex;
            } else {
                entry.path = local;
                for (Asset& asset : m_doc.batch.assets)
                    if (asset.id == entry.id)
                        asset.path = local;
            }
            scheduleNextProbe();
        }
    }
    // The whole list leaves the map before any use is applied, so a use queued meanwhile goes into
    // a new list. Uses meant for another project or timeline are dropped, not kept.
    const QList<ResourceUse> uses = m_resourceState.pendingResourceUses.take(resourceId);
    for (const ResourceUse& use : uses) {
        if (!m_doc.editing)
            break;
        if (use.projectPath == m_doc.path && use.timelineId == m_doc.project.timelineId)
            applyDownloadedResource(resourceId, use.target, use.time);
    }
}

// While a project opens, a failed asset is skipped so that the opening goes on with the next one.
// Uses waiting for the resource are discarded, and the message is shown for them only if there
// were some.
void EditorController::resourceFailed(const QString& resourceId, const QString& message)
{
    if (m_importState.batch.openingProject && !m_importState.batch.restoringAssetId.isEmpty()
        && m_doc.batch.library.value(m_importState.batch.restoringAssetId)
                .toObject()
                .value(QStringLiteral("resourceId"))
                .toString()
            == resourceId) {
        m_importState.batch.restoringAssetId.clear();
        ++m_importState.batch.batchIndex;
        scheduleNextProbe();
        emit error(message);
    }
    // A fan-out's decision made for this download must not steer a later, unrelated press.
    dropResourceIntents(m_resourceState.resourceIntents, resourceId);
    if (!m_resourceState.pendingResourceUses.take(resourceId).isEmpty())
        emit error(message);
}

} // namespace tesk
