/*
 * Checks the plain rules behind speech and music jobs: ffmpeg filter graphs and argument lists,
 * the names and library entries of results, the lane a new clip goes to, and the checks a music
 * request must pass. Most expectations are exact strings or lists, so a changed order of arguments
 * fails just as a changed value does. Projects are built in memory with the shared test helpers,
 * and the one test that needs real files writes them to a temporary folder. Result names are
 * expected in Chinese, so the test that switches the interface language to English puts it back to
 * zh.
 */
#include "editor/Speech/SpeechRules.h"
#include "../support/TestProject.h"
#include "TestFiles.h"
#include "app/UiLanguage.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using namespace speech;

TEST(SpeechMerge, AReversedMp4ClipGetsTheGraphOfItsSegment)
{
    // The segment runs from 1500 to 4000 ms of a 10000 ms asset, so the new sound is joined from
    // 1.5 s of the original, 2.5 s of stem and the last 6 s of the original, which adds up to 10 s
    // again.
    MergeJob job;
    job.assetPath = QStringLiteral("/m/a.mp4");
    job.stemPath = QStringLiteral("/m/s.wav");
    job.partialPath = QStringLiteral("/m/s_partial.mp4");
    job.assetMs = 10000;
    job.sourceIn = 1500;
    job.sourceOut = 4000;
    job.stemPrefix = QStringLiteral("areverse,");
    job.codec = mergeCodec(mergeContainer(job.assetPath, false), false);
    job.video = true;
    const QString graph = mergeGraph(job);
    // Padding comes before the trim so that a sound stream shorter than the asset still fills all
    // 10 s. The split is needed because a filter output can be consumed once, while the parts
    // before and after the segment both read it.
    EXPECT_TRUE(graph.contains(QStringLiteral("apad,atrim=duration=10.000,asplit=2"))) << graph.toStdString();
    EXPECT_TRUE(graph.contains(QStringLiteral("[base0]atrim=end=1.500,")));
    EXPECT_TRUE(graph.contains(QStringLiteral("[base1]atrim=start=4.000,")));
    // The reversal must stand before apad: padding has no end of its own, and areverse has to see
    // the end of its input before it can put anything out. The last trim then fixes the stem at
    // 4000 - 1500 = 2500 ms.
    EXPECT_TRUE(graph.contains(QStringLiteral("asetpts=PTS-STARTPTS,areverse,apad,atrim=duration=2.500[stem]")));
    EXPECT_TRUE(graph.endsWith(QStringLiteral("[before][stem][after]concat=n=3:v=0:a=1[audio]")));

    const QStringList arguments = mergeArguments(job);
    // The progress option makes ffmpeg write key=value lines to standard output, the format
    // takeMergeProgress reads.
    EXPECT_EQ(arguments.mid(0, 6), (QStringList{"-v", "error", "-progress", "pipe:1", "-nostats", "-y"}));
    // The whitelist is repeated because an ffmpeg input option applies to the next -i and not to
    // later ones.
    EXPECT_EQ(arguments.mid(6, 8),
        (QStringList{
            "-protocol_whitelist", "file", "-i", "/m/a.mp4", "-protocol_whitelist", "file", "-i", "/m/s.wav"}));
    // The two slices above cover indexes 0 to 13 and this one starts at 16, so 14 and 15 are not
    // compared. The picture is copied unencoded, and the output is limited to the asset's length.
    EXPECT_EQ(arguments.mid(16),
        (QStringList{"-map", "0:v:0", "-c:v", "copy", "-map", "[audio]", "-map_metadata", "0", "-c:a", "aac", "-b:a",
            "320k", "-t", "10.000", "/m/s_partial.mp4"}));

    // Without video no picture stream is mapped, and a PCM codec gets no bit rate because its rate
    // follows from the sample format.
    job.video = false;
    job.codec = QStringLiteral("pcm_s24le");
    EXPECT_FALSE(mergeArguments(job).contains(QStringLiteral("0:v:0")));
    EXPECT_FALSE(mergeArguments(job).contains(QStringLiteral("-b:a")));
}

// One row of the table: an asset path and whether it is a music clip, then the container and codec
// expected for it.
struct ContainerCase {
    const char* path;
    bool music;
    const char* container;
    const char* codec;
};

TEST(SpeechMerge, ContainersAndCodecsFollowTheAssetSuffix)
{
    // The suffix is matched without regard to case, as .MOV shows. A suffix with no entry of its
    // own (.3gp) and a missing one both fall back to mkv with PCM, and the music row gives wav
    // although its file is an mp3.
    const ContainerCase rows[] = {
        {"/a/x.mp4", false, "mp4", "aac"},
        {"/a/x.MOV", false, "mov", "pcm_s24le"},
        {"/a/x.mkv", false, "mkv", "pcm_s24le"},
        {"/a/x.avi", false, "avi", "pcm_s24le"},
        {"/a/x.webm", false, "webm", "libopus"},
        {"/a/x.mpeg", false, "mpeg", "mp2"},
        {"/a/x.wmv", false, "wmv", "wmav2"},
        {"/a/x.ogv", false, "ogv", "libvorbis"},
        {"/a/x.m2ts", false, "m2ts", "aac"},
        {"/a/x.3gp", false, "mkv", "pcm_s24le"},
        {"/a/x", false, "mkv", "pcm_s24le"},
        {"/a/x.mp3", true, "wav", "pcm_s24le"},
    };
    for (const ContainerCase& row : rows) {
        const QString container = mergeContainer(QString::fromUtf8(row.path), row.music);
        EXPECT_EQ(container, QString::fromUtf8(row.container)) << row.path;
        // The codec is asked for the container just computed, not for the expected one, so one
        // wrong container can fail both checks of a row.
        EXPECT_EQ(mergeCodec(container, row.music), QString::fromUtf8(row.codec)) << row.path;
    }
}

TEST(SpeechMerge, TempoChainsStretchSpeechOntoTheSegment)
{
    // Equal lengths give an empty chain, which is still a value: nothing has to be changed. It
    // must not be confused with the missing value for a zero length below.
    EXPECT_EQ(tempoChain(2500, 2500), QString());
    EXPECT_EQ(tempoChain(2500, 1000), QStringLiteral("atempo=2,atempo=1.25000000,"));
    EXPECT_EQ(tempoChain(200, 1000), QStringLiteral("atempo=0.5,atempo=0.5,atempo=0.80000000,"));
    EXPECT_EQ(tempoChain(1500, 1000), QStringLiteral("atempo=1.50000000,"));
    EXPECT_EQ(tempoChain(8001, 1000), QStringLiteral("atempo=2,atempo=2,atempo=2,atempo=1.00012500,"));
    EXPECT_FALSE(tempoChain(0, 1000).has_value());
    EXPECT_FALSE(tempoChain(1000, 0).has_value());
}

TEST(SpeechMerge, ProgressLinesAreReadWholeAndCapped)
{
    // Times are in microseconds and the length in milliseconds: 2000000 µs is 2000 ms, and 2000 /
    // 10000 = 0.2. Whole lines are taken out of the buffer, and the cut-off tail stays.
    QByteArray buffer = "frame=1\nout_time_us=2000000\nout_time_us=25";
    EXPECT_DOUBLE_EQ(takeMergeProgress(&buffer, 10000).value(), 0.2);
    EXPECT_EQ(buffer, QByteArray("out_time_us=25")) << "an unfinished line waits for its end";
    // The tail "25" and these digits join to 2500000 µs, hence 0.25. Reading the tail early would
    // have reported almost no progress.
    buffer += "00000\nprogress=continue\n";
    EXPECT_DOUBLE_EQ(takeMergeProgress(&buffer, 10000).value(), 0.25);
    EXPECT_TRUE(buffer.isEmpty());
    // 99 s of a 10 s job would be 9.9, so the value is held at 0.99 and a running job does not
    // show as finished.
    buffer = "out_time_us=99000000\n";
    EXPECT_DOUBLE_EQ(takeMergeProgress(&buffer, 10000).value(), 0.99);
    // A time that is not a number gives no value rather than 0, which would make the progress jump
    // back.
    buffer = "out_time_us=N/A\nspeed=1x\n";
    EXPECT_FALSE(takeMergeProgress(&buffer, 10000).has_value());
    buffer = "out_time_us=500\n";
    // 500 µs is 0.5 ms, and 0.5 / 1 = 0.5, so fractions of a millisecond are not rounded away.
    EXPECT_DOUBLE_EQ(takeMergeProgress(&buffer, 0).value(), 0.5) << "an unknown length divides by 1";
}

TEST(SpeechResults, TheNameSuffixFollowsTheJobNotThePath)
{
    // The folder name contains "_vocals" while the job below is an instrumental one, so a suffix
    // guessed from the path would come out wrong.
    const Asset old = test::TestAsset(QStringLiteral("a"), QStringLiteral("/p/x_vocals/Media/song.mp3"));
    const QJsonObject named{
        {QStringLiteral("name"), QStringLiteral("歌")}, {QStringLiteral("folder"), QStringLiteral("f1")}};
    const QJsonObject accompaniment
        = resultLibraryEntry(named, &old, QStringLiteral("a"), QStringLiteral("instrumental"));
    EXPECT_EQ(accompaniment,
        (QJsonObject{{QStringLiteral("name"), QStringLiteral("歌 · 伴奏")},
            {QStringLiteral("folder"), QStringLiteral("f1")},
            {QStringLiteral("separationSourceAsset"), QStringLiteral("a")}}));
    // With no stored name the file name is used, extension included; with no asset either, the
    // next check expects a general word for audio.
    EXPECT_EQ(resultLibraryEntry({}, &old, QStringLiteral("s"), QStringLiteral("vocals")).value(QStringLiteral("name")),
        QStringLiteral("song.mp3 · 人声"));
    EXPECT_EQ(
        resultLibraryEntry({}, nullptr, QStringLiteral("s"), QStringLiteral("clone")).value(QStringLiteral("name")),
        QStringLiteral("音频 · 克隆音色"));
    // The folder key is left out altogether when the source has none, not stored empty.
    EXPECT_FALSE(
        resultLibraryEntry({}, &old, QStringLiteral("s"), QStringLiteral("vocals")).contains(QStringLiteral("folder")));
}

// A result's name is stored in the project as any name is: its suffix is worded in the
// language of the moment it is made, as the cloned voice's is, never left in Chinese.
TEST(SpeechResults, TheNameSuffixIsInTheLanguageOfTheMoment)
{
    UiLanguage* language = UiLanguage::instance();
    ASSERT_NE(language, nullptr);
    language->setLanguage(QStringLiteral("en"));
    const Asset old = test::TestAsset(QStringLiteral("a"), QStringLiteral("/p/Media/song.mp3"));
    // Both names are turned into strings while English is active and compared after the switch
    // back, so later tests find the language at zh again.
    const QString vocals = resultLibraryEntry({}, &old, QStringLiteral("a"), QStringLiteral("vocals"))
                               .value(QStringLiteral("name"))
                               .toString();
    const QString accompaniment = resultLibraryEntry({}, &old, QStringLiteral("a"), QStringLiteral("instrumental"))
                                      .value(QStringLiteral("name"))
                                      .toString();
    language->setLanguage(QStringLiteral("zh"));
    EXPECT_EQ(vocals, QStringLiteral("song.mp3 · Vocals"));
    EXPECT_EQ(accompaniment, QStringLiteral("song.mp3 · Accompaniment"));
}

TEST(SpeechResults, SeparableClipsNeedSoundOnAnUnlockedLane)
{
    Project project;
    // The three assets differ in one trait each. The still has sound, so its refusal below can
    // only come from being a still.
    project.assets << test::TestAsset(QStringLiteral("v"), QStringLiteral("/v.mp4")).lasting(4000).sound()
                   << test::TestAsset(QStringLiteral("mute"), QStringLiteral("/m.mp4")).lasting(4000)
                   << test::TestAsset(QStringLiteral("still"), QStringLiteral("/s.png")).lasting(4000).sound().still();
    project.clips << test::mainClip(QStringLiteral("v"), 0, 1000, -1)
                  << test::mainClip(QStringLiteral("mute"), 0, 1000, -1)
                  << test::mainClip(QStringLiteral("still"), 0, 1000, -1);
    project.music << test::musicClip(QStringLiteral("mute"), 0, 1000, 0);
    EXPECT_TRUE(separableClip(project, 0));
    EXPECT_FALSE(separableClip(project, 1)) << "no sound";
    EXPECT_FALSE(separableClip(project, 2)) << "a still";
    EXPECT_FALSE(separableClip(project, 3)) << "outside the list";
    EXPECT_TRUE(separableMusic(project, 0, false)) << "music clips face the asset tests only when queued";
    // The same music clip on the soundless asset passes with false and is refused with true, the
    // value for the moment of queueing.
    EXPECT_FALSE(separableMusic(project, 0, true));
    // Clip 0 was accepted above, so the lock is the only thing that can turn it down now.
    project.videoTrack.locked = true;
    project.track(false, 0).locked = true;
    EXPECT_FALSE(separableClip(project, 0)) << "a locked lane";
}

TEST(SpeechNarration, TheFirstFreeUnlockedLaneTakesTheNarration)
{
    Project project;
    project.audioLaneCount = 3;
    // Ends exactly where the narration starts: only touching.
    project.music << test::musicClip(QStringLiteral("a"), 0, 4000, 6000);
    // The arguments are start and length, so the narration covers 10000 to 14000 ms. The clip ends
    // at 6000 + 4000 = 10000, and sharing that edge is no overlap.
    EXPECT_EQ(narrationLane(project, 10000, 4000), 0);
    project.music.first().startMs = 13999;
    project.music.first().inMs = 0;
    EXPECT_EQ(narrationLane(project, 10000, 4000), 1) << "a clip starting 1 ms before the end blocks lane 0";
    // A locked lane is passed over even though it is empty.
    project.track(true, 1).locked = true;
    EXPECT_EQ(narrationLane(project, 10000, 4000), 2);
    MusicClip blocker = test::musicClip(QStringLiteral("a"), 0, 20000, 0);
    blocker.lane = 2;
    project.music << blocker;
    // The result equals the lane count, so it names a lane that does not exist yet, and the caller
    // has to add it before using it.
    EXPECT_EQ(narrationLane(project, 10000, 4000), 3) << "a lane is to be added";
    // Lane 0 holds the clip from before, lane 1 is locked, and lanes 2 to 31 get a blocker each.
    // With 32 lanes none may be added, so there is no answer at all.
    project.audioLaneCount = 32;
    for (int lane = 3; lane < 32; ++lane) {
        blocker.lane = lane;
        project.music << blocker;
    }
    EXPECT_FALSE(narrationLane(project, 10000, 4000).has_value());
}

TEST(SpeechNarration, NamesAreOneLineOfAtMost48Characters)
{
    const QString text = QStringLiteral("第一行\n\n  第二行 ") + QString(60, QLatin1Char('x'));
    const QString name = narrationName(text);
    // Line breaks and runs of blanks shrink to one space before the cut. The cleaned start takes 8
    // characters, which leaves room for 40 of the 60 x; the prefix is not counted in the 48.
    EXPECT_EQ(
        name, QStringLiteral("朗读 · ") + (QStringLiteral("第一行 第二行 ") + QString(60, QLatin1Char('x'))).left(48));
    EXPECT_EQ(generatedMusicName(QString(60, QLatin1Char('y'))),
        QStringLiteral("生成音乐 · ") + QString(48, QLatin1Char('y')));
    EXPECT_EQ(generatedMusicName({}), QStringLiteral("生成音乐"));
}

TEST(SpeechNarration, TheReferenceIsDecodedFromLocalFilesOnly)
{
    // The output is raw mono 16-bit samples on standard output, at most 15 s × 24000 × 2 bytes =
    // 720000 bytes.
    EXPECT_EQ(referenceArguments(QStringLiteral("/r.wav")),
        (QStringList{"-v", "error", "-nostdin", "-protocol_whitelist", "file", "-i", "/r.wav", "-map", "0:a:0", "-t",
            "15", "-ac", "1", "-ar", "24000", "-f", "s16le", "pipe:1"}));
}

struct MusicCheck {
    const char* reason;
    QVariantMap options;
    // True passes the small a.wav as the source; false passes an empty URL, meaning none was
    // chosen.
    bool source;
    bool badReference;
    const char* refusal; // empty: accepted
};

TEST(MusicRequests, EachCheckRefusesWithItsSentence)
{
    QTemporaryDir folder;
    const QString audio = folder.filePath(QStringLiteral("a.wav"));
    const QString empty = folder.filePath(QStringLiteral("empty.wav"));
    // Four bytes are enough to pass as usable, so the check does not decode the sound; a file of
    // zero bytes is refused.
    test::writeFile(audio, "RIFF");
    test::writeFile(empty, "");
    const auto opts = [](std::initializer_list<std::pair<QString, QVariant>> values) {
        QVariantMap map;
        for (const auto& [key, value] : values)
            map.insert(key, value);
        return map;
    };
    const QString mode = QStringLiteral("mode");
    const QString caption = QStringLiteral("caption");
    // Limits are tested from both sides: 2048 caption characters pass after trimming and 2049 do
    // not, and a repaint may end at 600 s but not at 600.01. A caption may be missing for extract
    // or for sung lyrics. The mode is compared with case, lego refuses two tracks, and complete
    // takes three.
    const MusicCheck rows[] = {
        {"simple with a caption", opts({{mode, "simple"}, {caption, "rain"}}), false, false, ""},
        {"a capital letter in the mode", opts({{mode, "Simple"}, {caption, "rain"}}), false, false,
            "请选择有效的音乐生成方式"},
        {"2048 characters after trimming",
            opts({{mode, "simple"}, {caption, "  " + QString(2048, QLatin1Char('c')) + " "}}), false, false, ""},
        {"2049 characters", opts({{mode, "simple"}, {caption, QString(2049, QLatin1Char('c'))}}), false, false,
            "音乐描述或歌词过长"},
        {"lyrics of 4097 characters",
            opts({{mode, "simple"}, {caption, "c"}, {"lyrics", QString(4097, QLatin1Char('l'))}}), false, false,
            "音乐描述或歌词过长"},
        {"sung lyrics without a caption", opts({{mode, "text2music"}, {"lyrics", "la la"}, {"instrumental", false}}),
            false, false, ""},
        {"instrumental lyrics without a caption",
            opts({{mode, "text2music"}, {"lyrics", "la la"}, {"instrumental", true}}), false, false,
            "请输入音乐描述或歌词"},
        {"extract without a caption", opts({{mode, "extract"}, {"tracks", QStringList{"drums"}}}), true, false, ""},
        {"lego without a caption", opts({{mode, "lego"}, {"tracks", QStringList{"drums"}}}), true, false,
            "请输入音乐描述或歌词"},
        {"cover without a source", opts({{mode, "cover"}, {caption, "c"}}), false, false,
            "请选择有效的源音频或参考音频"},
        {"a source ignored by text2music", opts({{mode, "text2music"}, {caption, "c"}}), false, false, ""},
        {"an unusable reference", opts({{mode, "simple"}, {caption, "c"}}), false, true,
            "请选择有效的源音频或参考音频"},
        {"repaint over the whole range", opts({{mode, "repaint"}, {caption, "c"}, {"start", 0}, {"end", 600}}), true,
            false, ""},
        {"repaint past 600 s", opts({{mode, "repaint"}, {caption, "c"}, {"start", 0}, {"end", 600.01}}), true, false,
            "请选择有效的重绘时间区间"},
        {"repaint of an empty range", opts({{mode, "repaint"}, {caption, "c"}, {"start", 5}, {"end", 5}}), true, false,
            "请选择有效的重绘时间区间"},
        {"repaint without an end", opts({{mode, "repaint"}, {caption, "c"}, {"start", 1}}), true, false,
            "请选择有效的重绘时间区间"},
        {"complete with three tracks",
            opts({{mode, "complete"}, {caption, "c"}, {"tracks", QStringList{"drums", "bass", "fx"}}}), true, false,
            ""},
        {"complete without tracks", opts({{mode, "complete"}, {caption, "c"}}), true, false, "请选择目标乐器或人声"},
        {"lego with two tracks", opts({{mode, "lego"}, {caption, "c"}, {"tracks", QStringList{"drums", "bass"}}}), true,
            false, "请选择目标乐器或人声"},
    };
    for (const MusicCheck& row : rows) {
        const QUrl source = row.source ? QUrl::fromLocalFile(audio) : QUrl();
        // An empty reference means none was chosen and is accepted; one that was chosen but cannot
        // be used is refused.
        const QUrl reference = row.badReference ? QUrl::fromLocalFile(empty) : QUrl();
        EXPECT_EQ(musicRequestRefusal(row.options, source, reference), QString::fromUtf8(row.refusal)) << row.reason;
    }
    // The result is the local path, or an empty string for what cannot be used: a web address even
    // on this machine, an empty file, or a folder.
    EXPECT_TRUE(usableAudioFile(QUrl(QStringLiteral("http://127.0.0.1/a.wav"))).isEmpty());
    EXPECT_TRUE(usableAudioFile(QUrl::fromLocalFile(empty)).isEmpty());
    EXPECT_TRUE(usableAudioFile(QUrl::fromLocalFile(folder.path())).isEmpty());
    EXPECT_EQ(usableAudioFile(QUrl::fromLocalFile(audio)), audio);
}

TEST(MusicRequests, ServiceTextsNamingTheModelAreReplaced)
{
    // A text that names the model, in any of these spellings, is replaced whole by the second
    // argument.
    EXPECT_EQ(musicStage(QStringLiteral("Loading ACE-STEP weights"), QStringLiteral("ready")), QStringLiteral("ready"));
    EXPECT_EQ(musicStage(QStringLiteral("AceStep v1"), QStringLiteral("ready")), QStringLiteral("ready"));
    EXPECT_EQ(musicStage(QStringLiteral("生成音乐"), QStringLiteral("ready")), QStringLiteral("生成音乐"));
    EXPECT_EQ(musicFailure(QStringLiteral("ace-step crashed"), QStringLiteral("x")), QStringLiteral("x"));
    // The error class in front is cut off only in this exact case; the lower-case form below comes
    // through unchanged.
    EXPECT_EQ(musicFailure(QStringLiteral("MusicGenerationError: 太长"), QStringLiteral("x")), QStringLiteral("太长"));
    EXPECT_EQ(musicFailure(QStringLiteral("musicgenerationerror: 太长"), QStringLiteral("x")),
        QStringLiteral("musicgenerationerror: 太长"));
}

TEST(MusicPlacement, ANewLaneTakesTheClipUntil32Exist)
{
    Project project;
    project.assets << test::TestAsset(QStringLiteral("v"), QStringLiteral("/v.mp4")).lasting(4000).rate(30);
    // Both clips start at -1, so neither has a place of its own yet. Placing the music fixes them:
    // the second gets 1000, right behind the first.
    project.clips << test::mainClip(QStringLiteral("v"), 0, 1000, -1)
                  << test::mainClip(QStringLiteral("v"), 0, 1000, -1);
    project.audioLaneCount = 2;
    ASSERT_TRUE(placeOnNewLane(project, test::musicClip(QStringLiteral("v"), 0, 1000, 500)));
    EXPECT_TRUE(project.positioned);
    EXPECT_EQ(project.clips.at(1).startMs, 1000);
    EXPECT_EQ(project.audioLaneCount, 3);
    // The new lane's index is the old count, 2. It also needs an entry in trackOrder and a default
    // track state.
    EXPECT_EQ(project.music.last().lane, 2);
    EXPECT_EQ(project.trackOrder.last(), (TrackRef{true, 2}));
    EXPECT_EQ(project.track(true, 2), TrackState());
    project.audioLaneCount = 32;
    EXPECT_FALSE(placeOnNewLane(project, test::musicClip(QStringLiteral("v"), 0, 1000, 500)));
    // The refused call must leave the project alone, so there is still one music clip.
    EXPECT_EQ(project.music.size(), 1);
}

TEST(StemExtraction, TwelveStemsInTheirOrder)
{
    const QList<StemOption> options = stemOptions();
    QStringList ids;
    for (const StemOption& option : options)
        ids << option.id;
    // The order is compared too, and the label check below relies on drums being at index 2.
    EXPECT_EQ(ids,
        (QStringList{"vocals", "backing_vocals", "drums", "bass", "guitar", "keyboard", "percussion", "strings",
            "synth", "fx", "brass", "woodwinds"}));
    EXPECT_EQ(options.at(2).label, QStringLiteral("鼓"));
    EXPECT_TRUE(stemOption(QStringLiteral("drums")).has_value());
    EXPECT_FALSE(stemOption(QStringLiteral("Drums")).has_value());
}

TEST(StemExtraction, TheSourceIsCutToTheClipSpan)
{
    EXPECT_EQ(stemSourceFilter(false, {}, 2500), QStringLiteral("apad,atrim=duration=2.500"));
    // The clip's changes run first, reversal and then tempo, and the padding and trim come last so
    // that the length is exact after them.
    EXPECT_EQ(stemSourceFilter(true, QStringLiteral("atempo=2,"), 600000),
        QStringLiteral("areverse,atempo=2,apad,atrim=duration=600.000"));
    // The first two numbers are start and length, not start and end: 1500 ms is skipped and 2000
    // ms is read. Both stand before -i, so they act on the input.
    EXPECT_EQ(stemSourceArguments(1500, 2000, QStringLiteral("/a.mp4"), QStringLiteral("/f"), QStringLiteral("/o.wav")),
        (QStringList{"-v", "error", "-nostdin", "-y", "-ss", "1.500", "-t", "2.000", "-protocol_whitelist", "file",
            "-i", "/a.mp4", "-map", "0:a:0", "-vn", "-filter_script:a", "/f", "-ac", "2", "-ar", "48000", "-c:a",
            "pcm_s16le", "/o.wav"}));
}

} // namespace
} // namespace tesk
