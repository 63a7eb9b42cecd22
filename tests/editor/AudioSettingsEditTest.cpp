/*
 * Tests the audio edits directly on a Project, with no editor, signals or undo history around
 * them. editAudioSettings merges values into the selected clips or refuses the whole selection.
 * The keyframe functions turn the playhead into each clip's own media time, and audioResetPatch
 * only names default values. Three table-driven suites cover patches, resets and restores, and the
 * plain tests cover dropping and toggling keyframes.
 */
#include "editor/Audio/AudioSettingsEdit.h"
#include "AudioTimeline.h"
#include "editor/Audio/AudioSettingsView.h"
#include "model/settings/AudioSettings.h"

#include <QJsonArray>
#include <functional>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using audiotest::audioTimeline;
using audiotest::clips;
using audiotest::keyframes;
using audiotest::operator<<;
using audiotest::rowName;

// A missing key gives an empty array, so a comparison with expected keyframes fails cleanly
// instead of needing a check first.
QJsonArray keysOf(const Clip& clip, const char* key)
{
    return clip.audioSettings.value(QStringLiteral("keys")).toObject().value(QLatin1String(key)).toArray();
}

// One edit and its outcome. before may be empty to use the plain timeline, and check may be empty
// and runs only for accepted edits.
struct PatchCase {
    const char* name;
    std::function<void(Project&)> before;
    SelectionLists lists;
    qint64 playhead;
    QJsonObject values;
    bool accepted;
    std::function<void(const Project&)> check;
};

class AudioPatch : public testing::TestWithParam<PatchCase> { };

TEST_P(AudioPatch, MergesIntoEverySelectedClip)
{
    const PatchCase& row = GetParam();
    Project project = audioTimeline();
    if (row.before)
        row.before(project);
    Project edited = project;
    // The returned flag is compared first; a refused case ends there, since it has no outcome to
    // look at.
    EXPECT_EQ(editAudioSettings(edited, row.lists, row.playhead, row.values), row.accepted);
    if (!row.accepted)
        return;
    if (row.check)
        row.check(edited);
    // Whatever the edit wrote must still form a valid project, for example fades that fit in their
    // clip.
    EXPECT_TRUE(edited.valid());
}

// The clip is 4000 long, so this leaves 1000 for a fade in before the two would overlap.
void fadeOutOf3000(Project& p)
{
    p.clips[0].fadeOutMs = 3000;
}

// The times are media times. Clip 0 starts 1000 into its media, so 1500 and 4000 are met with the
// playhead at 500 and 3000.
const QJsonObject kVolumeKeys{{QStringLiteral("volumeDb"), keyframes({{1500, -3}, {4000, -9}})}};

// Values are checked against their allowed range before they are fitted to the clip. A fade of
// 10000 is accepted and cut to the clip's length, while 86400001 is refused outright.
INSTANTIATE_TEST_SUITE_P(Patches, AudioPatch,
    testing::Values(PatchCase{"QuietestGainKeepsATrace", {}, clips({0}), 0, {{"volumeDb", -60}}, true,
                        [](const Project& p) {
                            // The quietest gain is not silence: 10^(-60/20) is 0.001. The volume
                            // therefore stays above 0, and the decibel value is stored next to it.
                            EXPECT_DOUBLE_EQ(p.clips[0].volume, 0.001);
                            EXPECT_EQ(p.clips[0].audioSettings.value(QStringLiteral("volumeDb")).toDouble(), -60);
                        }},
        PatchCase{"GainAboveTwelveDecibelsIsRefused", {}, clips({0}), 0, {{"volumeDb", 13}}, false, {}},
        PatchCase{"KeyWithoutADefaultIsRefused", {}, clips({0}), 0, {{"available", true}}, false, {}},
        PatchCase{"DetachedStateIsNotSetHere", {}, clips({0}), 0, {{"detached", false}}, false, {}},
        PatchCase{"ValueOfTheWrongTypeIsRefused", {}, clips({0}), 0, {{"panEnabled", 1}}, false, {}},
        PatchCase{"TextClipSelectedIsRefused", {}, SelectionLists{{0}, {}, {QStringLiteral("t")}}, 0, {{"pan", 10}},
            false, {}},
        PatchCase{"FadeInShortensTheFadeOut", fadeOutOf3000, clips({0}), 0, {{"fadeIn", 2000}}, true,
            [](const Project& p) {
                // The fade being set wins. 2000 of the clip's 4000 are taken, so the old fade out
                // of 3000 is cut to 2000.
                EXPECT_EQ(p.clips[0].fadeInMs, 2000);
                EXPECT_EQ(p.clips[0].fadeOutMs, 2000);
                // A fade is held both in the clip field and in its settings, and the shortened one
                // must be updated in both.
                EXPECT_EQ(p.clips[0].audioSettings.value(QStringLiteral("fadeOut")).toInteger(), 2000);
            }},
        PatchCase{"BothFadesTheFadeOutComesLast", fadeOutOf3000, clips({0}), 0, {{"fadeIn", 3000}, {"fadeOut", 3000}},
            true,
            [](const Project& p) {
                // Together the fades would need 6000 of 4000. The fade in is applied first and the
                // fade out last, so the fade out keeps 3000 and 1000 is left for the fade in.
                EXPECT_EQ(p.clips[0].fadeInMs, 1000);
                EXPECT_EQ(p.clips[0].fadeOutMs, 3000);
                EXPECT_EQ(p.clips[0].audioSettings.value(QStringLiteral("fadeIn")).toInteger(), 1000);
            }},
        PatchCase{"FadeLongerThanTheClipIsBounded", {}, clips({0}), 0, {{"fadeIn", 10000}}, true,
            [](const Project& p) {
                // The fade in is cut from 10000 to the full 4000 of the clip, which leaves nothing
                // for a fade out.
                EXPECT_EQ(p.clips[0].fadeInMs, 4000);
                EXPECT_EQ(p.clips[0].fadeOutMs, 0);
            }},
        PatchCase{"FadeBeyondADayIsRefusedBeforeBounding", {}, clips({0}), 0, {{"fadeIn", 86400001}}, false, {}},
        PatchCase{"KeyframedGainWithThePlayheadInside",
            [](Project& p) { p.clips[0].audioSettings.insert(QStringLiteral("keys"), kVolumeKeys); }, clips({0}), 3000,
            {{"volumeDb", -6}}, true,
            [](const Project& p) {
                // Playhead 3000 is media time 4000, where a keyframe exists already. Its -9
                // becomes -6 and no second one is added at that time.
                EXPECT_EQ(keysOf(p.clips[0], "volumeDb"), keyframes({{1500, -3}, {4000, -6}}))
                    << "the keyframe at the playhead's media time is replaced";
                // The clip's plain volume follows the new value too, not just the keyframe.
                EXPECT_NEAR(p.clips[0].volume, 0.501, 0.001);
            }},
        PatchCase{"KeyframedGainGainsAKeyframeBetween",
            [](Project& p) { p.clips[0].audioSettings.insert(QStringLiteral("keys"), kVolumeKeys); }, clips({0}), 1000,
            {{"volumeDb", -6}}, true,
            [](const Project& p) {
                // Playhead 1000 is media time 2000, which has no keyframe yet. The new one goes
                // between 1500 and 4000, so the list stays in time order.
                EXPECT_EQ(keysOf(p.clips[0], "volumeDb"), keyframes({{1500, -3}, {2000, -6}, {4000, -9}}));
            }},
        PatchCase{"KeyframedGainWithThePlayheadOutside",
            [](Project& p) { p.clips[0].audioSettings.insert(QStringLiteral("keys"), kVolumeKeys); }, clips({0}), 7000,
            {{"volumeDb", -6}}, true,
            [](const Project& p) {
                // Playhead 7000 is past the clip's end at 4000, so there is no media time to put a
                // keyframe at. Only the plain value changes.
                EXPECT_EQ(keysOf(p.clips[0], "volumeDb"), kVolumeKeys.value(QStringLiteral("volumeDb")).toArray());
                EXPECT_EQ(p.clips[0].audioSettings.value(QStringLiteral("volumeDb")).toDouble(), -6);
                // At media time 4000 the last keyframe gives -9, not the plain -6 just stored.
                EXPECT_EQ(
                    evaluatedAudioSettings(p.clips[0].audioSettings, 4000).value(QStringLiteral("volumeDb")), -9.0)
                    << "the keyframes still govern what is heard";
            }},
        PatchCase{"OneDetachedClipRefusesTheWholeSelection",
            [](Project& p) { p.clips[1].audioSettings.insert(QStringLiteral("detached"), true); }, clips({0, 1}), 0,
            {{"pan", 20}}, false, {}},
        PatchCase{"MusicAndMainClipsTogether", {}, clips({0}, {0}), 0, {{"pan", 20}}, true,
            [](const Project& p) {
                // One patch reaches the main clip and the music clip alike.
                EXPECT_EQ(p.clips[0].audioSettings.value(QStringLiteral("pan")).toDouble(), 20);
                EXPECT_EQ(p.music[0].audioSettings.value(QStringLiteral("pan")).toDouble(), 20);
            }},
        PatchCase{"SeparationOffPlaysTheEarlierAsset",
            [](Project& p) {
                // The clip plays the stem, and its live timing names the stem as source too, so
                // there are two references to move back.
                p.clips[0].assetId = QStringLiteral("stem");
                p.clips[0].audioSettings = {{QStringLiteral("separationEnabled"), true},
                    {QStringLiteral("separationSourceAsset"), QStringLiteral("sound")},
                    {QStringLiteral("separationStem"), QStringLiteral("vocals")}};
                p.clips[0].timing = {{QStringLiteral("live"), true}, {QStringLiteral("sourceAsset"), "stem"},
                    {QStringLiteral("sourceIn"), 0}, {QStringLiteral("sourceOut"), 8000}};
            },
            clips({0}), 0, {{"separationEnabled", false}}, true,
            [](const Project& p) {
                EXPECT_EQ(p.clips[0].assetId, QStringLiteral("sound"));
                // The timing has to follow the asset; otherwise it would still describe the stem
                // that the clip no longer plays.
                EXPECT_EQ(p.clips[0].timing.value(QStringLiteral("sourceAsset")).toString(), QStringLiteral("sound"));
                EXPECT_EQ(p.clips[0].audioSettings, (QJsonObject{{QStringLiteral("separationEnabled"), false}}));
            }},
        PatchCase{"SeparationOffWithoutASourceOnlyForgetsTheStem",
            [](Project& p) {
                // No earlier asset is recorded, so there is nothing to switch back to and the clip
                // keeps "sound".
                p.clips[0].audioSettings = {{QStringLiteral("separationEnabled"), true},
                    {QStringLiteral("separationStem"), QStringLiteral("vocals")}};
            },
            clips({0}), 0, {{"separationEnabled", false}}, true,
            [](const Project& p) {
                EXPECT_EQ(p.clips[0].assetId, QStringLiteral("sound"));
                EXPECT_EQ(p.clips[0].audioSettings, (QJsonObject{{QStringLiteral("separationEnabled"), false}}));
            }}),
    rowName);

// An empty patch is the expected answer for a group that has no defaults, whether the group is
// known or not.
struct ResetCase {
    const char* name;
    const char* group;
    QJsonObject patch;
};

class AudioReset : public testing::TestWithParam<ResetCase> { };

TEST_P(AudioReset, NamesTheDefaultsOfASection)
{
    EXPECT_EQ(audioResetPatch(QString::fromLatin1(GetParam().group)), GetParam().patch);
}

// "beautify" names only its amount, so resetting it does not switch the feature off. A group
// absent from the table of defaults, such as "loudness", gives an empty patch and not an error.
INSTANTIATE_TEST_SUITE_P(Groups, AudioReset,
    testing::Values(ResetCase{"Basic", "basic", {{"volumeDb", 0}, {"fadeIn", 0}, {"fadeOut", 0}}},
        ResetCase{"Voice", "voice", {{"voice", "none"}}},
        ResetCase{"BeautifyLeavesItsSwitch", "beautify", {{"beautifyAmount", 50}}},
        ResetCase{"Pitch", "pitch", {{"semitones", 0}, {"cents", 0}}},
        ResetCase{"NormalizeHasNothing", "normalize", {}}, ResetCase{"UnknownGroup", "loudness", {}}),
    rowName);

TEST(AudioKeyframes, DroppingLeavesTheOtherKeys)
{
    Project project = audioTimeline();
    project.clips[0].audioSettings.insert(QStringLiteral("keys"),
        QJsonObject{
            {QStringLiteral("volumeDb"), keyframes({{1500, -3}})}, {QStringLiteral("pan"), keyframes({{1500, 5}})}});
    // True means that at least one clip lost keyframes. Clip 1 has none, and that does not make
    // the call fail.
    EXPECT_TRUE(dropAudioKeyframes(project, clips({0, 1}), audioGroupKeys(QStringLiteral("basic"))));
    EXPECT_EQ(project.clips[0].audioSettings.value(QStringLiteral("keys")).toObject().keys(), QStringList{"pan"});
    EXPECT_TRUE(project.clips[1].audioSettings.isEmpty()) << "a clip without keyframes is left alone";
    // The basic keyframes are gone already, so the same call now reports that nothing changed.
    EXPECT_FALSE(dropAudioKeyframes(project, clips({0, 1}), audioGroupKeys(QStringLiteral("basic"))));
}

// volume is the expected factor after the call, also when nothing is restored and the clip stays
// at 0.
struct RestoreCase {
    const char* name;
    QJsonObject settings;
    bool restored;
    double volume;
};

class AudioRestore : public testing::TestWithParam<RestoreCase> { };

TEST_P(AudioRestore, BringsTheDetachedSoundBack)
{
    Project project = audioTimeline();
    // The clip starts silent, so any other volume afterwards must come from the restore.
    project.clips[0].volume = 0;
    project.clips[0].audioSettings = GetParam().settings;
    EXPECT_EQ(restoreDetachedSound(project, 0), GetParam().restored);
    EXPECT_DOUBLE_EQ(project.clips[0].volume, GetParam().volume);
    // The marks have to be gone only after a successful restore, hence the second half of each
    // condition; a clip that was not detached may keep its entries.
    EXPECT_FALSE(project.clips[0].audioSettings.contains(QStringLiteral("detachedVolume")) && GetParam().restored);
    EXPECT_FALSE(project.clips[0].audioSettings.contains(QStringLiteral("detached")) && GetParam().restored);
}

// A kept volume of 2.5 returns as it is, and a missing one counts as 1. With detached set to false
// the kept volume is ignored, because the flag decides and not the presence of the number.
INSTANTIATE_TEST_SUITE_P(Clips, AudioRestore,
    testing::Values(RestoreCase{"WithItsEarlierVolume", {{"detached", true}, {"detachedVolume", 2.5}}, true, 2.5},
        RestoreCase{"WithoutAKeptVolume", {{"detached", true}}, true, 1},
        RestoreCase{"NotDetached", {{"detached", false}, {"detachedVolume", 2.5}}, false, 0}),
    rowName);

TEST(AudioKeyframes, ToggleKeepsWhatIsHeardAndTogglesBack)
{
    Project project = audioTimeline();
    Clip& clip = project.clips[0];
    clip.volume = 0.5;
    clip.fadeInMs = 250;
    // The gain already has keyframes at 1000 and 2000, the fades none, so the section is only
    // partly keyed at media time 2000.
    clip.audioSettings.insert(
        QStringLiteral("keys"), QJsonObject{{QStringLiteral("volumeDb"), keyframes({{1000, -12}, {2000, -6}})}});
    const QStringList basic = audioGroupKeys(QStringLiteral("basic"));
    // The playhead at 1000 plays media time 2000, where the gain has a keyframe but no fade does.
    EXPECT_FALSE(audioKeyframesAt(project, clips({0}), 1000, basic));
    // Asked for the gain alone the answer is yes; asked for the whole section it is no until the
    // fades have keyframes there too.
    EXPECT_TRUE(audioKeyframesAt(project, clips({0}), 1000, {QStringLiteral("volumeDb")}));
    toggleAudioKeyframesIn(project, clips({0}), 1000, basic, true);
    // The existing -6 at 2000 stays. Taking the clip's volume of 0.5 instead would have written
    // about -6.02 and changed the sound.
    EXPECT_EQ(keysOf(project.clips[0], "volumeDb"), keyframes({{1000, -12}, {2000, -6}}));
    // Keys without a keyframe get one holding the clip's present value, here its fade in of 250
    // and a fade out of 0.
    EXPECT_EQ(keysOf(project.clips[0], "fadeIn"), keyframes({{2000, 250}}));
    EXPECT_EQ(keysOf(project.clips[0], "fadeOut"), keyframes({{2000, 0}}));
    EXPECT_TRUE(audioKeyframesAt(project, clips({0}), 1000, basic));
    // Playhead 1001 is media time 2001, one past the keyframes, and does not match them.
    EXPECT_FALSE(audioKeyframesAt(project, clips({0}), 1001, basic)) << "no tolerance";
    EXPECT_TRUE(project.valid());

    // Switching off removes what lies at media time 2000, including the gain keyframe that was
    // there before the toggle. The one at 1000 stays, and a key whose list becomes empty is
    // dropped.
    toggleAudioKeyframesIn(project, clips({0}), 1000, basic, false);
    EXPECT_EQ(keysOf(project.clips[0], "volumeDb"), keyframes({{1000, -12}}));
    EXPECT_EQ(project.clips[0].audioSettings.value(QStringLiteral("keys")).toObject().keys(), QStringList{"volumeDb"});
}

// A clip at 400 % sounds 12.04 dB louder, past the loudest keyframe; the keyframe holds 12 dB.
TEST(AudioKeyframes, ALoudClipGetsAKeyframeWithinRange)
{
    Project project = audioTimeline();
    project.clips[0].volume = 4;
    toggleAudioKeyframesIn(project, clips({0}), 1000, audioGroupKeys(QStringLiteral("basic")), true);
    // The clip's own volume can exceed the range of a keyframe, so the value is capped before it
    // is written and the project stays valid.
    EXPECT_EQ(keysOf(project.clips[0], "volumeDb"), keyframes({{2000, 12}}));
    EXPECT_TRUE(project.valid());
}

TEST(AudioKeyframes, EveryClipMustHoldTheKeyframe)
{
    Project project = audioTimeline();
    const QStringList pan{QStringLiteral("pan")};
    toggleAudioKeyframesIn(project, clips({0}, {0}), 2500, pan, true);
    // The same playhead gives different media times: 2500 is 3500 in the main clip and 1000 in the
    // music clip, so the conversion is made for each clip.
    EXPECT_EQ(keysOf(project.clips[0], "pan"), keyframes({{3500, 0}}));
    EXPECT_EQ(project.music[0].audioSettings.value(QStringLiteral("keys")).toObject().value(QStringLiteral("pan")),
        keyframes({{1000, 0}}));
    EXPECT_TRUE(audioKeyframesAt(project, clips({0}, {0}), 2500, pan));
    // Clip 1 never got a pan keyframe, and one clip without it is enough for a no.
    EXPECT_FALSE(audioKeyframesAt(project, clips({0, 1}, {0}), 2500, pan));
    // An empty selection must answer no, although no clip in it lacks the keyframe.
    EXPECT_FALSE(audioKeyframesAt(project, clips({}), 2500, pan)) << "nothing selected";
}

} // namespace
} // namespace tesk
