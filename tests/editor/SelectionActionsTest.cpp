/*
 * Exercises the actions on a selection of clips, audio clips and text clips at two levels. The
 * first tests call toggleEnabled, detachAudio and replaceAsset directly on a Project; the later
 * ones send a verb as text through EditorController::selectionAction, where busy clips, locked
 * lanes, limits, clipboards and undo come in. A false result means the project was not changed,
 * and the tests pair it with a look at the project or the undo depth. It can still have an effect
 * elsewhere: a refused cut keeps what it copied, and a refused copy or cut empties the keyframe
 * clipboard.
 */
#include "editor/Selection/SelectionActions.h"
#include "../media/MediaFixtures.h"
#include "LibraryFixtures.h"
#include "TimelineBuilder.h"
#include "platform/FileManager.h"

#include <QJsonArray>

#include <vector>

namespace tesk {

namespace {

// Lists clips first, then audio clips, then text clips, each in project order; the expected lists
// in the tests depend on this order.
QList<bool> enabledStates(const Project& project)
{
    QList<bool> states;
    for (const Clip& clip : project.clips)
        states.append(clip.enabled);
    for (const MusicClip& clip : project.music)
        states.append(clip.enabled);
    for (const TextClip& clip : project.texts)
        states.append(clip.enabled);
    return states;
}

} // namespace

// ---- The verbs on a working copy ----

TEST(SelectionVerbs, DisableTurnsAMixedSelectionOffThenOn)
{
    Project project = Timeline()
                          .clip(QStringLiteral("on"), 0, 0, 1000)
                          .clip(QStringLiteral("off"), 0, 1000, 1000)
                          .audio(QStringLiteral("m"), 0, 0, 1000)
                          .text(QStringLiteral("t"), 0, 0, 1000)
                          .project;
    // One clip is off and the rest are on. A selection with anything enabled is turned off as a
    // whole, and only one that is entirely off is turned on, so the first call gives four times
    // false and the second four times true.
    project.clips[1].enabled = false;
    project.texts[0].enabled = true;
    // Clips and audio clips are selected by index, text clips by id.
    const SelectionLists lists{{0, 1}, {0}, {QStringLiteral("t")}};
    toggleEnabled(&project, lists);
    EXPECT_EQ(enabledStates(project), (QList<bool>{false, false, false, false}));
    toggleEnabled(&project, lists);
    EXPECT_EQ(enabledStates(project), (QList<bool>{true, true, true, true}));
}

// New audio lanes are handed out in the order in which the selected clips bring up their video
// lanes. The clips lie on video lanes 2, 0 and 2, so the first and third share the first new lane
// and the second gets the next one.
TEST(SelectionVerbs, DetachedSoundTakesOneNewAudioLanePerVideoLane)
{
    struct Row {
        const char* name;
        bool withMusic;
        int audioLanes;
        QList<int> lanes;
        int laneCount;
    };
    // Without audio clips the numbering begins at 0 although the project already counts one audio
    // lane: lanes 0 and 1 make a count of 2. With three lanes in use, lanes 3 and 4 make a count
    // of 5.
    const std::vector<Row> rows{
        {"no audio clip yet: from lane 0", false, 1, {0, 1, 0}, 2},
        {"after the three lanes in use", true, 3, {3, 4, 3}, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Timeline timeline;
        timeline.clip(QStringLiteral("x"), 2, 0, 1000)
            .clip(QStringLiteral("y"), 0, 0, 1000)
            .clip(QStringLiteral("z"), 2, 1000, 1000);
        if (row.withMusic)
            timeline.audio(QStringLiteral("m"), 2, 5000, 1000);
        Project project = timeline.project;
        project.audioLaneCount = row.audioLanes;
        project.originalVolume = 0.5;
        project.clips[0].volume = 0.8;
        ASSERT_TRUE(detachAudio(&project, {0, 1, 2}));
        QList<int> lanes;
        // With music in the project the first entry is the clip that was already there, so the
        // detached sounds start at index 1.
        for (qsizetype i = row.withMusic ? 1 : 0; i < project.music.size(); ++i)
            lanes.append(project.music[i].lane);
        EXPECT_EQ(lanes, row.lanes);
        EXPECT_EQ(project.audioLaneCount, row.laneCount);
        const MusicClip& sound = project.music[row.withMusic ? 1 : 0];
        // The sound takes over what was heard before: clip volume 0.8 times original volume 0.5 is
        // 0.4. The clip itself goes to 0 and keeps its 0.8 under "detachedVolume".
        EXPECT_DOUBLE_EQ(sound.volume, 0.4);
        EXPECT_EQ(sound.startMs, 0);
        EXPECT_EQ(sound.assetId, QStringLiteral("asset"));
        EXPECT_TRUE(sound.enabled);
        EXPECT_DOUBLE_EQ(project.clips[0].volume, 0);
        EXPECT_EQ(project.clips[0].audioSettings.value(QStringLiteral("detachedVolume")).toDouble(), 0.8);
        EXPECT_TRUE(project.clips[0].audioSettings.value(QStringLiteral("detached")).toBool());
        EXPECT_TRUE(project.valid());
    }
}

// Video clips v and, after its asset is swapped, s lie on different lanes and need two new audio
// lanes, whose numbers may go up to 31. Counts of 32 and 31 leave too little room; 30 leaves
// exactly lanes 30 and 31.
TEST(SelectionVerbs, DetachingFindsNoSoundOrNoLaneAndChangesNothing)
{
    Project project = Timeline()
                          .withAsset(QStringLiteral("photo"), 5000)
                          .withAsset(QStringLiteral("silent"), 5000)
                          .clip(QStringLiteral("p"), 0, 0, 1000)
                          .clip(QStringLiteral("s"), 1, 0, 1000)
                          .clip(QStringLiteral("v"), 2, 0, 1000)
                          .audio(QStringLiteral("m"), 0, 0, 1000)
                          .project;
    project.assets[1].stillImage = true;
    project.assets[2].hasAudio = false;
    project.clips[0].assetId = QStringLiteral("photo");
    project.clips[1].assetId = QStringLiteral("silent");
    const Project before = project;
    EXPECT_FALSE(detachAudio(&project, {0, 1})) << "a still image and a silent clip";
    project.audioLaneCount = 32;
    project.clips[1].assetId = QStringLiteral("asset");
    // Taken after the lane count and the asset were changed, so the comparison below shows only
    // what the refused call did.
    const Project full = project;
    EXPECT_FALSE(detachAudio(&project, {1, 2})) << "lane 32 would be needed";
    EXPECT_TRUE(project == full);
    project.audioLaneCount = 31;
    EXPECT_FALSE(detachAudio(&project, {1, 2}));
    project.audioLaneCount = 30;
    EXPECT_TRUE(detachAudio(&project, {1, 2})) << "lanes 30 and 31";
    EXPECT_TRUE(before.clips[0] == project.clips[0]);
}

// The value is an asset's index written as text. Index 0 is the builder's own asset, 1 the still
// image, 2 the two-second video and 3 the audio-only song, so 4 is past the end.
TEST(SelectionVerbs, ReplaceNeedsAnAssetThatFitsEverySelectedClip)
{
    Project project = Timeline()
                          .withAsset(QStringLiteral("photo"), 1000)
                          .withAsset(QStringLiteral("short"), 2000)
                          .withAsset(QStringLiteral("song"), 60000, true)
                          .clip(QStringLiteral("long"), 0, 0, 3000)
                          .clip(QStringLiteral("brief"), 0, 3000, 1000)
                          .audio(QStringLiteral("m"), 0, 0, 1500)
                          .project;
    project.assets[1].stillImage = true;
    // The clip shows 2000 to 5000 of its media, so the later check for 0 to 3000 proves both that
    // the start was reset and that the length was kept.
    project.clips[0].inMs = 2000;
    project.clips[0].outMs = 5000;
    project.clips[0].transform.x = 33;
    struct Row {
        const char* name;
        SelectionLists lists;
        QString value;
    };
    const std::vector<Row> refused{
        {"a 2 s video for a 3 s clip, though the other fits", {{0, 1}, {}, {}}, QStringLiteral("2")},
        {"audio-only media for a clip", {{1}, {}, {}}, QStringLiteral("3")},
        {"a still image has no sound for an audio clip", {{}, {0}, {}}, QStringLiteral("1")},
        {"not a number", {{1}, {}, {}}, QStringLiteral("two")},
        {"a negative index", {{1}, {}, {}}, QStringLiteral("-1")},
        {"one past the last asset", {{1}, {}, {}}, QStringLiteral("4")},
        {"a fraction", {{1}, {}, {}}, QStringLiteral("1.0")},
    };
    for (const Row& row : refused) {
        SCOPED_TRACE(row.name);
        // Each case works on its own copy. The first one matters most: the one-second clip could
        // take the two-second video, but the three-second clip cannot, so neither may change.
        Project copy = project;
        EXPECT_FALSE(replaceAsset(&copy, row.lists, row.value));
        EXPECT_TRUE(copy == project);
    }

    Project photo = project;
    ASSERT_TRUE(replaceAsset(&photo, {{0}, {}, {}}, QStringLiteral("1")));
    EXPECT_EQ(photo.clips[0].assetId, QStringLiteral("photo"));
    EXPECT_EQ((QList<qint64>{photo.clips[0].inMs, photo.clips[0].outMs}), (QList<qint64>{0, 3000}))
        << "a still lasts as long as the clip";
    EXPECT_EQ(photo.clips[0].transform.x, 33);

    Project sound = project;
    ASSERT_TRUE(replaceAsset(&sound, {{}, {0}, {}}, QStringLiteral("3")));
    EXPECT_EQ(sound.music[0].assetId, QStringLiteral("song"));
    // The song is 60 s long, yet the audio clip keeps its 1500 ms; only the media behind it
    // changes.
    EXPECT_EQ(sound.music[0].outMs - sound.music[0].inMs, 1500);
}

// ---- Through the controller ----

namespace {

// The file manager of the tests: records what it is asked to show.
struct ShownFiles : platform::FileManager {
    // Points to a list owned by someone else and must be set before the first showFile call, which
    // uses it without a check.
    QStringList* shown = nullptr;
    bool showFile(const QString& path) override
    {
        shown->append(path);
        return true;
    }
};

// An editor that has opened `project`, with the errors it reported and the files it showed.
struct ActionEditor : OpenedEditor {
    QStringList errors;
    QStringList shown;

    explicit ActionEditor(const Project& project)
        : OpenedEditor(project)
    {
        // The lambda holds this object's address, as the file manager below holds that of its
        // shown list, so an ActionEditor has to stay where it was built.
        QObject::connect(
            editor.get(), &EditorController::error, [this](const QString& message) { errors.append(message); });
        auto manager = std::make_unique<ShownFiles>();
        manager->shown = &shown;
        // The editor takes over the manager, so the test afterwards reads the shown paths through
        // its own list.
        editor->useFileManager(std::move(manager));
    }
    bool act(const char* verb, const QString& value = {})
    {
        return editor->selectionAction(QString::fromLatin1(verb), value);
    }
    void select(const QVariantList& clips, const QVariantList& audio = {}, const QVariantList& texts = {})
    {
        editor->selectIndices(clips, audio, texts);
    }
};

// Two clips of a real file with sound, one audio clip and two text clips, positioned.
Project actionProject()
{
    // The asset points to a real media file, whose path the reveal test expects back. Clips a and
    // b fill 0 to 400 and 400 to 800 ms, and the texts lie on lanes 0 and 1.
    Timeline timeline;
    timeline.project.assets = {test::TestAsset(QStringLiteral("asset"), testing::MediaFixtures::videoWithSound())
                                   .lasting(1000)
                                   .picture(320, 240)
                                   .rate(25)
                                   .sound()};
    timeline.clip(QStringLiteral("a"), 0, 0, 400)
        .clip(QStringLiteral("b"), 0, 400, 400)
        .audio(QStringLiteral("m"), 0, 0, 500)
        .text(QStringLiteral("t"), 0, 0, 500)
        .text(QStringLiteral("u"), 1, 0, 500);
    // With the magnet off, removing a clip does not move the one after it, so the tests can change
    // a single clip.
    timeline.project.mainMagnet = false;
    for (TextClip& clip : timeline.project.texts)
        clip.enabled = true;
    return timeline.project;
}

} // namespace

TEST(SelectionActions, ABusyClipCanOnlyBeCopiedOrShown)
{
    ActionEditor f(actionProject());
    // Only the first clip is held by the operation, yet both are selected below: one busy clip is
    // enough to refuse a change to the selection.
    ASSERT_NE(f->beginClipOperation(QStringLiteral("a"), false, QStringLiteral("lut"), {}), nullptr);
    f.select({0, 1});
    EXPECT_TRUE(f.act("copy"));
    EXPECT_TRUE(f->canPasteClips());
    EXPECT_TRUE(f.act("copyProperties"));
    EXPECT_TRUE(f->canPasteProperties());
    // Both clipboards were filled just above, so paste and pasteProperties cannot be refused
    // merely for having nothing to paste.
    for (const char* verb : {"cut", "delete", "disable", "group", "ungroup", "detachAudio", "pasteProperties", "paste"})
        EXPECT_FALSE(f.act(verb)) << verb;
    EXPECT_FALSE(f.act("replace", QStringLiteral("0")));
    EXPECT_EQ(f.undoDepth(), 0);
    f.select({0});
    EXPECT_TRUE(f.act("reveal"));
    EXPECT_EQ(f.shown, QStringList{testing::MediaFixtures::videoWithSound()});
    EXPECT_FALSE(f.act("nonsense"));
    EXPECT_EQ(f.current().clips.size(), 2);
}

// Copy and cut begin by emptying the keyframe clipboard, before they find out whether there is
// anything to copy. The clipboard is filled twice here, to show this with an empty selection and
// with no open project.
TEST(SelectionActions, CopyEmptiesTheKeyframeClipboardEvenWhenRefused)
{
    Project project = actionProject();
    project.clips[0].transform.visual.insert(QStringLiteral("keys"),
        QJsonObject{{QStringLiteral("x"),
            QJsonArray{QJsonObject{{QStringLiteral("time"), 100}, {QStringLiteral("value"), 7}}}}});
    ActionEditor f(project);
    ASSERT_TRUE(f->keyframeAction(0, 100, QStringLiteral("copy")));
    ASSERT_TRUE(f->canPasteKeyframes());
    f->clearClipSelection();
    // The recorder starts after the selection was cleared, so the one signal counted below comes
    // from the refused cut.
    SignalRecorder recorder(f.editor.get());
    EXPECT_FALSE(f.act("cut")) << "nothing selected";
    EXPECT_FALSE(f->canPasteKeyframes());
    EXPECT_EQ(recorder.count("selectionChanged"), 1);

    ASSERT_TRUE(f->keyframeAction(0, 100, QStringLiteral("copy")));
    ASSERT_TRUE(f->closeEditor());
    ASSERT_FALSE(f->isEditing());
    EXPECT_FALSE(f.act("copy"));
    EXPECT_FALSE(f->canPasteKeyframes()) << "without a project too";
}

TEST(SelectionActions, RevealNeedsExactlyOneClipOrAudioClip)
{
    ActionEditor f(actionProject());
    f.select({0}, {}, {QStringLiteral("t")});
    EXPECT_TRUE(f.act("reveal")) << "text clips do not count";
    f.select({}, {0});
    EXPECT_TRUE(f.act("reveal"));
    f.select({0, 1});
    EXPECT_FALSE(f.act("reveal"));
    f.select({}, {}, {QStringLiteral("t")});
    EXPECT_FALSE(f.act("reveal"));
    // Two of the four calls succeeded, and the refused ones showed no file.
    EXPECT_EQ(f.shown.size(), 2);
}

TEST(SelectionActions, DisablingIsOneUndoStepThatLetsPlaybackGoOn)
{
    ActionEditor f(actionProject());
    f.select({0}, {0}, {QStringLiteral("t")});
    SignalRecorder recorder(f.editor.get());
    ASSERT_TRUE(f.act("disable"));
    // In the order of enabledStates these are a, b, m, t and u; the unselected b and u stay on.
    EXPECT_EQ(enabledStates(f.current()), (QList<bool>{false, true, false, false, true}));
    EXPECT_TRUE(f->canUndo());
    // The edit must not announce "changed"; it is told through the history and playback state
    // signals instead.
    EXPECT_EQ(recorder.count("changed"), 0);
    EXPECT_GE(recorder.count("historyChanged"), 1);
    EXPECT_GE(recorder.count("playbackStateChanged"), 1);
    ASSERT_TRUE(f.act("disable"));
    EXPECT_EQ(enabledStates(f.current()), (QList<bool>{true, true, true, true, true}));
    EXPECT_EQ(f.undoDepth(), 2);

    // Main-track clips laid end to end stay so.
    ActionEditor g(projectWithClips(2));
    g.select({1});
    ASSERT_TRUE(g.act("disable"));
    EXPECT_FALSE(g.current().positioned);
    EXPECT_FALSE(g.current().clips[1].enabled);
}

// A group may mix kinds of items: here a clip and a text clip receive the same group id, and
// ungrouping empties it on both. Each of the two actions is one undo step.
TEST(SelectionActions, GroupingNeedsTwoItemsAndUngroupingAGroup)
{
    ActionEditor f(actionProject());
    f.select({}, {}, {QStringLiteral("t")});
    EXPECT_FALSE(f.act("group"));
    EXPECT_FALSE(f.act("ungroup")) << "nothing is grouped";
    EXPECT_EQ(f.undoDepth(), 0);
    f.select({0}, {}, {QStringLiteral("t")});
    ASSERT_TRUE(f.act("group"));
    const QString group = f.current().clips[0].groupId;
    EXPECT_FALSE(group.isEmpty());
    EXPECT_EQ(f.current().texts[0].groupId, group);
    EXPECT_TRUE(f.current().clips[1].groupId.isEmpty());
    ASSERT_TRUE(f.act("ungroup"));
    EXPECT_TRUE(f.current().clips[0].groupId.isEmpty());
    EXPECT_TRUE(f.current().texts[0].groupId.isEmpty());
    EXPECT_EQ(f.undoDepth(), 2);
}

TEST(SelectionActions, AResultBeyondTheLimitsIsRefusedWithTheReason)
{
    Project project = actionProject();
    // Adds 63 to the one audio clip already there, which makes 64, the most a project may hold.
    // Each copy gets its own id and starts a second after the one before, so the 500 ms clips do
    // not overlap and the count is the only limit in play.
    for (int i = 1; i < 64; ++i) {
        MusicClip extra = project.music[0];
        extra.id = QStringLiteral("m%1").arg(i);
        extra.startMs = 1000 * i;
        project.music.append(extra);
    }
    // The clip keeps its 400 ms but now starts 100 ms into the media, so replacing it by the same
    // asset does change something: its start goes back to 0.
    project.clips[1].inMs = 100;
    project.clips[1].outMs = 500;
    ActionEditor f(project);
    f.select({0});
    EXPECT_FALSE(f.act("detachAudio")) << "a 65th audio clip";
    EXPECT_EQ(f.errors, QStringList{QStringLiteral("操作后片段发生重叠或属性超出范围，已保留原内容。")});
    EXPECT_EQ(f.current().music.size(), 64);
    // The copy is accepted because it leaves the project alone; only pasting would bring a 65th
    // audio clip, and it reports a message of its own.
    f.select({}, {0});
    ASSERT_TRUE(f.act("copy"));
    EXPECT_FALSE(f.act("paste"));
    EXPECT_EQ(f.errors.last(), QStringLiteral("无法粘贴：片段数量或轨道数超出限制。"));
    EXPECT_EQ(f.undoDepth(), 0);

    // Replacing a clip's media by the same media from its start changes nothing.
    f.select({0});
    EXPECT_FALSE(f.act("replace", QStringLiteral("0")));
    EXPECT_EQ(f.undoDepth(), 0);
    f.select({1});
    EXPECT_TRUE(f.act("replace", QStringLiteral("0")));
    EXPECT_EQ(f.current().clips[1].inMs, 0);
    EXPECT_EQ(f.undoDepth(), 1);
}

TEST(SelectionActions, DeleteAndCutSayWhetherTheyDeletedAnything)
{
    Project project = actionProject();
    project.track(false, 0).locked = true;
    ActionEditor f(project);
    f.select({0});
    EXPECT_FALSE(f.act("delete")) << "the clip lies on a locked lane";
    EXPECT_EQ(f.current().clips.size(), 2);
    // Cut copies first and deletes afterwards. Its result speaks of the deletion alone, so it is
    // false here although the clipboard was filled.
    EXPECT_FALSE(f.act("cut"));
    EXPECT_TRUE(f->canPasteClips()) << "the clipboard already holds the selection";
    EXPECT_EQ(f.undoDepth(), 0);

    // With the magnet on, deleting the first clip would move the busy second one.
    Project magnetic = projectWithClips(2);
    magnetic.mainMagnet = true;
    ActionEditor g(magnetic);
    // The busy clip is not the selected one. It counts all the same, because closing the gap would
    // change its start.
    ASSERT_NE(g->beginClipOperation(QStringLiteral("clip-1"), false, QStringLiteral("lut"), {}), nullptr);
    g.select({0});
    EXPECT_FALSE(g.act("cut"));
    EXPECT_FALSE(g.act("delete"));
    EXPECT_EQ(g.current().clips.size(), 2);
    EXPECT_TRUE(g->canPasteClips());

    ActionEditor h(actionProject());
    h.select({0}, {}, {QStringLiteral("t")});
    EXPECT_TRUE(h.act("cut"));
    EXPECT_EQ(h.current().clips.size(), 1);
    EXPECT_EQ(h.current().texts.size(), 1);
    // The cut removed the first clip, so index 0 now means what used to be the second.
    h.select({0});
    EXPECT_TRUE(h.act("delete"));
    EXPECT_TRUE(h.current().clips.isEmpty());
}

TEST(SelectionActions, PasteSelectsWhatItPlacedAndOneUndoTakesItAway)
{
    ActionEditor f(actionProject());
    // The earliest of the three items starts at 0 and the selected clip at 400. Pasted at 2000,
    // the audio clip starts at 2000 and the clip at 2400, so the distances between them are kept.
    f.select({1}, {0}, {QStringLiteral("u")});
    ASSERT_TRUE(f.act("copy"));
    f->clearClipSelection();
    f->seekTimeline(2000);
    ASSERT_TRUE(f.act("paste")) << "no selection needed";
    const Project pasted = f.current();
    // Pasted items are appended to their lists, which is why the new ones are found at index 2, 1
    // and 2.
    ASSERT_EQ(pasted.clips.size(), 3);
    ASSERT_EQ(pasted.music.size(), 2);
    ASSERT_EQ(pasted.texts.size(), 3);
    EXPECT_EQ(pasted.clips[2].startMs, 2400) << "the clip started 400 ms after the earliest copied item";
    EXPECT_EQ(pasted.music[1].startMs, 2000);
    EXPECT_EQ(f->selectedClipIndexList(), QList<int>{2});
    EXPECT_EQ(f->selectedAudioIndexList(), QList<int>{1});
    EXPECT_EQ(f->selectedTextIdList(), QStringList{pasted.texts[2].id});
    EXPECT_EQ(f->selectedClipIndex(), 2);
    EXPECT_EQ(f->inspectedClipIndex(), 2);
    EXPECT_EQ(f->selectedMusicIndex(), 1);
    EXPECT_EQ(f.undoDepth(), 1);
    f->undo();
    EXPECT_EQ(f.current().clips.size(), 2);
    EXPECT_TRUE(f->canPasteClips()) << "a paste leaves the clipboard as it was";
}

// The properties are copied after the clip, and both pastes still work at the end, so the two
// clipboards neither overwrite each other nor depend on the project they were filled from.
TEST(SelectionActions, BothClipboardsOutliveTheProjectAndACompoundKeepsItsContent)
{
    test::Spread spread;
    Project source = spread.project;
    source.clips[0].transform.x = 5;
    ActionEditor f(source);
    f.select({3});
    ASSERT_TRUE(f.act("copy"));
    f.select({0});
    ASSERT_TRUE(f.act("copyProperties"));

    Project other;
    other.assets = {test::libraryAsset(QStringLiteral("own"))};
    other.clips = {test::clipOf(QStringLiteral("o"), QStringLiteral("own"))};
    const QString path = f.folder.filePath(QStringLiteral("other/other.tesk"));
    ASSERT_TRUE(QDir().mkpath(f.folder.filePath(QStringLiteral("other"))));
    ASSERT_TRUE(saveProject(path, other));
    f->openProject(QUrl::fromLocalFile(path));
    // Opening goes on after openProject returns, so the clipboards are examined only once the
    // second project is really the open one.
    f.waitUntilOpen();
    ASSERT_EQ(f->openProjectPath(), path);
    EXPECT_TRUE(f->canPasteClips());
    EXPECT_TRUE(f->canPasteProperties());

    f->seekTimeline(4000);
    ASSERT_TRUE(f.act("paste"));
    // Reads the saved project instead of the one in memory, which shows that the pasted compound's
    // asset and its nested content were both written out.
    const Project stored = f.stored();
    ASSERT_EQ(stored.clips.size(), 2);
    EXPECT_EQ(stored.clips[1].assetId, QStringLiteral("nest"));
    EXPECT_TRUE(stored.virtualAsset(QStringLiteral("nest")));
    EXPECT_EQ(test::snapshotAssets(stored.compoundState(QStringLiteral("nest"))), (QStringList{"b", "c"}))
        << "the content survives the save and the load";

    f.select({0});
    EXPECT_TRUE(f.act("pasteProperties"));
    EXPECT_EQ(f.current().clips[0].transform.x, 5);
}

} // namespace tesk
