/*
 * Translates tool modes to and from their names, builds the selection on one side of a time, and
 * works out which tools a selection allows. The capability check reads the project and a context
 * with the selection, playhead, lock and import state and a file test, and changes none of them.
 * Its result is a set of flags that toMap hands on under fixed keys.
 */
#include "editor/Timeline/ToolModes.h"

#include "editor/Timeline/CompoundClips.h"

#include <QJsonObject>
#include <utility>

namespace tesk {

namespace {

// Both lookups read this one table, so a name and its mode always convert back to each other; a
// mode without a row has an empty name.
constexpr std::pair<ToolMode, const char*> kToolNames[] = {
    {ToolMode::Select, "select"},
    {ToolMode::Split, "split"},
    {ToolMode::Left, "left"},
    {ToolMode::Right, "right"},
};

} // namespace

std::optional<ToolMode> toolModeNamed(const QString& name)
{
    for (const auto& [mode, text] : kToolNames) {
        if (name == QLatin1String(text))
            return mode;
    }
    return std::nullopt;
}

QString toolModeName(ToolMode mode)
{
    for (const auto& [known, text] : kToolNames) {
        if (known == mode)
            return QString::fromLatin1(text);
    }
    return QString();
}

SelectionLists sideSelection(const Project& project, bool left, qint64 reference, int clicked, bool clickedAudio)
{
    // Only the start counts, and it is inclusive on both sides: with reference 2000, a clip from
    // 1000 to 5000 is on the left, and one starting at 2000 is on either side.
    const auto onSide = [left, reference](qint64 start) { return left ? start <= reference : start >= reference; };
    SelectionLists lists;
    for (int i = 0; i < project.clips.size(); ++i) {
        // The clicked clip joins even if it starts on the other side, as when going right from
        // 3000 on a clip that starts at 2000. `clickedAudio` tells which of the two lists
        // `clicked` indexes.
        if (onSide(project.startOf(i)) || (!clickedAudio && i == clicked))
            lists.clips.append(i);
    }
    for (int i = 0; i < project.music.size(); ++i) {
        if (onSide(project.music.at(i).startMs) || (clickedAudio && i == clicked))
            lists.audio.append(i);
    }
    for (const TextClip& text : project.texts) {
        if (onSide(text.startMs))
            lists.texts.append(text.id);
    }
    return lists;
}

namespace {

QString entryString(const Project& project, const QString& assetId, const QString& key)
{
    return project.library.value(assetId).toObject().value(key).toString();
}

} // namespace

QVariantMap ToolCapabilities::toMap() const
{
    return {
        {QStringLiteral("missing"), missing},
        {QStringLiteral("lut"), lut},
        {QStringLiteral("compound"), compound},
        {QStringLiteral("selected"), selected},
        {QStringLiteral("video"), video},
        {QStringLiteral("motion"), motion},
        {QStringLiteral("editable"), editable},
        {QStringLiteral("singleMotion"), singleMotion},
        {QStringLiteral("freeze"), freeze},
    };
}

ToolCapabilities toolCapabilities(const Project& project, const CapabilityContext& context)
{
    const SelectionLists& lists = context.lists;
    const auto exists = [&context](const Asset* asset) {
        // Without a file test in the context no asset counts as existing, so ordinary clips are
        // then reported missing.
        return asset != nullptr && context.fileExists && context.fileExists(asset->path);
    };

    bool missing = false;
    bool lut = false;
    bool indicesValid = true;
    bool movingPictures = true;
    for (int index : lists.clips) {
        if (index < 0 || index >= project.clips.size()) {
            // A bad index does not end the check; it turns off video and, through it, motion,
            // singleMotion and freeze.
            indicesValid = false;
            continue;
        }
        const QString& assetId = project.clips.at(index).assetId;
        const Asset* asset = project.asset(assetId);
        // Virtual assets are exempt from the file test.
        if (!project.virtualAsset(assetId) && !exists(asset))
            missing = true;
        if (!entryString(project, assetId, QStringLiteral("lut")).isEmpty())
            lut = true;
        if (asset == nullptr || asset->stillImage)
            movingPictures = false;
    }
    for (int index : lists.audio) {
        if (index >= 0 && index < project.music.size() && !exists(project.asset(project.music.at(index).assetId)))
            missing = true;
    }

    const bool single = lists.clips.size() == 1;
    const bool compound = compoundSelected(project, lists);
    const bool video
        = !lists.clips.isEmpty() && lists.audio.isEmpty() && lists.texts.isEmpty() && indicesValid && !context.locked;
    const bool motion = video && movingPictures;
    const bool singleMotion = motion && single;
    bool freeze = false;
    if (singleMotion) {
        // The index needs no check here: singleMotion implies exactly one clip and valid indices.
        const int index = lists.clips.first();
        const Clip& clip = project.clips.at(index);
        const qint64 start = project.startOf(index);
        // The clip's end is excluded: a clip at 2000 with length 1000 allows a freeze from 2000 to
        // 2999.
        freeze = !project.virtualAsset(clip.assetId) && start <= context.playhead
            && context.playhead < start + clip.length();
    }

    // The values are matched by position, so their order must follow the members of
    // ToolCapabilities; swapping two flags would still compile.
    return {missing, lut, compound, !lists.empty(), video, motion, !context.locked && !context.importing, singleMotion,
        freeze};
}

} // namespace tesk
