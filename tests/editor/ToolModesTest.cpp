/*
 * Compares the tool name lookups, the one-sided selection and the capability flags of the timeline
 * tools with rows of expected values. A selection is a SelectionLists: clip indices, audio indices
 * and text ids, in that order. Because the first two are positions, adding a clip or audio item
 * ahead of others in a fixture changes what the rows mean. Whether a media file exists is answered
 * by a lambda, so no media has to be on disk. SCOPED_TRACE adds the row's name to a failure.
 */
#include "editor/Timeline/ToolModes.h"

#include "TimelineBuilder.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// The lookup neither folds case nor trims, so "Split" and " split" both give an empty optional.
// For the known names the reverse lookup has to return the same string, which keeps the two
// directions in step.
TEST(ToolModes, NamesAreExactAndCaseSensitive)
{
    const struct {
        const char* name;
        QString mode;
        std::optional<ToolMode> known;
    } rows[] = {
        {"select", QStringLiteral("select"), ToolMode::Select},
        {"split", QStringLiteral("split"), ToolMode::Split},
        {"left", QStringLiteral("left"), ToolMode::Left},
        {"right", QStringLiteral("right"), ToolMode::Right},
        {"capitalised", QStringLiteral("Split"), std::nullopt},
        {"blankAround", QStringLiteral(" split"), std::nullopt},
        {"empty", QString(), std::nullopt},
        {"other", QStringLiteral("razor"), std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(toolModeNamed(row.mode), row.known);
        // A row without a tool has no name to turn back, and dereferencing its empty optional
        // would be undefined.
        if (row.known) {
            EXPECT_EQ(toolModeName(*row.known), row.mode) << "the name a tool is shown by is the one it is asked by";
        }
    }
}

// An item's start decides its side, not its end. With the reference at 4500, the left side takes
// c2, although it runs on to 6000, and t1 at 4000, but not a1 at 5000. A start exactly on the
// reference belongs to the right: a1 is expected there when the reference is 5000.
TEST(ToolModes, SideSelectionTakesEverythingOnOneSideOfTheReference)
{
    // Three back-to-back clips, audio at 0 and 5000, titles at 1000 and 4000.
    const Project project = Timeline()
                                .clip("c0", 0, 0, 2000)
                                .clip("c1", 0, 2000, 2000)
                                .clip("c2", 0, 4000, 2000)
                                .audio("a0", 0, 0, 1000)
                                .audio("a1", 0, 5000, 1000)
                                .text("t0", 0, 1000, 500)
                                .text("t1", 0, 4000, 500)
                                .project;
    const struct {
        const char* name;
        bool left;
        qint64 reference;
        // An index into the clips, or into the audio clips when clickedAudio is true; -1 means
        // empty space was clicked.
        int clicked;
        bool clickedAudio;
        SelectionLists expected;
    } rows[] = {
        {"leftOfTheSecondClip", true, 2000, 1, false, {{0, 1}, {0}, {QStringLiteral("t0")}}},
        {"rightOfTheSecondClip", false, 2000, 1, false, {{1, 2}, {1}, {QStringLiteral("t1")}}},
        {"leftOfEmptySpace", true, 4500, -1, false, {{0, 1, 2}, {0}, {QStringLiteral("t0"), QStringLiteral("t1")}}},
        {"rightOfEmptySpaceAtTheEnd", false, 9000, -1, false, {}},
        // A clicked record is always in, even when it starts on the other side.
        {"clickedClipStaysIn", false, 5000, 0, false, {{0}, {1}, {}}},
        {"clickedAudioStaysIn", true, -1, 1, true, {{}, {1}, {}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(sideSelection(project, row.left, row.reference, row.clicked, row.clickedAudio), row.expected);
    }
}

// A lock and a running import differ. The locked row keeps only "selected", while the import row
// loses "editable" and nothing else, so "freeze" stays true there.
TEST(ToolModes, CapabilitiesFollowTheSelection)
{
    Timeline timeline = Timeline().withAsset("still", 5000).withAsset("gone", 5000).withAsset("nested", 8000);
    timeline.clip("plain", 0, 0, 3000).clip("photo", 0, 3000, 2000).clip("lost", 0, 5000, 2000);
    timeline.clip("compound", 0, 7000, 2000).audio("song", 0, 0, 2000).text("title", 0, 0, 1000);
    Project& project = timeline.project;
    // The flag is set by position and the clip is linked by id, so the order of the withAsset
    // calls above matters.
    project.assets[1].stillImage = true;
    project.clips[1].assetId = QStringLiteral("still");
    project.clips[2].assetId = QStringLiteral("gone");
    project.clips[3].assetId = QStringLiteral("nested");
    project.library.insert(QStringLiteral("nested"),
        QJsonObject{
            {QStringLiteral("compoundTimeline"), QStringLiteral("inner")}, {QStringLiteral("virtualCompound"), true}});
    project.library.insert(QStringLiteral("still"), QJsonObject{{QStringLiteral("lut"), QStringLiteral("warm.cube")}});
    ASSERT_TRUE(project.valid());

    // Stands in for the file check by looking at the path's text, which makes the clip on the
    // asset "gone" the one with missing media.
    const auto existing = [](const QString& path) { return !path.contains(QStringLiteral("gone")); };
    // The order of these keys is the order of the booleans in each row below; moving one means
    // moving its column in all the rows.
    const QStringList keys{QStringLiteral("missing"), QStringLiteral("lut"), QStringLiteral("compound"),
        QStringLiteral("selected"), QStringLiteral("video"), QStringLiteral("motion"), QStringLiteral("editable"),
        QStringLiteral("singleMotion"), QStringLiteral("freeze")};
    const struct {
        const char* name;
        SelectionLists lists;
        bool locked;
        bool importing;
        // The span for "freeze" is half open: the clip "plain" covers 0 to 3000, so 2999 is inside
        // and 3000 is not.
        qint64 playhead;
        QList<bool> expected; // in the order of `keys`
    } rows[] = {
        {"nothing", {}, false, false, 0, {false, false, false, false, false, false, true, false, false}},
        {"clipAndAudioIsNoVideo", {{0}, {0}, {}}, false, false, 0,
            {false, false, false, true, false, false, true, false, false}},
        {"clipAndTitleIsNoVideo", {{0}, {}, {QStringLiteral("title")}}, false, false, 0,
            {false, false, false, true, false, false, true, false, false}},
        {"singleClipWithThePlayheadInside", {{0}, {}, {}}, false, false, 2999,
            {false, false, false, true, true, true, true, true, true}},
        {"singleClipWithThePlayheadAtItsEnd", {{0}, {}, {}}, false, false, 3000,
            {false, false, false, true, true, true, true, true, false}},
        {"stillImageHasNoMotion", {{1}, {}, {}}, false, false, 3500,
            {false, true, false, true, true, false, true, false, false}},
        {"missingMedia", {{2}, {}, {}}, false, false, 5500, {true, false, false, true, true, true, true, true, true}},
        {"compoundIsNeverMissingNorFrozen", {{3}, {}, {}}, false, false, 7500,
            {false, false, true, true, true, true, true, true, false}},
        {"twoClipsAreNoSingleMotion", {{0, 3}, {}, {}}, false, false, 100,
            {false, false, false, true, true, true, true, false, false}},
        {"aBadIndexIsNoVideo", {{0, 9}, {}, {}}, false, false, 100,
            {false, false, false, true, false, false, true, false, false}},
        {"lockedSelection", {{0}, {}, {}}, true, false, 100,
            {false, false, false, true, false, false, false, false, false}},
        {"importRuns", {{0}, {}, {}}, false, true, 100, {false, false, false, true, true, true, false, true, true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CapabilityContext context;
        context.lists = row.lists;
        context.locked = row.locked;
        context.importing = row.importing;
        context.playhead = row.playhead;
        context.fileExists = existing;
        const QVariantMap capabilities = toolCapabilities(project, context).toMap();
        // A QVariantMap lists its keys sorted, so a sorted copy is compared. This check must stay
        // beside the value checks, because an absent key would read as false and pass wherever
        // false is expected.
        QStringList sorted = keys;
        sorted.sort();
        EXPECT_EQ(capabilities.keys(), sorted);
        for (qsizetype i = 0; i < keys.size(); ++i)
            EXPECT_EQ(capabilities.value(keys.at(i)).toBool(), row.expected.at(i)) << keys.at(i).toStdString();
    }
}

} // namespace
} // namespace tesk
