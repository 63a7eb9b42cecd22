/*
 * Checks the record that describes one operation on a clip, and the registry that holds such
 * records while they run. Preparing a record copies the clip and its asset but registers nothing;
 * adding it makes the clip busy, and removing it ends that, after which a failure note can be
 * left. Keys join the timeline id and the clip id, so equal clip ids on two timelines stay apart.
 * The guard tests build on the copies: a candidate project is compared with them and refused if it
 * alters a busy clip, whether that clip's timeline is the current one or is stored as a snapshot.
 */
#include "EditorTestSupport.h"

#include "editor/Operations/ClipOperationRegistry.h"
#include "model/settings/Speed.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

using Operation = ClipOperationRegistry::Operation;

// Four 10 s assets with a 4 s clip each on the main track, and a music clip "song".
Project fourClips()
{
    Project project = projectWithClips(4);
    project.music = {musicClip(QStringLiteral("song"), QStringLiteral("asset-3"), 0, 8000)};
    return project;
}

// Prepares a record with a fixed path, kind and name, which the tests below repeat in their
// expectations. The record is not registered yet, and the result is null when the clip or its
// asset can't be found.
Operation prepared(const Project& project, const QString& clipId, bool music = false)
{
    return ClipOperationRegistry::prepare(
        project, QStringLiteral("/p/trip.tesk"), clipId, music, QStringLiteral("lut"), QStringLiteral("应用 LUT"));
}

TextClip title(const QString& id)
{
    TextClip clip;
    clip.id = id;
    clip.text = QStringLiteral("你好");
    clip.durationMs = 1000;
    clip.lane = 1;
    return clip;
}

// A text-clip operation, built as its creator builds it.
Operation textOperation(const Project& project, const QString& id)
{
    // Filled by hand because prepare() is told only whether the id is a clip or a music clip. It
    // needs both copies of the text: the struct for a check against the project's own lists, and
    // the JSON for a check against a stored timeline.
    auto op = std::make_shared<ClipOperation>();
    op->clipId = id;
    op->timelineId = project.timelineId;
    op->key = ClipOperationRegistry::keyOf(project.timelineId, id);
    op->kind = QStringLiteral("tts");
    op->textClip = true;
    for (const TextClip& clip : project.texts) {
        if (clip.id == id)
            op->textSnapshot = clip;
    }
    // Taken from captureTimeline() so that the object has the same form as the one a stored
    // snapshot holds.
    for (const QJsonValue& value : project.captureTimeline().value(QStringLiteral("texts")).toArray()) {
        if (value.toObject().value(QStringLiteral("id")).toString() == id)
            op->clipJson = value.toObject();
    }
    return op;
}

TEST(ClipOperationRecord, CopiesTheClipAsItWas)
{
    Project project = fourClips();
    // Without stored positions the starts follow from the clips before: two clips of 4000 ms put
    // clip-2 at 8000.
    project.positioned = false;
    const Operation op = prepared(project, QStringLiteral("clip-2"));
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->key, QStringLiteral("main:clip-2"));
    EXPECT_EQ(op->clipId, QStringLiteral("clip-2"));
    EXPECT_EQ(op->timelineId, QStringLiteral("main"));
    EXPECT_EQ(op->projectPath, QStringLiteral("/p/trip.tesk"));
    EXPECT_EQ(op->kind, QStringLiteral("lut"));
    EXPECT_EQ(op->name, QStringLiteral("应用 LUT"));
    EXPECT_EQ(op->stage, QStringLiteral("等待处理"));
    // Progress is -1 until the first update, which sets it apart from 0, a real amount of
    // progress.
    EXPECT_EQ(op->progress, -1.0);
    EXPECT_FALSE(op->music);
    EXPECT_EQ(op->assetId, QStringLiteral("asset-2"));
    EXPECT_EQ(op->assetSnapshot, project.assets.at(2));
    // The snapshot carries the computed start of the sequential layout.
    EXPECT_EQ(op->clipSnapshot.startMs, 8000);
    // Without a live speed curve the source range is simply the clip's inMs and outMs.
    EXPECT_EQ(op->sourceIn, 0);
    EXPECT_EQ(op->sourceOut, 4000);
    EXPECT_FALSE(op->sourceReversed);
    EXPECT_EQ(op->clipJson.value(QStringLiteral("id")).toString(), QStringLiteral("clip-2"));
    EXPECT_EQ(op->token.size(), 36);
    // A second record for the same clip gets another token, so the token identifies one attempt
    // while the key identifies the clip.
    EXPECT_NE(prepared(project, QStringLiteral("clip-2"))->token, op->token);
    // The record comes without its start function; whoever created it sets that afterwards.
    EXPECT_FALSE(bool(op->start));
}

TEST(ClipOperationRecord, CopiesAMusicClip)
{
    // With the music flag the id is looked up among the music clips, and musicSnapshot is filled.
    const Project project = fourClips();
    const Operation song = prepared(project, QStringLiteral("song"), true);
    ASSERT_NE(song, nullptr);
    EXPECT_TRUE(song->music);
    EXPECT_EQ(song->musicSnapshot, project.music.at(0));
    EXPECT_EQ(song->assetId, QStringLiteral("asset-3"));
    EXPECT_EQ(song->outMs, 8000);
    EXPECT_EQ(song->clipJson.value(QStringLiteral("id")).toString(), QStringLiteral("song"));
}

struct RefusalCase {
    const char* name;
    const char* clipId;
    bool music;
    // Changes the project before the record is prepared. It is a plain function pointer, so the
    // lambdas in the table can't capture anything.
    void (*edit)(Project&);
};

// GoogleTest prints a parameter through this operator, so a failing case shows its name instead of
// raw bytes.
std::ostream& operator<<(std::ostream& out, const RefusalCase& c)
{
    return out << c.name;
}

class ClipOperationRefusals : public ::testing::TestWithParam<RefusalCase> { };

TEST_P(ClipOperationRefusals, GiveNoRecord)
{
    Project project = fourClips();
    GetParam().edit(project);
    // The flag decides which list is searched, with no fallback to the other one: "song" is not
    // found as a clip, nor "clip-0" as music.
    EXPECT_EQ(prepared(project, QString::fromLatin1(GetParam().clipId), GetParam().music), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipOperationRefusals,
    ::testing::Values(RefusalCase{"asset deleted", "clip-1", false, [](Project& p) { p.assets.removeAt(1); }},
        RefusalCase{"no such clip", "no-such-clip", false, [](Project&) {}},
        RefusalCase{"a music id asked as a clip", "song", false, [](Project&) {}},
        RefusalCase{"a clip id asked as music", "clip-0", true, [](Project&) {}},
        RefusalCase{"music asset deleted", "song", true, [](Project& p) { p.assets.removeAt(3); }}));

// One live speed setup: the source range under the curve, the two reversal flags, and the range
// the record should report.
struct RangeCase {
    const char* name;
    qint64 assetMs;
    qint64 sourceIn;
    qint64 sourceOut;
    bool sourceReversed;
    bool clipReversed;
    qint64 expectedIn;
    qint64 expectedOut;
    bool expectedReversed;
};

std::ostream& operator<<(std::ostream& out, const RangeCase& c)
{
    return out << c.name;
}

class LiveSpeedSourceRange : public ::testing::TestWithParam<RangeCase> { };

// With live speed the clip's inMs and outMs are times in the curve's output and must be mapped
// back to the source. Over the source range 10000-20000, the clip's 2000-5000 becomes 12000-15000.
// If the source is reversed it counts back from the end: 20000 - 5000 = 15000 to 20000 - 2000 =
// 18000.
TEST_P(LiveSpeedSourceRange, IsReadThroughTheCurve)
{
    const RangeCase& row = GetParam();
    Project project = fourClips();
    QJsonObject timing = speedDefaults();
    timing.insert(QStringLiteral("live"), true);
    timing.insert(QStringLiteral("sourceIn"), row.sourceIn);
    timing.insert(QStringLiteral("sourceOut"), row.sourceOut);
    timing.insert(QStringLiteral("sourceReversed"), row.sourceReversed);
    // If the settings didn't count as live, the test would go through the plain range and prove
    // nothing about the curve.
    ASSERT_TRUE(liveSpeed(timing));
    // A flat curve maps output time to source time one to one.
    ASSERT_DOUBLE_EQ(speedSourceTime(row.sourceOut - row.sourceIn, timing, 2000), 2000);
    project.assets[0].durationMs = row.assetMs;
    Clip& clip = project.clips[0];
    clip.inMs = 2000;
    clip.outMs = 5000;
    clip.reversed = row.clipReversed;
    clip.timing = timing;
    const Operation op = prepared(project, QStringLiteral("clip-0"));
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->sourceIn, row.expectedIn);
    EXPECT_EQ(op->sourceOut, row.expectedOut);
    // The two flags cancel out: the result is reversed when exactly one of them is set. The clip's
    // own flag changes the direction but not the range.
    EXPECT_EQ(op->sourceReversed, row.expectedReversed);
}

// In the clamped case 9000 + 2000 = 11000 lies past the 10000 ms asset, so the start is held at
// 9999 and the end at 10000, which leaves one millisecond instead of an empty range.
INSTANTIATE_TEST_SUITE_P(Cases, LiveSpeedSourceRange,
    ::testing::Values(RangeCase{"forwards", 30000, 10000, 20000, false, false, 12000, 15000, false},
        RangeCase{"a reversed range counts from its end", 30000, 10000, 20000, true, false, 15000, 18000, true},
        RangeCase{"a reversed clip flips the direction", 30000, 10000, 20000, false, true, 12000, 15000, true},
        RangeCase{"both reversed read forwards", 30000, 10000, 20000, true, true, 15000, 18000, false},
        // The asset is 10 s long: the range would start beyond its last millisecond.
        RangeCase{"clamped into the asset, at least 1 ms", 10000, 9000, 19000, false, false, 9999, 10000, false}));

struct StageCase {
    const char* given;
    const char* shown;
};

std::ostream& operator<<(std::ostream& out, const StageCase& c)
{
    return out << c.given;
}

class StageLabels : public ::testing::TestWithParam<StageCase> { };

TEST_P(StageLabels, ShortenKnownStages)
{
    // The table holds non-ASCII text, which is why both sides are decoded as UTF-8.
    EXPECT_EQ(
        ClipOperationRegistry::stageLabel(QString::fromUtf8(GetParam().given)), QString::fromUtf8(GetParam().shown));
}

// A known word anywhere in the text decides the label. Where upload and download both occur,
// upload wins. Text with no known word passes unchanged, and matching is case-sensitive, as the
// lower-case model name shows.
INSTANTIATE_TEST_SUITE_P(Markers, StageLabels,
    ::testing::Values(StageCase{"正在提取伴奏轨", "提取音频"}, StageCase{"模型 BS-RoFormer 运行中", "分离中"},
        StageCase{"先上传再下载", "上传"}, StageCase{"下载结果", "下载"}, StageCase{"渲染画面", "渲染画面"},
        StageCase{"bs-roformer", "bs-roformer"}));

TEST(ClipOperationRegistry, HoldsOneRecordPerTimelineAndClip)
{
    const Project project = fourClips();
    ClipOperationRegistry registry;
    const Operation first = prepared(project, QStringLiteral("clip-0"));
    registry.add(first);
    EXPECT_TRUE(registry.registered(first));
    EXPECT_TRUE(registry.busy(QStringLiteral("main"), QStringLiteral("clip-0")));
    EXPECT_FALSE(registry.busy(QStringLiteral("main"), QStringLiteral("clip-1")));
    // Operations of another timeline never make a clip of this one busy.
    EXPECT_FALSE(registry.busy(QStringLiteral("second"), QStringLiteral("clip-0")));

    // The same clip id on a second timeline gives a different key, so both records are held side
    // by side.
    Project second = project;
    second.timelineId = QStringLiteral("second");
    const Operation other = prepared(second, QStringLiteral("clip-0"));
    EXPECT_EQ(other->key, QStringLiteral("second:clip-0"));
    registry.add(other);
    EXPECT_EQ(registry.size(), 2);
    EXPECT_TRUE(registry.busy(QStringLiteral("second"), QStringLiteral("clip-0")));
    EXPECT_EQ(registry.values(), (QList<Operation>{first, other}));

    // A record replaced under its key is no longer registered.
    const Operation replacement = prepared(project, QStringLiteral("clip-0"));
    registry.add(replacement);
    // Being registered is a matter of the record itself, not of its key: the key is still taken,
    // but by the replacement.
    EXPECT_FALSE(registry.registered(first));
    EXPECT_TRUE(registry.registered(replacement));
}

TEST(ClipOperationRegistry, IgnoresRecordsThatAreNoLongerRegistered)
{
    const Project project = fourClips();
    ClipOperationRegistry registry;
    const Operation op = prepared(project, QStringLiteral("clip-0"));
    // An operation may still report after it has been removed or replaced. Such calls return false
    // and change nothing, and a null record is accepted in the same way.
    EXPECT_FALSE(registry.update(op, QStringLiteral("下载"), 0.5));
    EXPECT_FALSE(registry.remove(op));
    EXPECT_FALSE(registry.registered(nullptr));
    EXPECT_FALSE(registry.update(nullptr, QStringLiteral("下载"), 0.5));

    registry.add(op);
    EXPECT_TRUE(registry.update(op, QStringLiteral("下载结果"), 0.25));
    // The stage goes through the same shortening as stageLabel(), so the longer text given is not
    // what is stored.
    EXPECT_EQ(op->stage, QStringLiteral("下载"));
    EXPECT_EQ(op->progress, 0.25);

    int runs = 0;
    // Set here to show that remove() empties the function without calling it; the counter must
    // still be 0 at the end.
    op->start = [&runs] { ++runs; };
    EXPECT_TRUE(registry.remove(op));
    // A removed record's start never runs.
    EXPECT_FALSE(bool(op->start));
    EXPECT_TRUE(registry.isEmpty());
    EXPECT_FALSE(registry.update(op, QStringLiteral("上传"), 0.75));
    // The stage and progress from before the removal stay, since the late update was refused.
    EXPECT_EQ(op->stage, QStringLiteral("下载"));
    EXPECT_EQ(runs, 0);
}

TEST(ClipOperationRegistry, FailureNotesLiveUntilANewAttemptOrAClear)
{
    const Project project = fourClips();
    ClipOperationRegistry registry;
    const Operation op = prepared(project, QStringLiteral("clip-0"));
    registry.add(op);
    registry.remove(op);
    // The note is built from the record's own fields, so it can be left after the record has gone
    // from the registry.
    registry.noteFailure(*op, QStringLiteral("FFmpeg 出错"));
    const QVariantMap note = registry.failures().value(QStringLiteral("main:clip-0"));
    EXPECT_EQ(note,
        (QVariantMap{{QStringLiteral("busy"), false}, {QStringLiteral("operation"), QStringLiteral("应用 LUT")},
            {QStringLiteral("stage"), QStringLiteral("失败")}, {QStringLiteral("progress"), -1},
            {QStringLiteral("error"), QStringLiteral("FFmpeg 出错")}, {QStringLiteral("token"), op->token}}));
    // QVariant compares numbers by value, so the map comparison above would also accept -1.0. The
    // type needs a check of its own: a note holds an int, while a running operation's entry holds
    // a double.
    EXPECT_EQ(note.value(QStringLiteral("progress")).typeId(), QMetaType::Int);

    // A new attempt on the clip clears the note.
    registry.add(prepared(project, QStringLiteral("clip-0")));
    EXPECT_TRUE(registry.failures().isEmpty());

    Project second = project;
    second.timelineId = QStringLiteral("second");
    // These records are never added: a note needs only the record's data, and the temporary lives
    // until the call is over.
    registry.noteFailure(*prepared(project, QStringLiteral("clip-2")), QStringLiteral("x"));
    registry.noteFailure(*prepared(project, QStringLiteral("clip-3")), QStringLiteral("x"));
    registry.noteFailure(*prepared(second, QStringLiteral("clip-2")), QStringLiteral("y"));
    // Clears by timeline and clip together. clip-2 on "second" keeps its note, and clip-9, which
    // has none, is ignored.
    registry.clearFailures(QStringLiteral("main"), {QStringLiteral("clip-2"), QStringLiteral("clip-9")});
    EXPECT_EQ(
        registry.failures().keys(), (QStringList{QStringLiteral("main:clip-3"), QStringLiteral("second:clip-2")}));
    // Without arguments the notes of all timelines go.
    registry.clearFailures();
    EXPECT_TRUE(registry.failures().isEmpty());
}

TEST(ClipOperationRegistry, TheViewShowsTheCurrentTimelineOnly)
{
    const Project project = fourClips();
    Project second = project;
    second.timelineId = QStringLiteral("second");
    ClipOperationRegistry registry;
    const Operation running = prepared(project, QStringLiteral("clip-0"));
    registry.add(running);
    registry.add(prepared(second, QStringLiteral("clip-1")));
    registry.noteFailure(*prepared(project, QStringLiteral("clip-2")), QStringLiteral("磁盘已满"));
    // A text-clip operation is registered without clearing the clip's note: the running one shows.
    registry.noteFailure(*prepared(project, QStringLiteral("clip-0")), QStringLiteral("旧的失败"));

    // The map may already hold entries from elsewhere. addView() merges into it, so clip-3 must
    // survive.
    QVariantMap view{{QStringLiteral("clip-3"), QStringLiteral("already there")}};
    registry.addView(&view, QStringLiteral("main"));
    // The view is keyed by the bare clip id, without the timeline. That works because one timeline
    // is added at a time, and clip-1, busy on "second", must not appear here.
    EXPECT_EQ(view.keys(), (QStringList{QStringLiteral("clip-0"), QStringLiteral("clip-2"), QStringLiteral("clip-3")}));
    // clip-0 has both a note and a running operation, and the running one is shown: busy is true
    // and there is no error entry.
    EXPECT_EQ(view.value(QStringLiteral("clip-0")).toMap(),
        (QVariantMap{{QStringLiteral("busy"), true}, {QStringLiteral("kind"), QStringLiteral("lut")},
            {QStringLiteral("operation"), QStringLiteral("应用 LUT")},
            {QStringLiteral("stage"), QStringLiteral("等待处理")}, {QStringLiteral("progress"), -1.0}}));
    EXPECT_EQ(view.value(QStringLiteral("clip-2")).toMap().value(QStringLiteral("error")).toString(),
        QStringLiteral("磁盘已满"));
    EXPECT_EQ(view.value(QStringLiteral("clip-3")).toString(), QStringLiteral("already there"));

    // A running operation replaces an entry already there; a note only fills a gap.
    QVariantMap tracked{
        {QStringLiteral("clip-0"), QStringLiteral("tracking")}, {QStringLiteral("clip-2"), QStringLiteral("tracking")}};
    registry.addView(&tracked, QStringLiteral("main"));
    EXPECT_TRUE(tracked.value(QStringLiteral("clip-0")).toMap().value(QStringLiteral("busy")).toBool());
    EXPECT_EQ(tracked.value(QStringLiteral("clip-2")).toString(), QStringLiteral("tracking"));

    // Asked for "second", the same registry gives its one busy clip and none of the notes from
    // "main".
    QVariantMap other;
    registry.addView(&other, QStringLiteral("second"));
    EXPECT_EQ(other.keys(), QStringList{QStringLiteral("clip-1")});
}

TEST(ClipOperationRegistry, FindsTheOperationsOfClipsOnOneTimeline)
{
    const Project project = fourClips();
    Project second = project;
    second.timelineId = QStringLiteral("second");
    ClipOperationRegistry registry;
    const Operation a = prepared(project, QStringLiteral("clip-0"));
    const Operation song = prepared(project, QStringLiteral("song"), true);
    registry.add(a);
    registry.add(song);
    registry.add(prepared(project, QStringLiteral("clip-1")));
    // Same clip id as the first record but on another timeline, so the lookup below must leave it
    // out, just as it leaves out clip-1, which is not asked for.
    registry.add(prepared(second, QStringLiteral("clip-0")));
    // Clips and music clips are found through one set of ids.
    EXPECT_EQ(registry.ofClips(QStringLiteral("main"), {QStringLiteral("clip-0"), QStringLiteral("song")}),
        (QList<Operation>{a, song}));
    EXPECT_TRUE(registry.ofClips(QStringLiteral("main"), {}).isEmpty());
}

// ---- The busy-clip guard ----

struct EditCase {
    const char* name;
    void (*edit)(Project&);
    // What preserves() should return for the edited project.
    bool accepted;
};

std::ostream& operator<<(std::ostream& out, const EditCase& c)
{
    return out << c.name;
}

class BusyClipGuard : public ::testing::TestWithParam<EditCase> { };

// The records keep the clips as they were when prepared, and the guard compares the candidate with
// those copies. An edit is refused if it changes a busy clip, its asset or its computed position.
TEST_P(BusyClipGuard, RefusesEditsOfTheBusyClipsOnly)
{
    // clip-2 is busy; clip-3 is the one after it; music "song" and text "title" are busy too.
    Project project = fourClips();
    project.texts = {title(QStringLiteral("title")), title(QStringLiteral("other"))};
    ClipOperationRegistry registry;
    registry.add(prepared(project, QStringLiteral("clip-2")));
    registry.add(prepared(project, QStringLiteral("song"), true));
    registry.add(textOperation(project, QStringLiteral("title")));
    // The edit is made on a copy, so the records still describe the state before it.
    Project candidate = project;
    GetParam().edit(candidate);
    // The empty second argument exempts no operation.
    EXPECT_EQ(registry.preserves(candidate, {}), GetParam().accepted);
}

// Clips on either side of the busy one are treated differently because of the sequential layout.
// Cutting clip-0 from 4000 to 3000 pulls clip-2 from 8000 to 7000 and is refused, though clip-2's
// own fields are untouched. Shortening clip-3 moves nothing before it and passes.
INSTANTIATE_TEST_SUITE_P(Edits, BusyClipGuard,
    ::testing::Values(EditCase{"unchanged", [](Project&) {}, true},
        EditCase{"volume of another clip", [](Project& p) { p.clips[3].volume = 0.5; }, true},
        EditCase{"moving a later clip", [](Project& p) { p.clips[3].outMs = 3000; }, true},
        EditCase{"another text clip", [](Project& p) { p.texts[1].text = QStringLiteral("changed"); }, true},
        EditCase{"lane of the busy clip", [](Project& p) { p.clips[2].lane = 2; }, false},
        EditCase{"volume of the busy clip", [](Project& p) { p.clips[2].volume = 0.5; }, false},
        EditCase{"trimming a clip before it", [](Project& p) { p.clips[0].outMs = 3000; }, false},
        EditCase{"deleting the busy clip", [](Project& p) { p.clips.removeAt(2); }, false},
        EditCase{"deleting its asset", [](Project& p) { p.assets.removeAt(2); }, false},
        EditCase{"changing its asset", [](Project& p) { p.assets[2].durationMs = 9000; }, false},
        EditCase{"moving the busy music", [](Project& p) { p.music[0].startMs = 100; }, false},
        EditCase{"deleting the busy music", [](Project& p) { p.music.clear(); }, false},
        EditCase{"changing the busy text", [](Project& p) { p.texts[0].text = QStringLiteral("changed"); }, false},
        EditCase{"deleting the busy text", [](Project& p) { p.texts.removeFirst(); }, false}));

TEST(BusyClipGuard, ExemptsTheOperationCommittingItsOwnResult)
{
    const Project project = fourClips();
    ClipOperationRegistry registry;
    const Operation op = prepared(project, QStringLiteral("clip-2"));
    registry.add(op);
    registry.add(prepared(project, QStringLiteral("song"), true));
    Project candidate = project;
    candidate.clips[2].volume = 0.5;
    EXPECT_FALSE(registry.preserves(candidate, {}));
    // When an operation commits its result it has to change its own busy clip, so it passes its
    // key and is left out of the comparison.
    EXPECT_TRUE(registry.preserves(candidate, op->key));
    // The exemption is for that operation only.
    candidate.music[0].volume = 0.5;
    EXPECT_FALSE(registry.preserves(candidate, op->key));
}

TEST(BusyClipGuard, AnEmptyRegistryPassesEverything)
{
    const Project project = fourClips();
    // With no records there is nothing to protect, so even an empty project is accepted.
    EXPECT_TRUE(ClipOperationRegistry().preserves(Project(), {}));
    EXPECT_TRUE(ClipOperationRegistry().preserves(project, {}));
}

struct SnapshotCase {
    const char* name;
    // Names the snapshot array that holds the objects to edit: clips, music or texts.
    const char* array;
    void (*edit)(QJsonObject& clip);
    // Leaves the candidate without any stored copy of the busy clips' timeline.
    bool dropSnapshot;
    bool accepted;
};

std::ostream& operator<<(std::ostream& out, const SnapshotCase& c)
{
    return out << c.name;
}

class BusyClipsOfOtherTimelines : public ::testing::TestWithParam<SnapshotCase> { };

// Busy clips must stay protected while another timeline is current. Their timeline then exists as
// JSON in otherTimelines, so the check compares objects there with each record's clipJson.
TEST_P(BusyClipsOfOtherTimelines, AreCheckedInTheirStoredSnapshot)
{
    const SnapshotCase& row = GetParam();
    Project project = fourClips();
    project.texts = {title(QStringLiteral("title"))};
    ClipOperationRegistry registry;
    registry.add(prepared(project, QStringLiteral("clip-1")));
    registry.add(prepared(project, QStringLiteral("song"), true));
    registry.add(textOperation(project, QStringLiteral("title")));

    // A candidate on another timeline keeps "main" only as a snapshot.
    Project candidate = project;
    // Captured before the id changes on the next line, so the snapshot still belongs to "main".
    QJsonObject snapshot = candidate.captureTimeline();
    candidate.timelineId = QStringLiteral("second");
    // With the current lists empty, the busy clips can be found in the snapshot alone.
    candidate.clips.clear();
    candidate.music.clear();
    candidate.texts.clear();
    const QString array = QString::fromLatin1(row.array);
    QJsonArray objects = snapshot.value(array).toArray();
    for (int i = 0; i < objects.size(); ++i) {
        QJsonObject object = objects.at(i).toObject();
        const QString id = object.value(QStringLiteral("id")).toString();
        if (id == QLatin1String("clip-1") || id == QLatin1String("song") || id == QLatin1String("title")) {
            row.edit(object);
            // QJsonArray and QJsonObject hand out copies here, so the edited object has to be put
            // back into the array, and the array back into the snapshot.
            objects.replace(i, object);
        }
    }
    snapshot.insert(array, objects);
    if (!row.dropSnapshot)
        candidate.otherTimelines = {snapshot};
    EXPECT_EQ(registry.preserves(candidate, {}), row.accepted);
}

// Renaming the id to "x" stands for deletion, as the record's clip can no longer be found. A
// snapshot that is missing altogether counts as a loss of the busy clips and is refused too.
INSTANTIATE_TEST_SUITE_P(Cases, BusyClipsOfOtherTimelines,
    ::testing::Values(SnapshotCase{"kept as they were", "clips", [](QJsonObject&) {}, false, true},
        SnapshotCase{"a busy clip changed", "clips", [](QJsonObject& o) { o.insert(QStringLiteral("volume"), 0.25); },
            false, false},
        SnapshotCase{"the busy music changed", "music",
            [](QJsonObject& o) { o.insert(QStringLiteral("volume"), 0.25); }, false, false},
        SnapshotCase{"the busy text changed", "texts",
            [](QJsonObject& o) { o.insert(QStringLiteral("text"), QStringLiteral("changed")); }, false, false},
        SnapshotCase{"a busy clip gone", "clips",
            [](QJsonObject& o) { o.insert(QStringLiteral("id"), QStringLiteral("x")); }, false, false},
        SnapshotCase{"no snapshot of its timeline", "clips", [](QJsonObject&) {}, true, false}));

TEST(SelectedClipIds, TakeTheIdsAtValidIndices)
{
    const Project project = fourClips();
    // Indices that don't exist are skipped: 17 and -1 among the clips, and 1 in the music list,
    // which holds just "song". Both kinds of id end up in one set.
    EXPECT_EQ(selectedClipIds(project, {0, 2, 17, -1}, {0, 1}),
        (QSet<QString>{QStringLiteral("clip-0"), QStringLiteral("clip-2"), QStringLiteral("song")}));
    EXPECT_TRUE(selectedClipIds(project, {}, {}).isEmpty());
    EXPECT_TRUE(selectedClipIds(Project(), {0}, {0}).isEmpty());
}

} // namespace
