/*
 * Exercises the operations behind the timeline tabs (add, rename, pin, delete, duplicate, switch)
 * and the refresh of compound assets after a switch. A Project keeps the current timeline in its
 * own fields and the remaining ones as JSON snapshots in otherTimelines, so most checks follow a
 * timeline as it moves between those two places. Adding or switching captures the timeline being
 * left and puts another in the fields; a switch writes its result to a separate candidate and also
 * hands back the snapshot it left. That snapshot is what refreshCompoundAssets takes, which is why
 * the refresh comes after the switch. Projects come from the Timeline builder, and markedNaming
 * stands in for translation unless a test needs real UI strings.
 */
#include "editor/Timeline/Timelines.h"
#include "editor/Timeline/CompoundRefresh.h"

#include "TimelineBuilder.h"

#include "app/UiLanguage.h"
#include <QSettings>

#include <QJsonArray>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// Marks the names it would translate, so a test sees which ones are.
TimelineNaming markedNaming()
{
    TimelineNaming naming;
    // The marks depend on the flag alone, not on the text, so a marked name in an expectation
    // shows that the code under test judged it a default name.
    naming.display = [](const QString& name, bool defaultName) {
        return defaultName ? QStringLiteral("«") + name + QStringLiteral("»") : name;
    };
    // Duplicating appends this to the display name, which gives names such as "«主时间线» copy".
    naming.copySuffix = QStringLiteral(" copy");
    return naming;
}

// Ids in the order the tabs are shown, which can differ from the order in otherTimelines.
QStringList tabIds(const Project& project)
{
    QStringList ids;
    for (const QVariant& tab : timelineTabs(project, markedNaming()))
        ids.append(tab.toMap().value(QStringLiteral("id")).toString());
    return ids;
}

// Searches only the stored snapshots. The current timeline lives in the project's own fields, so
// asking for its id gives the empty object, just as an unknown id does.
QJsonObject otherTimeline(const Project& project, const QString& id)
{
    for (const QJsonObject& timeline : project.otherTimelines) {
        if (timeline.value(QStringLiteral("timelineId")).toString() == id)
            return timeline;
    }
    return {};
}

// The main timeline with one clip, then `added` more timelines; the last one is current.
Project withTimelines(int added)
{
    // The clip belongs to the main timeline, so after the first add it sits in that timeline's
    // snapshot and project.clips is empty. With added = 0 the main timeline stays current.
    Project project = Timeline().clip("c", 0, 0, 1000).project;
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and this
    // function has to return a Project.
    for (int i = 0; i < added; ++i)
        EXPECT_TRUE(addTimelineTo(&project));
    return project;
}

// The number in a generated name is the ordinal plus one: main has ordinal 0, so the first added
// timeline has ordinal 1 and is called "时间线 2".
TEST(Timelines, AddedTimelinesAreNumberedEmptyAndLimitedToSixteen)
{
    Project project = Timeline().clip("c", 0, 0, 1000).project;
    // Canvas size and frame rate are set to particular values to show that a new timeline takes
    // them over from the one it was added from. autoSnap is turned off for the opposite reason: it
    // must be back on in the new timeline, so it isn't inherited.
    project.canvasWidth = 1280;
    project.canvasHeight = 720;
    project.canvasFrameRate = 25;
    project.autoSnap = false;
    ASSERT_TRUE(addTimelineTo(&project));
    EXPECT_NE(project.timelineId, QStringLiteral("main"));
    EXPECT_EQ(project.timelineOrdinal, 1);
    EXPECT_EQ(project.timelineName, QStringLiteral("时间线 2"));
    EXPECT_TRUE(project.timelineNameDefault);
    EXPECT_FALSE(project.timelinePinned);
    EXPECT_TRUE(project.clips.isEmpty());
    EXPECT_EQ(project.videoLaneCount, 1);
    EXPECT_EQ(project.audioLaneCount, 1);
    EXPECT_TRUE(project.autoSnap);
    EXPECT_FALSE(project.mainMagnet || project.linkage || project.previewAxis || project.previewAxisAudio);
    EXPECT_EQ(project.canvasWidth, 1280);
    EXPECT_EQ(project.canvasHeight, 720);
    EXPECT_EQ(project.canvasFrameRate, 25);
    ASSERT_EQ(project.otherTimelines.size(), 1);
    // The timeline that was current is now a snapshot, and its one clip went with it.
    EXPECT_EQ(project.otherTimelines.first().value(QStringLiteral("timelineId")).toString(), QStringLiteral("main"));
    EXPECT_EQ(project.otherTimelines.first().value(QStringLiteral("clips")).toArray().size(), 1);

    ASSERT_TRUE(addTimelineTo(&project));
    EXPECT_EQ(project.timelineOrdinal, 2);
    EXPECT_EQ(project.timelineName, QStringLiteral("时间线 3"));
    // The current timeline counts towards the limit but isn't in otherTimelines, so the project is
    // full at kMaxTimelines - 1 stored ones. The ASSERT also ends the loop if an add fails, since
    // the list would then stop growing.
    while (project.otherTimelines.size() < kMaxTimelines - 1)
        ASSERT_TRUE(addTimelineTo(&project));
    // A refused add must leave the project as it was. The stored timelines are compared separately
    // as well, so the check on them doesn't depend on what Project's equality covers.
    const Project full = project;
    EXPECT_FALSE(addTimelineTo(&project));
    EXPECT_TRUE(project == full);
    EXPECT_EQ(project.otherTimelines, full.otherTimelines);
}

TEST(Timelines, AnAddedTimelineFollowsTheHighestOrdinal)
{
    Project project = withTimelines(1);
    QJsonObject late = project.otherTimelines.first();
    // Main is given ordinal 5 while the current timeline has 1. The next ordinal is the highest
    // plus one, 6, and not the number of timelines, which would give 2; the name then carries 7.
    late.insert(QStringLiteral("timelineOrdinal"), 5);
    project.otherTimelines[0] = late;
    ASSERT_TRUE(addTimelineTo(&project));
    EXPECT_EQ(project.timelineOrdinal, 6);
    EXPECT_EQ(project.timelineName, QStringLiteral("时间线 7"));
}

TEST(Timelines, TabsPutPinnedFirstThenOrdinalsAndShowDefaultNamesTranslated)
{
    Project project;
    project.timelineId = QStringLiteral("current");
    project.timelineName = QStringLiteral("主时间线");
    project.timelineOrdinal = 0;
    // A negative ordinal or an undefined flag leaves that key out altogether, so the table can
    // also describe snapshots without those fields.
    const auto entry = [](const char* id, const QString& name, int ordinal, bool pinned, QJsonValue flag) {
        QJsonObject object{{QStringLiteral("timelineId"), QString::fromUtf8(id)},
            {QStringLiteral("timelineName"), name}, {QStringLiteral("timelinePinned"), pinned}};
        if (ordinal >= 0)
            object.insert(QStringLiteral("timelineOrdinal"), ordinal);
        if (!flag.isUndefined())
            object.insert(QStringLiteral("timelineNameDefault"), flag);
        return object;
    };
    // A stored boolean flag decides whether a name is default, whatever the text: "Trip" is
    // marked, and the main name with false isn't. Without a boolean, the name is compared with the
    // one its ordinal would generate. So "时间线 3" is default at ordinal 2 but not at ordinal 4, and
    // the string "yes" is passed over, leaving the main name at ordinal 0 to count as default.
    project.otherTimelines = {
        entry("numberedByOrdinal", QStringLiteral("时间线 3"), 2, false, QJsonValue::Undefined),
        entry("numberOfAnotherOrdinal", QStringLiteral("时间线 3"), 4, false, QJsonValue::Undefined),
        entry("pinnedLate", QStringLiteral("Late"), 5, true, QJsonValue::Undefined),
        entry("storedFlagWins", QStringLiteral("Trip"), 1, false, true),
        entry("flagFalseOnTheMainName", QStringLiteral("主时间线"), 3, false, false),
        entry("noOrdinalCountsAsZero", QStringLiteral("主时间线"), -1, false, "yes"),
    };
    const QVariantList tabs = timelineTabs(project, markedNaming());
    // The pinned tab leads although its ordinal, 5, is the highest. The rest follow by ordinal 0,
    // 0, 1, 2, 3, 4, and where the two zeros tie, the stored timeline comes before the current
    // one.
    const struct {
        QString id;
        QString displayName;
        bool pinned;
    } expected[] = {
        {QStringLiteral("pinnedLate"), QStringLiteral("Late"), true},
        {QStringLiteral("noOrdinalCountsAsZero"), QStringLiteral("«主时间线»"), false},
        {QStringLiteral("current"), QStringLiteral("«主时间线»"), false},
        {QStringLiteral("storedFlagWins"), QStringLiteral("«Trip»"), false},
        {QStringLiteral("numberedByOrdinal"), QStringLiteral("«时间线 3»"), false},
        {QStringLiteral("flagFalseOnTheMainName"), QStringLiteral("主时间线"), false},
        {QStringLiteral("numberOfAnotherOrdinal"), QStringLiteral("时间线 3"), false},
    };
    ASSERT_EQ(tabs.size(), 7);
    for (int i = 0; i < 7; ++i) {
        const QVariantMap tab = tabs.at(i).toMap();
        SCOPED_TRACE(expected[i].id.toStdString());
        EXPECT_EQ(tab.value(QStringLiteral("id")).toString(), expected[i].id);
        EXPECT_EQ(tab.value(QStringLiteral("displayName")).toString(), expected[i].displayName);
        EXPECT_EQ(tab.value(QStringLiteral("pinned")).toBool(), expected[i].pinned);
        // The four entries are id, name, displayName and pinned.
        EXPECT_EQ(tab.size(), 4);
    }
    // The name entry keeps the stored text unmarked, while displayName for the same tab is
    // "«Trip»".
    EXPECT_EQ(tabs.at(3).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Trip"));
    // Equal keys keep their order from one call to the next.
    EXPECT_EQ(timelineTabs(project, markedNaming()), tabs);
}

TEST(Timelines, DefaultNamesAreShownInTheInterfaceLanguage)
{
    // Starts from empty settings so that values left by an earlier run can't influence the
    // language; the clear at the end does the same for later tests.
    QSettings().clear();
    UiLanguage language(QStringLiteral(TESK_TEST_DATA "/i18n/"));
    language.setLanguage(QStringLiteral("en"));
    TimelineNaming naming;
    naming.display
        = [&language](const QString& name, bool defaultName) { return language.timelineName(name, defaultName); };
    Project project = withTimelines(2);
    // The third timeline is stored without its flag: its name and ordinal tell.
    QJsonObject left;
    QString error;
    // Main is made current so that the third timeline becomes a snapshot whose flag can be
    // removed. The input is a temporary copy because project is also the output, and the copy
    // lives until the call has finished. Afterwards the list holds the second timeline, then the
    // third.
    ASSERT_TRUE(switchedTimeline(Project(project), QStringLiteral("main"), &project, &left, &error));
    QJsonObject unflagged = project.otherTimelines.last();
    unflagged.remove(QStringLiteral("timelineNameDefault"));
    project.otherTimelines.last() = unflagged;
    QJsonObject renamed = project.otherTimelines.first();
    // With the flag false, "时间线 2" counts as the user's own name and stays untranslated, although
    // it matches what ordinal 1 would generate.
    renamed.insert(QStringLiteral("timelineNameDefault"), false);
    project.otherTimelines.first() = renamed;
    QStringList shown;
    for (const QVariant& tab : timelineTabs(project, naming))
        shown.append(tab.toMap().value(QStringLiteral("displayName")).toString());
    EXPECT_EQ(shown,
        (QStringList{QStringLiteral("Main timeline"), QStringLiteral("时间线 2"), QStringLiteral("Timeline 3")}));
    QSettings().clear();
}

// Input is trimmed before it is judged. Blank text, text over the limit and a user name that
// wouldn't change are refused, and a refusal keeps the old name.
TEST(Timelines, RenameRules)
{
    // Uses a character outside ASCII so that the limit is shown to count QChars: this one takes a
    // single QChar but three bytes in UTF-8.
    const QString longest(kMaxTimelineNameLength, QChar(u'名'));
    const struct {
        const char* name;
        bool userNamedFirst;
        QString typed;
        bool accepted;
        QString stored;
    } rows[] = {
        {"trimmed", false, QStringLiteral("  Trip  "), true, QStringLiteral("Trip")},
        {"longestName", false, longest, true, longest},
        {"oneCharacterTooMany", false, longest + QStringLiteral("x"), false, QStringLiteral("时间线 2")},
        {"blank", false, QStringLiteral("   "), false, QStringLiteral("时间线 2")},
        {"theGeneratedNameBecomesAUserName", false, QStringLiteral("时间线 2"), true, QStringLiteral("时间线 2")},
        {"aUserNameToItself", true, QStringLiteral(" Mine "), false, QStringLiteral("Mine")},
        {"aUserNameToAnother", true, QStringLiteral("Yours"), true, QStringLiteral("Yours")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh project for each row keeps the rows independent. Its current timeline has the
        // generated name "时间线 2", which is what refused rows still hold.
        Project project = withTimelines(1);
        const QString id = project.timelineId;
        if (row.userNamedFirst) {
            ASSERT_TRUE(
                editTimeline(&project, id, QStringLiteral("rename"), QStringLiteral("Mine"), markedNaming()).done);
        }
        const TimelineEdit edit = editTimeline(&project, id, QStringLiteral("rename"), row.typed, markedNaming());
        EXPECT_EQ(edit.done, row.accepted);
        EXPECT_FALSE(edit.currentReplaced);
        EXPECT_EQ(project.timelineId, id);
        EXPECT_EQ(project.timelineName, row.stored);
        // An accepted rename clears the default flag, even when the text is the same as the
        // generated name. The flag therefore survives only a refusal on a timeline the user hadn't
        // named: true for "blank", false for "aUserNameToItself".
        EXPECT_EQ(project.timelineNameDefault, !row.accepted && !row.userNamedFirst);
    }

    // Another timeline is renamed in place; the current one stays.
    Project project = withTimelines(1);
    const QString current = project.timelineId;
    ASSERT_TRUE(
        editTimeline(&project, QStringLiteral("main"), QStringLiteral("rename"), QStringLiteral("Base"), markedNaming())
            .done);
    EXPECT_EQ(project.timelineId, current);
    EXPECT_EQ(otherTimeline(project, QStringLiteral("main")).value(QStringLiteral("timelineName")).toString(),
        QStringLiteral("Base"));
    // An unknown timeline id and, below, an unknown command are both reported as not done.
    EXPECT_FALSE(
        editTimeline(&project, QStringLiteral("nowhere"), QStringLiteral("rename"), QStringLiteral("X"), markedNaming())
            .done);
    EXPECT_FALSE(editTimeline(&project, current, QStringLiteral("archive"), {}, markedNaming()).done);
}

TEST(Timelines, PinFlipsAndMovesTheTabFirst)
{
    Project project = withTimelines(2);
    const QString current = project.timelineId;
    // Snapshots are appended as timelines are left, so index 0 is main and index 1 is the first
    // added timeline.
    const QString second = project.otherTimelines.at(1).value(QStringLiteral("timelineId")).toString();
    EXPECT_EQ(tabIds(project), (QStringList{QStringLiteral("main"), second, current}));
    ASSERT_TRUE(editTimeline(&project, current, QStringLiteral("pin"), {}, markedNaming()).done);
    EXPECT_TRUE(project.timelinePinned);
    // The pin outranks the ordinal: the current timeline has the highest ordinal, 2, and still
    // moves ahead of main.
    EXPECT_EQ(tabIds(project), (QStringList{current, QStringLiteral("main"), second}));
    ASSERT_TRUE(editTimeline(&project, current, QStringLiteral("pin"), {}, markedNaming()).done);
    EXPECT_FALSE(project.timelinePinned);
}

TEST(Timelines, DeleteHandsOverToTheLastOtherTimeline)
{
    // main (pinned, so shown first), then two added ones; the third is current.
    Project project = withTimelines(2);
    // Pinning main makes the first tab and the last stored timeline differ, so the test can tell
    // which of them takes over after a delete.
    ASSERT_TRUE(editTimeline(&project, QStringLiteral("main"), QStringLiteral("pin"), {}, markedNaming()).done);
    const QString second = project.otherTimelines.at(1).value(QStringLiteral("timelineId")).toString();
    const QString third = project.timelineId;

    // Works on a copy, so the later deletions still start from three timelines. Deleting a stored
    // timeline leaves the current one in place, and currentReplaced stays false.
    Project other = project;
    TimelineEdit edit = editTimeline(&other, second, QStringLiteral("delete"), {}, markedNaming());
    EXPECT_TRUE(edit.done);
    EXPECT_FALSE(edit.currentReplaced);
    EXPECT_EQ(other.timelineId, third);
    EXPECT_EQ(tabIds(other), (QStringList{QStringLiteral("main"), third}));

    edit = editTimeline(&project, third, QStringLiteral("delete"), {}, markedNaming());
    EXPECT_TRUE(edit.done);
    // Deleting the current timeline loads another into the project's fields, and currentReplaced
    // tells the caller so. The successor is the last entry of otherTimelines, here the second
    // timeline, not the pinned main tab.
    EXPECT_TRUE(edit.currentReplaced);
    EXPECT_EQ(project.timelineId, second);
    EXPECT_EQ(tabIds(project), (QStringList{QStringLiteral("main"), second}));

    // Main is now the only one left to take over, and its clip returns from the snapshot.
    ASSERT_TRUE(editTimeline(&project, second, QStringLiteral("delete"), {}, markedNaming()).done);
    EXPECT_EQ(project.timelineId, QStringLiteral("main"));
    EXPECT_EQ(project.clips.size(), 1);
    const Project only = project;
    // The last remaining timeline can't be deleted, so a project keeps at least one.
    EXPECT_FALSE(editTimeline(&project, QStringLiteral("main"), QStringLiteral("delete"), {}, markedNaming()).done);
    EXPECT_TRUE(project == only);
}

TEST(Timelines, DuplicateNamesTheCopyAndRespectsTheLimit)
{
    Project project = withTimelines(1);
    const QString current = project.timelineId;
    ASSERT_TRUE(editTimeline(&project, QStringLiteral("main"), QStringLiteral("duplicate"), {}, markedNaming()).done);
    EXPECT_EQ(project.timelineId, current);
    ASSERT_EQ(project.otherTimelines.size(), 2);
    // Appended after the current timeline's entry, which then leaves the list.
    const QJsonObject copy = project.otherTimelines.last();
    EXPECT_NE(copy.value(QStringLiteral("timelineId")).toString(), QStringLiteral("main"));
    // The copy's name is built from the display name, marks included, and stored as a user name.
    // It therefore won't follow a later change of language.
    EXPECT_EQ(copy.value(QStringLiteral("timelineName")).toString(), QStringLiteral("«主时间线» copy"));
    // The fallback is true so that a missing flag fails the check too; the copy has to store false
    // explicitly.
    EXPECT_EQ(copy.value(QStringLiteral("timelineNameDefault")).toBool(true), false);
    // One above the highest ordinal in use: main has 0 and the current timeline 1.
    EXPECT_EQ(copy.value(QStringLiteral("timelineOrdinal")).toInt(), 2);
    EXPECT_FALSE(copy.value(QStringLiteral("timelinePinned")).toBool());

    // A long user name keeps 100 characters before the suffix.
    ASSERT_TRUE(
        editTimeline(&project, current, QStringLiteral("rename"), QString(110, QChar(u'x')), markedNaming()).done);
    ASSERT_TRUE(editTimeline(&project, current, QStringLiteral("duplicate"), {}, markedNaming()).done);
    // 110 characters are cut to 100, then the five of " copy" are added, which makes 105.
    EXPECT_EQ(project.otherTimelines.last().value(QStringLiteral("timelineName")).toString(),
        QString(100, QChar(u'x')) + QStringLiteral(" copy"));

    while (project.otherTimelines.size() < kMaxTimelines - 1)
        ASSERT_TRUE(editTimeline(&project, current, QStringLiteral("duplicate"), {}, markedNaming()).done);
    EXPECT_FALSE(editTimeline(&project, current, QStringLiteral("duplicate"), {}, markedNaming()).done);
    EXPECT_FALSE(addTimelineTo(&project));
    // Deleting main frees one place, which the next duplicate takes. Deleting the current timeline
    // frees one again, and this time an add takes it, so both ways of creating a timeline share
    // the same limit.
    ASSERT_TRUE(editTimeline(&project, QStringLiteral("main"), QStringLiteral("delete"), {}, markedNaming()).done);
    EXPECT_TRUE(editTimeline(&project, current, QStringLiteral("duplicate"), {}, markedNaming()).done);
    ASSERT_TRUE(editTimeline(&project, current, QStringLiteral("delete"), {}, markedNaming()).done);
    EXPECT_TRUE(addTimelineTo(&project));
}

TEST(Timelines, ADuplicateKeepsItsSeamsAndItsMainTrack)
{
    // Two back-to-back clips with a seam transition; the audio lane holds the main track.
    Project project = Timeline()
                          .clip("left", 0, 0, 2000)
                          .clip("right", 0, 2000, 2000)
                          .audio("m0", 0, 0, 1000)
                          .audio("m1", 0, 1000, 1000)
                          .main({QStringLiteral("m0"), QStringLiteral("m1")})
                          .text("title", 0, 0, 500)
                          .project;
    // The transition is stored on the right-hand clip and refers to the left one by id. When a
    // duplicate gives its clips new ids, this reference has to be rewritten with them.
    project.clips[1].transform.visual.insert(QStringLiteral("seamTransition"),
        QJsonObject{{QStringLiteral("id"), QStringLiteral("seam")}, {QStringLiteral("left"), QStringLiteral("left")},
            {QStringLiteral("style"), QStringLiteral("fade")}, {QStringLiteral("duration"), 500}});
    ASSERT_TRUE(project.valid());
    ASSERT_EQ(project.seamTransitions().size(), 1);
    ASSERT_EQ(project.mainTrack(), qMakePair(QStringLiteral("audio"), 0));
    // Captured before any duplication, so the end of the test can compare the source with it.
    const QJsonObject original = project.captureTimeline();

    const QJsonObject copy = duplicatedTimeline(original, 1, QStringLiteral("Copy"));
    // Starts from the whole project and replaces just the timeline, so the copied clips are read
    // back next to the same assets.
    Project restored = project;
    QString error;
    ASSERT_TRUE(restored.restoreTimeline(copy, &error)) << error.toStdString();
    // The set merges equal ids, so a size of 5 shows that the two clips, two music clips and one
    // text have ids that are unique across all three kinds.
    QSet<QString> ids;
    for (const Clip& clip : restored.clips)
        ids.insert(clip.id);
    for (const MusicClip& clip : restored.music)
        ids.insert(clip.id);
    for (const TextClip& clip : restored.texts)
        ids.insert(clip.id);
    EXPECT_EQ(ids.size(), 5);
    for (const char* old : {"left", "right", "m0", "m1", "title"})
        EXPECT_FALSE(ids.contains(QString::fromUtf8(old))) << old;
    EXPECT_EQ(restored.seamTransitions().size(), 1);
    EXPECT_EQ(restored.mainTrack(), qMakePair(QStringLiteral("audio"), 0));
    // The main track is anchored by clip ids, so the anchors must name the copied music clips, in
    // the same order.
    EXPECT_EQ(restored.primaryTrackAnchors, (QStringList{restored.music[0].id, restored.music[1].id}));
    EXPECT_EQ(restored.clips[1]
                  .transform.visual.value(QStringLiteral("seamTransition"))
                  .toObject()
                  .value(QStringLiteral("style")),
        QStringLiteral("fade"));
    EXPECT_EQ(restored.timelineName, QStringLiteral("Copy"));
    EXPECT_EQ(restored.clips[0].startMs, 0);
    EXPECT_EQ(restored.clips[1].startMs, 2000);

    // Through the timeline command, the copy lands among the other timelines.
    ASSERT_TRUE(editTimeline(&project, project.timelineId, QStringLiteral("duplicate"), {}, markedNaming()).done);
    ASSERT_EQ(project.otherTimelines.size(), 1);
    Project switched;
    QJsonObject left;
    ASSERT_TRUE(switchedTimeline(project, project.otherTimelines.first().value(QStringLiteral("timelineId")).toString(),
        &switched, &left, &error));
    EXPECT_EQ(switched.seamTransitions().size(), 1);
    EXPECT_EQ(switched.mainTrack(), qMakePair(QStringLiteral("audio"), 0));
    // The snapshot left by the switch equals the one captured at the start, so duplicating didn't
    // alter its source.
    EXPECT_EQ(left, original);
}

TEST(Timelines, SwitchMakesTheOtherCurrentAndAppendsTheOneLeft)
{
    Project project = withTimelines(2);
    const QString third = project.timelineId;
    Project candidate;
    QJsonObject left;
    QString error;
    // Switching to the timeline that is already current, or to an unknown id, is refused without a
    // message. Only a snapshot that can't be read fills in the error.
    EXPECT_FALSE(switchedTimeline(project, third, &candidate, &left, &error));
    EXPECT_FALSE(switchedTimeline(project, QStringLiteral("nowhere"), &candidate, &left, &error));
    EXPECT_TRUE(error.isEmpty());

    ASSERT_TRUE(switchedTimeline(project, QStringLiteral("main"), &candidate, &left, &error));
    EXPECT_EQ(candidate.timelineId, QStringLiteral("main"));
    EXPECT_EQ(candidate.clips.size(), 1);
    EXPECT_EQ(left.value(QStringLiteral("timelineId")).toString(), third);
    ASSERT_EQ(candidate.otherTimelines.size(), 2);
    // Main leaves the list and the third timeline joins at the end, so the size stays at 2. This
    // append order also decides which timeline takes over after a delete.
    EXPECT_EQ(candidate.otherTimelines.last(), left);
    EXPECT_TRUE(candidate.valid());

    // A malformed snapshot is refused with the reader's message.
    QJsonObject broken = project.otherTimelines.first();
    broken.remove(QStringLiteral("version"));
    project.otherTimelines[0] = broken;
    EXPECT_FALSE(switchedTimeline(project, QStringLiteral("main"), &candidate, &left, &error));
    EXPECT_EQ(error, QStringLiteral("时间线快照格式错误。"));
}

// "outer" is current and holds a compound clip showing [0, 5000) of the
// compound timeline "inner", which the user has just left.
struct CompoundSwitch {
    Project outer;
    QJsonObject innerAt(qint64 length) const
    {
        // Starts from outer so that the draft shares its project settings, then replaces the
        // clips. Calls made before and after the constructor adds the parent clip therefore give
        // the same content for the same length.
        Project inner = outer;
        inner.timelineId = QStringLiteral("inner");
        inner.timelineName = QStringLiteral("复合片段");
        inner.timelineNameDefault = false;
        inner.timelineOrdinal = 1;
        inner.clips = Timeline().clip("inside", 0, 0, length).project.clips;
        return inner.captureTimeline();
    }
    CompoundSwitch()
    {
        outer = Timeline().project;
        outer.timelineId = QStringLiteral("outer");
        Asset compound = Timeline::asset(QStringLiteral("nest"), 5000);
        compound.path = QStringLiteral("tesk-compound:inner");
        // Starts without audio so that a refresh is seen to switch it on.
        compound.hasAudio = false;
        compound.internalGenerated = true;
        outer.assets.append(compound);
        // The entry is keyed by the asset's id and names the timeline it was made from. It also
        // holds the draft as last applied, which is what a refresh compares the timeline just left
        // against.
        outer.library.insert(QStringLiteral("nest"),
            QJsonObject{{QStringLiteral("compoundTimeline"), QStringLiteral("inner")},
                {QStringLiteral("compoundSnapshot"), innerAt(5000)}, {QStringLiteral("virtualCompound"), true},
                {QStringLiteral("precomposed"), false}});
        // The clip uses the full 5000 ms of the asset, so a shorter draft leaves it reaching past
        // the end.
        Clip clip = makeClip(QStringLiteral("nest"), 0, 5000);
        clip.id = QStringLiteral("parent");
        clip.startMs = 0;
        outer.clips = {clip};
    }
};

TEST(CompoundRefresh, RebuildsTheAssetsOfTheTimelineLeft)
{
    CompoundSwitch fixture;
    ASSERT_TRUE(fixture.outer.valid());
    const struct {
        const char* name;
        QJsonObject left;
        bool refreshed;
        qint64 duration;
        bool valid;
    } rows[] = {
        {"unchangedDraftTouchesNothing", fixture.innerAt(5000), false, 5000, true},
        {"longerDraft", fixture.innerAt(8000), true, 8000, true},
        {"draftShorterThanTheParentClip", fixture.innerAt(3000), true, 3000, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Project candidate = fixture.outer;
        EXPECT_EQ(refreshCompoundAssets(&candidate, row.left), row.refreshed);
        const Asset* nest = candidate.asset(QStringLiteral("nest"));
        // Stops here if the asset is gone, since the lines below dereference the pointer.
        ASSERT_NE(nest, nullptr);
        EXPECT_EQ(nest->durationMs, row.duration);
        EXPECT_EQ(candidate.valid(), row.valid);
        if (!row.refreshed) {
            EXPECT_TRUE(candidate == fixture.outer);
            continue;
        }
        EXPECT_TRUE(nest->hasAudio);
        EXPECT_EQ(nest->path, QStringLiteral("tesk-compound:inner"));
        const QJsonObject entry = candidate.library.value(QStringLiteral("nest")).toObject();
        // The new draft becomes the stored snapshot, so leaving the timeline again without changes
        // wouldn't count as a difference.
        EXPECT_EQ(entry.value(QStringLiteral("compoundSnapshot")).toObject(), row.left);
        EXPECT_TRUE(entry.value(QStringLiteral("virtualCompound")).toBool());
        // The fallback is true, so this passes only if the entry still stores false.
        EXPECT_FALSE(entry.value(QStringLiteral("precomposed")).toBool(true));
    }
}

TEST(CompoundRefresh, LeavesOtherTimelinesAndUnreadableDraftsAlone)
{
    CompoundSwitch fixture;
    Project candidate = fixture.outer;
    QJsonObject other = fixture.innerAt(8000);
    // The draft is longer and readable, but no compound asset refers to this id, so the id alone
    // causes the refusal.
    other.insert(QStringLiteral("timelineId"), QStringLiteral("elsewhere"));
    EXPECT_FALSE(refreshCompoundAssets(&candidate, other));
    QJsonObject broken = fixture.innerAt(8000);
    broken.remove(QStringLiteral("version"));
    EXPECT_FALSE(refreshCompoundAssets(&candidate, broken));
    // One comparison covers both refusals, because they ran on the same candidate.
    EXPECT_TRUE(candidate == fixture.outer);
    // An empty draft still lasts a millisecond.
    Project empty = fixture.outer;
    // The snapshot has to carry the id "inner" to match the compound asset; otherwise it would be
    // passed over like the one above.
    empty.timelineId = QStringLiteral("inner");
    empty.clips.clear();
    EXPECT_TRUE(refreshCompoundAssets(&candidate, empty.captureTimeline()));
    EXPECT_EQ(candidate.asset(QStringLiteral("nest"))->durationMs, 1);
}

TEST(CompoundRefresh, FollowsASwitchAwayFromTheDraft)
{
    CompoundSwitch fixture;
    // The user is in the draft, made longer, with the parent timeline stored.
    Project project = fixture.outer;
    QString error;
    // Puts the draft in the project's fields while the asset "nest" stays at 5000 ms, the state a
    // user is in after editing the draft but before leaving it.
    ASSERT_TRUE(project.restoreTimeline(fixture.innerAt(6000), &error));
    project.otherTimelines = {fixture.outer.captureTimeline()};
    ASSERT_TRUE(project.valid());
    Project candidate;
    QJsonObject left;
    ASSERT_TRUE(switchedTimeline(project, QStringLiteral("outer"), &candidate, &left, &error));
    // The refresh needs both results of the switch: the candidate, where the parent timeline is
    // current, and the snapshot of the draft.
    ASSERT_TRUE(refreshCompoundAssets(&candidate, left));
    EXPECT_EQ(candidate.timelineId, QStringLiteral("outer"));
    EXPECT_EQ(candidate.asset(QStringLiteral("nest"))->durationMs, 6000);
    // Valid because the parent clip's 5000 ms still fit in the 6000 ms the asset now lasts.
    EXPECT_TRUE(candidate.valid());
}

} // namespace
} // namespace tesk
