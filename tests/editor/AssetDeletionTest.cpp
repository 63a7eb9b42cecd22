/*
 * Checks how deleting assets spreads through a project: to assets derived from them, then to the
 * clips, timelines and compound snapshots that use them. assetIdsAt turns list indices into ids
 * and withDerivedAssets widens that set. withoutAssets takes a set of ids and returns a changed
 * project, or nothing when it refuses. The project passed in stays as it was, so tests can compare
 * the result with it.
 */
#include "editor/Library/AssetDeletion.h"
#include "LibraryFixtures.h"

#include <QJsonArray>
#include <functional>

namespace tesk {
namespace {

using test::clipOf;
using test::libraryAsset;
using test::setEntry;
using Ids = QSet<QString>;

// Assets "a" to "e", unused.
Project fiveAssets()
{
    Project project;
    for (const char* id : {"a", "b", "c", "d", "e"})
        project.assets.append(libraryAsset(QString::fromLatin1(id)));
    return project;
}

TEST(AssetDeletion, TheRemovalSetTakesEveryAssetMadeFromARemovedOne)
{
    // derive adds the origin entries to the five assets, indices is what the user picked, and
    // removed is the full expected set, the picked assets included.
    struct Row {
        const char* name;
        std::function<void(Project&)> derive;
        QVariantList indices;
        Ids removed;
    };
    // Returns a function that records source as the origin of derived under key. The inner lambda
    // copies the pointers, not the text, so pass string literals or text that outlives the row.
    const auto from = [](const char* derived, const char* key, const char* source) {
        return [=](Project& p) { setEntry(p, QLatin1String(derived), QLatin1String(key), QLatin1String(source)); };
    };
    // Indices count from 0 for a to 4 for e. Text "1" and the number 2.0 are both whole numbers
    // and give b and c, while text "a", -3 and 99 give nothing.
    const Row rows[] = {
        {"text, negative and out-of-range indices remove nothing", [](Project&) {}, {QStringLiteral("a"), -3, 99}, {}},
        {"whole numbers count in any form", [](Project&) {}, {QStringLiteral("1"), 2.0}, {"b", "c"}},
        {"a LUT bake goes with its original", from("b", "lutOriginalAsset", "a"), {0}, {"a", "b"}},
        {"a retimed copy goes with its source", from("b", "speedSourceAsset", "a"), {0}, {"a", "b"}},
        {"an effect render goes with its source", from("b", "effectSourceAsset", "a"), {0}, {"a", "b"}},
        {"separated stems go with their source", from("b", "separationSourceAsset", "a"), {0}, {"a", "b"}},
        {"a chain goes whole from its start",
            [&](Project& p) {
                // c comes from b and b from a, so picking a must reach c by way of b.
                from("b", "lutOriginalAsset", "a")(p);
                from("c", "effectSourceAsset", "b")(p);
            },
            {0}, {"a", "b", "c"}},
        {"removing the end of a chain leaves its start",
            [&](Project& p) {
                // Origins are followed from source to derived asset only: c goes, and b and a,
                // which it was made from, stay.
                from("b", "lutOriginalAsset", "a")(p);
                from("c", "effectSourceAsset", "b")(p);
            },
            {2}, {"c"}},
        {"a chain listed against the asset order still closes",
            [&](Project& p) {
                // Here a comes from b and b from c. A single pass in asset order would meet a
                // before b had joined the set and miss it, so the search must go on until nothing
                // new is added.
                from("a", "speedSourceAsset", "b")(p);
                from("b", "separationSourceAsset", "c")(p);
            },
            {2}, {"a", "b", "c"}},
        {"a later origin key counts when an earlier one names a kept asset",
            [&](Project& p) {
                // b has two origins, and the kept d is found under the first key. The search may
                // not stop there, because the second key names the removed a.
                from("b", "lutOriginalAsset", "d")(p);
                from("b", "speedSourceAsset", "a")(p);
            },
            {0}, {"a", "b"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project project = fiveAssets();
        row.derive(project);
        EXPECT_EQ(withDerivedAssets(project, assetIdsAt(project, row.indices)), row.removed);
    }
}

TEST(AssetDeletion, ClipsOfRemovedAssetsLeaveEveryTimelineAndTheCompoundsThatStay)
{
    // The fixture spreads its assets over the open timeline, a second timeline and the compound
    // nest, so one deletion has to reach three places.
    const test::Spread spread;
    ASSERT_TRUE(spread.project.valid());
    const std::optional<Project> result = withoutAssets(spread.project, {QStringLiteral("b")});
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->valid());
    // nest held b but stays as an asset; it loses only that part of its contents.
    EXPECT_EQ(test::assetIds(*result), QStringList({"a", "c", "nest"}));
    EXPECT_EQ(test::clipIds(*result), QStringList({"a1", "a2", "n1"}));
    // Clip 1 is now a2, moved forward to fill the place that b's clip left.
    EXPECT_EQ(result->startOf(1), 4000) << "the sequential main track closes the gap";

    const QJsonObject nest = result->library.value(QStringLiteral("nest")).toObject();
    EXPECT_EQ(test::snapshotAssets(nest.value(QStringLiteral("compoundSnapshot")).toObject()), QStringList{"c"});
    EXPECT_TRUE(nest.value(QStringLiteral("virtualCompound")).toBool()) << "the rest of the entry stays";

    ASSERT_EQ(result->otherTimelines.size(), 1);
    // restoreTimeline changes the project it is called on, so the stored timeline is opened in a
    // copy and result stays as it was.
    Project other = *result;
    QString error;
    ASSERT_TRUE(other.restoreTimeline(result->otherTimelines.first(), &error)) << error.toStdString();
    EXPECT_EQ(other.timelineId, QStringLiteral("t2"));
    EXPECT_EQ(test::clipIds(other), QStringList{"t2-c"});
    EXPECT_EQ(other.startOf(0), 0) << "the gap closes there too";

    // Neither the second timeline nor the compound uses a. Their stored JSON must compare equal,
    // so an unaffected snapshot may not come back in a different form.
    const std::optional<Project> elsewhere = withoutAssets(spread.project, {QStringLiteral("a")});
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->otherTimelines, spread.project.otherTimelines) << "what loses nothing stays as stored";
    EXPECT_EQ(elsewhere->library, spread.project.library);
}

TEST(AssetDeletion, ARemovedCompoundTakesItsClipsAndLeavesItsTimelineInPlace)
{
    test::Spread spread;
    // The compound's contents are also a timeline of their own.
    spread.project.otherTimelines.append(spread.project.library.value(QStringLiteral("nest"))
                                             .toObject()
                                             .value(QStringLiteral("compoundSnapshot"))
                                             .toObject());
    ASSERT_TRUE(spread.project.valid());
    // The compound and c, one of its parts, go together. n1 leaves the track because its asset
    // nest is gone, while mb and the clips of a and b stay.
    const std::optional<Project> result = withoutAssets(spread.project, {QStringLiteral("nest"), QStringLiteral("c")});
    ASSERT_TRUE(result);
    EXPECT_EQ(test::clipIds(*result), QStringList({"a1", "b1", "a2", "mb"}));
    ASSERT_EQ(result->otherTimelines.size(), 2) << "snapshots are cleaned, never dropped";
    // The compound's former contents live on as a timeline of their own, at index 1, which loses c
    // and keeps b.
    EXPECT_EQ(test::snapshotAssets(result->otherTimelines.at(1)), QStringList{"b"});
    // Two assets are removed but only one path comes back.
    EXPECT_EQ(discardedMediaPaths(spread.project, {QStringLiteral("nest"), QStringLiteral("c")}),
        QStringList{QStringLiteral("/media/c.mp4")})
        << "a compound has no file of its own";
}

TEST(AssetDeletion, ThePrimaryTrackFollowsWhatIsLeft)
{
    // audioBefore and audioAfter are the values of primaryTrackAudio around the deletion.
    struct Row {
        const char* name;
        QStringList clipAssets;
        QStringList musicAssets;
        bool audioBefore;
        Ids removed;
        bool audioAfter;
    };
    // In the first case removing a leaves no clip but the music of b, so the flag turns from false
    // to true. In the last one the clip of c and both music clips remain, so the flag keeps its
    // value, true.
    const Row rows[] = {
        {"music without clips makes the audio track primary", {"a"}, {"b"}, false, {"a"}, true},
        {"clips without music make the video track primary", {"a"}, {"b"}, true, {"b"}, false},
        {"nothing left makes the video track primary", {"a"}, {"b"}, true, {"a", "b"}, false},
        {"clips and music left keep it", {"a", "c"}, {"b", "c"}, true, {"a"}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project project;
        for (const char* id : {"a", "b", "c"})
            project.assets.append(libraryAsset(QString::fromLatin1(id)));
        for (const QString& asset : row.clipAssets)
            project.clips.append(clipOf(asset + QStringLiteral("-clip"), asset));
        // Music clips are laid end to end, at 0 and 3000, so two of them on the track do not
        // overlap.
        qint64 start = 0;
        for (const QString& asset : row.musicAssets) {
            project.music.append(test::musicOf(asset + QStringLiteral("-music"), asset, start, 3000));
            start += 3000;
        }
        project.primaryTrackAudio = row.audioBefore;
        const std::optional<Project> result = withoutAssets(project, row.removed);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->primaryTrackAudio, row.audioAfter);
    }
}

TEST(AssetDeletion, ADamagedSnapshotRefusesTheWholeDeletion)
{
    struct Row {
        const char* name;
        std::function<void(Project&)> damage;
    };
    // The clips field holds text where a list belongs, so this snapshot cannot be read as a
    // timeline.
    const QJsonObject broken{{QStringLiteral("timelineId"), QStringLiteral("broken")},
        {QStringLiteral("clips"), QStringLiteral("not a list")}};
    const Row rows[] = {
        {"another timeline", [&](Project& p) { p.otherTimelines.append(broken); }},
        {"a compound's contents",
            [&](Project& p) { setEntry(p, QStringLiteral("nest"), QStringLiteral("compoundSnapshot"), broken); }},
    };
    // The damaged snapshot does not mention a, yet deleting a is still refused: no partly cleaned
    // project is returned.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::Spread spread;
        row.damage(spread.project);
        EXPECT_FALSE(withoutAssets(spread.project, {QStringLiteral("a")}));
    }
}

} // namespace
} // namespace tesk
