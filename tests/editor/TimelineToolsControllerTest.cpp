/*
 * Drives a whole editor through its timeline verbs, tools and timeline tabs, and reads back rows,
 * selection, signals, status texts and undo state. A typical test opens a small project, sets
 * selection and playhead, and only then runs a verb, because the verb acts on whatever is selected
 * and on the playhead's time. The later tests work on several timelines: one is current and the
 * others are stored beside it in the same project. Calls that cannot be carried out return false,
 * and many checks make sure that they leave no undo point or changed row behind.
 */
#include "model/ProjectFile.h"

#include "TimelineBuilder.h"

#include <QDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// Qt 6.4 compares an empty list with a null one through memcmp on a null pointer.
std::vector<int> asVector(const QList<int>& list)
{
    return {list.cbegin(), list.cend()};
}

// Three back-to-back clips; c2 and the audio clip a0 share a group.
Project threeClips()
{
    Timeline timeline = Timeline().magnetOff();
    timeline.clip("c0", 0, 0, 2000).clip("c1", 0, 2000, 2000).clip("c2", 0, 4000, 2000);
    timeline.audio("a0", 0, 0, 500).audio("a1", 0, 4500, 500);
    // The group joins c2, at 4000 to 6000, with a0, at 0 to 500. They lie far apart on purpose, so
    // that a tool that takes one shows whether it brings the other.
    timeline.project.clips[2].groupId = QStringLiteral("g");
    timeline.project.music[0].groupId = QStringLiteral("g");
    return timeline.project;
}

TEST(TimelineToolsController, ToolModeTakesExactNamesOnlyWhileNoImportRuns)
{
    EditorFixture editor;
    SignalRecorder recorder(editor.editor.get());
    EXPECT_EQ(editor->currentToolMode(), QStringLiteral("select"));
    // Names are matched with their case; a wrong one is ignored without a signal.
    editor->setToolMode(QStringLiteral("Split"));
    EXPECT_EQ(editor->currentToolMode(), QStringLiteral("select"));
    EXPECT_EQ(recorder.count("toolModeChanged"), 0);
    editor->setToolMode(QStringLiteral("split"));
    EXPECT_EQ(editor->currentToolMode(), QStringLiteral("split"));
    EXPECT_EQ(recorder.count("toolModeChanged"), 1);
    // Setting the mode it already has sends no second signal.
    editor->setToolMode(QStringLiteral("split"));
    EXPECT_EQ(recorder.count("toolModeChanged"), 1);

    // This editor is still opening its project, and a tool change asked for during that time is
    // ignored.
    OpenedEditor opening(threeClips(), false);
    ASSERT_TRUE(opening->isBusy());
    opening->setToolMode(QStringLiteral("left"));
    EXPECT_EQ(opening->currentToolMode(), QStringLiteral("select"));
    opening.waitUntilOpen();
    opening->setToolMode(QStringLiteral("left"));
    EXPECT_EQ(opening->currentToolMode(), QStringLiteral("left"));
}

// Left of c1 come c0, c1 and a0, and a0's group adds c2, so only a1 at 4500 stays out. Right of c1
// come c1, c2 and a1, and c2's group adds a0. On empty space at 1000 the left tool takes c0 and
// a0, again with c2, but not c1, which starts at 2000.
TEST(TimelineToolsController, EachToolDoesItsOwnThingWithAClick)
{
    const struct {
        const char* name;
        QString tool;
        // An index of -1 is a click on empty space, where only the time counts.
        int index;
        bool audio;
        qlonglong time;
        QList<int> clips;
        QList<int> audioClips;
        // The number of video clips afterwards; only the split changes it, from 3 to 4.
        int clipCount;
    } rows[] = {
        {"leftBringsTheGroupOfAnAudioClip", QStringLiteral("left"), 1, false, 2500, {0, 1, 2}, {0}, 3},
        {"rightOfTheSecondClip", QStringLiteral("right"), 1, false, 2500, {1, 2}, {0, 1}, 3},
        {"leftOfEmptySpaceWithTheGroupOfTheAudioClip", QStringLiteral("left"), -1, false, 1000, {0, 2}, {0}, 3},
        {"selectTakesTheClickedAudioClipAlone", QStringLiteral("select"), 1, true, 0, {}, {1}, 3},
        {"selectOnEmptySpaceDoesNothing", QStringLiteral("select"), -1, false, 100, {}, {}, 3},
        {"splitCutsTheClickedClip", QStringLiteral("split"), 1, false, 3000, {}, {}, 4},
        {"anIndexPastTheListDoesNothing", QStringLiteral("left"), 3, false, 0, {}, {}, 3},
        {"anAudioIndexPastTheListDoesNothing", QStringLiteral("right"), 2, true, 0, {}, {}, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        OpenedEditor editor(threeClips());
        // Cleared first, so that what the rows compare was selected by the tool and not by opening
        // the project.
        editor->clearClipSelection();
        editor->setToolMode(row.tool);
        editor->useTimelineTool(row.index, row.audio, row.time);
        // The split row's empty lists are no expectation: what a split leaves selected is not
        // checked, only the clip count.
        if (row.tool != QLatin1String("split")) {
            EXPECT_EQ(asVector(editor->selectedClipIndexList()), asVector(row.clips));
            EXPECT_EQ(asVector(editor->selectedAudioIndexList()), asVector(row.audioClips));
        }
        EXPECT_EQ(editor->clips().size(), row.clipCount);
    }
}

TEST(TimelineToolsController, ActionsWithoutAProject)
{
    EditorFixture editor;
    // Recording is tried first of all; without a project nothing starts.
    EXPECT_TRUE(editor->timelineAction(QStringLiteral("record")));
    EXPECT_FALSE(editor->isRecording());
    // Without a project known verbs are refused in the same way as the unknown one.
    for (const char* verb : {"undo", "redo", "split", "delete", "marker", "autoSnap", "rotate", "unknown"})
        EXPECT_FALSE(editor->timelineAction(QString::fromUtf8(verb))) << verb;
}

TEST(TimelineToolsController, ClipVerbsAndTheirRefusals)
{
    Project project = threeClips();
    // Starting at 300 makes the turn wrap: 300 + 90 - 360 = 30.
    project.clips[1].transform.rotation = 300;
    OpenedEditor editor(project);

    editor->selectClip(1, false);
    ASSERT_EQ(editor->selectedClipIndexList(), QList<int>{1});
    EXPECT_TRUE(editor->timelineAction(QStringLiteral("rotate")));
    EXPECT_DOUBLE_EQ(editor->clipTransform().value(QStringLiteral("rotation")).toDouble(), 30);
    EXPECT_TRUE(editor->canUndo());
    EXPECT_TRUE(editor->timelineAction(QStringLiteral("mirror")));
    EXPECT_TRUE(editor->clipTransform().value(QStringLiteral("mirror")).toBool());
    // Undo and redo run as verbs too, and here step back and forth over the mirror.
    EXPECT_TRUE(editor->timelineAction(QStringLiteral("undo")));
    EXPECT_FALSE(editor->clipTransform().value(QStringLiteral("mirror")).toBool());
    EXPECT_TRUE(editor->timelineAction(QStringLiteral("redo")));
    EXPECT_TRUE(editor->clipTransform().value(QStringLiteral("mirror")).toBool());

    // Reverse is a toggle with a status text for each direction.
    EXPECT_TRUE(editor->timelineAction(QStringLiteral("reverse")));
    EXPECT_TRUE(editor.clipRow(1).value(QStringLiteral("reversed")).toBool());
    EXPECT_EQ(editor->statusText(), QStringLiteral("已启用临时倒放"));
    EXPECT_TRUE(editor->timelineAction(QStringLiteral("reverse")));
    EXPECT_FALSE(editor.clipRow(1).value(QStringLiteral("reversed")).toBool());
    EXPECT_EQ(editor->statusText(), QStringLiteral("已取消倒放"));

    // The freeze-frame job is not there to start.
    editor->seekTimeline(2500);
    EXPECT_FALSE(editor->timelineAction(QStringLiteral("freeze")));

    // A busy clip is neither reversed nor trimmed.
    const auto op
        = editor->beginClipOperation(QStringLiteral("c1"), false, QStringLiteral("test"), QStringLiteral("x"));
    ASSERT_TRUE(op);
    EXPECT_FALSE(editor->timelineAction(QStringLiteral("reverse")));
    EXPECT_FALSE(editor->timelineAction(QStringLiteral("trimLeft")));
    EXPECT_FALSE(editor->timelineAction(QStringLiteral("trimRight")));
    editor->cancelClipOperations();
    EXPECT_TRUE(editor->timelineAction(QStringLiteral("trimRight")));
    // Trimmed at the playhead, c1 keeps 2500 - 2000 = 500 ms.
    EXPECT_EQ(editor.clipRow(1).value(QStringLiteral("length")).toLongLong(), 500);

    // Two clips allow mirror and rotate, not reverse; an audio clip allows none.
    editor->selectIndices({0, 1}, {}, {});
    EXPECT_FALSE(editor->timelineAction(QStringLiteral("reverse")));
    EXPECT_TRUE(editor->timelineAction(QStringLiteral("rotate")));
    editor->selectIndices({}, {1}, {});
    EXPECT_FALSE(editor->timelineAction(QStringLiteral("rotate")));
    EXPECT_FALSE(editor->timelineAction(QStringLiteral("mirror")));
    // An unknown verb is refused even with a project open.
    EXPECT_FALSE(editor->timelineAction(QStringLiteral("spin")));

    // The refused verbs left a1 selected, so delete takes that clip and one audio clip remains.
    EXPECT_TRUE(editor->timelineAction(QStringLiteral("delete")));
    EXPECT_EQ(editor->musicClips().size(), 1);
}

TEST(TimelineToolsController, CapabilitiesOfTheCurrentSelection)
{
    OpenedEditor editor(threeClips());
    editor->clearClipSelection();
    // Read by property name, the way the interface gets it.
    QVariantMap capabilities = editor->property("toolCapabilities").toMap();
    // All nine keys are there even when nothing is selected, so a reader can rely on them.
    EXPECT_EQ(capabilities.size(), 9);
    EXPECT_FALSE(capabilities.value(QStringLiteral("selected")).toBool());
    // Editing is possible without a selection: this key describes the editor, not a clip.
    EXPECT_TRUE(capabilities.value(QStringLiteral("editable")).toBool());

    // One video clip and one audio clip together: the mix turns off what is meant for video clips
    // alone.
    editor->selectIndices({0}, {1}, {});
    capabilities = editor->property("toolCapabilities").toMap();
    EXPECT_TRUE(capabilities.value(QStringLiteral("selected")).toBool());
    // The media files of this project are nowhere.
    EXPECT_TRUE(capabilities.value(QStringLiteral("missing")).toBool());
    for (const char* key : {"video", "motion", "singleMotion", "freeze"})
        EXPECT_FALSE(capabilities.value(QString::fromUtf8(key)).toBool()) << key;

    // One clip is selected, and the playhead at 100 lies within it, at 0 to 2000.
    editor->selectClip(0, false);
    editor->seekTimeline(100);
    capabilities = editor->property("toolCapabilities").toMap();
    EXPECT_TRUE(capabilities.value(QStringLiteral("singleMotion")).toBool());
    EXPECT_TRUE(capabilities.value(QStringLiteral("freeze")).toBool());
}

TEST(TimelineToolsController, TheMarkerVerbTogglesTimelineMarkersWhenNothingIsSelected)
{
    Project project = threeClips();
    // The 1024 markers run from 10 in steps of 5 up to 5125, so 15 is taken and 3 is free.
    for (qint64 i = 0; i < 1024; ++i)
        project.markers.append(10 + i * 5);
    OpenedEditor editor(project);
    editor->clearClipSelection();
    // No marker stands at 3, so the verb would have to add one to a full list.
    editor->seekTimeline(3);
    EXPECT_FALSE(editor->timelineAction(QStringLiteral("marker"))) << "the list is full";
    EXPECT_EQ(editor->markers().size(), 1024);
    // The refused marker must not leave an undo point either.
    EXPECT_FALSE(editor->canUndo());
    // Removing works at the limit too, since it needs no room.
    editor->seekTimeline(15);
    // Made after the seek, so that the count covers the verb alone.
    SignalRecorder recorder(editor.editor.get());
    EXPECT_TRUE(editor->timelineAction(QStringLiteral("marker")));
    EXPECT_EQ(editor->markers().size(), 1023);
    EXPECT_FALSE(editor->markers().contains(15));
    EXPECT_EQ(recorder.count("changed"), 1);
    EXPECT_TRUE(editor->canUndo());
    // The playhead is still at 15, so the same verb now adds the marker again, at index 1 between
    // 10 and 20.
    EXPECT_TRUE(editor->timelineAction(QStringLiteral("marker")));
    EXPECT_EQ(editor->markers().value(1).toLongLong(), 15) << "added back in order";

    // With a clip selected the clip gets the marker instead.
    editor->selectClip(0, false);
    editor->seekTimeline(1000);
    EXPECT_TRUE(editor->timelineAction(QStringLiteral("marker")));
    // Still 1024 timeline markers: the clip keeps its own list, so the full one does not stand in
    // the way.
    EXPECT_EQ(editor->markers().size(), 1024);
    EXPECT_EQ(editor.clipRow(0).value(QStringLiteral("markers")).toList().size(), 1);
}

TEST(TimelineToolsController, SwitchesRecordOneUndoPointAndOnlyTheMagnetMovesClips)
{
    // A gap between c0 and c1.
    Project project = Timeline().magnetOff().clip("c0", 0, 0, 1000).clip("c1", 0, 3000, 1000).project;
    OpenedEditor editor(project);
    SignalRecorder recorder(editor.editor.get());
    // autoSnap is on in a new project, so the first toggle turns it off.
    EXPECT_TRUE(editor->timelineAction(QStringLiteral("autoSnap")));
    EXPECT_FALSE(editor->timelineSettings().value(QStringLiteral("autoSnap")).toBool());
    EXPECT_EQ(recorder.count("timelineSettingsChanged"), 1);
    EXPECT_EQ(recorder.count("historyChanged"), 1);
    // No clip moved, so listeners to "changed" are not called; the settings and history signals
    // are enough.
    EXPECT_EQ(recorder.count("changed"), 0);
    EXPECT_TRUE(editor->canUndo());
    // Five settings, one more than the verbs that toggle them: previewAxisAudio has no verb here.
    EXPECT_EQ(editor->timelineSettings().size(), 5);

    EXPECT_TRUE(editor->timelineAction(QStringLiteral("linkage")));
    EXPECT_TRUE(editor->timelineSettings().value(QStringLiteral("linkage")).toBool());
    EXPECT_EQ(editor.clipRow(1).value(QStringLiteral("start")).toLongLong(), 3000);

    // The counts start again, so that the one "changed" below belongs to the magnet.
    recorder.clear();
    EXPECT_TRUE(editor->timelineAction(QStringLiteral("mainMagnet")));
    EXPECT_TRUE(editor->timelineSettings().value(QStringLiteral("mainMagnet")).toBool());
    EXPECT_EQ(recorder.count("changed"), 1);
    // Turning the magnet on closes the gap: c1 moves from 3000 to the end of c0 at 1000.
    EXPECT_EQ(editor.clipRow(1).value(QStringLiteral("start")).toLongLong(), 1000);

    // A single undo brings back both the switch and the old start, so the two must be recorded
    // together.
    editor->undo();
    EXPECT_FALSE(editor->timelineSettings().value(QStringLiteral("mainMagnet")).toBool());
    EXPECT_EQ(editor.clipRow(1).value(QStringLiteral("start")).toLongLong(), 3000);
    // These two take back linkage and autoSnap. Nothing is left after them, which shows that the
    // three toggles made one undo point each.
    editor->undo();
    editor->undo();
    EXPECT_TRUE(editor->timelineSettings().value(QStringLiteral("autoSnap")).toBool());
    EXPECT_FALSE(editor->canUndo());

    EXPECT_TRUE(editor->timelineAction(QStringLiteral("previewAxis")));
    EXPECT_TRUE(editor->timelineSettings().value(QStringLiteral("previewAxis")).toBool());
    EXPECT_TRUE(editor->timelineAction(QStringLiteral("previewAxis")));
    EXPECT_FALSE(editor->timelineSettings().value(QStringLiteral("previewAxis")).toBool());
}

// The ids in the order the tabs are listed, which is what pinning changes.
QStringList tabIds(const EditorController& editor)
{
    QStringList ids;
    for (const QVariant& tab : editor.timelines())
        ids.append(tab.toMap().value(QStringLiteral("id")).toString());
    return ids;
}

TEST(TimelineToolsController, AddingAndSwitchingTimelines)
{
    // Without an open project there is nothing to add a timeline to.
    EditorFixture idle;
    EXPECT_FALSE(idle->addTimeline());

    OpenedEditor editor(threeClips());
    // A selection and a playhead away from 0 are set up so that the resets below can be seen.
    editor->selectClip(1, false);
    editor->seekTimeline(2500);
    SignalRecorder recorder(editor.editor.get());
    // The new timeline becomes current at once: empty, with the playhead at 0 and nothing
    // selected.
    ASSERT_TRUE(editor->addTimeline());
    const QString second = editor->activeTimelineId();
    EXPECT_NE(second, QStringLiteral("main"));
    EXPECT_EQ(editor->statusText(), QStringLiteral("已添加时间线"));
    EXPECT_EQ(recorder.count("projectEntered"), 1);
    EXPECT_EQ(editor->playhead(), 0);
    EXPECT_TRUE(editor->selectedClipIndexList().isEmpty());
    EXPECT_TRUE(editor->clips().isEmpty());
    EXPECT_EQ(tabIds(*editor), (QStringList{QStringLiteral("main"), second}));
    const QVariantMap tab = editor->timelines().last().toMap();
    EXPECT_EQ(tab.value(QStringLiteral("name")).toString(), QStringLiteral("时间线 2"));
    EXPECT_EQ(tab.value(QStringLiteral("displayName")).toString(), QStringLiteral("时间线 2"));

    // Switching to the current timeline or to an unknown id changes nothing and returns false.
    EXPECT_FALSE(editor->switchTimeline(second)) << "already current";
    EXPECT_FALSE(editor->switchTimeline(QStringLiteral("nowhere")));
    ASSERT_TRUE(editor->switchTimeline(QStringLiteral("main")));
    EXPECT_EQ(editor->activeTimelineId(), QStringLiteral("main"));
    EXPECT_EQ(editor->clips().size(), 3);
    EXPECT_EQ(editor->statusText(), QStringLiteral("已切换时间线"));
    // A switch is an undo step like any edit, so undoing it goes back to the timeline that was
    // current before.
    editor->undo();
    EXPECT_EQ(editor->activeTimelineId(), second);

    // Sixteen timelines are the most a project takes; the limit holds for copies too, and deleting
    // one makes room again.
    while (editor->timelines().size() < 16)
        ASSERT_TRUE(editor->addTimeline());
    EXPECT_FALSE(editor->addTimeline());
    EXPECT_FALSE(editor->manageTimeline(second, QStringLiteral("duplicate")));
    ASSERT_TRUE(editor->manageTimeline(second, QStringLiteral("delete")));
    EXPECT_EQ(editor->timelines().size(), 15);
    EXPECT_TRUE(editor->addTimeline());
    // Numbers are not used twice: the names had reached 16, so the next is 17, although only
    // sixteen timelines exist.
    EXPECT_EQ(editor->timelines().last().toMap().value(QStringLiteral("name")).toString(), QStringLiteral("时间线 17"));
}

TEST(TimelineToolsController, ManagingTimelines)
{
    OpenedEditor editor(threeClips());
    ASSERT_TRUE(editor->addTimeline());
    const QString second = editor->activeTimelineId();
    ASSERT_TRUE(editor->addTimeline());
    const QString third = editor->activeTimelineId();

    // Spaces around the name are cut off, so "  Trip " is stored as "Trip".
    EXPECT_TRUE(editor->manageTimeline(third, QStringLiteral("rename"), QStringLiteral("  Trip ")));
    EXPECT_EQ(editor->timelines().last().toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Trip"));
    // Asking for the name it already has counts as no change, and so do an overlong name and an
    // empty one in the next two calls.
    EXPECT_FALSE(editor->manageTimeline(third, QStringLiteral("rename"), QStringLiteral("Trip")));
    EXPECT_FALSE(editor->manageTimeline(third, QStringLiteral("rename"), QString(121, QChar(u'x'))));
    EXPECT_FALSE(editor->manageTimeline(third, QStringLiteral("rename")));
    // The main timeline is first already, so pinning it leaves the order as it is.
    EXPECT_TRUE(editor->manageTimeline(QStringLiteral("main"), QStringLiteral("pin")));
    EXPECT_EQ(tabIds(*editor), (QStringList{QStringLiteral("main"), second, third}));
    // A newly pinned timeline goes behind those already pinned and ahead of the rest: third moves
    // past second but stays after main.
    EXPECT_TRUE(editor->manageTimeline(third, QStringLiteral("pin")));
    EXPECT_EQ(tabIds(*editor), (QStringList{QStringLiteral("main"), third, second}));
    // Moving a tab does not change which timeline is current.
    EXPECT_EQ(editor->activeTimelineId(), third);

    // A background job on a timeline keeps it from being deleted.
    editor->manageTimeline(third, QStringLiteral("pin"));
    ASSERT_TRUE(editor->switchTimeline(QStringLiteral("main")));
    // c0 lies on the main timeline, so that one has to be current when the operation begins.
    const auto op
        = editor->beginClipOperation(QStringLiteral("c0"), false, QStringLiteral("test"), QStringLiteral("x"));
    ASSERT_TRUE(op);
    EXPECT_FALSE(editor->manageTimeline(QStringLiteral("main"), QStringLiteral("delete")));
    editor->cancelClipOperations();
    ASSERT_TRUE(editor->switchTimeline(third));

    // Deleting another timeline keeps the current one and the playhead.
    editor->seekTimeline(0);
    EXPECT_TRUE(editor->manageTimeline(second, QStringLiteral("delete")));
    EXPECT_EQ(editor->activeTimelineId(), third);
    // Deleting the current one makes the last stored timeline current.
    SignalRecorder recorder(editor.editor.get());
    EXPECT_TRUE(editor->manageTimeline(third, QStringLiteral("delete")));
    EXPECT_EQ(editor->activeTimelineId(), QStringLiteral("main"));
    EXPECT_EQ(recorder.count("projectEntered"), 1);
    EXPECT_EQ(editor->clips().size(), 3);
    // Main is the only timeline left, and a project keeps at least one.
    EXPECT_FALSE(editor->manageTimeline(QStringLiteral("main"), QStringLiteral("delete")));
    EXPECT_FALSE(editor->manageTimeline(QStringLiteral("main"), QStringLiteral("archive")));
}

TEST(TimelineToolsController, ADuplicatedTimelineKeepsSeamsAndTheMainTrack)
{
    Timeline timeline = Timeline().clip("left", 0, 0, 2000).clip("right", 0, 2000, 2000);
    // The main track is given by the ids of two audio clips, so its kind is audio and not the
    // video lane.
    timeline.audio("m0", 0, 0, 1000).audio("m1", 0, 1000, 1000).main({QStringLiteral("m0"), QStringLiteral("m1")});
    // The seam is stored on the right-hand clip and names its left neighbour by id. A copy whose
    // clips get new ids must rewrite that name, or the seam would point at no clip in it.
    timeline.project.clips[1].transform.visual.insert(QStringLiteral("seamTransition"),
        QJsonObject{{QStringLiteral("id"), QStringLiteral("seam")}, {QStringLiteral("left"), QStringLiteral("left")},
            {QStringLiteral("style"), QStringLiteral("fade")}, {QStringLiteral("duration"), 500}});
    OpenedEditor editor(timeline.project);
    const QVariantMap mainTrack = editor->mainTrack();
    ASSERT_EQ(mainTrack.value(QStringLiteral("kind")).toString(), QStringLiteral("audio"));
    ASSERT_EQ(editor.stored().seamTransitions().size(), 1);

    ASSERT_TRUE(editor->manageTimeline(QStringLiteral("main"), QStringLiteral("duplicate")));
    // Unlike adding, duplicating leaves the current timeline where it is, so the test has to
    // switch to the copy.
    EXPECT_EQ(editor->activeTimelineId(), QStringLiteral("main"));
    const QVariantMap copy = editor->timelines().last().toMap();
    EXPECT_EQ(copy.value(QStringLiteral("name")).toString(), QStringLiteral("主时间线 副本"));
    ASSERT_TRUE(editor->switchTimeline(copy.value(QStringLiteral("id")).toString()));
    // Equal maps show that the copy found its audio main track again.
    EXPECT_EQ(editor->mainTrack(), mainTrack);
    const Project stored = editor.stored();
    EXPECT_EQ(stored.timelineId, copy.value(QStringLiteral("id")).toString());
    EXPECT_EQ(stored.seamTransitions().size(), 1);
    // The clips of the copy have ids of their own, so that the seam found above cannot rest on the
    // old ones.
    EXPECT_NE(stored.clips.first().id, QStringLiteral("left"));
}

TEST(TimelineToolsController, LeavingACompoundTimelineRebuildsItsAsset)
{
    // The user is in the timeline "draft" that the compound asset "nest" was
    // made from; "base" is stored beside it.
    Project base = Timeline().project;
    base.timelineId = QStringLiteral("base");
    base.timelineName = QStringLiteral("Base");
    base.timelineNameDefault = false;
    base.timelineOrdinal = 1;
    Project project = Timeline().magnetOff().clip("inside", 0, 0, 3000).project;
    project.timelineId = QStringLiteral("draft");
    // The asset's 3000 ms match the length of the draft, so at first it is up to date.
    Asset nest = Timeline::asset(QStringLiteral("nest"), 3000);
    nest.path = QStringLiteral("tesk-compound:draft");
    // Set to false although the draft has sound: a rebuild turns it to true, which makes this
    // field the sign of whether one took place.
    nest.hasAudio = false;
    nest.internalGenerated = true;
    project.assets.append(nest);
    // The library entry ties the asset to the timeline by its id, the same "draft" that the
    // asset's path carries.
    project.library.insert(QStringLiteral("nest"),
        QJsonObject{{QStringLiteral("compoundTimeline"), QStringLiteral("draft")},
            {QStringLiteral("virtualCompound"), true}, {QStringLiteral("precomposed"), false}});
    // captureTimeline takes the timeline part out of base, so that it can be stored beside the
    // current one.
    project.otherTimelines = {base.captureTimeline()};
    ASSERT_TRUE(project.valid());
    OpenedEditor editor(project);
    ASSERT_EQ(editor->activeTimelineId(), QStringLiteral("draft"));

    // Unchanged, the draft leaves the asset alone and the switch is an ordinary one.
    ASSERT_TRUE(editor->switchTimeline(QStringLiteral("base")));
    EXPECT_EQ(editor->statusText(), QStringLiteral("已切换时间线"));
    EXPECT_FALSE(editor.stored().asset(QStringLiteral("nest"))->hasAudio);
    ASSERT_TRUE(editor->switchTimeline(QStringLiteral("draft")));

    // Shortened to one second, it rebuilds the asset on the way out.
    editor->selectClip(0, false);
    editor->seekTimeline(1000);
    ASSERT_TRUE(editor->timelineAction(QStringLiteral("trimRight")));
    SignalRecorder recorder(editor.editor.get());
    ASSERT_TRUE(editor->switchTimeline(QStringLiteral("base")));
    EXPECT_EQ(editor->activeTimelineId(), QStringLiteral("base"));
    // Rebuilding and switching together announce the project once, not twice.
    EXPECT_EQ(recorder.count("projectEntered"), 1);
    EXPECT_EQ(editor->statusText(), QStringLiteral("已裁剪右侧")) << "the refresh sets no status of its own";
    const Project stored = editor.stored();
    const Asset* rebuilt = stored.asset(QStringLiteral("nest"));
    // The pointer goes into the project copied above, so that copy has to outlive it, and a null
    // must stop the test before the fields are read.
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->durationMs, 1000);
    EXPECT_TRUE(rebuilt->hasAudio);
    // The first undo takes back the switch, so the rebuild has not put an undo step of its own on
    // top.
    editor->undo();
    EXPECT_EQ(editor->activeTimelineId(), QStringLiteral("draft"));
}

} // namespace
} // namespace tesk
