/*
 * Checks sameAudioState, which compares two projects and tells whether an audio mix made for one
 * can still be used for the other. A test builds a small project, copies it, edits the copy and
 * compares the two. Edits to the picture must leave the answer true and edits that can be heard
 * must make it false. Positioned and sequential projects are both covered.
 */
#include "media/audio/AudioMixState.h"
#include "model/Project.h"

#include <QJsonArray>
#include <functional>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

// Gives one 4 s clip and one 3 s music clip that both use the sounding asset. A positioned clip
// starts at 0, a sequential one carries -1.
Project twoTrackProject(bool positioned)
{
    Project project;
    project.positioned = positioned;
    Asset sound;
    sound.id = QStringLiteral("a");
    sound.path = QStringLiteral("/media/a.mp4");
    sound.durationMs = 10000;
    sound.hasAudio = true;
    sound.frameRate = 30;
    // A copy that differs only in its id and in having no audio. No clip uses it at first; a test
    // points a clip at it to get a silent source.
    Asset quiet = sound;
    quiet.id = QStringLiteral("q");
    quiet.hasAudio = false;
    project.assets << sound << quiet;
    Clip clip = makeClip(QStringLiteral("a"), 0, 4000);
    clip.startMs = positioned ? 0 : -1;
    project.clips << clip;
    MusicClip music;
    music.id = QStringLiteral("m");
    music.assetId = QStringLiteral("a");
    music.outMs = 3000;
    music.volume = 1;
    project.music << music;
    return project;
}

TEST(SameAudioState, DecidesWhetherAMixStillServes)
{
    struct Row {
        const char* reason;
        bool positioned;
        std::function<void(Project&)> edit;
        bool same;
    };
    // The first rows change things that make no sound. In the row that changes the clip count,
    // both clips are disabled and the answer is still false. The length row also counts as a
    // change, since 60000 ms reaches far beyond the 4 s of content.
    const Row rows[] = {
        {"unchanged", true, [](Project&) {}, true},
        {"textClipAdded", true, [](Project& p) { p.texts << TextClip{}; }, true},
        {"transformChanged", true, [](Project& p) { p.clips[0].transform.x = 40; }, true},
        {"canvasChanged", true, [](Project& p) { p.canvasWidth = 640; }, true},
        {"markersChanged", true, [](Project& p) { p.markers << 10; }, true},
        {"clipVolume", true, [](Project& p) { p.clips[0].volume = 0.5; }, false},
        {"mutingAHeardClip", true,
            [](Project& p) {
                // Only the edited copy is muted; the clip is heard in the other project, so the
                // change can't be ignored. The separate test below covers the case where both are
                // muted.
                p.videoTrack.muted = true;
                p.clips[0].volume = 0.5;
            },
            false},
        {"musicVolume", true, [](Project& p) { p.music[0].volume = 0.2; }, false},
        {"musicFades", true, [](Project& p) { p.music[0].fadeInMs = 100; }, false},
        {"clipAudioSettings", true,
            [](Project& p) {
                p.clips[0].audioSettings = {{"denoiseEnabled", true}};
            },
            false},
        {"clipCountChanged", true,
            [](Project& p) {
                p.clips[0].enabled = false;
                p.clips.append(p.clips[0]);
            },
            false},
        {"assetPath", true, [](Project& p) { p.assets[0].path = QStringLiteral("/media/b.mp4"); }, false},
        {"lengthChanged", true, [](Project& p) { p.minimumLength = 60000; }, false},
        {"originalVolume", true, [](Project& p) { p.originalVolume = 0.5; }, false},
        {"volumeOnAMutedTrackSequential", false,
            [](Project& p) {
                p.videoTrack.muted = true;
                p.clips[0].volume = 0.5;
            },
            false},
        {"trackLockSequential", false, [](Project& p) { p.videoTrack.locked = true; }, true},
        {"trackMuteSequential", false, [](Project& p) { p.audioTrack.muted = true; }, false},
    };
    for (const Row& row : rows) {
        const Project a = twoTrackProject(row.positioned);
        // Project is copied by value, so the edit reaches b and leaves a as it was.
        Project b = a;
        row.edit(b);
        // Asked in both directions, because the answer must not depend on which project the mix
        // was made for.
        EXPECT_EQ(sameAudioState(a, b), row.same) << row.reason;
        EXPECT_EQ(sameAudioState(b, a), row.same) << row.reason;
    }
}

TEST(SameAudioState, UnheardClipsOnAMutedTrackDoNotCountWhenPositioned)
{
    Project a = twoTrackProject(true);
    // Muted before the copy is made, so the clip is unheard in both projects and its new volume
    // and fade can't alter the mix.
    a.videoTrack.muted = true;
    Project b = a;
    b.clips[0].volume = 0.25;
    b.clips[0].fadeInMs = 300;
    EXPECT_TRUE(sameAudioState(a, b));

    // The same idea with an audible track: the clip's asset has no audio, so its volume has
    // nothing to act on.
    Project silentSource = twoTrackProject(true);
    silentSource.clips[0].assetId = QStringLiteral("q");
    Project edited = silentSource;
    edited.clips[0].volume = 0.25;
    EXPECT_TRUE(sameAudioState(silentSource, edited));

    Project nan = twoTrackProject(true);
    // NaN compares unequal even to itself, so a project with such a volume doesn't match itself.
    // The answer falls on the side of not reusing the mix.
    nan.originalVolume = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(sameAudioState(nan, nan));
}

} // namespace
