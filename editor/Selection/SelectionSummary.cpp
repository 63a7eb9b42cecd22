/*
 * Boils a selection of video clips, audio clips and texts down to counts, flags and a volume that
 * tell what can be edited together. summarizeSelection resolves the lists to pointers, presets the
 * flags that depend on the counts, then runs one pass per kind of item over the same summary,
 * where a single item that does not fit clears a flag. SelectionSummary::pages picks the inspector
 * tabs from the finished flags, and toMap hands the summary out by name. The lock test and the
 * volume change work from the lists directly and need no summary.
 */
#include "editor/Selection/SelectionSummary.h"

#include "app/UiLanguage.h"
#include "model/settings/GraphicStyle.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

// Counts a flag as set for a JSON true alone; a missing key, the number 1 or the string "true"
// reads as unset.
bool flagSet(const QJsonObject& document, const QString& key)
{
    const QJsonValue value = document.value(key);
    return value.isBool() && value.toBool();
}

bool detachedSound(const QJsonObject& audioSettings)
{
    return flagSet(audioSettings, QStringLiteral("detached"));
}

// The mask shapes of a clip as (id, type) pairs, the part that must agree.
QList<QPair<QString, QString>> maskShapes(const Clip& clip, const QString& key)
{
    // Shapes are collected in document order and compared as whole lists, so the same shapes in
    // another order do not agree. Position, size or other values of a shape play no part.
    QList<QPair<QString, QString>> shapes;
    const QJsonArray list = clip.transform.visual.value(key).toArray();
    for (const QJsonValue& entry : list) {
        const QJsonObject shape = entry.toObject();
        // The id goes through QVariant so that a numeric id also becomes text;
        // QJsonValue::toString would give an empty string for it.
        shapes.append(
            {shape.value(QStringLiteral("id")).toVariant().toString(), shape.value(QStringLiteral("type")).toString()});
    }
    return shapes;
}

// A lane outside the text tracks counts as unlocked, and the range test has to come before at().
bool lockedText(const Project& project, const TextClip& clip)
{
    return clip.lane >= 0 && clip.lane < project.textTracks.size() && project.textTracks.at(clip.lane).locked;
}

// The id stays untranslated, since it identifies the page; the label alone goes through
// translated().
InspectorPage page(const char* id, const QString& label)
{
    return {QLatin1String(id), translated(label)};
}

// The selected items the project holds.
struct SelectedItems {
    QList<const Clip*> clips;
    QList<const MusicClip*> audio;
    QList<const TextClip*> texts;
};

// Indices outside the project are skipped. Clips and audio keep the order of the selection lists,
// which decides whose volume and masks serve as the reference, while texts come in project order.
// The pointers reach into the project's own lists, so they hold as long as the project is neither
// changed nor destroyed.
SelectedItems selectedItems(const Project& project, const SelectionLists& lists)
{
    SelectedItems selected;
    for (int index : lists.clips) {
        if (index >= 0 && index < project.clips.size())
            selected.clips.append(&project.clips.at(index));
    }
    for (int index : lists.audio) {
        if (index >= 0 && index < project.music.size())
            selected.audio.append(&project.music.at(index));
    }
    if (lists.texts.isEmpty())
        return selected;
    const QSet<QString> ids(lists.texts.cbegin(), lists.texts.cend());
    for (const TextClip& clip : project.texts) {
        if (ids.contains(clip.id))
            selected.texts.append(&clip);
    }
    return selected;
}

// Where the background work on the selected video clips stands.
struct ClipWork {
    bool onLockedTrack = false;
    // Every busy clip's work is visual processing.
    bool onlyVisualProcessing = true;
};

// What the selected video clips decide: their kinds, their masks, their sound and their grouping.
ClipWork summarizeClips(const Project& project, const QList<const Clip*>& clips, bool clipsOnly,
    const SelectionSummaryContext& context, SelectionSummary* summary)
{
    // These three begin at clipsOnly and the loop can just clear them, so with a text or an audio
    // clip in the selection they stay false whatever the clips are.
    summary->videoOnly = clipsOnly;
    summary->adjustmentOnly = clipsOnly;
    summary->filterOnly = clipsOnly;
    summary->maskCompatible = !clips.isEmpty();
    // The first clip's shapes are the reference for the others; a single clip agrees with itself
    // and stays mask compatible.
    const QList<QPair<QString, QString>> firstShapes
        = clips.isEmpty() ? QList<QPair<QString, QString>>() : maskShapes(*clips.constFirst(), context.maskKey);
    ClipWork work;
    for (const Clip* clip : clips) {
        const Asset* asset = project.asset(clip->assetId);
        const bool compound = project.virtualAsset(clip->assetId);
        const bool adjustment = clip->adjustmentLayer();
        const bool filter = clip->filterLayer();
        if (!asset || asset->stillImage || asset->audioOnly || !clip->codeAnimation.isEmpty())
            summary->videoOnly = false;
        summary->adjustmentOnly = summary->adjustmentOnly && adjustment;
        summary->filterOnly = summary->filterOnly && filter;
        summary->hasAdjustment = summary->hasAdjustment || adjustment;
        summary->hasFilter = summary->hasFilter || filter;
        summary->hasCompound = summary->hasCompound || compound;
        summary->grouped = summary->grouped || !clip->groupId.isEmpty();
        if (project.track(false, clip->lane).locked)
            work.onLockedTrack = true;
        const QString kind = context.operationKinds.value(clip->id);
        // The contains() test matters: value() gives an empty string for a clip without an
        // operation, which would otherwise pass for a different kind of work.
        if (context.operationKinds.contains(clip->id) && kind != QLatin1String("visualProcessing"))
            work.onlyVisualProcessing = false;
        if (summary->maskCompatible && maskShapes(*clip, context.maskKey) != firstShapes)
            summary->maskCompatible = false;
        // Without usable sound both flags go, and no later clip can bring them back. A compound
        // clip with sound loses the audio parameters but keeps its volume.
        if (!asset || !asset->hasAudio || asset->stillImage || detachedSound(clip->audioSettings)) {
            summary->volumeSupported = false;
            summary->audioParameters = false;
        } else if (compound) {
            summary->audioParameters = false;
        }
    }
    // A filter selection must also consist of adjustment layers. This waits until after the loop
    // because adjustmentOnly is not final before the last clip.
    summary->filterOnly = summary->filterOnly && summary->adjustmentOnly;
    return work;
}

// What the selected audio clips decide: their sound and their grouping.
void summarizeAudio(const Project& project, const QList<const MusicClip*>& audio, SelectionSummary* summary)
{
    for (const MusicClip* clip : audio) {
        const Asset* asset = project.asset(clip->assetId);
        summary->grouped = summary->grouped || !clip->groupId.isEmpty();
        // Unlike in the video pass, a still image asset here costs the audio parameters but not
        // the volume.
        if (!asset || !asset->hasAudio || detachedSound(clip->audioSettings)) {
            summary->volumeSupported = false;
            summary->audioParameters = false;
        } else if (asset->stillImage || project.virtualAsset(clip->assetId)) {
            summary->audioParameters = false;
        }
    }
}

// What the selected texts decide: graphics, subtitles and their grouping.
void summarizeTexts(const QList<const TextClip*>& texts, bool textsOnly, SelectionSummary* summary)
{
    summary->graphicOnly = textsOnly;
    summary->subtitleOnly = textsOnly;
    for (const TextClip* clip : texts) {
        const bool graphic = isGraphic(*clip);
        summary->hasGraphic = summary->hasGraphic || graphic;
        summary->graphicOnly = summary->graphicOnly && graphic;
        const bool subtitle
            = flagSet(clip->subtitle, QStringLiteral("auto")) || flagSet(clip->subtitle, QStringLiteral("imported"));
        // A graphic rules out subtitleOnly even if its subtitle flags are set.
        summary->subtitleOnly = summary->subtitleOnly && !graphic && subtitle;
        summary->grouped = summary->grouped || !clip->groupId.isEmpty();
    }
}

// The first selected video or audio clip's volume, and whether another clip's differs.
void summarizeVolume(const SelectedItems& selected, SelectionSummary* summary)
{
    // Video clips take precedence over audio clips as the source of the volume; with neither, the
    // field keeps its default.
    if (!selected.clips.isEmpty())
        summary->volume = selected.clips.constFirst()->volume;
    else if (!selected.audio.isEmpty())
        summary->volume = selected.audio.constFirst()->volume;
    const double volume = summary->volume;
    // Each clip is measured against the first one, not against its neighbour, so two clips that
    // both lie within the tolerance of the first do not count as mixed, even if they are further
    // apart from each other.
    const auto differs = [volume](const auto* clip) { return std::abs(clip->volume - volume) > kVolumeTolerance; };
    summary->mixedVolume = std::any_of(selected.clips.cbegin(), selected.clips.cend(), differs)
        || std::any_of(selected.audio.cbegin(), selected.audio.cend(), differs);
}

} // namespace

QVariantMap InspectorPage::toMap() const
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("label"), label}};
}

// The order of the cases below carries the logic: each return relies on the earlier ones having
// dealt with filters, adjustments and multiple selections. An empty list means that the selection
// has no tabs.
QList<InspectorPage> SelectionSummary::pages() const
{
    const bool multi = count() > 1;
    // Texts beside video clips or graphics, or compounds beside video clips, share only their
    // placement: that has no tabs.
    const bool sharedTransformOnly = multi && audioCount == 0
        && ((textCount > 0 && !hasAdjustment && (videoCount > 0 || (hasGraphic && !graphicOnly)))
            || (videoCount > 0 && hasCompound && !hasAdjustment));
    // A clip and a text together set sharedTransformOnly, which turns off both textOnly and clips.
    // As texts also clear audioParameters, that selection falls through to the empty list. Two
    // graphics have graphicOnly set, so they are not caught and get the graphic page.
    const bool textOnly = !sharedTransformOnly && textCount > 0 && videoCount == 0 && audioCount == 0;
    const bool clips
        = !hasFilter && !sharedTransformOnly && transformSupported && !(multi && hasCompound && hasAdjustment);
    const bool commonAudio = multi && audioParameters;
    const InspectorPage picture = page("picture", QStringLiteral("画面"));
    const InspectorPage audio = page("audio", QStringLiteral("音频"));
    const InspectorPage speed = page("speed", QStringLiteral("变速"));
    const InspectorPage animation = page("animation", QStringLiteral("动画"));
    const InspectorPage effects = page("effects", QStringLiteral("特效"));
    const InspectorPage grading = page("grading", QStringLiteral("调整"));
    const InspectorPage tracking = page("tracking", QStringLiteral("跟踪"));

    // Must precede the hasFilter test, which also holds for a pure filter selection and would
    // leave it without tabs.
    if (filterOnly)
        return {page("filter", QStringLiteral("滤镜"))};
    if (hasFilter)
        return {};
    // One adjustment layer among several items is enough to reduce the tabs to grading.
    if (adjustmentOnly || (multi && hasAdjustment))
        return {grading};
    // Holds for a single clip. Placed ahead of the general video case, which would offer speed and
    // leave out the code page.
    if (codeAnimationOnly)
        return {picture, animation, effects, grading, page("code", QStringLiteral("代码动画"))};
    if (multi && clips)
        return commonAudio ? QList<InspectorPage>{picture, grading, audio} : QList<InspectorPage>{picture, grading};
    // Reached by several audio clips, or by video and audio clips together, when every one of them
    // supports the audio parameters.
    if (commonAudio)
        return {audio};
    if (multi && textOnly)
        return {graphicOnly ? page("graphic", QStringLiteral("图形")) : page("text", QStringLiteral("文本"))};
    // From here on the selection is no longer a multiple one, so the remaining cases describe a
    // single item.
    if (multi)
        return {};
    if (textOnly && graphicOnly)
        return {page("graphic", QStringLiteral("图形")), animation, tracking};
    if (textOnly) {
        QList<InspectorPage> text{
            page("text", QStringLiteral("文本")), animation, tracking, page("speech", QStringLiteral("朗读"))};
        if (subtitleOnly)
            text.prepend(page("subtitle", QStringLiteral("字幕")));
        return text;
    }
    if (audioCount == 1)
        return {audio, speed};
    if (!clips)
        return {};
    QList<InspectorPage> video{picture};
    // videoOnly is false for stills, so a single image gets the picture page without an audio
    // page.
    if (videoOnly)
        video.append(audio);
    return video + QList<InspectorPage>{speed, animation, effects, grading};
}

QVariantMap SelectionSummary::toMap() const
{
    return {
        {QStringLiteral("videoCount"), videoCount},
        {QStringLiteral("audioCount"), audioCount},
        {QStringLiteral("textCount"), textCount},
        {QStringLiteral("count"), count()},
        {QStringLiteral("transformSupported"), transformSupported},
        {QStringLiteral("videoOnly"), videoOnly},
        {QStringLiteral("adjustmentOnly"), adjustmentOnly},
        {QStringLiteral("filterOnly"), filterOnly},
        {QStringLiteral("hasAdjustment"), hasAdjustment},
        {QStringLiteral("hasFilter"), hasFilter},
        {QStringLiteral("hasCompound"), hasCompound},
        {QStringLiteral("codeAnimationOnly"), codeAnimationOnly},
        {QStringLiteral("graphicOnly"), graphicOnly},
        {QStringLiteral("hasGraphic"), hasGraphic},
        {QStringLiteral("subtitleOnly"), subtitleOnly},
        {QStringLiteral("maskCompatible"), maskCompatible},
        {QStringLiteral("grouped"), grouped},
        {QStringLiteral("volumeSupported"), volumeSupported},
        {QStringLiteral("audioParameters"), audioParameters},
        {QStringLiteral("locked"), locked},
        {QStringLiteral("processing"), processing},
        {QStringLiteral("visualProcessingOnly"), visualProcessingOnly},
        {QStringLiteral("volume"), volume},
        {QStringLiteral("mixedVolume"), mixedVolume},
    };
}

// The presets must be in place before the three passes, because those clear volumeSupported and
// audioParameters but do not set them. One clip with sound beside one without starts with both
// true and ends with both false.
SelectionSummary summarizeSelection(
    const Project& project, const SelectionLists& lists, const SelectionSummaryContext& context)
{
    const SelectedItems selected = selectedItems(project, lists);
    SelectionSummary summary;
    summary.videoCount = int(selected.clips.size());
    summary.audioCount = int(selected.audio.size());
    summary.textCount = int(lists.texts.size());
    const bool clipsOnly = summary.videoCount > 0 && summary.audioCount == 0 && summary.textCount == 0;
    const bool textsOnly = summary.textCount > 0 && summary.videoCount == 0 && summary.audioCount == 0;
    summary.transformSupported = clipsOnly;
    // clipsOnly guarantees at least one resolved clip, which constFirst() needs.
    summary.codeAnimationOnly
        = clipsOnly && summary.videoCount == 1 && !selected.clips.constFirst()->codeAnimation.isEmpty();
    summary.volumeSupported = summary.videoCount > 0 || summary.audioCount > 0;
    summary.audioParameters = summary.volumeSupported && summary.textCount == 0;

    const ClipWork work = summarizeClips(project, selected.clips, clipsOnly, context, &summary);
    summarizeAudio(project, selected.audio, &summary);
    summarizeTexts(selected.texts, textsOnly, &summary);
    // Texts have no volume, so one text withdraws the control for the whole selection; the volume
    // of the clips is still filled in below.
    if (summary.textCount > 0)
        summary.volumeSupported = false;
    summary.locked = selectionLocked(project, lists, context.busy);
    summary.processing = context.busy;
    // onlyVisualProcessing is also true when no clip is being worked on, hence the test for busy.
    // Selected texts do not stand in the way, but an audio clip or a locked video track does.
    summary.visualProcessingOnly
        = context.busy && summary.audioCount == 0 && !work.onLockedTrack && work.onlyVisualProcessing;
    summarizeVolume(selected, &summary);
    return summary;
}

// Busy locks everything, even an empty selection. Otherwise one item on a locked lane locks the
// whole selection, and indices or ids the project does not hold are ignored.
bool selectionLocked(const Project& project, const SelectionLists& lists, bool busy)
{
    if (busy)
        return true;
    for (int index : lists.clips) {
        if (index >= 0 && index < project.clips.size() && project.track(false, project.clips.at(index).lane).locked)
            return true;
    }
    for (int index : lists.audio) {
        if (index >= 0 && index < project.music.size() && project.track(true, project.music.at(index).lane).locked)
            return true;
    }
    if (lists.texts.isEmpty())
        return false;
    const QSet<QString> ids(lists.texts.cbegin(), lists.texts.cend());
    return std::any_of(project.texts.cbegin(), project.texts.cend(),
        [&](const TextClip& clip) { return ids.contains(clip.id) && lockedText(project, clip); });
}

// Both 0 and kMaxSelectionVolume are accepted; negative values, NaN and infinities are not.
// withSelectionVolume stores what it is given, so the range test lies here.
bool acceptableVolume(double volume)
{
    return std::isfinite(volume) && volume >= 0.0 && volume <= kMaxSelectionVolume;
}

// Works on a copy and leaves the given project as it was; selected texts are not touched. Setting
// 0.5 on clips at 1.0 and 0.5 writes the first one alone.
Project withSelectionVolume(const Project& project, const SelectionLists& lists, double volume)
{
    Project result = project;
    for (int index : lists.clips) {
        // Reading through at() first avoids the non-const operator[], which would detach a shared
        // Qt list even when no volume changes.
        if (index >= 0 && index < result.clips.size() && result.clips.at(index).volume != volume)
            result.clips[index].volume = volume;
    }
    for (int index : lists.audio) {
        if (index >= 0 && index < result.music.size() && result.music.at(index).volume != volume)
            result.music[index].volume = volume;
    }
    return result;
}

} // namespace tesk
