/*
 * Pins the rules behind editing a clip's speed: moving and inserting curve nodes, merging a change
 * into the stored settings, and choosing what to show for a selection. The curve tests pass JSON
 * arrays straight to the free functions, where an empty optional stands for a refusal. The view
 * tests run the longer chain: a built timeline gives a project, speedClip picks the one selected
 * clip, speedView combines it with its timing and a SpeedContext, and speedSettingsMap turns that
 * view into the map under test.
 */
#include "editor/Speed/SpeedSettings.h"
#include "TimelineBuilder.h"
#include "editor/Speed/SpeedRetime.h"
#include "model/settings/Speed.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tesk {
namespace {

// The time is a fraction of the curve from 0 to 1, not milliseconds. left and right are the speeds
// on either side of the node, so a node where they differ makes the speed jump there.
QJsonObject node(double time, double left, double right)
{
    return QJsonObject{{"time", time}, {"left", left}, {"right", right}};
}

// Shared by several tests, which is why it is const: an edit has to hand back a new array and
// leave this one as it is. The speeds differ between the middle and the ends, so a mixed-up index
// would show.
const QJsonArray threeNodes{node(0, 1, 1), node(0.5, 2, 2), node(1, 1, 1)};

TEST(SpeedNodes, EditsKeepTheEndsPinnedNeighboursApartAndSpeedsInRange)
{
    struct Row {
        const char* reason;
        int index;
        double time, left, right;
        // Holds the whole node expected at the index, or nothing when the edit must be refused.
        // Out-of-range numbers are pulled into range, whereas a bad index, a NaN or an infinity
        // refuses the edit.
        std::optional<QJsonObject> placed;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QList<Row> rows{
        {"the first node stays at 0", 0, 0.4, 2, 3, node(0, 2, 3)},
        {"the last node stays at 1", 2, 0.4, 2, 3, node(1, 2, 3)},
        {"a middle node moves freely between its neighbours", 1, 0.25, 2, 2, node(0.25, 2, 2)},
        {"dragged past the next node it stops 0.001 before it", 1, 1.5, 2, 2, node(0.999, 2, 2)},
        {"dragged past the previous node it stops 0.001 after it", 1, -3, 2, 2, node(0.001, 2, 2)},
        {"speeds are held to 0.1 .. 10", 1, 0.5, 50, 0.01, node(0.5, 10, 0.1)},
        {"an index before the curve", -1, 0.5, 1, 1, std::nullopt},
        {"an index after the curve", 3, 0.5, 1, 1, std::nullopt},
        {"a time that is not a number", 1, nan, 1, 1, std::nullopt},
        {"an infinite speed", 1, 0.5, std::numeric_limits<double>::infinity(), 1, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        const std::optional<QJsonArray> edited
            = speed::editedSpeedNodes(threeNodes, row.index, row.time, row.left, row.right);
        // Both sides must agree on refusal before either optional is dereferenced further down;
        // the assertion ends the test otherwise.
        ASSERT_EQ(edited.has_value(), row.placed.has_value());
        if (!edited) {
            continue;
        }
        ASSERT_EQ(edited->size(), 3);
        // The comparison is exact, without a tolerance, so the clamp has to give the very double
        // that 0.999 or 0.001 is written as.
        EXPECT_EQ(edited->at(row.index).toObject(), *row.placed);
    }
    // Node 2 sits between 0.5 and 0.5008. Keeping 0.001 from both would need a time of at least
    // 0.501 and at most 0.4998, which no number meets. Node 1 has 0 and 0.5004 as neighbours, so
    // its range is 0.001 to 0.4994 and 0.2 fits.
    const QJsonArray crowded{node(0, 1, 1), node(0.5, 1, 1), node(0.5004, 1, 1), node(0.5008, 1, 1), node(1, 1, 1)};
    EXPECT_FALSE(speed::editedSpeedNodes(crowded, 2, 0.5004, 2, 2)) << "neighbours 0.0008 apart leave it no place";
    EXPECT_TRUE(speed::editedSpeedNodes(crowded, 1, 0.2, 2, 2));
}

TEST(SpeedNodeList, ConvertsACurveOnceAndThenOnlyTheEditedNode)
{
    speed::SpeedNodeList list;
    EXPECT_EQ(list.of(threeNodes), threeNodes.toVariantList());
    const QJsonArray moved = *speed::editedSpeedNodes(threeNodes, 1, 0.25, 3, 3);
    // The list is told the curve before, the curve after and the index that changed. The result
    // must equal a full conversion of the new curve.
    list.edited(threeNodes, moved, 1);
    EXPECT_EQ(list.of(moved), moved.toVariantList());

    // An edit of a curve the list was not made from leaves it to be made anew.
    const QJsonArray other{node(0, 2, 2), node(1, 2, 2)};
    // The list holds the moved curve at this point, so patching its node 0 with speed 4 would
    // corrupt it. The two checks that follow show that neither the held curve nor the later
    // conversion of the other one picks up that 4.
    list.edited(other, QJsonArray{node(0, 4, 4), node(1, 2, 2)}, 0);
    EXPECT_EQ(list.of(moved), moved.toVariantList());
    EXPECT_EQ(list.of(other), other.toVariantList());
    // Builds a second array with the same nodes, so the lookup has to go by value and not by which
    // array object is passed.
    QJsonArray equal;
    for (const QJsonValue& value : other)
        equal.append(QJsonObject(value.toObject()));
    EXPECT_EQ(list.of(equal), other.toVariantList()) << "an equal curve is the same list";
}

TEST(SpeedNodes, ANewNodeTakesTheCurveSpeedAndKeepsClearOfOthers)
{
    // The curve runs from speed 1 at the start to 3 at the end. Halfway it is at 2, and the new
    // node takes that speed on both sides, which leaves the curve's shape unchanged.
    const QJsonArray facing{node(0, 1, 1), node(1, 3, 3)};
    const std::optional<QJsonArray> half = speed::insertedSpeedNode(facing, 0.5);
    ASSERT_TRUE(half);
    EXPECT_EQ(*half, (QJsonArray{node(0, 1, 1), node(0.5, 2, 2), node(1, 3, 3)}));

    struct Row {
        const char* reason;
        double cursor;
    };
    // An insert too near a node is refused, not shifted aside as a dragged node is. The cursors
    // 0.4985 and 0.5015 lie 0.0015 from the middle node, so the room an insert asks for is wider
    // than the 0.001 an edit keeps.
    for (const Row& row : QList<Row>{{"at the start", 0}, {"at the end", 1}, {"just after a node", 0.5015},
             {"just before a node", 0.4985}, {"before the curve", -0.2}}) {
        SCOPED_TRACE(row.reason);
        EXPECT_FALSE(speed::insertedSpeedNode(threeNodes, row.cursor));
    }
    QJsonArray full;
    // Puts 511 nodes at 0 to 0.510 and one more at 1. The cursor 0.75 lies in the wide gap between
    // them, so only the node count can refuse it; with one node removed the same cursor is
    // accepted.
    for (int i = 0; i < 511; ++i)
        full.append(node(i * 0.001, 1, 1));
    full.append(node(1, 1, 1));
    EXPECT_FALSE(speed::insertedSpeedNode(full, 0.75)) << "a curve of 512 nodes takes no more";
    full.removeAt(5);
    EXPECT_TRUE(speed::insertedSpeedNode(full, 0.75));
}

TEST(SpeedMerge, PresetsBeatsAndRefusals)
{
    const QJsonObject view = speedDefaults();
    const std::optional<QJsonObject> hero = speed::mergedSpeedSettings(view, QJsonObject{{"preset", "hero"}});
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->value("nodes").toArray(), speedPreset("hero")) << "a preset alone brings its curve";
    // The same number of keys as the defaults: the merge neither drops a setting nor adds one of
    // its own.
    EXPECT_EQ(hero->size(), speedDefaults().size());

    // Differs from the preset's curve, so the check can tell that nodes given in the change win
    // over those the preset would bring.
    const QJsonArray given{node(0, 2, 2), node(1, 3, 3)};
    const std::optional<QJsonObject> explicitNodes
        = speed::mergedSpeedSettings(view, QJsonObject{{"preset", "hero"}, {"nodes", given}});
    ASSERT_TRUE(explicitNodes);
    EXPECT_EQ(explicitNodes->value("nodes").toArray(), given);

    QJsonObject beat = view;
    beat.insert("preset", "custom");
    beat.insert("nodes", given);
    beat.insert("beatEffect", "flash");
    beat.insert("beats", QJsonArray{0.25, 0.5});
    // The settings to go back to when the beat effect ends. The nested beatBase key is taken out,
    // so a base does not carry another base inside it.
    QJsonObject base = speedDefaults();
    base.remove("beatBase");
    // Any value other than the default rate would do: it proves that the restored settings come
    // from beatBase and are not simply the defaults.
    base.insert("rate", 1.5);
    beat.insert("beatBase", base);
    beat.insert("sourceAsset", "a");
    // Switching the effect to none brings back the base, here rate 1.5 and preset none, and
    // empties both beats and beatBase. The custom preset and its curve, which belonged to the
    // effect, go as well.
    const std::optional<QJsonObject> restored = speed::mergedSpeedSettings(beat, QJsonObject{{"beatEffect", "none"}});
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->value("rate").toDouble(), 1.5);
    EXPECT_EQ(restored->value("preset").toString(), QStringLiteral("none"));
    EXPECT_EQ(restored->value("nodes").toArray(), speedPreset("none"));
    EXPECT_EQ(restored->value("beats").toArray(), QJsonArray());
    EXPECT_EQ(restored->value("beatBase").toObject(), QJsonObject());
    EXPECT_FALSE(restored->contains("sourceAsset")) << "the apply writes the source keys, never the page";

    // A change is taken whole or not at all. The first one pairs a rate with an unknown key, the
    // second has a rate of 20, the third starts its curve at 0.1 instead of 0, and the last runs
    // back from 0.6 to 0.4.
    for (const QJsonObject& refused : {QJsonObject{{"rate", 2}, {"speedy", true}}, QJsonObject{{"rate", 20}},
             QJsonObject{{"nodes", QJsonArray{node(0.1, 1, 1), node(1, 1, 1)}}},
             QJsonObject{{"nodes", QJsonArray{node(0, 1, 1), node(0.6, 1, 1), node(0.4, 1, 1), node(1, 1, 1)}}}})
        EXPECT_FALSE(speed::mergedSpeedSettings(view, refused)) << QJsonDocument(refused).toJson().toStdString();
}

// One 10 s clip "c" from 20 s on the main track, a text "t" and an audio clip "m" from 0.
Timeline viewTimeline()
{
    // Clip "b" fills the 20 seconds ahead of "c", so "c" has index 1 in the clip list; the
    // selections and the setups in the tests rely on that index.
    Timeline timeline;
    timeline.clip(QStringLiteral("b"), 0, 0, 20000)
        .clip(QStringLiteral("c"), 0, 20000, 10000)
        .text(QStringLiteral("t"), 0, 0, 1000)
        .audio(QStringLiteral("m"), 0, 5000, 8000);
    return timeline;
}

TEST(SpeedView, OnlyASelectionOfOneClipHasASpeedClip)
{
    const Project project = viewTimeline().project;
    struct Row {
        const char* reason;
        // Three lists in this order: indices of main clips, indices of audio clips, ids of text
        // clips.
        SelectionLists selection;
        std::optional<qint64> start;
    };
    const QList<Row> rows{
        {"nothing", {}, std::nullopt},
        {"two clips", {{0, 1}, {}, {}}, std::nullopt},
        {"a clip and a text clip", {{1}, {}, {QStringLiteral("t")}}, std::nullopt},
        {"a clip and an audio clip", {{1}, {0}, {}}, std::nullopt},
        {"an index outside the list", {{7}, {}, {}}, std::nullopt},
        {"one main clip starts where the track puts it", {{1}, {}, {}}, 20000},
        {"one audio clip starts at its own start", {{}, {0}, {}}, 5000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        const std::optional<speed::SpeedClip> clip = speed::speedClip(project, row.selection);
        ASSERT_EQ(clip.has_value(), row.start.has_value());
        if (clip) {
            EXPECT_EQ(clip->startMs, *row.start);
        }
    }
    EXPECT_EQ(speed::unavailableSpeedSettings(),
        (QVariantMap{{"available", false}, {"editable", false}, {"nodes", QVariantList()}, {"inClip", false}}));
}

TEST(SpeedView, WhatThePageShowsOfOneClip)
{
    // Rate 2 over the source range 4000 to 14000. This is the timing of a clip that was already
    // retimed, in contrast to the row that only sets a rate.
    QJsonObject retimed = speedDefaults();
    retimed.insert("rate", 2);
    retimed.insert("sourceAsset", "asset");
    retimed.insert("sourceIn", 4000);
    retimed.insert("sourceOut", 14000);
    retimed.insert("live", true);
    struct Row {
        const char* reason;
        // Changes the fresh project of the row before the view is made; left empty where the plain
        // timeline will do.
        std::function<void(Project&)> setup;
        speed::SpeedContext context;
        bool available, editable, inClip;
        qint64 sourceLength;
        double cursor;
        QVariantList nodeTimes;
    };
    const auto playhead = [](qint64 time) {
        speed::SpeedContext context;
        context.playhead = time;
        return context;
    };
    speed::SpeedContext busy = playhead(25000);
    busy.busy = true;
    speed::SpeedContext narrated = playhead(25000);
    narrated.operation = true;
    narrated.operationKind = QStringLiteral("tts");
    const QList<Row> rows{
        {"a clip never retimed: the cursor runs over the clip", {}, playhead(22500), true, true, true, 10000, 0.25,
            {0, 10000}},
        {"before the clip the cursor stays at 0", {}, playhead(100), true, true, false, 10000, 0, {0, 10000}},
        {"after the clip the cursor stays at 1", {}, playhead(90000), true, true, false, 10000, 1, {0, 10000}},
        {"rate 2 halves the node times", [](Project& p) { p.clips[1].timing.insert("rate", 2); }, playhead(20000), true,
            true, true, 10000, 0, {0, 5000}},
        {"a retimed clip trimmed to its middle measures in the part it shows",
            [retimed](Project& p) {
                // Trimmed to 1000 to 4000, the clip shows 3000 ms, which at rate 2 covers 6000 ms
                // of source. The playhead at 21500 is 1500 ms into the clip at 20000, half of
                // 3000, hence the cursor 0.5 and node times 0 and 3000.
                p.clips[1].timing = retimed;
                p.clips[1].inMs = 1000;
                p.clips[1].outMs = 4000;
            },
            playhead(21500), true, true, true, 6000, 0.5, {0, 3000}},
        {"a still image cannot change speed", [](Project& p) { p.assets[0].stillImage = true; }, playhead(0), false,
            false, false, 10000, 0, {0, 10000}},
        {"nor can a compound clip",
            [](Project& p) {
                p.library.insert("asset", QJsonObject{{"virtualCompound", true}});
            },
            playhead(0), false, false, false, 10000, 0, {0, 10000}},
        {"a locked lane shows its settings but takes no change", [](Project& p) { p.videoTrack.locked = true; },
            playhead(0), true, false, false, 10000, 0, {0, 10000}},
        {"a busy editor takes no change", {}, busy, true, false, true, 10000, 0.5, {0, 10000}},
        {"a clip busy with other work takes no change", {}, narrated, true, false, true, 10000, 0.5, {0, 10000}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        Project project = viewTimeline().project;
        // Calling an empty std::function throws std::bad_function_call.
        if (row.setup)
            row.setup(project);
        // Dereferenced unchecked because a single main clip yields a SpeedClip even when it is a
        // still image or a compound; it is speedView that reports such a clip as unavailable.
        const speed::SpeedClip clip = *speed::speedClip(project, {{1}, {}, {}});
        SpeedMapCache maps;
        const speed::SpeedView view = speed::speedView(project, clip, project.clips[1].timing, row.context, maps);
        EXPECT_EQ(view.available, row.available);
        EXPECT_EQ(view.editable, row.editable);
        EXPECT_EQ(view.inClip, row.inClip);
        EXPECT_EQ(view.sourceLength, row.sourceLength);
        EXPECT_DOUBLE_EQ(view.cursor, row.cursor);
        const QVariantMap map = speed::speedSettingsMap(project, view);
        EXPECT_EQ(map.value("nodeTimes").toList(), row.nodeTimes);
        // The last node is pinned to the end of the curve, so its time has to equal the output
        // length.
        EXPECT_EQ(map.value("outputLength").toLongLong(), row.nodeTimes.last().toLongLong());
        // Stays at -1 even for the row with a running operation, since that one is not a beat
        // analysis.
        EXPECT_EQ(map.value("progress").toDouble(), -1);
        EXPECT_EQ(map.value("preset").toString(), QStringLiteral("none")) << "the defaults fill the map";
        // An edit's view leaves the lengths out and keeps everything an edit reads.
        speed::SpeedContext edit = row.context;
        // Reuses the cache that the full view has filled. Only sourceLength is expected to differ,
        // dropping to 0.
        edit.lengths = false;
        const speed::SpeedView light = speed::speedView(project, clip, project.clips[1].timing, edit, maps);
        EXPECT_EQ(light.settings, view.settings);
        EXPECT_EQ(light.available, row.available);
        EXPECT_EQ(light.editable, row.editable);
        EXPECT_EQ(light.inClip, row.inClip);
        EXPECT_EQ(light.sourceLength, 0);
    }
}

TEST(SpeedView, BeatWorkShowsItsProgressAndTheMusicThatCanDriveIt)
{
    // Adds a second music clip whose asset cannot be found. It must be missing from musicSources,
    // where only "m" is expected.
    Project project = viewTimeline().audio(QStringLiteral("gone"), 1, 0, 1000).project;
    project.music.last().assetId = QStringLiteral("missing");
    project.library.insert("asset", QJsonObject{{"name", "Theme"}});
    speed::SpeedContext context;
    context.operation = true;
    // The kind matters: a "tts" operation blocks editing in the test before, but this one leaves
    // the view editable.
    context.operationKind = QStringLiteral("beatAnalysis");
    context.progress = 0.4;
    context.stage = QStringLiteral("识别节拍");
    const speed::SpeedClip clip = *speed::speedClip(project, {{1}, {}, {}});
    SpeedMapCache maps;
    const speed::SpeedView view = speed::speedView(project, clip, {}, context, maps);
    EXPECT_TRUE(view.editable) << "choosing a curve may end the analysis";
    const QVariantMap map = speed::speedSettingsMap(project, view);
    EXPECT_EQ(map.value("progress").toDouble(), 0.4);
    EXPECT_EQ(map.value("stage").toString(), QStringLiteral("识别节拍"));
    EXPECT_EQ(map.value("musicSources").toList(), (QVariantList{QVariantMap{{"id", "m"}, {"name", "Theme"}}}));
    // The view is reused while the library is emptied. The name changes from Theme to asset.mp4,
    // so names are looked up in the project when the map is made and are not stored in the view.
    project.library = {};
    EXPECT_EQ(speed::speedSettingsMap(project, view).value("musicSources").toList(),
        (QVariantList{QVariantMap{{"id", "m"}, {"name", "asset.mp4"}}}));
}

} // namespace
} // namespace tesk
