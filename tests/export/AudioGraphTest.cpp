/*
 * Builds small projects, passes them to buildAudioGraph and checks the ffmpeg inputs and filter
 * lines that come back, either as text or by rendering the graph and reading its samples. Clips
 * are laid out in one of two ways: end to end, where the main clips set the length and are joined
 * by concat, or positioned, where streams are delayed to their start and summed over a silent
 * base. Where two ways of building the same mix should sound alike, both are rendered and
 * compared. Sample checks work on interleaved 48 kHz stereo, so time t in seconds lies at index 2
 * * 48000 * t for the left channel.
 */
#include "export/AudioGraph.h"
#include "AudioTestSupport.h"
#include "model/Project.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <cmath>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::test;

namespace {

// The arguments expected for one opened source: ten strings, so a test can count inputs by the
// list's size. The second value is a length, not an end point: a clip from 500 to 1500 ms is
// inputFor(500, 1000, path) and gives "-ss 0.500 -t 1.000". These options must stand before "-i",
// since ffmpeg applies them to the input that follows.
QStringList inputFor(qint64 startMs, qint64 durationMs, const QString& path)
{
    return {QStringLiteral("-threads"), QStringLiteral("2"), QStringLiteral("-ss"),
        QString::number(startMs / 1000.0, 'f', 3), QStringLiteral("-t"), QString::number(durationMs / 1000.0, 'f', 3),
        QStringLiteral("-protocol_whitelist"), QStringLiteral("file"), QStringLiteral("-i"), path};
}

// Holds a six second tone at a constant 0.5. Because the level doesn't change with time, an
// expected sample is just 0.5 times the gains in force at that moment.
class AudioGraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Six seconds matches the 6000 ms given to the assets in positioned(), so a clip within
        // the asset's length has real sound to read.
        tone = constantWav(QStringLiteral("level-half.wav"), 0.5, 6);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its tone.
        ASSERT_FALSE(tone.isEmpty());
        // The path appears word for word in the expected inputs, so it has to be in the absolute
        // form before any asset takes it.
        tone = QFileInfo(tone).absoluteFilePath();
    }

    // A positioned project with assets but no clips; each test adds its own clips and clears
    // `positioned` when it wants them end to end. "mute" points at the same file as "tone" and
    // differs in its sound flag, so silence for it comes from the flag and not from the file.
    // "gone" claims sound but names a file that isn't there.
    Project positioned()
    {
        Project project;
        project.positioned = true;
        project.assets << soundAsset(QStringLiteral("tone"), tone, true, 6000)
                       << soundAsset(QStringLiteral("mute"), tone, false, 6000)
                       << soundAsset(QStringLiteral("gone"), QStringLiteral("/no/such/tone.wav"), true, 6000);
        return project;
    }

    QString tone;
};

TEST_F(AudioGraphTest, SequentialGraphGivesSilenceForClipsWithoutSound)
{
    Project project = positioned();
    project.positioned = false;
    // The start of -1 goes with clips laid end to end, whose places follow from their order: the
    // tone fills 0 to 2 s and the mute clip 2 to 5 s.
    project.clips << mainClip(QStringLiteral("tone"), 0, 2000, -1) << mainClip(QStringLiteral("mute"), 0, 3000, -1);

    const AudioGraph graph = buildAudioGraph(project, false, 0);
    ASSERT_TRUE(graph.audible);
    EXPECT_EQ(graph.inputs, inputFor(0, 2000, tone));
    // The mute clip opens no input and gets an anullsrc chain of its own 3 s, because concat needs
    // a stream for each part to keep the timing. The cut at 2.250 is the tone's end at 2.000 plus
    // the 250 ms the limiter runs on; the part after it passes through anull, and both are joined
    // again.
    EXPECT_EQ(graph.filters,
        (QStringList{
            "[0:a:0]aresample=48000:async=1:first_pts=0,aformat=sample_fmts=fltp:channel_layouts=stereo,apad,atrim="
            "duration=2.000,asetpts=PTS-STARTPTS,volume=1.000000[orig0]",
            "anullsrc=r=48000:cl=stereo,atrim=duration=3.000,asetpts=PTS-STARTPTS,volume=1.000000[orig1]",
            "[orig0][orig1]concat=n=2:v=0:a=1,volume=1.000000[original]",
            "[original]amix=inputs=1:duration=first:dropout_transition=0:normalize=0,asegment=timestamps=2.250[aseg0]"
            "[aseg1];[aseg0]alimiter=limit=0.98:level=0:latency=1[alim0];[aseg1]anull[alim1];[alim0][alim1]concat=n="
            "2:v=0:a=1,asetpts=N/SR/TB,atrim=duration=5.000,asetpts=PTS-STARTPTS[aout]"}))
        << "the limiter runs only while the tone sounds at full gain, and a little after";

    // The mix really plays: the tone for 2 s at its level, then 3 s of silence.
    QByteArray errors;
    const QVector<float> samples = renderGraph(graph, &errors);
    ASSERT_EQ(samples.size(), 5 * 48000 * 2) << errors.toStdString();
    // Index 2 * 48000 is 1 s, inside the tone. The next check is at frame 96100, about 2 ms after
    // the tone's end at 2 s.
    EXPECT_NEAR(samples.at(2 * 48000), 0.5f, 1e-4);
    EXPECT_NEAR(samples.at(2 * 2 * 48000 + 200), 0.0f, 1e-6);
}

TEST_F(AudioGraphTest, SequentialReuseNumbersMusicAfterTheMainClipsAndSkipsLateMusic)
{
    Project project = positioned();
    project.positioned = false;
    // The three main clips make a 3 s track, the disabled one included, since it holds its second
    // as silence. That length decides which music is too late.
    project.clips << mainClip(QStringLiteral("tone"), 0, 1000, -1) << mainClip(QStringLiteral("tone"), 0, 1000, -1)
                  << mainClip(QStringLiteral("tone"), 0, 1000, -1);
    // The second music clip starts at 3000 ms, exactly where the main track ends, so none of it
    // could be heard and it gets neither an input nor a chain.
    project.music << musicClip(QStringLiteral("tone"), 0, 1000, 0) << musicClip(QStringLiteral("tone"), 0, 1000, 3000)
                  << musicClip(QStringLiteral("tone"), 500, 1500, 1000);
    project.clips[1].enabled = false;

    const AudioGraph graph = buildAudioGraph(project, true, 0);
    ASSERT_TRUE(graph.audible);
    // With the second argument true the main clips' inputs are taken as already open and aren't
    // listed again, though they still hold numbers 0 to 2. The music that is listed therefore
    // reads inputs 3 and 4.
    EXPECT_EQ(graph.inputs, inputFor(0, 1000, tone) + inputFor(500, 1000, tone));
    // Three main chains, their concat, two music chains and the mix. Music labels keep the clip's
    // place in the project, so skipping the second one leaves music0 and music2, while input
    // numbers run on without a gap.
    ASSERT_EQ(graph.filters.size(), 7);
    EXPECT_TRUE(graph.filters.at(0).startsWith(QStringLiteral("[0:a:0]aresample")));
    // The reused input of a disabled clip has no sound stream: silence of its length instead.
    EXPECT_EQ(graph.filters.at(1),
        QStringLiteral("anullsrc=r=48000:cl=stereo,atrim=duration=1.000,asetpts=PTS-STARTPTS,volume=0.000000[orig1]"));
    EXPECT_TRUE(graph.filters.at(2).startsWith(QStringLiteral("[2:a:0]aresample")));
    EXPECT_TRUE(graph.filters.at(4).startsWith(QStringLiteral("[3:a:0]")));
    EXPECT_TRUE(graph.filters.at(4).endsWith(QStringLiteral(",volume=1.000000,adelay=0:all=1[music0]")));
    EXPECT_TRUE(graph.filters.at(5).startsWith(QStringLiteral("[4:a:0]")));
    EXPECT_TRUE(graph.filters.at(5).endsWith(QStringLiteral("adelay=1000:all=1[music2]")));
    EXPECT_TRUE(graph.filters.at(6).startsWith(QStringLiteral("[original][music0][music2]amix=inputs=3:")));
}

TEST_F(AudioGraphTest, SequentialTrackStatesSilenceOriginalOrMusic)
{
    // The two volumes are the texts expected in the filters: originalVolume at the end of the
    // joined main track, musicVolume inside the music chain.
    struct Row {
        const char* reason;
        TrackState video;
        TrackState audio;
        const char* originalVolume;
        const char* musicVolume;
    };
    const TrackState plain;
    TrackState muted;
    muted.muted = true;
    TrackState solo;
    solo.solo = true;
    TrackState hidden;
    hidden.visible = false;
    TrackState hiddenSolo = hidden;
    hiddenSolo.solo = true;
    // Solo on one track silences the other unless that one is soloed too. A hidden video track is
    // silent even when soloed, and its solo then has no hold on the music, which stays at 0.5.
    const Row rows[] = {
        {"nothingSet", plain, plain, "0.800000", "0.500000"},
        {"mutedVideoTrack", muted, plain, "0.000000", "0.500000"},
        {"hiddenVideoTrack", hidden, plain, "0.000000", "0.500000"},
        {"soloAudioTrack", plain, solo, "0.000000", "0.500000"},
        {"soloVideoTrack", solo, plain, "0.800000", "0.000000"},
        {"bothSoloed", solo, solo, "0.800000", "0.500000"},
        {"hiddenSoloVideoSilencesNoMusic", hiddenSolo, plain, "0.000000", "0.500000"},
        {"mutedAudioTrack", plain, muted, "0.800000", "0.000000"},
    };
    for (const Row& row : rows) {
        Project project = positioned();
        project.positioned = false;
        project.originalVolume = 0.8;
        project.videoTrack = row.video;
        project.audioTrack = row.audio;
        project.clips << mainClip(QStringLiteral("tone"), 0, 2000, -1);
        project.music << musicClip(QStringLiteral("tone"), 0, 1000, 0);
        project.music[0].volume = 0.5;
        const AudioGraph graph = buildAudioGraph(project, false, 0);
        // A silenced track keeps its chains at volume zero in this layout, so there are four lines
        // in each row: the clip, the concat, the music and the mix.
        ASSERT_EQ(graph.filters.size(), 4) << row.reason;
        EXPECT_TRUE(graph.filters.at(1).endsWith(QStringLiteral(",volume=%1[original]").arg(row.originalVolume)))
            << row.reason << " " << graph.filters.at(1).toStdString();
        EXPECT_TRUE(graph.filters.at(2).contains(QStringLiteral(",volume=%1,").arg(row.musicVolume)))
            << row.reason << " " << graph.filters.at(2).toStdString();
    }
}

TEST_F(AudioGraphTest, NothingAudibleGivesAnEmptyGraph)
{
    struct Row {
        const char* reason;
        Project project;
    };
    Project noSound = positioned();
    noSound.clips << mainClip(QStringLiteral("mute"), 0, 2000, 0);
    // Laid end to end, the main clips give the mix its length, so music without them has no time
    // to sound in. The same music in a positioned project would be enough by itself.
    Project sequentialMusicOnly = positioned();
    sequentialMusicOnly.positioned = false;
    sequentialMusicOnly.music << musicClip(QStringLiteral("tone"), 0, 1000, 0);
    // Copied after the mute clip was added, so both layouts are tried with the same clip.
    Project sequentialNoSound = noSound;
    sequentialNoSound.positioned = false;
    const Row rows[] = {
        {"positionedWithoutSoundOrMusic", noSound},
        {"sequentialMusicWithoutMainClips", sequentialMusicOnly},
        {"sequentialWithoutSoundOrMusic", sequentialNoSound},
        {"emptyProject", positioned()},
    };
    for (const Row& row : rows) {
        const AudioGraph graph = buildAudioGraph(row.project, false, 0);
        EXPECT_FALSE(graph.audible) << row.reason;
        EXPECT_TRUE(graph.inputs.isEmpty()) << row.reason;
        EXPECT_TRUE(graph.filters.isEmpty()) << row.reason;
    }
}

// Muting the track removes the music's input and chain but not its time: the graph still counts as
// audible and holds one second of silence, as long as the clip. Callers can't take `audible` to
// mean that an input exists.
TEST_F(AudioGraphTest, MutedMusicAloneStillBuildsTheBase)
{
    Project project = positioned();
    project.audioTrack.muted = true;
    project.music << musicClip(QStringLiteral("tone"), 0, 1000, 0);
    const AudioGraph graph = buildAudioGraph(project, false, 0);
    EXPECT_TRUE(graph.audible);
    EXPECT_TRUE(graph.inputs.isEmpty());
    EXPECT_EQ(graph.filters,
        (QStringList{"anullsrc=r=48000:cl=stereo:n=9600,atrim=duration=1.000[base]",
            "[base]amix=inputs=1:duration=first:dropout_transition=0:normalize=0,atrim=duration=1.000,asetpts=PTS-"
            "STARTPTS[aout]"}));
}

TEST_F(AudioGraphTest, PositionedClipsSkipMissingFilesAndCountFromTheFirstInput)
{
    Project project = positioned();
    // The missing file leaves no chain and uses up no input number, so the tone gets number 4, the
    // first one given by the caller. The mix still lasts until the tone's end: 500 + 2000 ms =
    // 2.500 s.
    project.clips << mainClip(QStringLiteral("gone"), 0, 1000, 0) << mainClip(QStringLiteral("tone"), 1000, 3000, 500);
    // The clip's 0.5 times the project's originalVolume of 0.5 gives the single volume=0.250000 in
    // the chain.
    project.clips[1].volume = 0.5;
    project.clips[1].fadeInMs = 500;
    project.clips[1].fadeOutMs = 500;
    project.originalVolume = 0.5;

    const AudioGraph graph = buildAudioGraph(project, false, 4);
    EXPECT_EQ(graph.inputs, inputFor(1000, 2000, tone));
    // Fades are timed from the clip's own start, so the fade out begins at 2.000 - 0.500 = 1.500.
    // That holds because adelay comes last; placed earlier, it would shift the sound by 500 ms
    // under the fades.
    EXPECT_EQ(graph.filters,
        (QStringList{"anullsrc=r=48000:cl=stereo:n=9600,atrim=duration=2.500[base]",
            "[4:a:0]aresample=48000:async=1:first_pts=0,aformat=sample_fmts=fltp:channel_layouts=stereo,apad,atrim="
            "duration=2.000,asetpts=PTS-STARTPTS,volume=0.250000,afade=t=in:st=0:d=0.500,afade=t=out:st=1.500:d=0."
            "500,adelay=500:all=1[mix1]",
            "[base][mix1]amix=inputs=2:duration=first:dropout_transition=0:normalize=0,atrim=duration=2.500,asetpts="
            "PTS-STARTPTS[aout]"}))
        << "a clip at a quarter of its level cannot reach the limiter";
}

TEST_F(AudioGraphTest, PositionedSkipsClipsThatCannotSound)
{
    Project project = positioned();
    // Lane 1 must exist before a clip is put on it, so that the clip is dropped for its hidden
    // lane alone.
    project.videoLaneCount = 2;
    // The one clip that should sound. Each clip added below differs from it in one property that
    // takes its sound away.
    project.clips << mainClip(QStringLiteral("tone"), 0, 1000, 0);
    Clip disabled = mainClip(QStringLiteral("tone"), 0, 1000, 0);
    disabled.enabled = false;
    Clip detached = mainClip(QStringLiteral("tone"), 0, 1000, 0);
    detached.audioSettings.insert(QStringLiteral("detached"), true);
    Clip hiddenLane = mainClip(QStringLiteral("tone"), 0, 1000, 0);
    hiddenLane.lane = 1;
    project.videoLaneStates[1].visible = false;
    Clip noAudio = mainClip(QStringLiteral("mute"), 0, 1000, 0);
    project.clips << disabled << detached << hiddenLane << noAudio;
    MusicClip silentMusic = musicClip(QStringLiteral("tone"), 0, 1000, 0);
    silentMusic.enabled = false;
    project.music << silentMusic;

    const AudioGraph graph = buildAudioGraph(project, false, 0);
    // Ten strings are one input, and the three lines are the base, that input's chain and the mix.
    EXPECT_EQ(graph.inputs.size(), 10);
    EXPECT_EQ(graph.filters.size(), 3);

    // At an original volume of zero a positioned main clip is left out altogether, input included,
    // unlike the end to end layout, which keeps the chain at volume zero.
    project.originalVolume = 0;
    EXPECT_EQ(buildAudioGraph(project, false, 0).inputs.size(), 0);
}

TEST_F(AudioGraphTest, EnvelopesBecomeOneGainOnBothChannels)
{
    Project project = positioned();
    MusicClip clip = musicClip(QStringLiteral("tone"), 0, 4000, 0);
    // The first envelope fades in over 500 ms from 1000 ms. The second has no fade lengths and
    // adds no factor to the expression, so where the two overlap the gain is that of the first.
    clip.audioFades << AudioFadeEnvelope{1000, 3000, 500, 0} << AudioFadeEnvelope{0, 2000, 0, 0};
    project.music << clip;
    const AudioGraph graph = buildAudioGraph(project, false, 0);
    ASSERT_EQ(graph.filters.size(), 3);
    // The factor is clamped to 0..1: at 0.5 s it is (0.5 - 1) / 0.5 = -1, held at 0; at 1.25 s it
    // is 0.5; at 3 s it is 4, held at 1. The expression is written once for each channel, since
    // aeval puts out as many channels as it is given expressions.
    EXPECT_TRUE(graph.filters.at(1).endsWith(
        QStringLiteral(",volume=1.000000,aeval='val(0)*1*min(1,max(0,(t-(1.000))/0.500))|val(1)*1*min(1,max(0,(t-(1."
                       "000))/0.500))',adelay=0:all=1[mix1]")))
        << graph.filters.at(1).toStdString();

    QByteArray errors;
    const QVector<float> samples = renderGraph(graph, &errors);
    ASSERT_EQ(samples.size(), 4 * 48000 * 2) << errors.toStdString();
    EXPECT_NEAR(samples.at(2 * 48000 / 2), 0.0f, 1e-6); // before the envelope's fade
    EXPECT_NEAR(samples.at(2 * (48000 + 12000)), 0.25f, 2e-3); // half way through it
    EXPECT_NEAR(samples.at(2 * 3 * 48000), 0.5f, 1e-4); // after it
}

TEST_F(AudioGraphTest, KeyedFadesAreLeftToTheEffectExpression)
{
    Project project = positioned();
    MusicClip clip = musicClip(QStringLiteral("tone"), 0, 2000, 0);
    clip.fadeInMs = 500;
    clip.fadeOutMs = 500;
    // Keys for fadeIn replace the plain fadeInMs, so an afade beside them would apply the fade
    // twice. Fade out has no keys and keeps its afade, starting at 2.000 - 0.500 s.
    clip.audioSettings
        = QJsonObject{{"keys", QJsonObject{{"fadeIn", QJsonArray{QJsonObject{{"time", 0}, {"value", 500}}}}}}};
    project.music << clip;
    const QString line = buildAudioGraph(project, false, 0).filters.at(1);
    EXPECT_FALSE(line.contains(QStringLiteral("afade=t=in"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral(",afade=t=out:st=1.500:d=0.500"))) << line.toStdString();
    // The effect expression comes ahead of the clip's volume in the chain.
    EXPECT_LT(line.indexOf(QStringLiteral(",aeval=")), line.indexOf(QStringLiteral(",volume=")));
}

TEST_F(AudioGraphTest, SpeedInstancesAreNamedAfterTheirInput)
{
    Project project = positioned();
    Clip clip = mainClip(QStringLiteral("tone"), 0, 2000, 0);
    clip.timing = QJsonObject{{"live", true}, {"sourceIn", 0}, {"sourceOut", 6000}, {"rate", 2}, {"preset", "none"}};
    project.clips << clip;
    const AudioGraph graph = buildAudioGraph(project, false, 3);
    ASSERT_EQ(graph.filters.size(), 3);
    // The input number, 3 here, is part of the filter's instance name, which keeps the names of
    // two sped up clips in one graph apart.
    EXPECT_TRUE(graph.filters.at(1).contains(QStringLiteral("rubberband@speed3=")))
        << graph.filters.at(1).toStdString();
    EXPECT_FALSE(graph.filters.at(1).contains(QStringLiteral("@speed=")));
    // Two seconds of timeline read four seconds of source.
    EXPECT_EQ(graph.inputs.mid(0, 6), (QStringList{"-threads", "2", "-ss", "0.000", "-t", "4.000"}));
}

// A live speed change can't use the main clips' open inputs, so even with the reuse argument set
// the graph equals the one for the explicit project without reuse, with all inputs listed.
TEST_F(AudioGraphTest, SequentialLiveSpeedIsBuiltAsItsExplicitCopy)
{
    Project project = positioned();
    project.positioned = false;
    Clip fast = mainClip(QStringLiteral("tone"), 0, 1000, -1);
    fast.timing = QJsonObject{{"live", true}, {"sourceIn", 0}, {"sourceOut", 6000}, {"rate", 2}, {"preset", "none"}};
    project.clips << mainClip(QStringLiteral("tone"), 0, 2000, -1) << fast;
    Project explicitCopy = project;
    explicitCopy.makeExplicit();

    const AudioGraph graph = buildAudioGraph(project, true, 0);
    const AudioGraph expected = buildAudioGraph(explicitCopy, false, 0);
    EXPECT_EQ(graph.inputs, expected.inputs);
    EXPECT_EQ(graph.filters, expected.filters);
    // The first line is the silent base, which marks the positioned layout; end to end, the first
    // clip's own chain would stand here.
    EXPECT_TRUE(graph.filters.at(0).startsWith(QStringLiteral("anullsrc")));
}

TEST_F(AudioGraphTest, PositionedMixSumsClipsAtTheirPlaces)
{
    // A clip at 0.5 for 0..2 s and music at 0.25 for 1..3 s: the sum is heard where they overlap,
    // without normalisation.
    Project project = positioned();
    project.clips << mainClip(QStringLiteral("tone"), 0, 2000, 0);
    // The tone at 0.5 times the music's volume of 0.5 gives the 0.25 heard alone at the end.
    MusicClip music = musicClip(QStringLiteral("tone"), 0, 2000, 1000);
    music.volume = 0.5;
    project.music << music;
    QByteArray errors;
    const QVector<float> samples = renderGraph(buildAudioGraph(project, false, 0), &errors);
    ASSERT_EQ(samples.size(), 3 * 48000 * 2) << errors.toStdString();
    EXPECT_NEAR(samples.at(2 * 24000), 0.5f, 1e-4);
    // Frame 72000 is 1.5 s, inside the overlap, and the + 1 reads the right channel. The gains
    // there add up to 1.5, enough for the limiter to be planned, but the real sum of 0.75 lies
    // under its limit and comes through unchanged.
    EXPECT_NEAR(samples.at(2 * 72000 + 1), 0.75f, 1e-4);
    EXPECT_NEAR(samples.at(2 * 120000), 0.25f, 1e-4);
}

// limiterSpans sees gains and times, not sound. It adds up the gains of the chains that run at the
// same moment and gives the stretches where the sum can pass the limit, each begun 20 ms earlier
// and ended 250 ms later, within the mix.
TEST(LimiterPlan, LimitsOnlyWhereClipsTogetherCanPassTheLimit)
{
    struct Row {
        const char* name;
        QList<ChainLevel> chains;
        QList<AudioSpan> spans;
    };
    // A chain is from, to and gain; its end isn't part of it, so 0.7 up to 2000 and 0.7 from 2000
    // don't add up to 1.4. The overlaps 1000..1100 and 1300..1400 widen to 980..1350 and
    // 1280..1650, which touch and become 980..1650. A gain of -1 means no bound is known, so the
    // whole chain is limited.
    const Row rows[] = {
        {"nothing sounds", {}, {}},
        {"one quiet clip", {{0, 4000, 0.5}}, {}},
        {"two quiet clips side by side", {{0, 2000, 0.7}, {2000, 4000, 0.7}}, {}},
        {"two quiet clips overlapping, still under", {{0, 3000, 0.4}, {1000, 4000, 0.35}}, {}},
        {"a clip at full gain", {{1000, 2000, 1.0}}, {{980, 2250}}},
        {"an overlap over the limit, widened and kept inside the mix", {{0, 3000, 0.5}, {2000, 4000, 0.5}},
            {{1980, 3250}}},
        {"two loud overlaps close together merge", {{0, 1100, 0.6}, {1000, 1400, 0.6}, {1300, 4000, 0.6}},
            {{980, 1650}}},
        {"two loud overlaps far apart stay apart", {{0, 1100, 0.6}, {1000, 3100, 0.6}, {3000, 4000, 0.6}},
            {{980, 1350}, {2980, 3350}}},
        {"a clip with effects has no bound", {{500, 1000, -1}}, {{480, 1250}}},
        {"a silenced clip adds nothing", {{0, 4000, 0.7}, {0, 4000, 0}}, {}},
        {"an overlap past the end of the mix is cut at the end", {{3000, 6000, 1.0}}, {{2980, 4000}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QList<AudioSpan> spans = limiterSpans(row.chains, 4000);
        // Fatal, because the loop below indexes both lists by the same position.
        ASSERT_EQ(spans.size(), row.spans.size());
        for (qsizetype i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans.at(i).fromMs, row.spans.at(i).fromMs);
            EXPECT_EQ(spans.at(i).toMs, row.spans.at(i).toMs);
        }
    }
}

// The mix with the limiter over all of it, as it was built before the limiter had a plan.
AudioGraph limitedEverywhere(AudioGraph graph, qint64 lengthMs)
{
    // The graph came in by value, so rewriting its last line leaves the caller's graph as it was,
    // ready to be rendered for comparison.
    QString& line = graph.filters.last();
    // The position just after the amix options. What follows, be it a plain trim or the split into
    // segments, is dropped and replaced by one limiter over the full length. The new tail has to
    // end in [aout], the label renderGraph maps.
    const qsizetype sum = line.indexOf(QStringLiteral(":normalize=0")) + int(QStringLiteral(":normalize=0").size());
    line = line.left(sum) + QStringLiteral(",alimiter=limit=0.98:level=0:latency=1,atrim=duration=")
        + QString::number(lengthMs / 1000.0, 'f', 3) + QStringLiteral(",asetpts=PTS-STARTPTS[aout]");
    return graph;
}

// Overlaps of sine clips, loud and quiet: where the plan limits and where it does not, the mix
// is sample for sample the mix limited everywhere.
TEST_F(AudioGraphTest, TheLimiterPlanLeavesEverySampleAsTheWholeLimiterHasIt)
{
    // A sine with a peak of 0.8 instead of the constant tone, so a limiter or a cut that shifts or
    // changes the sound shows in the samples.
    const QString sine = tesk::testing::fixtures_detail::made(QStringLiteral("sine-0.8.wav"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("aevalsrc=0.8*sin(2*PI*330*t)|0.8*sin(2*PI*330*t):s=48000:d=6"), QStringLiteral("-c:a"),
            QStringLiteral("pcm_f32le")});
    ASSERT_FALSE(sine.isEmpty());
    struct Row {
        const char* name;
        double first;
        double second;
        qint64 secondStart;
        bool planned;
    };
    // Both clips last 2 s. In the third row the music's source runs exactly one second behind, a
    // whole number of 330 Hz periods, so the peaks meet at 2 * 0.7 * 0.8 = 1.12. In the last row
    // the first clip reaches 1.5 * 0.8 = 1.2 by itself.
    const Row rows[] = {
        {"quiet clips apart", 0.6, 0.6, 2000, false},
        {"quiet clips overlapping", 0.3, 0.3, 1000, false},
        {"a loud overlap in the middle", 0.7, 0.7, 1500, true},
        {"one clip alone over the limit", 1.5, 0.2, 2500, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project project;
        project.positioned = true;
        project.assets << soundAsset(QStringLiteral("sine"), QFileInfo(sine).absoluteFilePath(), true, 6000);
        project.clips << mainClip(QStringLiteral("sine"), 0, 2000, 0);
        project.clips[0].volume = row.first;
        MusicClip music = musicClip(QStringLiteral("sine"), 500, 2500, row.secondStart);
        music.volume = row.second;
        project.music << music;
        const qint64 length = project.length();
        const AudioGraph graph = buildAudioGraph(project, false, 0);
        EXPECT_EQ(graph.filters.last().contains(QStringLiteral("alimiter")), row.planned);
        QByteArray errors;
        const QVector<float> planned = renderGraph(graph, &errors);
        // The limiter looks ahead, and latency=1 makes up for that delay; without it the limited
        // parts would lie later than the unlimited ones and the two mixes couldn't match.
        const QVector<float> whole = renderGraph(limitedEverywhere(graph, length), &errors);
        // The length is in milliseconds: 48 frames each, two samples a frame.
        ASSERT_EQ(planned.size(), length * 48 * 2) << errors.toStdString();
        ASSERT_EQ(whole.size(), planned.size());
        for (qsizetype i = 0; i < planned.size(); ++i)
            ASSERT_EQ(planned.at(i), whole.at(i)) << "frame " << i / 2;
        if (row.planned) {
            // Without limiting, the peaks would be well above 1, so a maximum near 0.98 shows that
            // the comparison covered samples the limiter had changed.
            EXPECT_LE(*std::max_element(whole.cbegin(), whole.cend()), 0.981f) << "the limiter did act";
        }
    }
}

} // namespace

namespace {

// One clip of a lane layout: a main clip (music false) or an audio clip on `lane`.
struct Placed {
    bool music;
    int lane;
    qint64 inMs;
    qint64 outMs;
    qint64 startMs;
    double volume = 1;
    // Used for the fade in and the fade out alike.
    qint64 fadeMs = 0;
    const char* effect = "";
};

} // namespace

TEST_F(AudioGraphTest, TheLaneLayoutSoundsEverySampleAsThePerClipLayout)
{
    struct Row {
        const char* name;
        QList<Placed> clips;
        AudioSpan span;
        // The streams the lane layout sums, its silent base among them.
        int streams;
        // The inputs it opens: clips joined in a lane's stream that follow each other in the
        // source share one.
        int inputs;
        int mutedAudioLane = -1;
    };
    // A clip joins its lane's stream unless it overlaps another or rings on, and it shares an
    // input if its source part comes after the one read before. In the first row, 0..1000 and
    // 1000..2000 share one while 0..500 goes back and opens a second. In the fourth, the main lane
    // opens two, audio lane 0 one and audio lane 1 two: five inputs, and three streams plus the
    // base.
    const QList<Row> rows = {
        {"clips with gaps on one lane",
            {{false, 0, 0, 1000, 250}, {false, 0, 1000, 2000, 1500, 0.5}, {false, 0, 0, 500, 3000, 0.25}}, {}, 2, 2},
        {"clips butting at seams, with fades across the cuts",
            {{false, 0, 0, 1000, 0, 0.5, 200}, {false, 0, 2000, 3000, 1000, 0.5, 200},
                {false, 0, 500, 1500, 2000, 0.5, 200}},
            {}, 2, 2},
        {"an overlap keeps its own stream",
            {{false, 0, 0, 2000, 0, 0.5, 300}, {false, 0, 0, 1000, 1500, 0.25, 300}, {false, 0, 0, 1000, 3000, 0.5}},
            {}, 3, 3},
        {"main and audio lanes, each joined",
            {{false, 0, 0, 1000, 0, 0.5}, {false, 0, 0, 1000, 2000, 0.5}, {true, 0, 0, 1000, 500, 0.25},
                {true, 0, 1000, 2000, 2500, 0.25}, {true, 1, 0, 500, 100, 0.125}, {true, 1, 0, 500, 2900, 0.125}},
            {}, 4, 5},
        {"a muted lane is left out",
            {{true, 0, 0, 1000, 0, 0.5}, {true, 0, 0, 1000, 1500, 0.5}, {true, 1, 0, 1000, 200, 0.5},
                {true, 1, 0, 1000, 1700, 0.5}},
            {}, 2, 2, 1},
        {"an echoing clip rings on in its own stream",
            {{true, 0, 0, 1000, 0, 0.5, 0, "room"}, {true, 0, 0, 1000, 1000, 0.25}, {true, 0, 0, 1000, 2500, 0.25}}, {},
            3, 3},
        {"a window cutting into a clip", {{false, 0, 0, 2000, 0, 0.5}, {false, 0, 0, 1000, 2500, 0.5}}, {1200, 3200}, 2,
            2},
        {"a clip ending just before the window keeps its stream",
            {{false, 0, 0, 1000, 0, 0.5}, {false, 0, 0, 1000, 1500, 0.5}, {false, 0, 0, 1000, 3000, 0.5}}, {1800, 4000},
            3, 3},
        {"clips louder together than the limit",
            {{false, 0, 0, 1500, 0, 1.5}, {true, 0, 0, 1000, 500, 1.5}, {true, 0, 0, 500, 1600, 1.5}}, {}, 3, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project project = positioned();
        // Some rows place clips on audio lane 1, which has to exist for them to sound.
        project.audioLaneCount = 2;
        for (const Placed& placed : row.clips) {
            QJsonObject settings;
            if (*placed.effect)
                settings.insert(QStringLiteral("effect"), QLatin1String(placed.effect));
            if (placed.music) {
                MusicClip clip = musicClip(QStringLiteral("tone"), placed.inMs, placed.outMs, placed.startMs);
                clip.lane = placed.lane;
                clip.volume = placed.volume;
                clip.fadeInMs = clip.fadeOutMs = placed.fadeMs;
                clip.audioSettings = settings;
                project.music << clip;
            } else {
                Clip clip = mainClip(QStringLiteral("tone"), placed.inMs, placed.outMs, placed.startMs);
                clip.lane = placed.lane;
                clip.volume = placed.volume;
                clip.fadeInMs = clip.fadeOutMs = placed.fadeMs;
                clip.audioSettings = settings;
                project.clips << clip;
            }
        }
        if (row.mutedAudioLane >= 0)
            project.audioLaneStates[row.mutedAudioLane].muted = true;
        const AudioGraph lanes = buildAudioGraph(project, row.span);
        // The reference: each clip has its own chain and input, so nothing in it depends on how
        // clips are joined.
        const AudioGraph perClip = buildAudioGraph(project, row.span, MixStreams::PerClip);
        EXPECT_TRUE(lanes.filters.last().contains(QStringLiteral("amix=inputs=%1:").arg(row.streams)))
            << lanes.filters.join(QStringLiteral(";\n")).toStdString();
        EXPECT_EQ(lanes.inputs.count(QStringLiteral("-i")), row.inputs);
        // The 2 is the number of clips on the muted lane in the one row that has such a lane; a
        // new row with a muted lane has to place two clips there as well.
        EXPECT_EQ(perClip.inputs.count(QStringLiteral("-i")), row.clips.size() - (row.mutedAudioLane >= 0 ? 2 : 0));
        QByteArray errors;
        const QVector<float> expected = renderGraph(perClip, &errors);
        ASSERT_FALSE(expected.isEmpty()) << errors.toStdString();
        const QVector<float> actual = renderGraph(lanes, &errors);
        ASSERT_EQ(actual.size(), expected.size()) << errors.toStdString();
        // Exact equality, not a tolerance: joining clips in one stream may not change a single bit
        // of the result.
        for (qsizetype i = 0; i < actual.size(); ++i)
            ASSERT_EQ(actual.at(i), expected.at(i)) << "frame " << i / 2;
        // Two silent mixes would also be equal, so this makes sure there was something to compare.
        EXPECT_GT(*std::max_element(actual.cbegin(), actual.cend()), 0.1f) << "the layout sounds";
    }
}

namespace {

// Sound whose pitch rises with time, so a sample taken from the wrong place shows: 16-bit PCM or
// AAC, at the mix's rate.
QString risingTone(bool compressed)
{
    // The phase (200 + 150t)t gives a pitch of 200 + 300t Hz: 500 Hz at 1 s, 800 Hz at 2 s. The
    // right channel rises at another rate, so swapped channels show too.
    const QString tone = QStringLiteral("aevalsrc=0.6*sin(2*PI*(200+150*t)*t)|0.4*sin(2*PI*(330+40*t)*t):s=48000:d=6");
    return QFileInfo(tesk::testing::fixtures_detail::made(
                         compressed ? QStringLiteral("rising-48k.m4a") : QStringLiteral("rising-48k.wav"),
                         {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), tone,
                             QStringLiteral("-c:a"), compressed ? QStringLiteral("aac") : QStringLiteral("pcm_s16le")}))
        .absoluteFilePath();
}

} // namespace

TEST_F(AudioGraphTest, ClipsInSourceOrderShareOneSoundInputWithTheSameSamples)
{
    struct Piece {
        const char* asset;
        qint64 inMs;
        qint64 outMs;
        bool reversed = false;
        bool enabled = true;
    };
    struct Row {
        const char* name;
        QList<Piece> pieces;
        int inputs;
    };
    // In the third row the clip at 200 lies behind the first and opens a second input, which the
    // clip at 600 then carries on; the reversed clip and the one at 4000 open one each, four in
    // all. In the last row the disabled clip opens nothing and doesn't break the sharing around
    // it.
    const QList<Row> rows = {
        {"clips in source order with cuts between", {{"a", 0, 500}, {"a", 750, 1250}, {"a", 1517, 2003}}, 1},
        {"two sources taken in turn", {{"a", 0, 500}, {"b", 0, 500}, {"a", 750, 1250}, {"b", 750, 1250}}, 2},
        {"a clip behind, a reversed one and one far ahead read their own",
            {{"a", 1000, 1500}, {"a", 200, 600}, {"a", 600, 900}, {"a", 900, 1400, true}, {"a", 4000, 4500}}, 4},
        {"a disabled clip keeps its place in silence",
            {{"a", 0, 500}, {"a", 500, 1000, false, false}, {"a", 1000, 1500}}, 1},
    };
    const QString source = risingTone(false);
    ASSERT_FALSE(source.isEmpty());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project project;
        project.assets << soundAsset(QStringLiteral("a"), source, true, 6000)
                       << soundAsset(QStringLiteral("b"), source, true, 6000);
        // Copied before any clip is added; the loop then fills both projects with the same clips
        // in the same order.
        Project apart = project;
        for (const Piece& piece : row.pieces) {
            Clip clip = mainClip(QLatin1String(piece.asset), piece.inMs, piece.outMs, -1);
            clip.reversed = piece.reversed;
            clip.enabled = piece.enabled;
            project.clips << clip;
            // The same clip on an asset of its own: an input of its own.
            clip.assetId = QStringLiteral("own%1").arg(apart.clips.size());
            apart.assets << soundAsset(clip.assetId, source, true, 6000);
            apart.clips << clip;
        }
        // End to end, then placed where they lie: one lane's stream (a disabled clip leaves a gap).
        for (const bool positioned : {false, true}) {
            SCOPED_TRACE(positioned ? "positioned" : "sequential");
            if (positioned) {
                project.makeExplicit();
                apart.makeExplicit();
            }
            const AudioGraph shared = buildAudioGraph(project, false, 0);
            const AudioGraph own = buildAudioGraph(apart, false, 0);
            EXPECT_EQ(shared.inputs.count(QStringLiteral("-i")), row.inputs);
            // Every clip its own input; placed, a disabled clip takes none.
            EXPECT_EQ(own.inputs.count(QStringLiteral("-i")),
                std::count_if(row.pieces.cbegin(), row.pieces.cend(),
                    [&](const Piece& piece) { return piece.enabled || !positioned; }));
            QByteArray errors;
            const QVector<float> expected = renderGraph(own, &errors);
            ASSERT_FALSE(expected.isEmpty()) << errors.toStdString();
            const QVector<float> actual = renderGraph(shared, &errors);
            ASSERT_EQ(actual.size(), expected.size()) << errors.toStdString();
            for (qsizetype i = 0; i < actual.size(); ++i)
                ASSERT_EQ(actual.at(i), expected.at(i)) << "frame " << i / 2;
            EXPECT_GT(*std::max_element(actual.cbegin(), actual.cend()), 0.1f) << "the mix sounds";
        }
    }
}

// A compressed source seeked to a clip's start decodes its first block without the one before
// it, a burst of wrong samples at the cut; a clip cut out of the input the clip before it reads
// sounds as the source decoded without a break does.
TEST_F(AudioGraphTest, ClipsCutFromOneCompressedInputSoundAsTheUnbrokenSource)
{
    const QString source = risingTone(true);
    ASSERT_FALSE(source.isEmpty());
    Project project;
    project.assets << soundAsset(QStringLiteral("a"), source, true, 6000);
    // The clips leave out 1000..1750 of the source, so the second one starts at a cut inside the
    // shared input and not at its beginning.
    project.clips << mainClip(QStringLiteral("a"), 500, 1000, -1) << mainClip(QStringLiteral("a"), 1750, 2250, -1);
    const AudioGraph graph = buildAudioGraph(project, false, 0);
    ASSERT_EQ(graph.inputs.count(QStringLiteral("-i")), 1);
    QByteArray errors;
    const QVector<float> mix = renderGraph(graph, &errors);
    ASSERT_EQ(mix.size(), 48000 * 2) << errors.toStdString();
    const QVector<float> whole = decodeAudio(source);
    // The second clip ends at 2.25 s of the source, so three decoded seconds cover every index
    // read below.
    ASSERT_GE(whole.size(), 3 * 48000 * 2);
    // Interleaved stereo: clip two, from 1.75 s of the source, from 0.5 s of the mix on.
    for (qsizetype i = 48000; i < mix.size(); ++i)
        ASSERT_NEAR(mix.at(i), whole.at((84000 - 24000) * 2 + i), 1e-4) << "frame " << i / 2;
}
