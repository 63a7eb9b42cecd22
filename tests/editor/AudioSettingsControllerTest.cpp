/*
 * Drives the audio settings through an opened editor and checks the project, the undo depth and
 * the signals after each step. AudioEditor selects clips and places the playhead first, because
 * the settings calls act on the current selection and the keyframe calls on the playhead too. An
 * accepted change adds one undo point, while repeated or refused values add none. Edits between
 * beginClipTransform and endClipTransform share a single point.
 */
#include "AudioTimeline.h"
#include "EditorTestSupport.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using audiotest::audioTimeline;
using audiotest::keyframes;

// Gives an empty object both when the clip has no keys entry and when that entry is empty, so
// isEmpty() covers either case.
QJsonObject keysOf(const Clip& clip)
{
    return clip.audioSettings.value(QStringLiteral("keys")).toObject();
}

// `project` opened with `videos` and `music` selected and the playhead at `playhead`.
struct AudioEditor : OpenedEditor {
    // The defaults select main clip 0 with the playhead inside it. Timeline 1000 plays media time
    // 2000 of that clip, which is the time its new keyframes carry.
    explicit AudioEditor(const Project& project = audioTimeline(), const QVariantList& videos = {0},
        const QVariantList& music = {}, qint64 playhead = 1000)
        : OpenedEditor(project)
    {
        editor->selectIndices(videos, music, {});
        editor->seekTimeline(playhead);
    }
};

TEST(AudioSettingsController, AnEditRecordsOneUndoPointAndAnnouncesIt)
{
    AudioEditor editor;
    // Created after the selection and seek, so their signals are not counted.
    SignalRecorder recorder(editor.editor.get());
    EXPECT_TRUE(editor->setAudioSettings({{"volumeDb", -6}, {"panEnabled", true}}));
    // The clip stores a linear factor: 10^(-6/20) is about 0.501. The settings still read back as
    // -6 dB.
    EXPECT_NEAR(editor.current().clips[0].volume, 0.501, 0.001);
    EXPECT_NEAR(editor->audioSettings().value(QStringLiteral("volumeDb")).toDouble(), -6, 1e-9);
    EXPECT_TRUE(editor->audioSettings().value(QStringLiteral("panEnabled")).toBool());
    for (const char* name : {"changed", "historyChanged", "clipFadesChanged", "selectionChanged"})
        EXPECT_EQ(recorder.count(name), 1) << name;
    // Only a lower bound, unlike the four signals above, which must come exactly once.
    EXPECT_GE(recorder.count("audioSettingsChanged"), 1);

    // The same values again: accepted, nothing recorded, nothing announced.
    recorder.clear();
    EXPECT_TRUE(editor->setAudioSettings({{"volumeDb", -6}, {"panEnabled", true}}));
    EXPECT_EQ(recorder.count("changed"), 0);
    EXPECT_EQ(recorder.count("historyChanged"), 0);
    EXPECT_EQ(editor.undoDepth(), 1);

    // Refusals change nothing.
    EXPECT_FALSE(editor->setAudioSettings({{"volumeDb", 13}}));
    // "available" can be read from the settings but is not one of the values an edit may set.
    EXPECT_FALSE(editor->setAudioSettings({{"available", true}}));
    EXPECT_EQ(editor.undoDepth(), 1);
    // Gain and pan were set in one call, so one undo takes back both and leaves the settings
    // object empty again.
    editor->undo();
    EXPECT_DOUBLE_EQ(editor.current().clips[0].volume, 1);
    EXPECT_TRUE(editor.current().clips[0].audioSettings.isEmpty());
}

TEST(AudioSettingsController, ADragIsOneUndoPointAnnouncedAtItsEnd)
{
    AudioEditor editor;
    SignalRecorder recorder(editor.editor.get());
    editor->beginClipTransform();
    for (int decibels = -1; decibels >= -10; --decibels)
        EXPECT_TRUE(editor->setAudioSettings({{"volumeDb", decibels}}));
    // The ten steps are accepted and applied, but "changed" waits for the end of the drag.
    EXPECT_EQ(recorder.count("changed"), 0);
    editor->endClipTransform();
    EXPECT_EQ(recorder.count("changed"), 1);
    EXPECT_EQ(editor.undoDepth(), 1);
    // The last step counts: 10^(-10/20) is about 0.316.
    EXPECT_NEAR(editor.current().clips[0].volume, 0.316, 0.001);
    // One undo goes back past the ten steps to the volume from before the drag.
    editor->undo();
    EXPECT_DOUBLE_EQ(editor.current().clips[0].volume, 1);
}

TEST(AudioSettingsController, ALockedOrTextSelectionIsRefused)
{
    Project project = audioTimeline();
    // The lock is on the track, not the clip, and must block both edits and keyframes.
    project.videoTrack.locked = true;
    AudioEditor locked(project);
    EXPECT_FALSE(locked->setAudioSettings({{"pan", 10}}));
    EXPECT_FALSE(locked->audioSettings().value(QStringLiteral("canKeyframe")).toBool());
    EXPECT_FALSE(locked->toggleAudioKeyframes(QStringLiteral("basic")));

    AudioEditor texts;
    // The main clip alone could be edited; the text clip beside it makes the whole selection
    // unfit.
    texts->selectIndices({0}, {}, {QStringLiteral("t")});
    // Both variables are filled in by selectedAudioTarget. The index starts at 5 so that the 0
    // expected further down must have been written by the call.
    bool music = true;
    int index = 5;
    EXPECT_FALSE(texts->selectedAudioTarget(music, index));
    EXPECT_FALSE(texts->setAudioSettings({{"pan", 10}}));
    EXPECT_FALSE(texts->audioSettings().value(QStringLiteral("available")).toBool());

    // With a main clip and a music clip both selected, the music clip is the target.
    AudioEditor both(audioTimeline(), {0}, {0});
    EXPECT_TRUE(both->selectedAudioTarget(music, index));
    EXPECT_TRUE(music);
    EXPECT_EQ(index, 0);
}

TEST(AudioSettingsController, ResettingASectionDropsItsKeyframesUndoably)
{
    Project project = audioTimeline();
    project.clips[0].volume = 0.5;
    project.clips[0].fadeInMs = 300;
    // volumeDb belongs to the "basic" section and pan does not, so the reset below may drop only
    // the first list of keyframes.
    project.clips[0].audioSettings = {{QStringLiteral("voice"), QStringLiteral("robot")},
        {QStringLiteral("keys"),
            QJsonObject{{QStringLiteral("volumeDb"), keyframes({{1500, -3}})},
                {QStringLiteral("pan"), keyframes({{1500, 4}})}}}};
    AudioEditor editor(project);
    EXPECT_TRUE(editor->resetAudioSettings(QStringLiteral("basic")));
    // A copy of the clip, so the checks look at one fixed state.
    const Clip reset = editor.current().clips[0];
    EXPECT_DOUBLE_EQ(reset.volume, 1);
    EXPECT_EQ(reset.fadeInMs, 0);
    EXPECT_EQ(keysOf(reset).keys(), QStringList{"pan"});
    EXPECT_EQ(editor.undoDepth(), 1);
    EXPECT_TRUE(editor->resetAudioSettings(QStringLiteral("voice")));
    // The reset writes the default "none"; it does not remove the entry.
    EXPECT_EQ(
        editor.current().clips[0].audioSettings.value(QStringLiteral("voice")).toString(), QStringLiteral("none"));
    // "normalize" has no defaults to go back to, so the call is refused and the depth stays at the
    // 2 earlier resets.
    EXPECT_FALSE(editor->resetAudioSettings(QStringLiteral("normalize")));
    EXPECT_EQ(editor.undoDepth(), 2);

    // With the playhead off the clip and the values already the defaults, only the keyframes go,
    // and that too can be undone.
    Project keyed = audioTimeline();
    keyed.clips[0].audioSettings
        = {{QStringLiteral("keys"), QJsonObject{{QStringLiteral("fadeOut"), keyframes({{1500, 40}})}}}};
    // Playhead 20000 lies beyond the clip. Dropping keyframes works on the whole section and does
    // not depend on where the playhead is.
    AudioEditor outside(keyed, {0}, {}, 20000);
    EXPECT_TRUE(outside->resetAudioSettings(QStringLiteral("basic")));
    EXPECT_TRUE(keysOf(outside.current().clips[0]).isEmpty());
    EXPECT_EQ(outside.undoDepth(), 1);
    outside->undo();
    EXPECT_EQ(keysOf(outside.current().clips[0]).keys(), QStringList{"fadeOut"});
}

TEST(AudioSettingsController, ResettingSeparationPlaysTheEarlierAssetInOneStep)
{
    Project project = audioTimeline();
    // The clip plays a separated stem, and separationSourceAsset remembers which asset it played
    // before.
    project.clips[0].assetId = QStringLiteral("stem");
    project.clips[0].audioSettings = {{QStringLiteral("separationEnabled"), true},
        {QStringLiteral("separationSourceAsset"), QStringLiteral("sound")},
        {QStringLiteral("separationStem"), QStringLiteral("vocals")}};
    AudioEditor editor(project);
    SignalRecorder recorder(editor.editor.get());
    EXPECT_TRUE(editor->resetAudioSettings(QStringLiteral("separation")));
    const Clip clip = editor.current().clips[0];
    // The asset comes from separationSourceAsset, and that entry and the stem name are then
    // forgotten.
    EXPECT_EQ(clip.assetId, QStringLiteral("sound"));
    EXPECT_EQ(clip.audioSettings, (QJsonObject{{QStringLiteral("separationEnabled"), true}})) << "the switch stays on";
    // The swapped asset and the cleared settings arrive as one change, so an undo cannot leave one
    // without the other.
    EXPECT_EQ(recorder.count("changed"), 1);
    EXPECT_EQ(editor.undoDepth(), 1);
}

TEST(AudioSettingsController, RestoringGivesTheOneDetachedClipItsSound)
{
    Project project = audioTimeline();
    project.clips[0].volume = 0;
    // A detached clip is silent with volume 0 and keeps its earlier volume in detachedVolume. Clip
    // 1 below has no kept volume and comes back at 1.
    project.clips[0].audioSettings = {{QStringLiteral("detached"), true}, {QStringLiteral("detachedVolume"), 0.5}};
    project.clips[1].volume = 0;
    project.clips[1].audioSettings = {{QStringLiteral("detached"), true}};
    AudioEditor editor(project, {0, 1});
    EXPECT_FALSE(editor->restoreClipAudio()) << "two clips selected";
    // Other settings are refused as well while the selection holds detached clips.
    EXPECT_FALSE(editor->setAudioSettings({{"pan", 10}}));
    editor->selectIndices({0}, {}, {});
    EXPECT_TRUE(editor->restoreClipAudio());
    EXPECT_DOUBLE_EQ(editor.current().clips[0].volume, 0.5);
    // Both marks are removed, after which the clip's audio settings are available again.
    EXPECT_TRUE(editor.current().clips[0].audioSettings.isEmpty());
    EXPECT_TRUE(editor->audioSettings().value(QStringLiteral("available")).toBool());
    EXPECT_FALSE(editor->restoreClipAudio()) << "nothing left to restore";
    editor->selectIndices({1}, {}, {});
    EXPECT_TRUE(editor->restoreClipAudio());
    EXPECT_DOUBLE_EQ(editor.current().clips[1].volume, 1);
    // Two restores succeeded; the refused calls in between recorded nothing.
    EXPECT_EQ(editor.undoDepth(), 2);
}

TEST(AudioSettingsController, KeyframeTogglesRecordAStepEach)
{
    Project project = audioTimeline();
    // A factor of 4 is 20 * log10(4), about 12.04 dB, just above the 12 dB limit, so the keyframe
    // below holds 12.
    project.clips[0].volume = 4;
    AudioEditor editor(project);
    EXPECT_FALSE(editor->toggleAudioKeyframes(QStringLiteral("pitch"))) << "no keyframes of pitch";
    EXPECT_FALSE(editor->audioKeyframeAt(QStringLiteral("basic")));
    EXPECT_TRUE(editor->toggleAudioKeyframes(QStringLiteral("basic")));
    EXPECT_TRUE(editor->audioKeyframeAt(QStringLiteral("basic")));
    EXPECT_EQ(keysOf(editor.current().clips[0]).value(QStringLiteral("volumeDb")), keyframes({{2000, 12}}));
    // The playhead has not moved, so the second toggle finds the keyframes of the first and
    // removes them.
    EXPECT_TRUE(editor->toggleAudioKeyframes(QStringLiteral("basic")));
    EXPECT_FALSE(editor->audioKeyframeAt(QStringLiteral("basic")));
    EXPECT_TRUE(keysOf(editor.current().clips[0]).isEmpty());
    EXPECT_EQ(editor.undoDepth(), 2);

    editor->seekTimeline(20000);
    EXPECT_FALSE(editor->toggleAudioKeyframes(QStringLiteral("basic"))) << "the playhead is off the clip";
    EXPECT_FALSE(editor->audioKeyframeAt(QStringLiteral("basic")));
}

TEST(AudioSettingsController, TheCatalogueListsOneKind)
{
    AudioEditor editor;
    // The exact sizes are pinned, so adding or removing a preset means changing these numbers too.
    EXPECT_EQ(editor->audioPresetCatalog(QStringLiteral("voice")).size(), 15);
    EXPECT_EQ(editor->audioPresetCatalog(QStringLiteral("effect")).size(), 22);
}

} // namespace
} // namespace tesk
