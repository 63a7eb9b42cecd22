/*
 * Tests which projects pass validation, mostly by changing one thing in a small project that
 * passes every check. The rows hold a name, a change and the expected answer, and they run against
 * both the whole check and the faster check of a candidate against an already checked project,
 * which must agree. Most limits are tested on the last accepted value and the first refused one.
 * The rows count on the exact times, lanes, list positions and asset lengths of the base project,
 * so a change there can turn an expected answer around. The fade envelope test at the end calls
 * its check directly, without a project.
 */
#include "TestProject.h"
#include "model/Project.h"
#include "model/ProjectValidAfter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace tesk;

namespace {

// The longest time a project may hold. Rows use T and T + 1 to meet the limit from both sides, and
// the envelope offsets also use -T.
constexpr qint64 T = kMaxProjectTimeMs;
// NaN fails every ordered comparison, so a range check written as "too small or too large" would
// let it through. The rows that use it keep the checks written so that NaN is refused.
const double nan = std::numeric_limits<double>::quiet_NaN();

Asset assetOf(const char* id, qint64 duration, int width, int height)
{
    // The id also names the media file, so assets with different ids get different paths. The
    // asset has sound to begin with, and callers that need a silent one switch that off
    // afterwards.
    const QString name = QString::fromLatin1(id);
    return test::TestAsset(name, QStringLiteral("/media/%1").arg(name))
        .lasting(duration)
        .sound()
        .picture(width, height)
        .rate(30);
}

Clip clipOn(const char* id, int lane, qint64 start, qint64 in, qint64 out, const char* asset = "video")
{
    // makeClip gives a random id and no place on the timeline. Fixed values replace them here,
    // because rows refer to clips by id and the base project is positioned. Note the order: the
    // start on the timeline comes before the range in the media.
    Clip clip = makeClip(QString::fromLatin1(asset), in, out);
    clip.id = QString::fromLatin1(id);
    clip.lane = lane;
    clip.startMs = start;
    return clip;
}

MusicClip musicOn(const char* id, int lane, qint64 start, qint64 length)
{
    MusicClip clip;
    clip.id = QString::fromLatin1(id);
    clip.assetId = QStringLiteral("song");
    clip.lane = lane;
    clip.startMs = start;
    // The in point stays at 0, so the out point is also the length. The volume is set because a
    // default music clip is silent.
    clip.outMs = length;
    clip.volume = 1.0;
    return clip;
}

TextClip textOn(const char* id, int lane, qint64 start, qint64 duration)
{
    TextClip clip;
    clip.id = QString::fromLatin1(id);
    // A default text clip has a font size of 0 and no text, and validation refuses both. These
    // values make the clip acceptable, so a row fails only for what it changes.
    clip.text = QStringLiteral("你好");
    clip.lane = lane;
    clip.startMs = start;
    clip.durationMs = duration;
    clip.enabled = true;
    clip.fontSize = 48;
    return clip;
}

// A small positioned project that passes every check: two video lanes, two
// audio lanes, one text lane.
Project baseProject()
{
    // Rows rely on this layout. On the timeline c0 covers 0..4000 on lane 0, c1 covers 500..2500
    // on lane 1, m0 covers 0..5000, m1 covers 2000..3000 on its own lane, and t0 covers 0..2000.
    // No clip uses the still, so rows can change assets[2] without upsetting a clip's range.
    Project project;
    project.positioned = true;
    project.videoLaneCount = 2;
    project.audioLaneCount = 2;
    Asset song = assetOf("song", 20000, 0, 0);
    song.audioOnly = true;
    Asset still = assetOf("still", 5000, 800, 600);
    still.stillImage = true;
    still.hasAudio = false;
    project.assets = {assetOf("video", 10000, 1920, 1080), song, still};
    project.clips = {clipOn("c0", 0, 0, 0, 4000), clipOn("c1", 1, 500, 1000, 3000)};
    project.music = {musicOn("m0", 0, 0, 5000), musicOn("m1", 1, 2000, 1000)};
    project.textTracks = {TrackState{}};
    project.texts = {textOn("t0", 0, 0, 2000)};
    project.markers = {0, 1000};
    return project;
}

QString repeated(qsizetype count, QChar c = QLatin1Char('x'))
{
    return QString(count, c);
}

QJsonObject graphicSubtitle()
{
    // The graphic entry is what turns a text clip into a graphic for the rule that one lane holds
    // a single kind.
    return {{"graphic", QJsonObject{{"kind", "sticker"}, {"path", "/media/sticker.png"}}}};
}

QJsonObject liveTiming(const char* asset, qint64 in, qint64 out)
{
    // The source range is measured in the media of the named asset, and that asset must be the one
    // the clip itself uses.
    return {{"live", true}, {"sourceIn", double(in)}, {"sourceOut", double(out)}, {"sourceAsset", asset}};
}

// The change edits a fresh copy in place, and the name appears in the message when an answer is
// wrong. Since each row starts from the checked project, rows do not influence each other and
// their order does not matter.
struct Mutation {
    const char* name;
    std::function<void(Project&)> change;
    bool valid;
};

// Each mutation of `checked` gets the same answer from the whole check and from the check of a
// candidate made from the checked project.
void expectCandidates(const Project& checked, const std::vector<Mutation>& mutations)
{
    // The candidate check builds on the fact that the earlier project passed, so its answers mean
    // nothing if that project is invalid. The test stops here in that case.
    ASSERT_TRUE(checked.valid());
    for (const Mutation& m : mutations) {
        Project project = checked;
        m.change(project);
        EXPECT_EQ(project.valid(), m.valid) << m.name;
        // The edited project comes first and the checked one second. Comparing both checks with
        // the same expected value also proves that they agree with each other.
        EXPECT_EQ(validAfter(project, checked), m.valid) << m.name;
    }
}

// The same for mutations of the base project.
void expectMutations(const std::vector<Mutation>& mutations)
{
    expectCandidates(baseProject(), mutations);
}

TEST(ProjectValidity, DefaultProjectIsValid)
{
    // A new project has no assets, clips or texts, and empty lists must pass the checks on counts
    // and references.
    EXPECT_TRUE(Project{}.valid());
}

TEST(ProjectValidity, TimelineAndMarkers)
{
    // The limits belong to the allowed range: 128 characters of id, 120 of name, an ordinal of
    // 100000, a marker at T and 1024 markers all pass, and one more is refused. The name must hold
    // more than spaces. Markers may repeat, as the row with 1024 equal ones shows.
    expectMutations({
        {"empty timeline id", [](Project& p) { p.timelineId.clear(); }, false},
        {"timeline id of 128", [](Project& p) { p.timelineId = repeated(128); }, true},
        {"timeline id of 129", [](Project& p) { p.timelineId = repeated(129); }, false},
        {"name of 120", [](Project& p) { p.timelineName = repeated(120); }, true},
        {"name of 121", [](Project& p) { p.timelineName = repeated(121); }, false},
        {"blank name", [](Project& p) { p.timelineName = QStringLiteral("   "); }, false},
        {"ordinal 100000", [](Project& p) { p.timelineOrdinal = 100000; }, true},
        {"ordinal 100001", [](Project& p) { p.timelineOrdinal = 100001; }, false},
        {"ordinal -1", [](Project& p) { p.timelineOrdinal = -1; }, false},
        {"marker at T", [](Project& p) { p.markers.append(T); }, true},
        {"marker at T + 1", [](Project& p) { p.markers.append(T + 1); }, false},
        {"marker at -1", [](Project& p) { p.markers.append(-1); }, false},
        {"1024 markers", [](Project& p) { p.markers = QList<qint64>(1024, 5); }, true},
        {"1025 markers", [](Project& p) { p.markers = QList<qint64>(1025, 5); }, false},
    });
}

TEST(ProjectValidity, OtherTimelinesNeedDistinctIdsAndNoNesting)
{
    // The id is copied into the JSON object, so the temporary text behind qPrintable in the loop
    // below only has to last until the call returns.
    const auto snapshot = [](const char* id) { return QJsonObject{{"timelineId", id}}; };
    expectMutations({
        {"16 snapshots",
            [&](Project& p) {
                for (int i = 0; i < 16; ++i) {
                    p.otherTimelines.append(snapshot(qPrintable(QStringLiteral("t%1").arg(i))));
                }
            },
            false},
        {"snapshot named like the active timeline", [&](Project& p) { p.otherTimelines = {snapshot("main")}; }, false},
        {"two snapshots with one id",
            [&](Project& p) {
                p.otherTimelines = {snapshot("b"), snapshot("b")};
            },
            false},
        {"nested snapshots",
            [&](Project& p) {
                QJsonObject nested = snapshot("b");
                // A snapshot stands for a single timeline. One that carries further timelines is
                // refused, so the list of timelines stays flat.
                nested.insert(QStringLiteral("otherTimelines"), QJsonArray{snapshot("c")});
                p.otherTimelines = {nested};
            },
            false},
    });
}

// The base project with a second timeline kept as a snapshot, whose one clip uses an asset of
// its own.
Project withSecondTimeline()
{
    Project project = baseProject();
    // The asset is added before the copy is made, so both timelines know it. Only the snapshot's
    // clip uses it, which lets rows damage the snapshot from outside by changing the asset list.
    // The clip takes 6000 of 8000 ms, leaving room to trim it or to run past the end.
    project.assets.append(assetOf("other", 8000, 1280, 720));
    Project second = project;
    second.timelineId = QStringLiteral("second");
    second.timelineName = QStringLiteral("第二条");
    second.clips = {clipOn("s0", 0, 0, 0, 6000, "other")};
    // The copy was made while the list of other timelines was still empty, so the snapshot holds
    // no nested ones.
    project.otherTimelines = {second.captureTimeline()};
    return project;
}

// A candidate made from a checked project gets the whole check's answer, whatever the edit left
// alone: a snapshot is trusted only while it and what it restores against are unchanged.
TEST(ProjectValidity, ACandidateOfACheckedProjectGetsTheWholeCheck)
{
    const Project checked = withSecondTimeline();
    // A snapshot is plain JSON and cannot be edited like a project. It is restored into a copy,
    // changed there, captured again and put back, so the row's project keeps its active timeline
    // and gets a new snapshot. A failed ASSERT leaves only this lambda, not the test.
    const auto editSnapshot = [](Project& p, const std::function<void(Project&)>& edit) {
        Project second = p;
        QString error;
        ASSERT_TRUE(second.restoreTimeline(p.otherTimelines.at(0), &error)) << qPrintable(error);
        edit(second);
        p.otherTimelines[0] = second.captureTimeline();
    };
    // The rows cover both ways in which a snapshot's earlier answer can go stale: the snapshot
    // itself changes, or the assets it refers to do. Cutting the last asset to 1000 ms, for
    // example, leaves the snapshot alone but makes its 6000 ms clip too long.
    expectCandidates(checked,
        {
            {"an edit of the active timeline", [](Project& p) { p.clips[0].volume = 0.5; }, true},
            {"an active clip past its media", [](Project& p) { p.clips[0].outMs = 20000; }, false},
            {"a renamed project", [](Project& p) { p.name = QStringLiteral("改名"); }, true},
            {"the asset only the snapshot uses removed",
                [](Project& p) { p.assets.removeIf([](const Asset& a) { return a.id == QLatin1String("other"); }); },
                false},
            {"the asset only the snapshot uses made shorter than its clip",
                [](Project& p) { p.assets.last().durationMs = 1000; }, false},
            {"a library entry added",
                [](Project& p) {
                    p.library.insert("video", QJsonObject{{"name", "海"}});
                },
                true},
            {"the snapshot's clip past its media",
                [&](Project& p) { editSnapshot(p, [](Project& s) { s.clips[0].outMs = 9000; }); }, false},
            {"the snapshot's clip trimmed",
                [&](Project& p) { editSnapshot(p, [](Project& s) { s.clips[0].outMs = 5000; }); }, true},
            {"the active timeline takes the snapshot's id", [](Project& p) { p.timelineId = QStringLiteral("second"); },
                false},
            {"the timelines switched",
                [](Project& p) {
                    // The active timeline is captured first, because restoring overwrites it.
                    // Taking the snapshot out of the list matters too: left there, it would share
                    // its id with the timeline that is now active.
                    const QJsonObject leaving = p.captureTimeline();
                    QString error;
                    ASSERT_TRUE(p.restoreTimeline(p.otherTimelines.takeAt(0), &error)) << qPrintable(error);
                    p.otherTimelines = {leaving};
                },
                true},
        });
}

// Text clips added at the end of a checked project's list are each checked against every other
// clip, the kept ones and the other added ones, with the whole check's answer; more than a few
// added clips get the whole check.
TEST(ProjectValidity, TextsAddedToACheckedProjectGetTheWholeChecksAnswer)
{
    Project checked = baseProject();
    checked.textTracks = QList<TrackState>(2);
    // Lane 0 is free from 2000 to 3000 between t0 and t1, and lane 1 is free from 500 on. The rows
    // place their clips against these edges: 1999 runs into t0 by 1 ms, and 2500 + 501 = 3001 runs
    // into t1 by 1 ms.
    checked.texts = {textOn("t0", 0, 0, 2000), textOn("t1", 0, 3000, 1000), textOn("t2", 1, 0, 500)};
    ASSERT_TRUE(checked.valid());
    // The graphic has free time on lane 1, but t2 on that lane is a text, so it is refused for its
    // kind and not for its place.
    TextClip graphic = textOn("g", 1, 1000, 100);
    graphic.subtitle = graphicSubtitle();
    TextClip blank = textOn("b", 1, 1000, 100);
    blank.text = QStringLiteral("  ");
    QList<TextClip> nine;
    // Nine clips of 100 ms follow each other from 1000 to 1900 without a gap, so they are valid
    // together.
    for (int i = 0; i < 9; ++i)
        nine.append(textOn(qPrintable(QStringLiteral("n%1").arg(i)), 1, 1000 + i * 100, 100));
    QList<TextClip> nineOverlapping = nine;
    // The eighth clip covers 1700..1800, so a ninth one starting at 1750 overlaps an added clip
    // and none of the kept ones. The answer must stay right when the count is past the point where
    // the quick way is used.
    nineOverlapping.last().startMs = 1750;
    const struct {
        const char* name;
        QList<TextClip> added;
        bool valid;
    } rows[] = {
        {"nothing added", {}, true},
        {"a clip in the gap, touching both neighbours", {textOn("n", 0, 2000, 1000)}, true},
        {"a clip over the end of the one before", {textOn("n", 0, 1999, 500)}, false},
        {"a clip over the start of the one after", {textOn("n", 0, 2500, 501)}, false},
        {"a clip on another lane at a free time", {textOn("n", 1, 1000, 500)}, true},
        {"the id of a kept clip", {textOn("t1", 1, 1000, 100)}, false},
        {"two added clips with one id", {textOn("n", 1, 1000, 100), textOn("n", 1, 2000, 100)}, false},
        {"two added clips over each other", {textOn("n", 1, 1000, 500), textOn("m", 1, 1200, 100)}, false},
        {"a graphic on a lane of texts", {graphic}, false},
        {"a lane past the tracks", {textOn("n", 2, 0, 100)}, false},
        {"a blank text", {blank}, false},
        {"nine clips", nine, true},
        {"nine clips, the last over the one before", nineOverlapping, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Project candidate = checked;
        // The new clips go after the kept ones, which is the shape of edit that the check for
        // added texts is meant for. With the empty row, candidate and checked project are equal.
        candidate.texts.append(row.added);
        EXPECT_EQ(candidate.valid(), row.valid);
        EXPECT_EQ(validAfter(candidate, checked), row.valid);
        // Three checks answer the same question here. The last one knows that only texts were
        // added, and it must not be more lenient or stricter than the other two.
        EXPECT_EQ(validAfterAddingTexts(candidate, checked), row.valid);
    }
}

TEST(ProjectValidity, SpeedMappedRanges)
{
    // The video lasts 10000 ms and the song 20000, and a source range may reach exactly to the
    // end: 10000 passes while 10001 is refused. The range must lie inside the media even though
    // the clip's own in and out points are untouched and valid.
    expectMutations({
        {"live timing inside the asset", [](Project& p) { p.clips[0].timing = liveTiming("video", 0, 10000); }, true},
        {"live timing of another asset", [](Project& p) { p.clips[0].timing = liveTiming("still", 0, 4000); }, false},
        {"live timing past the asset", [](Project& p) { p.clips[0].timing = liveTiming("video", 0, 10001); }, false},
        {"live timing before the asset", [](Project& p) { p.clips[0].timing = liveTiming("video", -1, 4000); }, false},
        {"music live timing of another asset", [](Project& p) { p.music[0].timing = liveTiming("video", 0, 5000); },
            false},
        {"music live timing past the asset", [](Project& p) { p.music[0].timing = liveTiming("song", 0, 20001); },
            false},
    });
}

TEST(ProjectValidity, SettingsDocumentsGoThroughTheirValidators)
{
    expectMutations({
        {"clip visual with an unknown key",
            [](Project& p) { p.clips[0].transform.visual.insert(QStringLiteral("noSuchSetting"), 1); }, false},
        {"clip timing with a mistyped rate",
            [](Project& p) { p.clips[0].timing.insert(QStringLiteral("rate"), QStringLiteral("fast")); }, false},
        {"music timing with a mistyped rate",
            [](Project& p) { p.music[0].timing.insert(QStringLiteral("rate"), QStringLiteral("fast")); }, false},
        {"text visual with an unknown key",
            [](Project& p) { p.texts[0].transform.visual.insert(QStringLiteral("noSuchSetting"), 1); }, false},
        {"clip visual keeping a copy of the clip's timing",
            [](Project& p) {
                // The visual settings may repeat the clip's timing under this key. The timing has
                // to be set first, because the next line copies it.
                p.clips[0].timing = liveTiming("video", 0, 4000);
                p.clips[0].transform.visual.insert(QStringLiteral("sourceTimeMap"), p.clips[0].timing);
            },
            true},
        {"clip visual keeping a copy of a bad timing",
            [](Project& p) {
                // The map equals the timing, but that is no excuse for the content: a rate of 20
                // is refused whether it is stored once or twice.
                p.clips[0].timing.insert(QStringLiteral("rate"), 20);
                p.clips[0].transform.visual.insert(QStringLiteral("sourceTimeMap"), p.clips[0].timing);
            },
            false},
        {"clip visual with a bad time map beside a good timing",
            [](Project& p) {
                // The clip's timing is empty and fine here, so the map differs from it and is
                // judged by its own content.
                p.clips[0].transform.visual.insert(QStringLiteral("sourceTimeMap"), QJsonObject{{"rate", 20}});
            },
            false},
        {"clip visual with a time map that is not an object",
            [](Project& p) { p.clips[0].transform.visual.insert(QStringLiteral("sourceTimeMap"), 1); }, false},
        {"an unknown visual key beside a time map equal to the timing",
            [](Project& p) {
                // The base clip's timing is empty, so this stores an empty map that is acceptable.
                // The unknown key beside it must still be found, so a matching map must not end
                // the check of the other settings.
                p.clips[0].transform.visual.insert(QStringLiteral("sourceTimeMap"), p.clips[0].timing);
                p.clips[0].transform.visual.insert(QStringLiteral("noSuchSetting"), 1);
            },
            false},
    });
}

// A mask track of `count` samples a frame apart, each at `value` on both axes.
QJsonObject maskTrack(int count, double value)
{
    QJsonArray samples;
    for (int i = 0; i < count; ++i) {
        // Samples are 40 ms apart and both axes share the same list. A value of 3 is accepted,
        // while the rows use 401, -401 and 500 as values out of range.
        samples.append(QJsonObject{{"time", double(i * 40)}, {"value", value}});
    }
    return {{"shape", QJsonObject{{"x", samples}, {"y", samples}}}};
}

// A clip edited in a checked project gets the whole check's answer for every value it holds,
// whether the value is the one it held then, another clip's, or new.
TEST(ProjectValidity, AnEditedClipsSettingsGetTheWholeChecksAnswer)
{
    Project checked = baseProject();
    // A long track stands for a value that is costly to check and worth recognising as unchanged.
    // The rows then change what surrounds it, rebuild it, move it or replace it.
    checked.clips[0].transform.visual.insert(QStringLiteral("maskTracking"), maskTrack(2000, 3));
    // The explicit reference type lets rows write into the project. Without it the lambda would
    // return a copy and the inserts would be lost.
    const auto visual = [](Project& p, int clip) -> QJsonObject& { return p.clips[clip].transform.visual; };
    // An earlier answer holds for a value together with its key. The same track is accepted under
    // the grading key but refused as a cut-out track, so an unchanged value alone does not settle
    // the matter.
    expectCandidates(checked,
        {
            {"an opacity edit beside the kept track",
                [&](Project& p) { visual(p, 0).insert(QStringLiteral("opacity"), 40); }, true},
            {"the track rebuilt equal", [&](Project& p) { visual(p, 0).insert("maskTracking", maskTrack(2000, 3)); },
                true},
            {"the track with a sample out of range",
                [&](Project& p) { visual(p, 0).insert("maskTracking", maskTrack(2000, 401)); }, false},
            {"the track turned into a number", [&](Project& p) { visual(p, 0).insert("maskTracking", 3); }, false},
            {"the other clip given the kept track",
                [&](Project& p) { visual(p, 1).insert("maskTracking", visual(p, 0).value("maskTracking")); }, true},
            {"the other clip given a track out of range",
                [&](Project& p) { visual(p, 1).insert("maskTracking", maskTrack(10, -401)); }, false},
            {"the kept track under another key",
                [&](Project& p) { visual(p, 0).insert("gradeMaskTracking", visual(p, 0).value("maskTracking")); },
                true},
            {"the kept track as a cut-out track",
                [&](Project& p) { visual(p, 0).insert("cutoutTracking", visual(p, 0).value("maskTracking")); }, false},
            {"the clips' ids exchanged",
                [](Project& p) {
                    // After the exchange the second clip carries the id c0, which belonged to the
                    // clip with the good track. The new track of 500 on it must still be found,
                    // whichever way a check pairs old and new clips.
                    std::swap(p.clips[0].id, p.clips[1].id);
                    p.clips[1].transform.visual.insert(QStringLiteral("maskTracking"), maskTrack(5, 500));
                },
                false},
            {"the clips in the other order, the tracked one's opacity edited",
                [&](Project& p) {
                    // After the swap the tracked clip is at index 1, so the edit goes there.
                    // Position in the list is not a clip's identity, and lanes and times have not
                    // changed.
                    std::swap(p.clips[0], p.clips[1]);
                    visual(p, 1).insert(QStringLiteral("opacity"), 40);
                },
                true},
        });
}

TEST(ProjectValidity, TextLanesAndTextClips)
{
    // The refused values sit just past each limit. A start at T passes although the clip then ends
    // later, so start and duration are limited separately. Since t0 ends at 2000, a clip from 1999
    // overlaps it and one from 2000 only touches it, wherever it stands in the list.
    expectMutations({
        {"4096 texts",
            [](Project& p) {
                p.texts.clear();
                for (int i = 0; i < 4096; ++i) {
                    // Clips of 1 ms follow one another on lane 0, so they never overlap and only
                    // their number matters. The next row adds one more clip in the same pattern.
                    p.texts.append(textOn(qPrintable(QStringLiteral("t%1").arg(i)), 0, i, 1));
                }
            },
            true},
        {"4097 texts",
            [](Project& p) {
                p.texts.clear();
                for (int i = 0; i < 4097; ++i) {
                    p.texts.append(textOn(qPrintable(QStringLiteral("t%1").arg(i)), 0, i, 1));
                }
            },
            false},
        {"256 text tracks", [](Project& p) { p.textTracks = QList<TrackState>(256); }, true},
        {"257 text tracks", [](Project& p) { p.textTracks = QList<TrackState>(257); }, false},
        {"muted text track", [](Project& p) { p.textTracks[0].muted = true; }, false},
        {"soloed text track", [](Project& p) { p.textTracks[0].solo = true; }, false},
        {"locked hidden text track",
            [](Project& p) {
                // Text lanes can be locked and hidden. Muting and solo are refused in the rows
                // above, since a text has no sound.
                p.textTracks[0].locked = true;
                p.textTracks[0].visible = false;
            },
            true},
        {"graphic and text on one lane",
            [](Project& p) {
                // The graphic starts at 5000, well after t0 ends at 2000. Time is no obstacle, so
                // the row tests the mix of kinds.
                TextClip graphic = textOn("g", 0, 5000, 100);
                graphic.subtitle = graphicSubtitle();
                p.texts.append(graphic);
            },
            false},
        {"graphic on a lane of its own",
            [](Project& p) {
                TextClip graphic = textOn("g", 1, 0, 100);
                graphic.subtitle = graphicSubtitle();
                // The new track makes lane 1 exist. Without it the graphic would lie past the last
                // text lane and be refused for that.
                p.textTracks.append(TrackState{});
                p.texts.append(graphic);
            },
            true},
        {"graphic without a kind",
            [](Project& p) {
                p.texts[0].subtitle = {{"graphic", QJsonObject{}}};
            },
            false},
        {"duplicate text id", [](Project& p) { p.texts.append(textOn("t0", 0, 5000, 100)); }, false},
        {"text id of 129", [](Project& p) { p.texts[0].id = repeated(129); }, false},
        {"text of 4000", [](Project& p) { p.texts[0].text = repeated(4000); }, true},
        {"text of 4001", [](Project& p) { p.texts[0].text = repeated(4001); }, false},
        {"blank text", [](Project& p) { p.texts[0].text = QStringLiteral(" \n "); }, false},
        {"text start -1", [](Project& p) { p.texts[0].startMs = -1; }, false},
        {"text start T", [](Project& p) { p.texts[0].startMs = T; }, true},
        {"text duration 0", [](Project& p) { p.texts[0].durationMs = 0; }, false},
        {"text duration T + 1", [](Project& p) { p.texts[0].durationMs = T + 1; }, false},
        {"text lane past the tracks", [](Project& p) { p.texts[0].lane = 1; }, false},
        {"font size 7.9", [](Project& p) { p.texts[0].fontSize = 7.9; }, false},
        {"font size 300", [](Project& p) { p.texts[0].fontSize = 300; }, true},
        {"font size 300.1", [](Project& p) { p.texts[0].fontSize = 300.1; }, false},
        {"font size NaN", [](Project& p) { p.texts[0].fontSize = nan; }, false},
        {"text x 32768", [](Project& p) { p.texts[0].transform.x = 32768; }, true},
        {"text x 32769", [](Project& p) { p.texts[0].transform.x = 32769; }, false},
        {"text rotation -361", [](Project& p) { p.texts[0].transform.rotation = -361; }, false},
        {"text scale 0.009", [](Project& p) { p.texts[0].transform.scaleY = 0.009; }, false},
        {"text radius is not checked", [](Project& p) { p.texts[0].transform.radius = -5; }, true},
        {"text group id of 129", [](Project& p) { p.texts[0].groupId = repeated(129); }, false},
        {"33 highlights", [](Project& p) { p.texts[0].highlights = QStringList(33, QStringLiteral("a")); }, false},
        {"empty highlight", [](Project& p) { p.texts[0].highlights = {QString()}; }, false},
        {"highlight of 81", [](Project& p) { p.texts[0].highlights = {repeated(81)}; }, false},
        {"highlight of 80", [](Project& p) { p.texts[0].highlights = {repeated(80)}; }, true},
        {"subtitle over 64000 bytes",
            [](Project& p) {
                // The 64000 characters alone reach the limit, and the key, quotes and braces of
                // the JSON text push it over.
                p.texts[0].subtitle = {{"note", repeated(64000)}};
            },
            false},
        {"overlapping texts", [](Project& p) { p.texts.append(textOn("t1", 0, 1999, 100)); }, false},
        {"touching texts listed first", [](Project& p) { p.texts.prepend(textOn("t1", 0, 2000, 100)); }, true},
    });
}

TEST(ProjectValidity, TrackOrder)
{
    // The inner lambda keeps its own copy of the list, because it runs long after the argument is
    // gone.
    const auto order = [](QList<TrackRef> entries) { return [entries](Project& p) { p.trackOrder = entries; }; };
    // In an entry, false means video and true means audio, followed by the lane. Video lanes have
    // to fall along the list and audio lanes have to rise, but the two kinds may be mixed freely.
    // The base project has two lanes of each kind, so video lane 2 is already past the end.
    std::vector<Mutation> mutations{
        {"duplicate video entry", order({{false, 1}, {false, 1}}), false},
        {"video lanes rising", order({{false, 0}, {false, 1}}), false},
        {"audio lanes falling", order({{true, 1}, {true, 0}}), false},
        {"interleaved kinds", order({{true, 0}, {false, 1}, {true, 1}, {false, 0}}), true},
        {"video lane past the count", order({{false, 2}}), false},
        {"negative audio lane", order({{true, -1}}), false},
    };
    // With at most 32 video and 32 audio lanes there can be no more than 64 different entries, so
    // 65 is one too many for any project.
    mutations.push_back({"65 entries",
        [](Project& p) {
            p.trackOrder = QList<TrackRef>(65, TrackRef{true, 0});
        },
        false});
    expectMutations(mutations);
}

TEST(ProjectValidity, LaneKinds)
{
    const QString filter = QStringLiteral("gradeFilterLayer");
    const QString adjustment = QStringLiteral("gradeAdjustmentLayer");
    // The filter flag counts only together with the adjustment flag. This is stricter than
    // trackKind, which reports a filter lane for the filter flag alone. Clip c1 is the only one on
    // lane 1, so its kind can change without a clash.
    expectMutations({
        {"filter layer without adjustment", [&](Project& p) { p.clips[1].transform.visual.insert(filter, true); },
            false},
        {"filter layer that adjusts",
            [&](Project& p) {
                p.clips[1].transform.visual.insert(filter, true);
                p.clips[1].transform.visual.insert(adjustment, true);
            },
            true},
        {"adjustment beside an ordinary clip",
            [&](Project& p) {
                // The layer starts at 5000, long after c1 ends at 2500, so it does not overlap. It
                // is refused because an adjustment layer and an ordinary clip share lane 1.
                Clip layer = clipOn("c2", 1, 5000, 0, 1000);
                layer.transform.visual.insert(adjustment, true);
                p.clips.append(layer);
            },
            false},
    });
}

TEST(ProjectValidity, CountsCanvasAndLanes)
{
    expectMutations({
        {"129 assets",
            [](Project& p) {
                // The base project brings three assets, so 126 more make 129 and the 125 of the
                // next row make exactly 128.
                for (int i = 0; i < 126; ++i) {
                    p.assets.append(assetOf(qPrintable(QStringLiteral("extra%1").arg(i)), 100, 10, 10));
                }
            },
            false},
        {"128 assets",
            [](Project& p) {
                for (int i = 0; i < 125; ++i) {
                    p.assets.append(assetOf(qPrintable(QStringLiteral("extra%1").arg(i)), 100, 10, 10));
                }
            },
            true},
        {"64 music clips",
            [](Project& p) {
                p.music.clear();
                for (int i = 0; i < 64; ++i) {
                    // Pieces of 10 ms placed 10 ms apart only touch each other, so the row tests
                    // the number of clips and not an overlap. The clip rows below use the same
                    // pattern.
                    p.music.append(musicOn(qPrintable(QStringLiteral("m%1").arg(i)), 0, i * 10, 10));
                }
            },
            true},
        {"128 main clips",
            [](Project& p) {
                p.clips.clear();
                for (int i = 0; i < 128; ++i) {
                    p.clips.append(clipOn(qPrintable(QStringLiteral("c%1").arg(i)), 0, i * 10, 0, 10));
                }
            },
            true},
        {"129 main clips",
            [](Project& p) {
                p.clips.clear();
                for (int i = 0; i < 129; ++i) {
                    // One clip above the limit of 128. Apart from the loop count it matches the
                    // accepted row before it.
                    p.clips.append(clipOn(qPrintable(QStringLiteral("c%1").arg(i)), 0, i * 10, 0, 10));
                }
            },
            false},
        {"65 music clips",
            [](Project& p) {
                p.music.clear();
                for (int i = 0; i < 65; ++i) {
                    p.music.append(musicOn(qPrintable(QStringLiteral("m%1").arg(i)), 0, i * 10, 10));
                }
            },
            false},
        {"original volume 0", [](Project& p) { p.originalVolume = 0; }, true},
        {"original volume 1.01", [](Project& p) { p.originalVolume = 1.01; }, false},
        {"original volume NaN", [](Project& p) { p.originalVolume = nan; }, false},
        {"canvas 1921 wide", [](Project& p) { p.canvasWidth = 1921; }, false},
        {"canvas 8194 wide", [](Project& p) { p.canvasWidth = 8194; }, false},
        {"canvas 0 x 0",
            [](Project& p) {
                // Zero is even, so the lower limit has to catch it. The other canvas rows show an
                // odd width refused at 1921, an even one too large at 8194, and 2 and 8192
                // accepted as the smallest and largest sides.
                p.canvasWidth = 0;
                p.canvasHeight = 0;
            },
            false},
        {"canvas 8192 x 8192",
            [](Project& p) {
                p.canvasWidth = 8192;
                p.canvasHeight = 8192;
            },
            true},
        {"canvas 2 x 2",
            [](Project& p) {
                p.canvasWidth = 2;
                p.canvasHeight = 2;
            },
            true},
        {"frame rate 1000", [](Project& p) { p.canvasFrameRate = 1000; }, true},
        {"frame rate 1000.5", [](Project& p) { p.canvasFrameRate = 1000.5; }, false},
        {"frame rate 0", [](Project& p) { p.canvasFrameRate = 0; }, false},
        {"frame rate NaN", [](Project& p) { p.canvasFrameRate = nan; }, false},
        {"primary lane past the lanes", [](Project& p) { p.primaryVideoLane = 2; }, false},
        {"primary lane -1", [](Project& p) { p.primaryVideoLane = -1; }, false},
        {"no audio lane", [](Project& p) { p.audioLaneCount = 0; }, false},
        {"33 audio lanes", [](Project& p) { p.audioLaneCount = 33; }, false},
        {"32 audio lanes", [](Project& p) { p.audioLaneCount = 32; }, true},
        {"33 video lanes", [](Project& p) { p.videoLaneCount = 33; }, false},
        {"32 video lanes", [](Project& p) { p.videoLaneCount = 32; }, true},
        {"state for video lane 0", [](Project& p) { p.videoLaneStates.insert(0, TrackState{}); }, false},
        {"state for video lane 2", [](Project& p) { p.videoLaneStates.insert(2, TrackState{}); }, false},
        {"state for video lane 1",
            [](Project& p) {
                // Lane 1 is the only video lane that may have an entry here. Lane 0 is refused in
                // this map because videoTrack holds its state, and the base project has no lane 2.
                p.videoLaneStates.insert(1, TrackState{true, false, true, true});
            },
            true},
        {"state for audio lane 2", [](Project& p) { p.audioLaneStates.insert(2, TrackState{}); }, false},
    });
}

TEST(ProjectValidity, Assets)
{
    // Most rows change assets[2], the still that no clip uses, so the answer comes from the
    // asset's own fields. Width and height may be 0, as for the song, but not negative.
    expectMutations({
        {"duplicate asset id", [](Project& p) { p.assets.append(assetOf("video", 100, 10, 10)); }, false},
        {"asset id of 129", [](Project& p) { p.assets.append(assetOf(qPrintable(repeated(129)), 100, 10, 10)); },
            false},
        {"empty asset path", [](Project& p) { p.assets[2].path.clear(); }, false},
        {"asset duration 0", [](Project& p) { p.assets[2].durationMs = 0; }, false},
        {"asset duration T", [](Project& p) { p.assets[2].durationMs = T; }, true},
        {"silent audio-only asset",
            [](Project& p) {
                // The asset is built in a lambda called on the spot, because two flags have to be
                // changed before it is added. An asset that is only sound must actually have
                // sound.
                p.assets.append([] {
                    Asset a = assetOf("mute", 100, 0, 0);
                    a.audioOnly = true;
                    a.hasAudio = false;
                    return a;
                }());
            },
            false},
        {"asset width 32769", [](Project& p) { p.assets[2].width = 32769; }, false},
        {"asset height -1", [](Project& p) { p.assets[2].height = -1; }, false},
        {"asset frame rate 0", [](Project& p) { p.assets[2].frameRate = 0; }, false},
        {"asset frame rate infinite",
            [](Project& p) { p.assets[2].frameRate = std::numeric_limits<double>::infinity(); }, false},
    });
}

TEST(ProjectValidity, MainClips)
{
    // Clip c0 shows 0..4000 of a video that lasts 10000, which explains the limit at 10000 and
    // 10001. A clip may share its id with an asset, because ids only need to differ within their
    // own list.
    expectMutations({
        {"missing asset", [](Project& p) { p.clips[0].assetId = QStringLiteral("gone"); }, false},
        {"audio-only asset", [](Project& p) { p.clips[0].assetId = QStringLiteral("song"); }, false},
        {"duplicate clip id", [](Project& p) { p.clips[1].id = QStringLiteral("c0"); }, false},
        {"clip id shared with an asset", [](Project& p) { p.clips[1].id = QStringLiteral("video"); }, true},
        {"empty clip id", [](Project& p) { p.clips[1].id.clear(); }, false},
        {"in equals out", [](Project& p) { p.clips[0].inMs = p.clips[0].outMs; }, false},
        {"in -1", [](Project& p) { p.clips[0].inMs = -1; }, false},
        {"out at the asset end", [](Project& p) { p.clips[0].outMs = 10000; }, true},
        {"out past the asset end", [](Project& p) { p.clips[0].outMs = 10001; }, false},
        {"still image far past its duration",
            [](Project& p) {
                p.clips[1].assetId = QStringLiteral("still");
                // The still's own duration is 5000, but a still picture can be shown for any time,
                // so the end of the media does not limit the out point.
                p.clips[1].outMs = 900000;
                p.clips[1].startMs = 5000;
            },
            true},
        {"lane past the lanes", [](Project& p) { p.clips[1].lane = 2; }, false},
        {"positioned start -1", [](Project& p) { p.clips[0].startMs = -1; }, false},
        {"sequential start -1",
            [](Project& p) {
                // Without positions the clips follow one another in list order, so -1 as "no
                // start" is fine. The same value is refused in the positioned row just above.
                p.positioned = false;
                p.clips[0].startMs = -1;
            },
            true},
        {"positioned start T", [](Project& p) { p.clips[0].startMs = T; }, true},
        {"volume 4", [](Project& p) { p.clips[0].volume = 4; }, true},
        {"volume 4.01", [](Project& p) { p.clips[0].volume = 4.01; }, false},
        {"volume NaN", [](Project& p) { p.clips[0].volume = nan; }, false},
        {"fades filling the clip",
            [](Project& p) {
                // The clip is 4000 ms long and 1500 + 2500 fills it exactly. The next row's 2501
                // makes the fades meet 1 ms too late.
                p.clips[0].fadeInMs = 1500;
                p.clips[0].fadeOutMs = 2500;
            },
            true},
        {"fades longer than the clip",
            [](Project& p) {
                p.clips[0].fadeInMs = 1500;
                p.clips[0].fadeOutMs = 2501;
            },
            false},
        {"negative fade-in", [](Project& p) { p.clips[0].fadeInMs = -1; }, false},
        {"33 fade envelopes",
            [](Project& p) {
                // The envelopes are fine one by one, so the row tests the limit of 32 per clip.
                p.clips[0].audioFades = QList<AudioFadeEnvelope>(33, AudioFadeEnvelope{0, 100, 0, 0});
            },
            false},
        {"scale 10 on a 16:9 picture", [](Project& p) { p.clips[0].transform.scaleX = 10; }, false},
        {"scale 4 by 4",
            [](Project& p) {
                // The video fills the 1920 x 1080 canvas, so four times its size is 7680 x 4320
                // and still below 8192 on both sides. A width scaled by 10 would be 19200, which
                // is refused above.
                p.clips[0].transform.scaleX = 4;
                p.clips[0].transform.scaleY = 4;
            },
            true},
        {"scale 0.009", [](Project& p) { p.clips[0].transform.scaleX = 0.009; }, false},
        {"x 8193", [](Project& p) { p.clips[0].transform.x = 8193; }, false},
        {"y -8192", [](Project& p) { p.clips[0].transform.y = -8192; }, true},
        {"y NaN", [](Project& p) { p.clips[0].transform.y = nan; }, false},
        {"rotation 3601", [](Project& p) { p.clips[0].transform.rotation = 3601; }, false},
        {"radius -1", [](Project& p) { p.clips[0].transform.radius = -1; }, false},
        {"radius 4096", [](Project& p) { p.clips[0].transform.radius = 4096; }, true},
    });
}

TEST(ProjectValidity, ScaledPictureStaysWithinRenderLimits)
{
    Project project = baseProject();
    project.canvasWidth = 8192;
    project.canvasHeight = 8192;
    // A square picture fills the square canvas exactly: 8192 on each side.
    project.assets[0].width = 1000;
    project.assets[0].height = 1000;
    EXPECT_TRUE(project.valid());
    // 8192 * 1.01 is about 8274, past the largest side that can be rendered. The limit applies to
    // the picture as placed on the canvas, not to the scale factor by itself.
    project.clips[0].transform.scaleX = 1.01;
    EXPECT_FALSE(project.valid());

    // A sound-only picture takes the canvas aspect.
    Project sized = baseProject();
    sized.assets[0].width = 0;
    sized.assets[0].height = 0;
    // Without a size of its own the picture is measured as the full canvas, 1920 wide. 1920 * 4.26
    // is about 8179 and passes, while 1920 * 4.27 is about 8198 and exceeds 8192.
    sized.clips[0].transform.scaleX = 4.26;
    EXPECT_TRUE(sized.valid());
    sized.clips[0].transform.scaleX = 4.27;
    EXPECT_FALSE(sized.valid());
}

TEST(ProjectValidity, PositionedClipsDoNotOverlapOnALane)
{
    // The new clip lasts 1000 ms on lane 1, where c1 covers 500..2500. Starting at 2500 it
    // touches, at 2499 it overlaps by 1 ms, and from 0 it reaches 1000 and runs into c1 from the
    // front.
    const auto second
        = [](qint64 start) { return [start](Project& p) { p.clips.append(clipOn("c2", 1, start, 0, 1000)); }; };
    expectMutations({
        {"touching on lane 1", second(2500), true},
        {"overlapping on lane 1", second(2499), false},
        {"overlapping from before", second(0), false},
        {"same span on another lane", [](Project& p) { p.clips.append(clipOn("c2", 0, 4000, 0, 1000)); }, true},
        {"overlap in sequential layout",
            [](Project& p) {
                p.clips.append(clipOn("c2", 1, 2499, 0, 1000));
                // Starts have no meaning in the sequential layout, so the same overlap is no
                // reason to refuse the project.
                p.positioned = false;
            },
            true},
    });
}

TEST(ProjectValidity, MusicClips)
{
    // Music needs an asset with sound, and the still has none. The overlap rows use m0, which ends
    // at 5000, and place the other clip both after and before it in the list, because the answer
    // must not depend on list order.
    expectMutations({
        {"music on a silent asset", [](Project& p) { p.music[0].assetId = QStringLiteral("still"); }, false},
        {"music on a missing asset", [](Project& p) { p.music[0].assetId = QStringLiteral("gone"); }, false},
        {"music lane past the lanes", [](Project& p) { p.music[1].lane = 2; }, false},
        {"duplicate music id", [](Project& p) { p.music[1].id = QStringLiteral("m0"); }, false},
        {"music id shared with a clip", [](Project& p) { p.music[1].id = QStringLiteral("c0"); }, true},
        {"music out past the asset", [](Project& p) { p.music[0].outMs = 20001; }, false},
        {"music in equals out", [](Project& p) { p.music[0].inMs = 5000; }, false},
        {"music start -1", [](Project& p) { p.music[0].startMs = -1; }, false},
        {"music start T", [](Project& p) { p.music[1].startMs = T; }, true},
        {"music start T + 1", [](Project& p) { p.music[1].startMs = T + 1; }, false},
        {"music volume 4.01", [](Project& p) { p.music[0].volume = 4.01; }, false},
        {"music fades too long",
            [](Project& p) {
                // Together 5001 ms of fades on a clip of 5000 ms, so 1 ms too much.
                p.music[0].fadeInMs = 3000;
                p.music[0].fadeOutMs = 2001;
            },
            false},
        {"music fade envelope without length",
            [](Project& p) {
                // An envelope must have a length of at least 1 ms, even if it holds no fades.
                p.music[0].audioFades = {AudioFadeEnvelope{0, 0, 0, 0}};
            },
            false},
        {"overlap by 1 ms listed later", [](Project& p) { p.music.append(musicOn("m2", 0, 4999, 100)); }, false},
        {"overlap by 1 ms listed first", [](Project& p) { p.music.prepend(musicOn("m2", 0, 4999, 100)); }, false},
        {"touching listed first", [](Project& p) { p.music.prepend(musicOn("m2", 0, 5000, 100)); }, true},
    });
}

TEST(ProjectValidity, FadeEnvelopes)
{
    // The four numbers of an envelope are its offset from the clip's start, its length, its
    // fade-in and its fade-out. The offset may be negative, because a clip cut out of a longer one
    // keeps an envelope that began before the cut. That is why it is checked from -T to T.
    struct Case {
        const char* name;
        QList<AudioFadeEnvelope> envelopes;
        bool valid;
    };
    const Case cases[] = {
        {"none", {}, true},
        {"32", QList<AudioFadeEnvelope>(32, AudioFadeEnvelope{0, 100, 10, 10}), true},
        {"33", QList<AudioFadeEnvelope>(33, AudioFadeEnvelope{0, 100, 10, 10}), false},
        {"fades fill the length", {{0, 1000, 600, 400}}, true},
        {"fades exceed the length", {{0, 1000, 600, 401}}, false},
        {"fade-in longer than the length", {{0, 1000, 1001, 0}}, false},
        {"offset -T", {{-T, 1000, 0, 0}}, true},
        {"offset -T - 1", {{-T - 1, 1000, 0, 0}}, false},
        {"offset T + 1", {{T + 1, 1000, 0, 0}}, false},
        {"length 0", {{0, 0, 0, 0}}, false},
        {"length T", {{0, T, 0, 0}}, true},
        {"length T + 1", {{0, T + 1, 0, 0}}, false},
        {"negative fade-in", {{0, 1000, -1, 0}}, false},
        {"negative fade-out", {{0, 1000, 0, -1}}, false},
        {"second envelope broken", {{0, 1000, 0, 0}, {0, 1000, 0, 1001}}, false},
    };
    for (const Case& c : cases) {
        // The function gets the whole list, since it also limits the number to 32. An error in a
        // later envelope counts as much as one in the first, which the last row covers with a
        // fade-out of 1001 in a length of 1000.
        EXPECT_EQ(validFades(c.envelopes), c.valid) << c.name;
    }
}

} // namespace
