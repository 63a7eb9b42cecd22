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
    QList<QPair<QString, QString>> shapes;
    const QJsonArray list = clip.transform.visual.value(key).toArray();
    for (const QJsonValue& entry : list) {
        const QJsonObject shape = entry.toObject();
        shapes.append(
            {shape.value(QStringLiteral("id")).toVariant().toString(), shape.value(QStringLiteral("type")).toString()});
    }
    return shapes;
}

bool lockedText(const Project& project, const TextClip& clip)
{
    return clip.lane >= 0 && clip.lane < project.textTracks.size() && project.textTracks.at(clip.lane).locked;
}

InspectorPage page(const char* id, const QString& label)
{
    return {QLatin1String(id), translated(label)};
}

} // namespace

QVariantMap InspectorPage::toMap() const
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("label"), label}};
}

QList<InspectorPage> SelectionSummary::pages() const
{
    const bool multi = count() > 1;
    // Texts beside video clips or graphics, or compounds beside video clips, share only their
    // placement: that has no tabs.
    const bool sharedTransformOnly = multi && audioCount == 0
        && ((textCount > 0 && !hasAdjustment && (videoCount > 0 || (hasGraphic && !graphicOnly)))
            || (videoCount > 0 && hasCompound && !hasAdjustment));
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

    if (filterOnly)
        return {page("filter", QStringLiteral("滤镜"))};
    if (hasFilter)
        return {};
    if (adjustmentOnly || (multi && hasAdjustment))
        return {grading};
    if (codeAnimationOnly)
        return {picture, animation, effects, grading, page("code", QStringLiteral("代码动画"))};
    if (multi && clips)
        return commonAudio ? QList<InspectorPage>{picture, grading, audio} : QList<InspectorPage>{picture, grading};
    if (commonAudio)
        return {audio};
    if (multi && textOnly)
        return {graphicOnly ? page("graphic", QStringLiteral("图形")) : page("text", QStringLiteral("文本"))};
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

SelectionSummary summarizeSelection(
    const Project& project, const SelectionLists& lists, const SelectionSummaryContext& context)
{
    QList<const Clip*> clips;
    for (int index : lists.clips) {
        if (index >= 0 && index < project.clips.size())
            clips.append(&project.clips.at(index));
    }
    QList<const MusicClip*> audio;
    for (int index : lists.audio) {
        if (index >= 0 && index < project.music.size())
            audio.append(&project.music.at(index));
    }
    QList<const TextClip*> texts;
    if (!lists.texts.isEmpty()) {
        const QSet<QString> ids(lists.texts.cbegin(), lists.texts.cend());
        for (const TextClip& clip : project.texts) {
            if (ids.contains(clip.id))
                texts.append(&clip);
        }
    }

    const int videoCount = int(clips.size());
    const int audioCount = int(audio.size());
    const int textCount = int(lists.texts.size());
    const bool clipsOnly = videoCount > 0 && audioCount == 0 && textCount == 0;
    const bool textsOnly = textCount > 0 && videoCount == 0 && audioCount == 0;

    bool videoOnly = clipsOnly;
    bool adjustmentOnly = clipsOnly;
    bool filterOnly = clipsOnly;
    bool hasAdjustment = false;
    bool hasFilter = false;
    bool hasCompound = false;
    bool grouped = false;
    bool clipOnLockedTrack = false;
    bool onlyVisualProcessing = true;
    bool maskCompatible = videoCount > 0;
    bool volumeSupported = videoCount > 0 || audioCount > 0;
    bool audioParameters = volumeSupported && textCount == 0;
    const QList<QPair<QString, QString>> firstShapes
        = clips.isEmpty() ? QList<QPair<QString, QString>>() : maskShapes(*clips.constFirst(), context.maskKey);

    for (const Clip* clip : clips) {
        const Asset* asset = project.asset(clip->assetId);
        const bool compound = project.virtualAsset(clip->assetId);
        const bool adjustment = clip->adjustmentLayer();
        const bool filter = clip->filterLayer();
        if (!asset || asset->stillImage || asset->audioOnly || !clip->codeAnimation.isEmpty())
            videoOnly = false;
        adjustmentOnly = adjustmentOnly && adjustment;
        filterOnly = filterOnly && filter;
        hasAdjustment = hasAdjustment || adjustment;
        hasFilter = hasFilter || filter;
        hasCompound = hasCompound || compound;
        grouped = grouped || !clip->groupId.isEmpty();
        if (project.track(false, clip->lane).locked)
            clipOnLockedTrack = true;
        const QString kind = context.operationKinds.value(clip->id);
        if (context.operationKinds.contains(clip->id) && kind != QLatin1String("visualProcessing"))
            onlyVisualProcessing = false;
        if (maskCompatible && maskShapes(*clip, context.maskKey) != firstShapes)
            maskCompatible = false;
        if (!asset || !asset->hasAudio || asset->stillImage || detachedSound(clip->audioSettings)) {
            volumeSupported = false;
            audioParameters = false;
        } else if (compound) {
            audioParameters = false;
        }
    }
    filterOnly = filterOnly && adjustmentOnly;

    for (const MusicClip* clip : audio) {
        const Asset* asset = project.asset(clip->assetId);
        grouped = grouped || !clip->groupId.isEmpty();
        if (!asset || !asset->hasAudio || detachedSound(clip->audioSettings)) {
            volumeSupported = false;
            audioParameters = false;
        } else if (asset->stillImage || project.virtualAsset(clip->assetId)) {
            audioParameters = false;
        }
    }

    bool graphicOnly = textsOnly;
    bool subtitleOnly = textsOnly;
    bool hasGraphic = false;
    for (const TextClip* clip : texts) {
        const bool graphic = isGraphic(*clip);
        hasGraphic = hasGraphic || graphic;
        graphicOnly = graphicOnly && graphic;
        const bool subtitle
            = flagSet(clip->subtitle, QStringLiteral("auto")) || flagSet(clip->subtitle, QStringLiteral("imported"));
        subtitleOnly = subtitleOnly && !graphic && subtitle;
        grouped = grouped || !clip->groupId.isEmpty();
    }
    if (textCount > 0)
        volumeSupported = false;
    const bool locked = selectionLocked(project, lists, context.busy);

    double volume = 1.0;
    if (!clips.isEmpty())
        volume = clips.constFirst()->volume;
    else if (!audio.isEmpty())
        volume = audio.constFirst()->volume;
    bool mixedVolume = false;
    for (const Clip* clip : clips)
        mixedVolume = mixedVolume || std::abs(clip->volume - volume) > kVolumeTolerance;
    for (const MusicClip* clip : audio)
        mixedVolume = mixedVolume || std::abs(clip->volume - volume) > kVolumeTolerance;

    SelectionSummary summary;
    summary.videoCount = videoCount;
    summary.audioCount = audioCount;
    summary.textCount = textCount;
    summary.transformSupported = clipsOnly;
    summary.videoOnly = videoOnly;
    summary.adjustmentOnly = adjustmentOnly;
    summary.filterOnly = filterOnly;
    summary.hasAdjustment = hasAdjustment;
    summary.hasFilter = hasFilter;
    summary.hasCompound = hasCompound;
    summary.codeAnimationOnly = clipsOnly && videoCount == 1 && !clips.constFirst()->codeAnimation.isEmpty();
    summary.graphicOnly = graphicOnly;
    summary.hasGraphic = hasGraphic;
    summary.subtitleOnly = subtitleOnly;
    summary.maskCompatible = maskCompatible;
    summary.grouped = grouped;
    summary.volumeSupported = volumeSupported;
    summary.audioParameters = audioParameters;
    summary.locked = locked;
    summary.processing = context.busy;
    summary.visualProcessingOnly = context.busy && audioCount == 0 && !clipOnLockedTrack && onlyVisualProcessing;
    summary.volume = volume;
    summary.mixedVolume = mixedVolume;
    return summary;
}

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

bool acceptableVolume(double volume)
{
    return std::isfinite(volume) && volume >= 0.0 && volume <= kMaxSelectionVolume;
}

Project withSelectionVolume(const Project& project, const SelectionLists& lists, double volume)
{
    Project result = project;
    for (int index : lists.clips) {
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
