/*
 * Covers the path of automatic subtitles: which clips may be recognised, how tasks queue and are
 * listed, how one clip is mixed to a WAV file, and how the returned transcript becomes text clips.
 * The mix moves its clip to time zero, so transcript times count from the clip's start, and
 * applyTranscript adds the timeline position back. Cues carry a subtitle record with the id of
 * their source clip, and clearing a range and choosing a lane both go by that record. Small
 * builders (task, cue, transcriptOf, automatic, target) make valid input, and the tests then bend
 * one value at a time. Refused input comes back as an error text, a false or a -1.
 */
#include "editor/Text/SubtitleTasks.h"
#include "TimelineBuilder.h"
#include "editor/Text/SubtitleHighlights.h"
#include "export/AudioGraph.h"

#include <QJsonArray>
#include <QTemporaryFile>

namespace tesk {
namespace {

// ---- Which clips can be recognised ----

// Main clip "v" (lane 0) and music clip "m" over a real file with sound; each case spoils one thing.
struct EligibilityCase {
    const char* name;
    QString id;
    // Says which list the id is looked up in, clips for false and music for true. The id "m" asked
    // with false is therefore not eligible, although a music clip has that id.
    bool audio;
    // May be empty, which leaves the project as built. Calling an empty std::function throws, so
    // the test checks it first.
    std::function<void(Project&)> spoil;
    bool eligible;
};

// Fixture that owns a real file on disk for the length of one test. project() builds a new project
// per call, so what one case spoils cannot reach another.
class SubtitleEligibility : public ::testing::TestWithParam<EligibilityCase> {
protected:
    // The file gets its name and exists on disk only once it is open, and project() needs both. A
    // fatal failure here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(media.open()); }
    Project project() const
    {
        Timeline timeline;
        // The asset lasts 2400000 ms, forty minutes, so the cases around the thirty minute limit
        // are decided by the limit and not by running past the end of the media.
        timeline.project.assets = {test::TestAsset(QStringLiteral("asset"), media.fileName()).lasting(2400000).sound()};
        timeline.clip(QStringLiteral("v"), 0, 0, 4000).audio(QStringLiteral("m"), 1, 0, 4000);
        return timeline.project;
    }
    // Nothing is written into it, so the eligible cases pass with an empty file: the check asks
    // for a file at that path, not for sound that decodes. The file is removed with the fixture.
    QTemporaryFile media;
};

TEST_P(SubtitleEligibility, Case)
{
    Project subject = project();
    if (GetParam().spoil)
        GetParam().spoil(subject);
    EXPECT_EQ(subtitleSourceEligible(subject, GetParam().id, GetParam().audio), GetParam().eligible);
}

// The name of a case becomes part of the test name, so it has to be unique and made of plain
// letters and digits. Both sides of the length limit are covered: an outMs of 1800000 from zero is
// accepted, 1800001 is refused.
INSTANTIATE_TEST_SUITE_P(Rules, SubtitleEligibility,
    ::testing::Values(EligibilityCase{"aMainClip", QStringLiteral("v"), false, {}, true},
        EligibilityCase{"aMusicClip", QStringLiteral("m"), true, {}, true},
        EligibilityCase{"aMusicIdAskedAsVideo", QStringLiteral("m"), false, {}, false},
        EligibilityCase{"noSuchClip", QStringLiteral("x"), false, {}, false},
        EligibilityCase{"assetMissing", QStringLiteral("v"), false, [](Project& p) { p.assets.clear(); }, false},
        EligibilityCase{
            "assetWithoutSound", QStringLiteral("v"), false, [](Project& p) { p.assets[0].hasAudio = false; }, false},
        EligibilityCase{
            "stillImage", QStringLiteral("v"), false, [](Project& p) { p.assets[0].stillImage = true; }, false},
        EligibilityCase{"emptyRange", QStringLiteral("v"), false, [](Project& p) { p.clips[0].outMs = 0; }, false},
        EligibilityCase{
            "exactlyThirtyMinutes", QStringLiteral("v"), false, [](Project& p) { p.clips[0].outMs = 1800000; }, true},
        EligibilityCase{
            "overThirtyMinutes", QStringLiteral("m"), true, [](Project& p) { p.music[0].outMs = 1800001; }, false},
        EligibilityCase{"mediaFileGone", QStringLiteral("v"), false,
            [](Project& p) { p.assets[0].path = QStringLiteral("/nonexistent/a.mp4"); }, false},
        EligibilityCase{"aFolderIsNoMedia", QStringLiteral("v"), false,
            [](Project& p) { p.assets[0].path = QDir::tempPath(); }, false},
        EligibilityCase{"aCompoundHasNoFileOfItsOwn", QStringLiteral("v"), false,
            [](Project& p) {
                // With the path cleared, the file check would refuse the clip. The library entry
                // under the asset's id marks it as a compound, and that alone makes it eligible
                // again.
                p.assets[0].path.clear();
                p.library.insert(QStringLiteral("asset"), QJsonObject{{QStringLiteral("virtualCompound"), true}});
            },
            true},
        EligibilityCase{
            "lockedMainTrack", QStringLiteral("v"), false, [](Project& p) { p.videoTrack.locked = true; }, false},
        EligibilityCase{
            "lockedAudioLane", QStringLiteral("m"), true, [](Project& p) { p.track(true, 1).locked = true; }, false},
        EligibilityCase{"anotherLaneLockedDoesNotCount", QStringLiteral("m"), true,
            [](Project& p) { p.audioTrack.locked = true; }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SubtitleSources, TheWholeTimelineHearsOnlyWhatSounds)
{
    // One lane or clip is silenced in each possible way: zero volume, a disabled clip, a muted
    // lane and a refusal by the caller's predicate. What is left over is "a" and "m", video clips
    // listed before music.
    Timeline timeline;
    timeline.clip(QStringLiteral("a"), 0, 0, 1000)
        .clip(QStringLiteral("quiet"), 0, 1000, 1000)
        .clip(QStringLiteral("off"), 0, 2000, 1000)
        .clip(QStringLiteral("muted"), 1, 0, 1000)
        .audio(QStringLiteral("m"), 0, 0, 1000)
        .audio(QStringLiteral("refused"), 0, 1000, 1000);
    Project& project = timeline.project;
    // Indexes follow the order in which the clips were added, so 1 is "quiet" and 2 is "off".
    // Reordering the builder calls above would silence the wrong clips.
    project.clips[1].volume = 0;
    project.clips[2].enabled = false;
    // Mutes the lane and leaves the clip "muted" itself at its normal volume, so the lane state
    // has to be looked up.
    project.track(false, 1).muted = true;
    // Stands in for the eligibility check. The clip "refused" does sound, so its absence from the
    // result shows that the predicate is asked as well.
    const auto all = [](const SubtitleSource& source) { return source.id != QLatin1String("refused"); };
    EXPECT_EQ(soundingSubtitleSources(project, all),
        (QList<SubtitleSource>{{QStringLiteral("a"), false}, {QStringLiteral("m"), true}}));
    // With the last argument true the music is left out and just the video clips are listed.
    EXPECT_EQ(soundingSubtitleSources(project, all, true), (QList<SubtitleSource>{{QStringLiteral("a"), false}}));

    // Without the original sound only the music is heard.
    project.originalVolume = 0;
    EXPECT_EQ(soundingSubtitleSources(project, all), (QList<SubtitleSource>{{QStringLiteral("m"), true}}));
}

// ---- The task list ----

std::shared_ptr<SubtitleTask> task(const QString& token, bool active, bool started = false)
{
    // Tasks are shared pointers because the list keeps the same object that a test holds: a flag
    // changed through either one is seen by both.
    auto made = std::make_shared<SubtitleTask>();
    made->token = token;
    made->active = active;
    made->started = started;
    // Tasks belong to one project unless a test changes the path, which is what the filtering of
    // rows() depends on.
    made->projectPath = QStringLiteral("/p/a.tesk");
    return made;
}

// Reduces tasks to their tokens in list order, so one comparison checks both membership and order
// and a failure prints readable names.
QStringList tokens(const QList<std::shared_ptr<SubtitleTask>>& tasks)
{
    QStringList names;
    for (const auto& one : tasks)
        names.append(one->token);
    return names;
}

// Trimming removes from the old end: of t00 to t59 the ten oldest go and t10 becomes the first.
// The number is padded to two digits so that the tokens read in creation order.
TEST(SubtitleTaskList, SixtyEndedTasksAreTrimmedToTheFiftyNewest)
{
    SubtitleTaskList list;
    for (int i = 0; i < 60; ++i)
        list.append(task(QStringLiteral("t%1").arg(i, 2, 10, QLatin1Char('0')), false));
    list.trim();
    ASSERT_EQ(list.subtitleTaskTokens.size(), 50);
    EXPECT_EQ(list.subtitleTaskTokens.first(), QStringLiteral("t10"));
    EXPECT_EQ(list.subtitleTaskTokens.last(), QStringLiteral("t59"));
    // The token list and the map describe the same tasks and have to shrink together, or a lookup
    // would still find a task that is no longer listed.
    EXPECT_EQ(list.subtitleTasksByToken.size(), 50);
    EXPECT_FALSE(list.subtitleTasksByToken.contains(QStringLiteral("t09")));
}

// Trimming stops at the first active task, even above the limit of fifty. With t05 active, t00 to
// t04 go and 55 stay, although t06 to t59 have all ended.
TEST(SubtitleTaskList, AnActiveOldTaskKeepsItselfAndEveryNewerOne)
{
    SubtitleTaskList list;
    for (int i = 0; i < 60; ++i)
        list.append(task(QStringLiteral("t%1").arg(i, 2, 10, QLatin1Char('0')), i == 5));
    list.trim();
    EXPECT_EQ(list.subtitleTaskTokens.size(), 55);
    EXPECT_EQ(list.subtitleTaskTokens.first(), QStringLiteral("t05"));
    EXPECT_EQ(list.subtitleTasksByToken.size(), 55);
}

TEST(SubtitleTaskList, WaitingTasksStartOldestFirstSoThatTwoRun)
{
    SubtitleTaskList list;
    // Tokens sort apart from creation order: the start order is the creation order.
    list.append(task(QStringLiteral("z"), true));
    // Started but no longer active, so it neither waits nor takes one of the two running places.
    list.append(task(QStringLiteral("done"), false, true));
    list.append(task(QStringLiteral("b"), true));
    list.append(task(QStringLiteral("a"), true));
    // Nothing runs yet, so both places are free and the two oldest waiting tasks are returned. "a"
    // has to wait although its token sorts first.
    EXPECT_EQ(tokens(list.toStart()), (QStringList{"z", "b"}));

    // toStart() reports without marking anything, so the test sets the flag itself. One place is
    // now taken, which leaves room for "b" alone.
    list.subtitleTasksByToken.value(QStringLiteral("z"))->started = true;
    EXPECT_EQ(tokens(list.toStart()), (QStringList{"b"}));
    list.subtitleTasksByToken.value(QStringLiteral("b"))->started = true;
    EXPECT_TRUE(list.toStart().isEmpty()) << "two run";
    // Ending a task frees its place, even though its started flag stays set. The oldest task still
    // waiting is then "a".
    list.subtitleTasksByToken.value(QStringLiteral("z"))->active = false;
    EXPECT_EQ(tokens(list.toStart()), (QStringList{"a"}));
}

TEST(SubtitleTaskList, RowsAreTheOpenProjectsNewestFirst)
{
    SubtitleTaskList list;
    list.append(task(QStringLiteral("old"), false));
    auto other = task(QStringLiteral("other"), true);
    // Active, but of another project, so it must not show up as a row.
    other->projectPath = QStringLiteral("/p/b.tesk");
    list.append(other);
    auto running = task(QStringLiteral("new"), true, true);
    running->name = QStringLiteral("clip.mp4");
    running->stage = QStringLiteral("识别字幕");
    running->progress = 0.25;
    running->timelineId = QStringLiteral("main");
    list.append(running);
    // The path is given with a redundant "/./" and still matches "/p/a.tesk", so paths are
    // compared in cleaned form and not letter by letter.
    const QVariantList rows = list.rows(QStringLiteral("/p/./a.tesk"));
    ASSERT_EQ(rows.size(), 2);
    const QVariantMap first = rows.at(0).toMap();
    EXPECT_EQ(first.value(QStringLiteral("token")).toString(), QStringLiteral("new"));
    EXPECT_EQ(first.value(QStringLiteral("name")).toString(), QStringLiteral("clip.mp4"));
    EXPECT_EQ(first.value(QStringLiteral("stage")).toString(), QStringLiteral("识别字幕"));
    EXPECT_EQ(first.value(QStringLiteral("progress")).toDouble(), 0.25);
    EXPECT_EQ(first.value(QStringLiteral("timeline")).toString(), QStringLiteral("main"));
    EXPECT_TRUE(first.value(QStringLiteral("active")).toBool());
    // Pins the whole set of keys in a row. A key that is added or dropped fails here even when the
    // values checked above stay right.
    EXPECT_EQ(first.keys().size(), 8);
    // An ended task keeps its row. It was appended before "new" and comes after it, as rows run
    // backwards through the list.
    EXPECT_EQ(rows.at(1).toMap().value(QStringLiteral("token")).toString(), QStringLiteral("old"));
}

TEST(SubtitleTaskList, AnOperationFindsTheActiveTaskHoldingIt)
{
    SubtitleTaskList list;
    auto op = std::make_shared<ClipOperation>();
    auto ended = task(QStringLiteral("a"), false);
    // The ended task holds the same operation and stands first in the list, so a search that
    // ignored the active flag would return it instead of the holder.
    ended->operations = {op};
    auto holder = task(QStringLiteral("b"), true);
    holder->operations = {op};
    list.append(ended);
    list.append(holder);
    list.append(task(QStringLiteral("c"), true));
    EXPECT_EQ(list.holding(op), holder);
    // This operation is built exactly like the first one but is another object, so it is found
    // nowhere: operations are matched by identity, not by content.
    EXPECT_EQ(list.holding(std::make_shared<ClipOperation>()), nullptr);
    EXPECT_EQ(tokens(list.active()), (QStringList{"b", "c"}));
}

// ---- Service texts ----

TEST(SubtitleMessages, TextsNamingTheModelsAreRewritten)
{
    struct Row {
        const char* text;
        bool failure;
        const char* shown;
    };
    // A text that names no model passes unchanged, even the plain "out of memory". One that names
    // a model is replaced: a failure becomes the memory text or the general one, and progress
    // becomes a stage text. The stage follows the other words, so "forced_aligner 对齐" reads as
    // preparing the alignment, while "Forced-Aligner running" falls back to plain recognition.
    // Letter case does not matter, as the "OUT OF MEMORY" row shows.
    const Row rows[] = {
        {"字幕识别排队中 · 前方 2 个任务", false, "字幕识别排队中 · 前方 2 个任务"},
        {"正在加载 Qwen3-ASR 模型", false, "准备识别字幕"},
        {"loading whisper large-v3", false, "识别字幕"},
        {"NLLB 翻译加载中", false, "准备翻译字幕"},
        {"forced_aligner 对齐", false, "准备对齐字幕时间"},
        {"Forced-Aligner running", false, "识别字幕"},
        {"large-v2 CUDA OUT OF MEMORY", true, "字幕处理失败，可用内存或显存不足。"},
        {"whisper crashed", true, "字幕处理失败，请稍后重试。"},
        {"处理失败：网络中断", true, "处理失败：网络中断"},
        {"out of memory", true, "out of memory"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(subtitleMessage(QString::fromUtf8(row.text), row.failure), QString::fromUtf8(row.shown)) << row.text;
}

// ---- The mix ----

TEST(SubtitleMix, TheMixHoldsOnlyTheSourceClipFromZero)
{
    // The project is filled with things that must not reach the mix: a second clip, music, a text,
    // a marker, another timeline, a muted lane and a locked main track.
    Timeline timeline;
    timeline.clip(QStringLiteral("a"), 0, 0, 1000)
        .clip(QStringLiteral("b"), 2, 5000, 3000)
        .audio(QStringLiteral("m"), 1, 200, 1000)
        .text(QStringLiteral("t"), 0, 0, 500);
    Project& project = timeline.project;
    project.clips[1].volume = 0.5;
    project.clips[1].fadeInMs = 300;
    project.originalVolume = 0.8;
    project.track(false, 2).muted = true;
    project.videoTrack.locked = true;
    project.markers = {100};
    project.library.insert(QStringLiteral("asset"), QJsonObject{{QStringLiteral("name"), QStringLiteral("A")}});
    project.otherTimelines.append(QJsonObject{{QStringLiteral("timelineId"), QStringLiteral("second")}});

    // The operation names the clip to mix. The false goes with a clip of the video list; the music
    // clip further down is prepared with true.
    std::shared_ptr<ClipOperation> op = ClipOperationRegistry::prepare(
        project, QStringLiteral("/p/a.tesk"), QStringLiteral("b"), false, QStringLiteral("subtitle"), {});
    ASSERT_TRUE(op);
    const Project mix = subtitleMixProject(project, *op);
    ASSERT_EQ(mix.clips.size(), 1);
    EXPECT_EQ(mix.clips[0].id, QStringLiteral("b"));
    // Moved from 5000 to zero and from lane 2 to lane 0, so that time in the mixed sound is time
    // since the start of the clip. Without that the transcript would be offset by the clip's
    // position.
    EXPECT_EQ(mix.clips[0].startMs, 0);
    EXPECT_EQ(mix.clips[0].lane, 0);
    // What shapes the sound of the clip itself stays: its volume, its fade and the volume of the
    // original sound. The mute of lane 2 does not, or the mix would be silent.
    EXPECT_EQ(mix.clips[0].volume, 0.5);
    EXPECT_EQ(mix.clips[0].fadeInMs, 300);
    EXPECT_TRUE(mix.music.isEmpty() && mix.texts.isEmpty() && mix.textTracks.isEmpty());
    EXPECT_TRUE(mix.videoLaneStates.isEmpty() && mix.markers.isEmpty() && mix.otherTimelines.isEmpty());
    EXPECT_EQ(mix.videoLaneCount, 1);
    EXPECT_FALSE(mix.videoTrack.locked);
    EXPECT_EQ(mix.originalVolume, 0.8);
    // Library and assets are taken over whole, since the clip still refers to its asset by id.
    EXPECT_EQ(mix.library, project.library);
    EXPECT_EQ(mix.assets, project.assets);
    EXPECT_TRUE(mix.positioned);

    op = ClipOperationRegistry::prepare(
        project, QStringLiteral("/p/a.tesk"), QStringLiteral("m"), true, QStringLiteral("subtitle"), {});
    ASSERT_TRUE(op);
    // For a music source the roles swap: the video clips are dropped and the one music clip goes
    // from 200 ms on lane 1 to zero on lane 0.
    const Project music = subtitleMixProject(project, *op);
    EXPECT_TRUE(music.clips.isEmpty());
    ASSERT_EQ(music.music.size(), 1);
    EXPECT_EQ(music.music[0].startMs, 0);
    EXPECT_EQ(music.music[0].lane, 0);
    EXPECT_EQ(music.audioLaneCount, 1);
}

TEST(SubtitleMix, TheCommandMakesMono16kPcmOfTheRange)
{
    AudioGraph graph;
    // The graph is filled in by hand, so the expected script and arguments depend on nothing but
    // these two inputs and two filters.
    graph.audible = true;
    graph.inputs = QStringList{"-i", "/m/a.wav"};
    graph.filters = QStringList{"[0:a]anull[x]", "[x]anull[aout]"};
    // Filters are joined by a semicolon and a line break with nothing after the last one.
    EXPECT_EQ(subtitleMixScript(graph), QByteArray("[0:a]anull[x];\n[x]anull[aout]"));
    // The length is given in milliseconds and written in seconds, 61234 as "61.234". The filters
    // are passed as a script file, which keeps a long graph off the command line. -nostdin stops
    // ffmpeg from reading the console, and -y lets it overwrite an existing output file.
    EXPECT_EQ(subtitleMixArguments(graph, QStringLiteral("/t/mix.filters"), 61234, QStringLiteral("/t/mix.wav")),
        (QStringList{"-v", "error", "-nostdin", "-y", "-i", "/m/a.wav", "-filter_complex_script", "/t/mix.filters",
            "-map", "[aout]", "-t", "61.234", "-ac", "1", "-ar", "16000", "-c:a", "pcm_s16le", "/t/mix.wav"}));
}

// ---- Transcripts ----

QJsonObject cue(double start, double end, const QString& text)
{
    // Times are doubles, as JSON numbers are, so that a test can also pass a fractional one such
    // as 1000.5.
    return QJsonObject{
        {QStringLiteral("startMs"), start}, {QStringLiteral("endMs"), end}, {QStringLiteral("text"), text}};
}

QJsonObject transcriptOf(const QJsonArray& cues)
{
    // The job id and the language belong to the transcript as a whole, yet they are expected in
    // the subtitle record of a cue read from it.
    return QJsonObject{{QStringLiteral("cues"), cues}, {QStringLiteral("jobId"), QStringLiteral("job-1")},
        {QStringLiteral("language"), QStringLiteral("zh")}};
}

TEST(TranscriptCues, FourThousandNinetySixCuesAreTheMost)
{
    QJsonArray cues;
    // Cues are 5 ms long and start 10 ms apart, so the last one ends at 40955, well inside the
    // range of 60000. Nothing but their number can be at fault.
    for (int i = 0; i < 4096; ++i)
        cues.append(cue(i * 10, i * 10 + 5, QStringLiteral("字")));
    const TranscriptCues read = readTranscriptCues(transcriptOf(cues), QStringLiteral("s"), 60000, false);
    EXPECT_TRUE(read.error.isEmpty());
    EXPECT_EQ(read.cues.size(), 4096);

    // Valid by itself, as it starts after the last cue and ends inside the range. Being number
    // 4097 is what gets the transcript refused.
    cues.append(cue(50000, 50005, QStringLiteral("字")));
    const TranscriptCues over = readTranscriptCues(transcriptOf(cues), QStringLiteral("s"), 60000, false);
    EXPECT_EQ(over.error, QStringLiteral("字幕数据格式或数量无效。"));
    EXPECT_TRUE(over.cues.isEmpty());
    EXPECT_EQ(readTranscriptCues(QJsonObject{{QStringLiteral("cues"), QStringLiteral("x")}}, {}, 60000, false).error,
        QStringLiteral("字幕数据格式或数量无效。"));
}

TEST(TranscriptCues, OneBadCueRefusesTheWholeTranscript)
{
    // One unit over the longest text allowed; the accepted text of exactly 4000 units is tried at
    // the end of the test.
    const QString tooLong(4001, QLatin1Char('a'));
    struct Row {
        const char* name;
        QJsonObject bad;
    };
    const Row rows[] = {
        {"fractional start", cue(1000.5, 1500, QStringLiteral("b"))},
        {"overlapping the previous cue", cue(900, 1500, QStringLiteral("b"))},
        {"ending before it starts", cue(1500, 1500, QStringLiteral("b"))},
        {"ending past the range", cue(1500, 4001, QStringLiteral("b"))},
        {"blank text", cue(1500, 2000, QStringLiteral("   "))},
        {"text over 4000 units", cue(1500, 2000, tooLong)},
        {"no times", QJsonObject{{QStringLiteral("text"), QStringLiteral("b")}}},
        {"times as text",
            QJsonObject{{QStringLiteral("startMs"), QStringLiteral("1500")}, {QStringLiteral("endMs"), 2000},
                {QStringLiteral("text"), QStringLiteral("b")}}},
    };
    for (const Row& row : rows) {
        // The bad cue follows a good one that ends at 1000, in a range of 4000. So a start of 900
        // overlaps, an end of 4001 runs past the range, and the good cue must not survive on its
        // own.
        const QJsonArray cues{cue(0, 1000, QStringLiteral("a")), row.bad};
        const TranscriptCues read = readTranscriptCues(transcriptOf(cues), QStringLiteral("s"), 4000, false);
        EXPECT_EQ(read.error, QStringLiteral("字幕时间戳或内容无效。")) << row.name;
        EXPECT_TRUE(read.cues.isEmpty()) << row.name;
    }
    // The limits themselves are allowed: a cue may start at the very moment the previous one ends,
    // end exactly at the range, and hold 4000 units.
    const QJsonArray fine{cue(0, 1000, QStringLiteral("a")), cue(1000, 4000, QString(4000, QLatin1Char('a')))};
    EXPECT_TRUE(readTranscriptCues(transcriptOf(fine), QStringLiteral("s"), 4000, false).error.isEmpty());
}

TEST(TranscriptCues, ACueBecomesAnAutomaticSubtitleOfItsSource)
{
    QJsonObject first = cue(100, 900, QStringLiteral("  你好，世界  "));
    first.insert(QStringLiteral("sourceText"), QStringLiteral("hello"));
    first.insert(QStringLiteral("confidence"), 0.9);
    // The number 3 is no text. It is read as an empty string and keeps its place in the list
    // instead of being dropped.
    first.insert(QStringLiteral("highlights"), QJsonArray{QStringLiteral("世界"), 3});
    const TranscriptCues read = readTranscriptCues(
        transcriptOf(QJsonArray{first, cue(900, 1000, QStringLiteral("b"))}), QStringLiteral("src"), 4000, false);
    ASSERT_EQ(read.cues.size(), 2);
    const TextClip& clip = read.cues.at(0);
    EXPECT_EQ(clip.text, QStringLiteral("你好，世界"));
    EXPECT_EQ(clip.startMs, 100);
    // The plain difference, 900 - 100. The longer display time is added later by applyTranscript,
    // not while reading.
    EXPECT_EQ(clip.durationMs, 800);
    EXPECT_TRUE(clip.enabled);
    EXPECT_EQ(clip.fontSize, 56);
    EXPECT_EQ(clip.highlights, (QStringList{QStringLiteral("世界"), QString()}));
    EXPECT_EQ(clip.transform, ClipTransform{});
    EXPECT_EQ(clip.subtitle,
        (QJsonObject{{QStringLiteral("auto"), true}, {QStringLiteral("sourceClipId"), QStringLiteral("src")},
            {QStringLiteral("jobId"), QStringLiteral("job-1")}, {QStringLiteral("language"), QStringLiteral("zh")},
            {QStringLiteral("sourceText"), QStringLiteral("hello")}}))
        << "what the transcript lacks is left out, and so is the score no one reads";
    // Ids are made anew for the cues, because the transcript brings none.
    EXPECT_NE(clip.id, read.cues.at(1).id);
    EXPECT_FALSE(clip.id.isEmpty());
}

TEST(TranscriptCues, OnlyTheTextsTheProjectReadsBackAreKept)
{
    // Word timings as a recogniser may return them, fifty entries for one cue. They have to be
    // left out of the subtitle record.
    QJsonArray words;
    for (int i = 0; i < 50; ++i)
        words.append(QJsonObject{{QStringLiteral("word"), QStringLiteral("字")}, {QStringLiteral("startMs"), i},
            {QStringLiteral("endMs"), i + 1}, {QStringLiteral("probability"), 0.5}});
    const QString longest(4000, QLatin1Char('s'));
    const struct {
        const char* name;
        QString key;
        QJsonValue value;
        // Tells whether the key is put into the cue or into the transcript around it, as the two
        // are read for different keys.
        bool inCue;
        bool kept;
    } rows[] = {
        {"the second text of a cue", QStringLiteral("sourceText"), QStringLiteral("hello"), true, true},
        {"a second text as long as a cue text may be", QStringLiteral("sourceText"), longest, true, true},
        {"a second text longer than that", QStringLiteral("sourceText"), longest + QLatin1Char('s'), true, false},
        {"a second text that is no text", QStringLiteral("sourceText"), QJsonObject{{QStringLiteral("a"), 1}}, true,
            false},
        {"the timings of every word", QStringLiteral("words"), words, true, false},
        {"a score", QStringLiteral("confidence"), 0.9, true, false},
        {"a language code", QStringLiteral("language"), QStringLiteral("zh"), false, true},
        {"a language that is a long text", QStringLiteral("language"), QString(65, QLatin1Char('z')), false, false},
        {"a job id that is no text", QStringLiteral("jobId"), QJsonArray{words}, false, false},
    };
    for (const auto& row : rows) {
        QJsonObject one = cue(0, 1000, QStringLiteral("字"));
        // The empty cue list is a placeholder. The real one is inserted below, after the row's key
        // may have gone into the cue, because the array stores a copy.
        QJsonObject transcript{{QStringLiteral("cues"), QJsonArray{}}};
        (row.inCue ? one : transcript).insert(row.key, row.value);
        transcript.insert(QStringLiteral("cues"), QJsonArray{one});
        const TranscriptCues read = readTranscriptCues(transcript, QStringLiteral("s"), 4000, false);
        // An unfit extra value is dropped quietly. Unlike a bad time or text, it does not refuse
        // the cue.
        ASSERT_EQ(read.cues.size(), 1) << row.name;
        const QJsonObject subtitle = read.cues.first().subtitle;
        EXPECT_EQ(subtitle.contains(row.key), row.kept) << row.name;
        if (row.kept) {
            EXPECT_EQ(subtitle.value(row.key), row.value) << row.name;
        }
    }
}

TEST(TranscriptCues, APunctuationOnlyCueIsSkippedButItsEndStillCounts)
{
    const QJsonArray cues{cue(0, 1000, QStringLiteral("你好。")), cue(1000, 2000, QStringLiteral("……！")),
        cue(2000, 3000, QStringLiteral("再见"))};
    // The last argument asks for punctuation to be removed. "你好。" becomes "你好", and "……！" has
    // nothing left and gives no clip.
    const TranscriptCues read = readTranscriptCues(transcriptOf(cues), QStringLiteral("s"), 4000, true);
    ASSERT_EQ(read.cues.size(), 2);
    EXPECT_EQ(read.cues.at(0).text, QStringLiteral("你好"));
    EXPECT_EQ(read.cues.at(1).text, QStringLiteral("再见"));

    // The middle cue is skipped for being punctuation, but it still ends at 2000. The third one
    // starts at 1500 and therefore counts as overlapping.
    const QJsonArray overlapping{
        cue(0, 1000, QStringLiteral("a")), cue(1000, 2000, QStringLiteral("!")), cue(1500, 3000, QStringLiteral("b"))};
    EXPECT_EQ(readTranscriptCues(transcriptOf(overlapping), QStringLiteral("s"), 4000, true).error,
        QStringLiteral("字幕时间戳或内容无效。"));
}

// Automatic cue of `source` over [start, start + length) on `lane`.
TextClip automatic(const QString& id, const QString& source, qint64 start, qint64 length, int lane)
{
    TextClip clip;
    clip.id = id;
    // The text repeats the id, so a part that gets a new id when a cue is cut can still be found
    // by its text.
    clip.text = id;
    clip.startMs = start;
    clip.durationMs = length;
    clip.lane = lane;
    clip.enabled = true;
    clip.fontSize = 56;
    // This record makes the text an automatic cue of its source. Without "auto" it is treated as
    // the user's own, as the imported text in the clearing test shows.
    clip.subtitle = QJsonObject{{QStringLiteral("auto"), true}, {QStringLiteral("sourceClipId"), source}};
    return clip;
}

// Returns null when no text has the id. The pointer leads into the project's list and must not be
// used after that list changes.
const TextClip* textById(const Project& project, const QString& id)
{
    for (const TextClip& clip : project.texts)
        if (clip.id == id)
            return &clip;
    return nullptr;
}

TEST(TranscriptClearing, CuesInsideTheRangeGoAndThePartsStickingOutStay)
{
    Timeline timeline;
    // Added for its lane only: it gives the project text tracks 0 and 1, and the text itself is
    // removed again before the cues go in.
    timeline.text(QStringLiteral("lane"), 1, 0, 10);
    Project& project = timeline.project;
    project.texts.clear();
    project.texts << automatic(QStringLiteral("before"), QStringLiteral("s"), 500, 1000, 0)
                  << automatic(QStringLiteral("inside"), QStringLiteral("s"), 2000, 500, 0)
                  << automatic(QStringLiteral("after"), QStringLiteral("s"), 4500, 1000, 0)
                  << automatic(QStringLiteral("outside"), QStringLiteral("s"), 6000, 500, 0)
                  << automatic(QStringLiteral("other"), QStringLiteral("t"), 2000, 500, 1);
    TextClip imported = automatic(QStringLiteral("imported"), QStringLiteral("s"), 3000, 500, 1);
    // Same source and inside the range, but not automatic, so it has to stay.
    imported.subtitle = QJsonObject{{QStringLiteral("imported"), true}};
    project.texts << imported;

    // The range runs from 1000 to 5000. "before" covers 500 to 1500 and keeps 500 to 1000; "after"
    // covers 4500 to 5500 and keeps 5000 to 5500; "inside" goes completely.
    ASSERT_TRUE(clearSubtitleRange(project, QStringLiteral("s"), 1000, 5000));
    EXPECT_EQ(textById(project, QStringLiteral("inside")), nullptr);
    ASSERT_NE(textById(project, QStringLiteral("before")), nullptr);
    EXPECT_EQ(textById(project, QStringLiteral("before"))->startMs, 500);
    EXPECT_EQ(textById(project, QStringLiteral("before"))->durationMs, 500);
    EXPECT_EQ(textById(project, QStringLiteral("after")), nullptr) << "the later part gets a new id";
    ASSERT_NE(textById(project, QStringLiteral("outside")), nullptr);
    ASSERT_NE(textById(project, QStringLiteral("other")), nullptr);
    ASSERT_NE(textById(project, QStringLiteral("imported")), nullptr);
    ASSERT_EQ(project.texts.size(), 5);
    const auto later = std::find_if(project.texts.cbegin(), project.texts.cend(),
        [](const TextClip& clip) { return clip.text == QLatin1String("after"); });
    ASSERT_NE(later, project.texts.cend());
    EXPECT_NE(later->id, QStringLiteral("after"));
    EXPECT_EQ(later->startMs, 5000);
    EXPECT_EQ(later->durationMs, 500);

    Project locked = timeline.project;
    // The one cue of the source still inside the range, and it lies on a locked lane, so clearing
    // has to report failure.
    locked.texts << automatic(QStringLiteral("x"), QStringLiteral("s"), 1000, 100, 1);
    locked.textTracks[1].locked = true;
    EXPECT_FALSE(clearSubtitleRange(locked, QStringLiteral("s"), 1000, 5000));
}

TEST(TranscriptLanes, TheSourcesOwnLaneIsReusedWhenNothingOverlaps)
{
    Timeline timeline;
    // Creates lanes 0 to 2. Lanes 0 and 1 then get a cue of one source each, and lane 2 stays
    // empty.
    timeline.text(QStringLiteral("lane"), 2, 0, 10);
    Project& project = timeline.project;
    project.texts.clear();
    project.texts << automatic(QStringLiteral("other"), QStringLiteral("t"), 0, 1000, 0)
                  << automatic(QStringLiteral("own"), QStringLiteral("s"), 0, 1000, 1);
    // Starts at 1000, exactly where the source's own cue ends, which does not count as
    // overlapping. The next list starts 1 ms earlier and does.
    const QList<TextClip> later{automatic(QStringLiteral("n"), QStringLiteral("s"), 1000, 500, 0)};
    const QList<TextClip> overlapping{automatic(QStringLiteral("n"), QStringLiteral("s"), 999, 500, 0)};
    EXPECT_EQ(subtitleLaneFor(project, QStringLiteral("s"), later), 1);
    EXPECT_EQ(subtitleLaneFor(project, QStringLiteral("s"), overlapping), 2) << "the empty lane";
    project.textTracks[2].locked = true;
    // The source's own lane is taken, lane 0 belongs to another source and lane 2 is locked, so no
    // lane fits and the answer is -1.
    EXPECT_EQ(subtitleLaneFor(project, QStringLiteral("s"), overlapping), -1);
    EXPECT_EQ(subtitleLaneFor(project, QStringLiteral("u"), later), -1) << "sources never share a lane";
}

TranscriptTarget target(qint64 start, qint64 duration, const QJsonObject& options = {})
{
    // The tests have to name their clip "s" and keep the timeline id "main" to match this target,
    // unless they change the field themselves.
    return TranscriptTarget{QStringLiteral("main"), QStringLiteral("s"), start, duration, options};
}

TEST(TranscriptWriting, CuesArePlacedWhereTheSourcePlaysAndLengthened)
{
    Timeline timeline;
    timeline.clip(QStringLiteral("s"), 0, 10000, 4000);
    const QJsonArray cues{cue(0, 1000, QStringLiteral("一")), cue(2000, 3000, QStringLiteral("二"))};
    const TranscriptOutcome outcome = applyTranscript(timeline.project, target(10000, 4000), transcriptOf(cues));
    ASSERT_TRUE(outcome.error.isEmpty());
    ASSERT_EQ(outcome.cueCount, 2);
    const Project& project = outcome.project;
    ASSERT_EQ(project.texts.size(), 2);
    EXPECT_EQ(project.texts[0].startMs, 10000);
    // A cue is shown 150 ms longer than it was spoken, 1000 + 150. The first now ends at 11150,
    // still before the second starts at 12000.
    EXPECT_EQ(project.texts[0].durationMs, 1150);
    EXPECT_EQ(project.texts[1].startMs, 12000);
    EXPECT_EQ(project.texts[1].durationMs, 1150);
    // The project had no text lane before, so writing the cues also had to create one.
    EXPECT_EQ(project.textTracks.size(), 1);
    EXPECT_TRUE(project.valid());
}

TEST(TranscriptWriting, EmptyTranscriptsAndOnlyPunctuationAreNoSpeech)
{
    Timeline timeline;
    timeline.clip(QStringLiteral("s"), 0, 0, 4000);
    const TranscriptOutcome empty = applyTranscript(timeline.project, target(0, 4000), transcriptOf({}));
    EXPECT_TRUE(empty.error.isEmpty());
    EXPECT_EQ(empty.cueCount, 0);
    const QJsonObject remove{{QStringLiteral("removePunctuation"), true}, {QStringLiteral("clearExisting"), true}};
    // A cue that clearExisting could remove, and the lane it needs. The new transcript has no
    // words left once its punctuation is gone.
    timeline.project.texts << automatic(QStringLiteral("old"), QStringLiteral("s"), 0, 500, 0);
    timeline.project.textTracks << TrackState{};
    const TranscriptOutcome punctuation = applyTranscript(
        timeline.project, target(0, 4000, remove), transcriptOf(QJsonArray{cue(0, 1000, QStringLiteral("。"))}));
    EXPECT_TRUE(punctuation.error.isEmpty());
    EXPECT_EQ(punctuation.cueCount, 0) << "the cleared cue stays: nothing is written";
}

TEST(TranscriptWriting, HighlightsFollowTheOption)
{
    Timeline timeline;
    timeline.clip(QStringLiteral("s"), 0, 0, 4000);
    QJsonObject given = cue(0, 1000, QStringLiteral("我们今天讨论人工智能的未来发展"));
    given.insert(QStringLiteral("highlights"), QJsonArray{QStringLiteral("今天")});
    const QJsonObject transcript = transcriptOf(QJsonArray{given});
    // Without the option the words that came with the cue are used as they are.
    EXPECT_EQ(applyTranscript(timeline.project, target(0, 4000), transcript).project.texts.at(0).highlights,
        QStringList{QStringLiteral("今天")});
    const QJsonObject options{
        {QStringLiteral("highlight"), true}, {QStringLiteral("vocabulary"), QJsonArray{QStringLiteral("人工智能")}}};
    // The expected words come from the same function that does the choosing, so this checks that
    // text and vocabulary reach it and that its answer replaces "今天". The last check pins one
    // word, so an empty list cannot pass.
    const QStringList automaticWords
        = automaticSubtitleHighlights({QStringLiteral("我们今天讨论人工智能的未来发展")}, {QStringLiteral("人工智能")})
              .value(0);
    EXPECT_EQ(applyTranscript(timeline.project, target(0, 4000, options), transcript).project.texts.at(0).highlights,
        automaticWords);
    EXPECT_TRUE(automaticWords.contains(QStringLiteral("人工智能")));
}

TEST(TranscriptWriting, AFullProjectOfLanesRefusesANewOne)
{
    Timeline timeline;
    timeline.clip(QStringLiteral("s"), 0, 0, 4000);
    // Fills lanes 0 to 255 for the whole length of the clip, so no lane is free and another one
    // would exceed the limit.
    for (int lane = 0; lane < 256; ++lane)
        timeline.text(QStringLiteral("t%1").arg(lane), lane, 0, 4000);
    const QJsonObject transcript = transcriptOf(QJsonArray{cue(0, 1000, QStringLiteral("a"))});
    EXPECT_EQ(
        applyTranscript(timeline.project, target(0, 4000), transcript).error, QStringLiteral("文字轨道数量已达上限。"));
    // Removes the text but leaves its lane, so there is an empty lane to reuse and no new one is
    // needed.
    timeline.project.texts.removeLast();
    const TranscriptOutcome fits = applyTranscript(timeline.project, target(0, 4000), transcript);
    EXPECT_EQ(fits.cueCount, 1);
    EXPECT_EQ(fits.project.texts.last().lane, 255) << "the emptied last lane";
}

TEST(TranscriptWriting, AnotherTimelineGetsTheCuesThroughItsSnapshot)
{
    Timeline timeline;
    timeline.clip(QStringLiteral("s"), 0, 0, 4000);
    Project second = timeline.project;
    second.timelineId = QStringLiteral("second");
    Project project = timeline.project;
    // The clip "s" now exists only in the stored snapshot of the second timeline, so the cues
    // cannot be placed by looking at the active one.
    project.clips.clear();
    project.otherTimelines = {second.captureTimeline()};

    const QJsonObject transcript = transcriptOf(QJsonArray{cue(0, 1000, QStringLiteral("a"))});
    TranscriptTarget elsewhere = target(0, 4000);
    elsewhere.timelineId = QStringLiteral("second");
    const TranscriptOutcome outcome = applyTranscript(project, elsewhere, transcript);
    ASSERT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    EXPECT_TRUE(outcome.project.texts.isEmpty()) << "the active timeline does not change";
    Project restored = outcome.project;
    QString error;
    // The snapshot is restored into a copy of the project, so its texts can be read as ordinary
    // clips.
    ASSERT_TRUE(restored.restoreTimeline(outcome.project.otherTimelines.at(0), &error));
    ASSERT_EQ(restored.texts.size(), 1);
    EXPECT_EQ(restored.texts[0].text, QStringLiteral("a"));

    elsewhere.timelineId = QStringLiteral("gone");
    EXPECT_EQ(applyTranscript(project, elsewhere, transcript).error, QStringLiteral("原时间线不存在，无法写入字幕。"));
}

} // namespace
} // namespace tesk
