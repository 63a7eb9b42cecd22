/*
 * Drives an opened editor through its public calls and checks the selection lists, current clip,
 * playhead and undo depth that result. The editor tests build a SelectionFixture over one small
 * project, which a callback may change before it is opened, and read state back through the
 * editor's getters or the project it holds. A SignalRecorder is attached or cleared shortly before
 * the step under test, so set-up signals are not counted. Busy states come from a real import,
 * which has to end before later steps can succeed. The last test needs no editor and checks how
 * mask keys are renamed.
 */
#include "editor/Canvas/MaskScope.h"

#include "../media/MediaFixtures.h"
#include "EditorTestSupport.h"
#include "SilentOutput.h"

#include <functional>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// The id doubles as the text, and the clip lasts one second. Clips that share a group id are
// selected and dropped together, whatever their kind.
TextClip title(const QString& id, const QString& group = {})
{
    TextClip clip;
    clip.id = id;
    clip.text = id;
    clip.durationMs = 1000;
    clip.fontSize = 48;
    clip.groupId = group;
    return clip;
}

// Clips 0-2 (clip-1 in "g"), audio a0, a1 on lane 0 (a1 in "g"), texts t0, t1 (t1 in "g").
Project selectionProject(const std::function<void(Project&)>& change)
{
    // Tests address clips, audio and texts by index, so their order here matters: index 1 of each
    // kind is the member of "g", index 0 belongs to no group.
    Project project = projectWithClips(3);
    project.clips[1].groupId = QStringLiteral("g");
    project.music = {musicClip(QStringLiteral("a0"), QStringLiteral("asset-0"), 0, 2000),
        musicClip(QStringLiteral("a1"), QStringLiteral("asset-1"), 3000, 2000)};
    project.music[1].groupId = QStringLiteral("g");
    // Both audio clips go on lane 0, which leaves lane 1 empty. The main-track test needs that for
    // its refusal, and expects both ids as the anchors of lane 0.
    project.music[0].lane = 0;
    project.music[1].lane = 0;
    project.texts = {title(QStringLiteral("t0")), title(QStringLiteral("t1"), QStringLiteral("g"))};
    project.texts[1].startMs = 2000;
    project.textTracks = {TrackState{}};
    // Calling an empty std::function throws, so the fixture's default argument must be skipped
    // here.
    if (change)
        change(project);
    // Checked after the change, so a callback that breaks the project shows up at set-up. EXPECT
    // is used because ASSERT cannot return from a function that has a result.
    EXPECT_TRUE(project.valid());
    return project;
}

// That project, opened. Its media name no file: the timeline is silent and plays on the clock.
struct SelectionFixture : OpenedEditor {
    explicit SelectionFixture(const std::function<void(Project&)>& change = {})
        : OpenedEditor(selectionProject(change), true, test::silentOutput())
    {
    }
    // Right after the import of a real file is asked for, the editor is busy until its probe ends.
    bool beginImport()
    {
        editor->importVideos({QUrl::fromLocalFile(testing::MediaFixtures::wav())});
        return editor->isBusy();
    }
    bool endImport()
    {
        // qWaitFor keeps processing events, which lets the probe's result arrive. It returns as
        // soon as the editor is free and gives up after 60 seconds.
        return QTest::qWaitFor([this] { return !editor->isBusy(); }, 60000);
    }
};

TEST(EditorSelection, SelectIndicesCleansTheRequestAndSetsTheCurrentClip)
{
    SelectionFixture editor;
    SignalRecorder recorder(editor.editor.get());
    // The request holds a duplicate, is unsorted and names index 9 where only 0 to 2 exist. What
    // remains is {0, 2}, and its first entry becomes both the inspected and the current clip.
    editor->selectIndices({2, 0, 2, 9}, {}, {});
    EXPECT_EQ(editor->selectedClipIndexList(), (QList<int>{0, 2}));
    EXPECT_EQ(editor->selectedClipVariants(), (QVariantList{0, 2}));
    EXPECT_EQ(editor->inspectedClipIndex(), 0);
    EXPECT_EQ(editor->selectedClipIndex(), 0);
    EXPECT_EQ(editor->selectedAssetIndex(), 0);
    EXPECT_EQ(recorder.count("selectionChanged"), 1);
    EXPECT_EQ(recorder.count("timelineSelectionChanged"), 1);

    // The same selection in another order says nothing at all.
    recorder.clear();
    editor->selectIndices({2, 0}, {}, {});
    EXPECT_EQ(recorder.count("selectionChanged"), 0);
    EXPECT_EQ(recorder.count("timelineSelectionChanged"), 0);
    EXPECT_EQ(recorder.count("previewChanged"), 0);

    // During playback the same request is rebuilt and announced.
    ASSERT_TRUE(test::playTimeline(*editor));
    recorder.clear();
    editor->selectIndices({2, 0}, {}, {});
    EXPECT_EQ(recorder.count("selectionChanged"), 1);
    editor->togglePlayback();
    ASSERT_FALSE(editor->isPlaying());

    // A group member brings its group; the two-argument form clears texts.
    editor->selectIndices({}, {}, {QStringLiteral("t0")});
    EXPECT_EQ(editor->selectedTextIdList(), QStringList{QStringLiteral("t0")});
    // Clip 1 is in "g", so a1 and t1 come along. The ungrouped t0 selected just before is dropped,
    // because this form passes no texts.
    editor->selectIndices({1}, {});
    EXPECT_EQ(editor->selectedClipIndexList(), QList<int>{1});
    EXPECT_EQ(editor->selectedAudioIndexList(), QList<int>{1});
    EXPECT_EQ(editor->selectedTextIdList(), QStringList{QStringLiteral("t1")});
}

TEST(EditorSelection, SingleKindsMoveTheSingleIndices)
{
    SelectionFixture editor;
    editor->selectClip(2);
    // Audio only keeps the current clip, text only drops it.
    editor->selectMusic(0);
    EXPECT_EQ(editor->selectedMusicIndex(), 0);
    EXPECT_EQ(editor->inspectedClipIndex(), -1);
    EXPECT_EQ(editor->selectedClipIndex(), 2);
    // The asset index follows the audio clip, whose asset is asset-0, although clip 2 is still the
    // current clip.
    EXPECT_EQ(editor->selectedAssetIndex(), 0);
    editor->selectIndices({}, {}, {QStringLiteral("t0")});
    EXPECT_EQ(editor->selectedClipIndex(), -1);
    EXPECT_EQ(editor->selectedMusicIndex(), -1);
    EXPECT_EQ(editor->inspectedClipIndex(), -1);
    // A text clip is selected here, yet hasSelection() is false: text alone does not count, and
    // the current clip has just been dropped.
    EXPECT_FALSE(editor->hasSelection());
}

TEST(EditorSelection, AdditiveClicksToggleGroupsAndKeepTexts)
{
    SelectionFixture editor;
    editor->selectIndices({}, {}, {QStringLiteral("t0")});
    // An additive click adds to what is there: t0 stays, and the group of clip 1 brings a1 and t1.
    editor->selectClip(1, true);
    EXPECT_EQ(editor->selectedClipIndexList(), QList<int>{1});
    EXPECT_EQ(editor->selectedAudioIndexList(), QList<int>{1});
    EXPECT_EQ(editor->selectedTextIdList(), (QStringList{QStringLiteral("t0"), QStringLiteral("t1")}));
    editor->selectClip(0, true);
    EXPECT_EQ(editor->selectedClipIndexList(), (QList<int>{0, 1}));
    // Clicking a selected member again takes its whole group away.
    editor->selectMusic(1, true);
    EXPECT_EQ(editor->selectedClipIndexList(), QList<int>{0});
    EXPECT_TRUE(editor->selectedAudioIndexList().isEmpty());
    EXPECT_EQ(editor->selectedTextIdList(), QStringList{QStringLiteral("t0")});
    // Out of range does nothing.
    editor->selectClip(3, true);
    // This call is not additive, so with a valid index it would have replaced the selection. The
    // unchanged list shows that the range is checked before anything is cleared.
    editor->selectMusic(-1);
    EXPECT_EQ(editor->selectedClipIndexList(), QList<int>{0});
}

TEST(EditorSelection, BusyRefusesSelectingButStillClears)
{
    SelectionFixture editor;
    editor->selectClip(1);
    ASSERT_TRUE(editor.beginImport());
    // Attached after the import has begun, so that signals of the import's start are not counted
    // against the three refused requests.
    SignalRecorder recorder(editor.editor.get());
    editor->selectIndices({0}, {}, {});
    editor->selectClip(2);
    editor->selectMusic(0);
    EXPECT_EQ(editor->selectedClipIndexList(), QList<int>{1});
    EXPECT_EQ(recorder.count("selectionChanged"), 0);

    editor->clearClipSelection();
    EXPECT_TRUE(editor->selectedClipIndexList().isEmpty());
    EXPECT_TRUE(editor->selectedAudioIndexList().isEmpty());
    EXPECT_TRUE(editor->selectedTextIdList().isEmpty());
    EXPECT_EQ(editor->inspectedClipIndex(), -1);
    // The current clip stays until the next seek.
    EXPECT_EQ(editor->selectedClipIndex(), 1);
    // The lists are empty, but clip 1 is still current, and that is enough for hasSelection() to
    // be true.
    EXPECT_TRUE(editor->hasSelection());
    EXPECT_EQ(recorder.count("selectionChanged"), 1);
    EXPECT_TRUE(editor.endImport());
}

TEST(EditorSelection, SeekingWithNothingSelectedMakesTheClipThereCurrent)
{
    SelectionFixture editor;
    editor->clearClipSelection();
    editor->seekTimeline(5000);
    EXPECT_EQ(editor->playhead(), 5000);
    EXPECT_EQ(editor->selectedClipIndex(), 1);
    EXPECT_EQ(editor->selectedAssetIndex(), 1);

    // A position below zero is clamped to 0, which lies in clip 0, so that clip becomes current.
    editor->seekTimeline(-5);
    EXPECT_EQ(editor->playhead(), 0);
    EXPECT_EQ(editor->selectedClipIndex(), 0);
    editor->seekTimeline(99999999);
    EXPECT_EQ(editor->playhead(), editor->timelineLimit());
    // Past the clips the current clip stays.
    EXPECT_EQ(editor->selectedClipIndex(), 0);

    // Any selection keeps the current clip where it is.
    editor->selectIndices({}, {0}, {});
    // Position 9000 is inside the 12000 ms of content and beyond clip 0. With nothing selected
    // this seek would have changed the current clip; the selected audio clip prevents it.
    editor->seekTimeline(9000);
    EXPECT_EQ(editor->playhead(), 9000);
    EXPECT_EQ(editor->selectedClipIndex(), 0);

    // Nothing moves while busy or without a project.
    ASSERT_TRUE(editor.beginImport());
    editor->seekTimeline(100);
    EXPECT_EQ(editor->playhead(), 9000);
    ASSERT_TRUE(editor.endImport());
    ASSERT_TRUE(editor->returnToProjects());
    // The playhead is read after the project is closed, so the test assumes no particular value.
    // Seeking 100 ms further makes a seek that was carried out visible.
    const qint64 left = editor->playhead();
    editor->seekTimeline(left + 100);
    EXPECT_EQ(editor->playhead(), left);
}

TEST(EditorSelection, SelectionInfoSeesBackgroundOperationsAndTheMaskScope)
{
    // Grade-mask editing compares the grade's own shapes.
    SelectionFixture editor([](Project& project) {
        // Only clip 0 gets a grade mask shape. Clips 0 and 2 therefore match under the ordinary
        // mask scope and differ once the grading scope is on.
        project.clips[0].transform.visual.insert(QStringLiteral("gradeMaskShapes"),
            QJsonArray{QJsonObject{
                {QStringLiteral("id"), QStringLiteral("m")}, {QStringLiteral("type"), QStringLiteral("circle")}}});
    });
    editor->selectIndices({0, 2}, {}, {});
    EXPECT_FALSE(editor->selectionInfo().value(QStringLiteral("processing")).toBool());
    ASSERT_TRUE(editor->beginClipOperation(
        QStringLiteral("clip-2"), false, QStringLiteral("visualProcessing"), QStringLiteral("stabilise")));
    QVariantMap info = editor->selectionInfo();
    EXPECT_TRUE(info.value(QStringLiteral("processing")).toBool());
    EXPECT_TRUE(info.value(QStringLiteral("locked")).toBool());
    EXPECT_TRUE(info.value(QStringLiteral("visualProcessingOnly")).toBool());
    ASSERT_TRUE(
        editor->beginClipOperation(QStringLiteral("clip-0"), false, QStringLiteral("freeze"), QStringLiteral("x")));
    // The freeze on clip-0 now runs beside the visual processing on clip-2, and one operation of
    // another kind is enough to make this false.
    EXPECT_FALSE(editor->selectionInfo().value(QStringLiteral("visualProcessingOnly")).toBool());

    EXPECT_TRUE(editor->selectionInfo().value(QStringLiteral("maskCompatible")).toBool());
    SignalRecorder recorder(editor.editor.get());
    editor->setGradingMask(true);
    editor->setGradingMask(true);
    // The second call with the same value is silent, so two calls give one signal.
    EXPECT_EQ(recorder.count("selectionChanged"), 1);
    EXPECT_FALSE(editor->selectionInfo().value(QStringLiteral("maskCompatible")).toBool());
}

TEST(EditorSelection, VolumeChangesRecordOneUndoPointPerGesture)
{
    SelectionFixture editor;
    editor->selectIndices({0, 2}, {0}, {});
    const int undo = editor.undoDepth();

    // The accepted range is 0.0 to 4.0 with both ends included: 4.01 and -0.5 are refused here,
    // 4.0 and 0.0 are taken below.
    EXPECT_FALSE(editor->setSelectionVolume(4.01));
    EXPECT_FALSE(editor->setSelectionVolume(-0.5));
    EXPECT_TRUE(editor->setSelectionVolume(1.0)); // already so
    EXPECT_EQ(editor.undoDepth(), undo);

    EXPECT_TRUE(editor->setSelectionVolume(4.0));
    EXPECT_EQ(editor.current().clips.at(2).volume, 4.0);
    EXPECT_EQ(editor.current().music.at(0).volume, 4.0);
    EXPECT_EQ(editor.current().clips.at(1).volume, 1.0);
    EXPECT_EQ(editor.undoDepth(), undo + 1);

    // Changes between beginClipTransform() and endClipTransform() form one gesture. Three volumes
    // are set, but the depth rises by one, to undo + 2, and a single undo goes back to 4.0 and not
    // to 0.5.
    editor->beginClipTransform();
    EXPECT_TRUE(editor->setSelectionVolume(0.5));
    EXPECT_TRUE(editor->setSelectionVolume(0.25));
    EXPECT_TRUE(editor->setSelectionVolume(0.0));
    SignalRecorder recorder(editor.editor.get());
    editor->endClipTransform();
    EXPECT_EQ(recorder.count("changed"), 1);
    EXPECT_EQ(editor.undoDepth(), undo + 2);
    editor->undo();
    EXPECT_EQ(editor.current().clips.at(2).volume, 4.0);
    EXPECT_EQ(editor.current().clips.at(0).volume, 4.0);

    // Locked lanes and text clips refuse.
    editor->selectIndices({0}, {}, {});
    editor->toggleTrackControl(false, QStringLiteral("locked"), 0);
    ASSERT_TRUE(editor.current().videoTrack.locked);
    // The selection must have survived the lock. Otherwise the refusal below could come from an
    // empty selection.
    ASSERT_EQ(editor->selectedClipIndexList(), QList<int>{0});
    EXPECT_FALSE(editor->setSelectionVolume(2.0));
    editor->toggleTrackControl(false, QStringLiteral("locked"), 0);
    ASSERT_FALSE(editor.current().videoTrack.locked);
    editor->selectIndices({0}, {}, {QStringLiteral("t0")});
    EXPECT_FALSE(editor->setSelectionVolume(2.0));
    // Leaves out the texts, so that t0 is deselected and being busy is the one reason left for the
    // next refusal.
    editor->selectIndices({0}, {});
    ASSERT_TRUE(editor.beginImport());
    EXPECT_FALSE(editor->setSelectionVolume(2.0));
    ASSERT_TRUE(editor.endImport());
    EXPECT_EQ(editor.current().clips.at(0).volume, 4.0);
}

TEST(EditorSelection, ChoosingTheMainTrackRecordsOneUndoPoint)
{
    SelectionFixture editor;
    const int undo = editor.undoDepth();
    EXPECT_FALSE(editor->setMainTrack(QStringLiteral("filter"), 0));
    EXPECT_FALSE(editor->setMainTrack(QStringLiteral("video"), 3));
    EXPECT_FALSE(editor->setMainTrack(QStringLiteral("video"), -1));
    EXPECT_FALSE(editor->setMainTrack(QStringLiteral("audio"), 1)) << "an empty lane";
    EXPECT_EQ(editor.undoDepth(), undo);

    EXPECT_TRUE(editor->setMainTrack(QStringLiteral("audio"), 0));
    // Choosing the track that is already the main one succeeds but records nothing, so the two
    // calls add one undo point.
    EXPECT_TRUE(editor->setMainTrack(QStringLiteral("audio"), 0));
    EXPECT_EQ(editor.undoDepth(), undo + 1);
    EXPECT_TRUE(editor->primaryTrackAudio());
    EXPECT_EQ(editor->mainTrack().value(QStringLiteral("kind")).toString(), QStringLiteral("audio"));
    EXPECT_EQ(editor.current().primaryTrackAnchors, (QStringList{QStringLiteral("a0"), QStringLiteral("a1")}));

    EXPECT_TRUE(editor->setPrimaryVideoTrack(0));
    EXPECT_EQ(editor.undoDepth(), undo + 2);
    EXPECT_EQ(editor->mainTrack().value(QStringLiteral("kind")).toString(), QStringLiteral("video"));

    ASSERT_TRUE(editor->returnToProjects());
    EXPECT_FALSE(editor->setMainTrack(QStringLiteral("audio"), 0));
}

TEST(EditorSelection, TracksAndTheLiftedPreviewFollowTheProject)
{
    SelectionFixture editor([](Project& project) { project.mainMagnet = true; });
    EXPECT_EQ(editor->timelineTracks().size(), 2);
    EXPECT_EQ(editor->contentDuration(), 12000);
    editor->selectClip(0);
    const QVariantList lifted = editor->liftedMainPreview();
    ASSERT_FALSE(lifted.isEmpty());
    // With the main magnet on, the preview shows the main track as if the selected clip were
    // lifted out: clip-0 is selected, so the list begins with clip-1.
    EXPECT_EQ(lifted.first().toMap().value(QStringLiteral("id")).toString(), QStringLiteral("clip-1"));
    editor->clearClipSelection();
    EXPECT_TRUE(editor->liftedMainPreview().isEmpty());
}

// One case of the key table; the name appears in the failure message.
struct MaskKeyRow {
    const char* name;
    const char* key;
    bool grading;
    const char* expected;
};

TEST(EditorSelection, MaskKeysFollowTheGradingScope)
{
    const QList<MaskKeyRow> rows = {
        {"shapesScoped", "maskShapes", true, "gradeMaskShapes"},
        {"enabledScoped", "maskEnabled", true, "gradeMaskEnabled"},
        {"shapeParameterScoped", "mask:7:feather", true, "gradeMask:7:feather"},
        {"offLeavesMaskKeys", "maskEnabled", false, "maskEnabled"},
        {"capitalMaskUntouched", "MaskEnabled", true, "MaskEnabled"},
        {"otherKeysUntouched", "scaleX", true, "scaleX"},
    };
    for (const MaskKeyRow& row : rows) {
        // With grading on, a leading lower-case "mask" becomes "gradeMask" and the rest is kept,
        // so "mask:7:feather" gives "gradeMask:7:feather". The match is case-sensitive, and with
        // grading off the key comes back unchanged.
        EXPECT_EQ(scopedMaskKey(QString::fromLatin1(row.key), row.grading), QString::fromLatin1(row.expected))
            << row.name;
    }
}

} // namespace
} // namespace tesk
