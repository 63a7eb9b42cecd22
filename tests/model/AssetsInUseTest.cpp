/*
 * Checks assetIdsInUse against a table of small projects, asking each the same three questions:
 * what is on the timeline, what is kept and what is placed. A row starts from eight unreferenced
 * assets, adds references through its build function and lists the three expected sets. Clips and
 * music go into the project directly, while links between assets are JSON entries in
 * project.library under the asset's id. Comparing the three sets of a row shows which questions a
 * kind of reference counts for.
 */
#include "model/AssetsInUse.h"

#include <QJsonArray>
#include <functional>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// Assets "a" … "h": every one generated, so only references keep them, except where a row
// marks one as brought in by the user.
Project generatedAssets()
{
    Project project;
    for (const char* id : {"a", "b", "c", "d", "e", "f", "g", "h"}) {
        Asset asset;
        asset.id = QString::fromLatin1(id);
        asset.path = QStringLiteral("/media/%1.mp4").arg(asset.id);
        asset.internalGenerated = true;
        // Appended in letter order, so p.assets[7] in the table's first row is "h".
        project.assets.append(asset);
    }
    return project;
}

// Builds a clip in the JSON form used inside timeline snapshots, not as a Clip. Without a speed
// source the timing member is left out altogether, so plain clips also cover its absence.
QJsonObject snapshotClip(const QString& assetId, const QString& speedSource = {})
{
    QJsonObject clip{{QStringLiteral("id"), newId()}, {QStringLiteral("assetId"), assetId}};
    if (!speedSource.isEmpty())
        clip.insert(QStringLiteral("timing"), QJsonObject{{QStringLiteral("sourceAsset"), speedSource}});
    return clip;
}

// Serves both for another timeline and for the inside of a compound. Music items can come from
// snapshotClip too, since they name their asset under assetId as well.
QJsonObject timeline(const QString& id, const QJsonArray& clips, const QJsonArray& music = {})
{
    return {{QStringLiteral("timelineId"), id}, {QStringLiteral("clips"), clips}, {QStringLiteral("music"), music},
        {QStringLiteral("texts"), QJsonArray()}};
}

void setEntry(Project& project, const QString& id, const QString& key, const QJsonValue& value)
{
    // toObject() returns a copy, so the changed entry has to be inserted again below. An asset
    // without an entry starts from an empty object, and members set earlier survive.
    QJsonObject entry = project.library.value(id).toObject();
    entry.insert(key, value);
    project.library.insert(id, entry);
}

using Ids = QSet<QString>;

TEST(AssetsInUse, OneRuleAnswersTheTimelineTheClosingAndTheClearingQuestions)
{
    struct Row {
        const char* name;
        std::function<void(Project&)> build;
        // What the open timeline plays, with speed sources and effect originals, but not the
        // contents of a compound.
        Ids onTimeline;
        // Adds other timelines, compound contents, LUT originals, voice bases and the user's own
        // assets, but no effect original.
        Ids kept;
        // Follows the origins of placed assets to any depth, yet leaves out voice bases and unused
        // assets of the user.
        Ids placed;
    };
    const Row rows[] = {
        {"an empty timeline uses nothing, and keeps only what the user brought in",
            [](Project& p) { p.assets[7].internalGenerated = false; }, {}, {"h"}, {}},
        {"main clips and music clips play their assets",
            [](Project& p) {
                p.clips.append(makeClip(QStringLiteral("a"), 0, 1000));
                MusicClip music;
                music.id = newId();
                music.assetId = QStringLiteral("b");
                p.music.append(music);
            },
            {"a", "b"}, {"a", "b"}, {"a", "b"}},
        {"a speed source counts on both questions",
            [](Project& p) {
                Clip clip = makeClip(QStringLiteral("a"), 0, 1000);
                clip.timing.insert(QStringLiteral("sourceAsset"), QStringLiteral("c"));
                p.clips.append(clip);
            },
            {"a", "c"}, {"a", "c"}, {"a", "c"}},
        {"the original of an effect-processed clip is added but not kept by that alone",
            [](Project& p) {
                p.clips.append(makeClip(QStringLiteral("a"), 0, 1000));
                // The link sits in the library entry of "a", not in the clip.
                setEntry(p, QStringLiteral("a"), QStringLiteral("effectSourceAsset"), QStringLiteral("d"));
            },
            {"a", "d"}, {"a"}, {"a", "d"}},
        {"a separated sound's source is kept but not played",
            [](Project& p) {
                Clip clip = makeClip(QStringLiteral("a"), 0, 1000);
                // Here the link is in the clip's own audio settings, and the outcome is the
                // reverse of the effect row: "e" is kept but not on the timeline.
                clip.audioSettings.insert(QStringLiteral("separationSourceAsset"), QStringLiteral("e"));
                p.clips.append(clip);
            },
            {"a"}, {"a", "e"}, {"a", "e"}},
        {"another timeline's clips are kept, not added",
            [](Project& p) {
                p.otherTimelines.append(timeline(QStringLiteral("t2"), {snapshotClip(QStringLiteral("f"))},
                    {snapshotClip(QStringLiteral("g"), QStringLiteral("h"))}));
            },
            {}, {"f", "g", "h"}, {"f", "g", "h"}},
        {"a compound keeps its inner media, compounds inside compounds to any depth",
            [](Project& p) {
                p.clips.append(makeClip(QStringLiteral("a"), 0, 1000));
                setEntry(p, QStringLiteral("a"), QStringLiteral("compoundSnapshot"),
                    timeline(QStringLiteral("inner-a"), {snapshotClip(QStringLiteral("b"))}));
                // "b" is an asset with a snapshot of its own, so the walk goes from "a" to "b" to
                // "c" although only "a" is on the timeline.
                setEntry(p, QStringLiteral("b"), QStringLiteral("compoundSnapshot"),
                    timeline(QStringLiteral("inner-b"), {snapshotClip(QStringLiteral("c"))}));
            },
            {"a"}, {"a", "b", "c"}, {"a", "b", "c"}},
        {"a chain of LUT bakes keeps every original",
            [](Project& p) {
                p.clips.append(makeClip(QStringLiteral("a"), 0, 1000));
                setEntry(p, QStringLiteral("a"), QStringLiteral("lutOriginalAsset"), QStringLiteral("b"));
                setEntry(p, QStringLiteral("b"), QStringLiteral("lutOriginalAsset"), QStringLiteral("c"));
            },
            {"a"}, {"a", "b", "c"}, {"a", "b", "c"}},
        {"clearing keeps every origin of a placed asset, to any depth, and nothing made from it",
            [](Project& p) {
                p.clips.append(makeClip(QStringLiteral("a"), 0, 1000));
                // In library entries these two links count for Placed alone: "a" leads to "b" and
                // "b" to "c", while Kept stops at "a". In a clip's audioSettings,
                // separationSourceAsset does count for Kept.
                setEntry(p, QStringLiteral("a"), QStringLiteral("speedSourceAsset"), QStringLiteral("b"));
                setEntry(p, QStringLiteral("b"), QStringLiteral("separationSourceAsset"), QStringLiteral("c"));
                // Links are followed from a result to its origin only. "g" was made from "a", so
                // using "a" does not bring in "g".
                setEntry(p, QStringLiteral("g"), QStringLiteral("effectSourceAsset"), QStringLiteral("a"));
            },
            {"a"}, {"a"}, {"a", "b", "c"}},
        {"a converted voice keeps its base; an unused conversion keeps nothing",
            [](Project& p) {
                p.clips.append(makeClip(QStringLiteral("a"), 0, 1000));
                // A voiceBase is kept only if its voiceResult is in use: "a" is, so "b" stays; "g"
                // is not, so "h" goes.
                p.library.insert(QStringLiteral("audioResources"),
                    QJsonObject{{QStringLiteral("r1"),
                                    QJsonObject{{QStringLiteral("voiceResult"), QStringLiteral("a")},
                                        {QStringLiteral("voiceBase"), QStringLiteral("b")}}},
                        {QStringLiteral("r2"),
                            QJsonObject{{QStringLiteral("voiceResult"), QStringLiteral("g")},
                                {QStringLiteral("voiceBase"), QStringLiteral("h")}}}});
            },
            {"a"}, {"a", "b"}, {"a"}},
        {"the voice rule runs once, before the compound chains",
            [](Project& p) {
                p.clips.append(makeClip(QStringLiteral("a"), 0, 1000));
                setEntry(p, QStringLiteral("a"), QStringLiteral("compoundSnapshot"),
                    timeline(QStringLiteral("inner-a"), {snapshotClip(QStringLiteral("b"))}));
                // "b" is found only through the compound of "a", when the voice rule has already
                // run, so its base "c" is not kept.
                p.library.insert(QStringLiteral("audioResources"),
                    QJsonObject{{QStringLiteral("r1"),
                        QJsonObject{{QStringLiteral("voiceResult"), QStringLiteral("b")},
                            {QStringLiteral("voiceBase"), QStringLiteral("c")}}}});
            },
            {"a"}, {"a", "b"}, {"a", "b"}},
        {"references that are not strings name nothing",
            [](Project& p) {
                Clip clip = makeClip(QStringLiteral("a"), 0, 1000);
                // A number here and a boolean in the library entry below add no id, and the clip's
                // own asset still counts.
                clip.timing.insert(QStringLiteral("sourceAsset"), 7);
                p.clips.append(clip);
                setEntry(p, QStringLiteral("a"), QStringLiteral("effectSourceAsset"), true);
            },
            {"a"}, {"a"}, {"a"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh project for each row keeps one row's references out of the next.
        Project project = generatedAssets();
        row.build(project);
        EXPECT_EQ(assetIdsInUse(project, AssetUse::OnTimeline), row.onTimeline);
        EXPECT_EQ(assetIdsInUse(project, AssetUse::Kept), row.kept);
        EXPECT_EQ(assetIdsInUse(project, AssetUse::Placed), row.placed);
    }
}

} // namespace
} // namespace tesk
