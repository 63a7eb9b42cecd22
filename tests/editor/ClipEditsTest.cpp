/*
 * Checks the rules for changing ranges, splitting, repeating music and deleting, first as
 * functions on Project and Clip values, then through the controller with real selections and undo
 * history. The functions that delete or repeat return a new Project and leave their input alone,
 * while those that set a range or split change their argument. The controller tests open a project
 * through EditFixture, act as a user would and then compare the current project, the undo depth
 * and the reported errors. Many of them look for a refusal that leaves no undo step.
 */
#include "editor/Timeline/ClipEdits.h"
#include "EditorTestSupport.h"
#include "TimelineBuilder.h"

#include <functional>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

// With an asset given, the longer of the two frames counts: 25 fps needs 1000 / 25 = 40 ms even on
// a 30 fps canvas. A rate of 0 is left out of the comparison, so 29.97 alone gives 33.4, rounded
// up to 34.
TEST(ClipEdits, OneFrameUsesTheSlowerRate)
{
    struct Row {
        const char* name;
        double canvas;
        double asset;
        qint64 expected;
    };
    const Row rows[] = {{"canvas 30, asset 25", 30, 25, 40}, {"canvas 30, asset 60", 30, 60, 34},
        {"asset without a rate", 29.97, 0, 34}, {"same rates", 30, 30, 34}};
    for (const Row& row : rows) {
        Asset asset;
        asset.frameRate = row.asset;
        EXPECT_EQ(oneFrameMs(row.canvas, &asset), row.expected) << row.name;
    }
}

TEST(ClipEdits, RangeFitsTheSourceAndKeepsAFrame)
{
    Asset asset;
    asset.durationMs = 10000;
    asset.frameRate = 25;
    EXPECT_FALSE(rangeFits(asset, 0, 39, 30)) << "39 ms is under one 25 fps frame";
    EXPECT_TRUE(rangeFits(asset, 0, 40, 30));
    // The range has to lie inside the 10000 ms source: one millisecond before its start or past
    // its end is refused, not clamped.
    EXPECT_FALSE(rangeFits(asset, -1, 5000, 30));
    EXPECT_FALSE(rangeFits(asset, 0, 10001, 30));
    asset.frameRate = 0;
    EXPECT_FALSE(rangeFits(asset, 0, 33, 30)) << "a still in a 30 fps project needs 34 ms";
    EXPECT_TRUE(rangeFits(asset, 0, 34, 30));
    asset.durationMs = 20;
    // Here the frame rule gives way, since a 20 ms asset could otherwise not be used at all in a
    // 30 fps project.
    EXPECT_TRUE(rangeFits(asset, 0, 20, 30)) << "an asset shorter than a frame may be used whole";
}

TEST(ClipEdits, RangeKeepsEnvelopesOnTheMedia)
{
    Clip clip = makeClip(QStringLiteral("a"), 1000, 5000);
    clip.audioFades = {AudioFadeEnvelope{2000, 500, 100, 100}};
    Clip moved = clip;
    setClipRange(moved, 1500, 5000);
    // The in point moved 500 ms later, so the sound that was 2000 ms into the clip is now 1500 ms
    // in. Without the shift the envelope would land on other media.
    EXPECT_EQ(moved.audioFades[0].offset, 1500);
    clip.reversed = true;
    Clip reversedOut = clip;
    setClipRange(reversedOut, 1000, 4000);
    // A reversed clip starts playing at its out point, so moving that from 5000 to 4000 takes 1000
    // ms off the front, and 2000 becomes 1000.
    EXPECT_EQ(reversedOut.audioFades[0].offset, 1000) << "a reversed clip's out point moves the envelopes";
    Clip reversedIn = clip;
    setClipRange(reversedIn, 2000, 5000);
    // In a reversed clip the in point is where playback ends, so moving it shifts no offset.
    EXPECT_EQ(reversedIn.audioFades[0].offset, 2000);
}

TEST(ClipEdits, RangeFitsTheFadesIntoTheNewLength)
{
    struct Row {
        const char* name;
        qint64 in;
        qint64 out;
        qint64 fadeIn;
        qint64 fadeOut;
    };
    // The two fades together must stay at least 1 ms shorter than the clip. At 5000 ms the 3000 ms
    // fade-in stays and the fade-out gets 5000 - 3000 - 1 = 1999. At 2000 ms the fade-in itself is
    // cut to 1999 and nothing is left for the fade-out.
    const Row rows[] = {
        {"a longer range leaves the fades", 0, 10000, 3000, 4000},
        {"the fade-out gives way first", 0, 5000, 3000, 1999},
        {"shorter than the fade-in", 1000, 3000, 1999, 0},
        {"a later in point leaves less room for the fade-out", 2000, 8000, 3000, 2999},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Clip clip = makeClip(QStringLiteral("a"), 0, 8000);
        clip.fadeInMs = 3000;
        clip.fadeOutMs = 4000;
        setClipRange(clip, row.in, row.out);
        EXPECT_EQ(clip.fadeInMs, row.fadeIn);
        EXPECT_EQ(clip.fadeOutMs, row.fadeOut);
    }
}

TEST(ClipEdits, RepeatMusicFillsTheTimelineAndMovesTheFadeOut)
{
    Project project = projectWithClips(1);
    project.clips[0].outMs = 10000;
    project.assets[0].durationMs = 25000;
    project.clips[0].outMs = 25000;
    MusicClip music = musicClip(QStringLiteral("m"), QStringLiteral("asset-0"), 0, 10000);
    music.lane = 0;
    music.fadeOutMs = 8000;
    project.music = {music};
    // The music covers 0 to 10000 and the main clip ends at 25000, so a full copy goes to 10000
    // and a 5000 ms one to 20000. The fade-out moves from the first clip to the last copy so that
    // the sound fades at the end of the run and not in its middle.
    const MusicRepeatResult result = repeatMusicToEnd(project, 0);
    ASSERT_EQ(result.outcome, MusicRepeat::Repeated);
    const QList<MusicClip>& run = result.project.music;
    ASSERT_EQ(run.size(), 3);
    EXPECT_EQ(run[0].fadeOutMs, 0);
    EXPECT_EQ(run[1].startMs, 10000);
    EXPECT_EQ(run[1].outMs - run[1].inMs, 10000);
    EXPECT_EQ(run[2].startMs, 20000);
    EXPECT_EQ(run[2].outMs - run[2].inMs, 5000);
    EXPECT_EQ(run[2].fadeOutMs, 5000) << "capped at the copy's length";
    EXPECT_DOUBLE_EQ(run[2].volume, music.volume);

    // The first call left `project` as it was, with one music clip, so these cases can go on from
    // it by changing that clip's length.
    project.music[0].outMs = 25000;
    EXPECT_EQ(repeatMusicToEnd(project, 0).outcome, MusicRepeat::Covered);
    project.music[0].outMs = 1000;
    // Another clip that starts where "m" ends leaves no room for copies, which would overlap it.
    project.music.append(musicClip(QStringLiteral("later"), QStringLiteral("asset-0"), 1000, 1));
    project.music.last().lane = 0;
    EXPECT_EQ(repeatMusicToEnd(project, 0).outcome, MusicRepeat::NotLast);
    project.music.removeLast();
    project.music[0].outMs = 100;
    EXPECT_EQ(repeatMusicToEnd(project, 0).outcome, MusicRepeat::TooMany) << "250 copies would be needed";
}

TEST(ClipEdits, SplitKeepsAFrameOnEachSideAndMovesTheRightPart)
{
    Project project;
    project.assets = {Timeline::asset(QStringLiteral("asset"), 60000)};
    // Makes the clip's own startMs count, which the timeline positions below rely on.
    project.positioned = true;
    Clip clip = makeClip(QStringLiteral("asset"), 2000, 8000);
    clip.id = QStringLiteral("c");
    clip.startMs = 10000;
    clip.fadeInMs = 500;
    clip.fadeOutMs = 700;
    clip.audioFades = {AudioFadeEnvelope{3000, 200, 50, 50}};
    clip.transform.visual.insert(QStringLiteral("seamTransition"), QJsonObject{{QStringLiteral("style"), 1}});
    project.clips = {clip};
    EXPECT_FALSE(splitPoint(project, 0, 10000).has_value()) << "first millisecond";
    EXPECT_FALSE(splitPoint(project, 0, 10033).has_value());
    EXPECT_TRUE(splitPoint(project, 0, 10034).has_value()) << "34 ms at 30 fps";
    // The clip ends at 10000 + 6000 = 16000, so a cut at 15967 would leave 33 ms on the right, one
    // short of a frame.
    EXPECT_FALSE(splitPoint(project, 0, 15967).has_value());
    // Turns a timeline position into a source time: 12500 is 2500 ms into the clip, and 2000 +
    // 2500 = 4500.
    const std::optional<qint64> point = splitPoint(project, 0, 12500);
    ASSERT_EQ(point, 4500);
    // Takes the source time that splitPoint returned, not the playhead position.
    splitClip(project, 0, *point);
    ASSERT_EQ(project.clips.size(), 2);
    const Clip& left = project.clips[0];
    const Clip& right = project.clips[1];
    EXPECT_EQ(left.outMs, 4500);
    EXPECT_EQ(left.fadeInMs, 500);
    EXPECT_EQ(left.fadeOutMs, 0);
    // The seam belongs to the clip's left edge, which stays with the left piece. A copy on the
    // right piece would put a transition on the new cut.
    EXPECT_TRUE(left.transform.visual.contains(QStringLiteral("seamTransition")));
    EXPECT_NE(right.id, left.id);
    EXPECT_EQ(right.inMs, 4500);
    EXPECT_EQ(right.outMs, 8000);
    EXPECT_EQ(right.startMs, 12500);
    EXPECT_EQ(right.fadeInMs, 0);
    EXPECT_EQ(right.fadeOutMs, 700);
    // The right piece starts 2500 ms later, so 3000 becomes 500.
    EXPECT_EQ(right.audioFades[0].offset, 500);
    EXPECT_FALSE(right.transform.visual.contains(QStringLiteral("seamTransition")));
}

TEST(ClipEdits, SplitFitsEachPartsFadeToItsLength)
{
    Project project;
    project.assets = {Timeline::asset(QStringLiteral("asset"), 60000)};
    Clip clip = makeClip(QStringLiteral("asset"), 0, 6000);
    clip.fadeInMs = 3000;
    clip.fadeOutMs = 2500;
    project.clips = {clip};
    splitClip(project, 0, 1000);
    ASSERT_EQ(project.clips.size(), 2);
    EXPECT_EQ(project.clips[0].fadeInMs, 999) << "the left part is 1000 ms long";
    EXPECT_EQ(project.clips[0].fadeOutMs, 0);
    EXPECT_EQ(project.clips[1].fadeInMs, 0);
    EXPECT_EQ(project.clips[1].fadeOutMs, 2500) << "fits the 5000 ms right part as it is";
    // The right piece runs from 1000 to 6000 in the source, so a cut at source time 5000 leaves
    // 1000 ms at the end.
    splitClip(project, 1, 5000);
    EXPECT_EQ(project.clips[2].fadeOutMs, 999) << "the last 1000 ms cannot hold a 2500 ms fade-out";
}

TEST(ClipEdits, PrimaryTrackFollowsWhatADeletionLeaves)
{
    struct Row {
        const char* name;
        bool clips;
        bool music;
        bool before;
        bool after;
    };
    // The flag is forced when one kind is missing: true for music alone, false without any music.
    // When clips and music are both left, it keeps the value it had.
    const Row rows[] = {{"music only left", false, true, false, true}, {"nothing left", false, false, true, false},
        {"clips without music", true, false, true, false}, {"both left keeps it", true, true, true, true}};
    for (const Row& row : rows) {
        Project project = row.clips ? projectWithClips(1) : Project{};
        if (row.music)
            project.music.append(musicClip(QStringLiteral("m"), QStringLiteral("asset-0"), 0, 1000));
        project.primaryTrackAudio = row.before;
        settlePrimaryTrack(project);
        EXPECT_EQ(project.primaryTrackAudio, row.after) << row.name;
    }
}

TEST(ClipEdits, DeletionTakesTheSelectedRowsElseTheFocusedClip)
{
    struct Row {
        // Selected rows win over the focused indices. An index of -1 means that nothing of that
        // kind is focused.
        const char* name;
        Deletion selected;
        int focusedMusic;
        int focusedClip;
        std::optional<Deletion> expected;
    };
    const Row rows[] = {
        {"selected rows as they are", {{0, 2}, {0}, {QStringLiteral("t")}}, 0, 1, Deletion{{0, 2}, {0}, {"t"}}},
        {"a selected text alone", {{}, {}, {QStringLiteral("t")}}, -1, 1, Deletion{{}, {}, {"t"}}},
        {"no rows: the focused music clip", {}, 0, 1, Deletion{{}, {0}, {}}},
        {"no rows: the focused main clip", {}, -1, 1, Deletion{{1}, {}, {}}},
        {"a focused music clip past the list hides the focused clip", {}, 5, 1, std::nullopt},
        {"nothing focused", {}, -1, -1, std::nullopt},
        {"a focused clip past the list", {}, -1, 3, std::nullopt},
        {"a selected clip past the list", {{0, 3}, {}, {}}, -1, 0, std::nullopt},
        {"a selected music clip past the list", {{}, {1}, {}}, -1, 0, std::nullopt},
        {"a negative index", {{-1}, {}, {}}, -1, 0, std::nullopt},
    };
    Project project = projectWithClips(3);
    project.music = {musicClip(QStringLiteral("m"), QStringLiteral("asset-0"), 0, 1000)};
    for (const Row& row : rows) {
        const std::optional<Deletion> chosen = chosenDeletion(project, row.selected, row.focusedMusic, row.focusedClip);
        // Has to stop the test on a mismatch: if a row expected a deletion and got none, or the
        // reverse, reading the values below would access an empty optional.
        ASSERT_EQ(chosen.has_value(), row.expected.has_value()) << row.name;
        if (!chosen)
            continue;
        EXPECT_EQ(chosen->clips, row.expected->clips) << row.name;
        EXPECT_EQ(chosen->music, row.expected->music) << row.name;
        EXPECT_EQ(chosen->texts, row.expected->texts) << row.name;
    }
}

TEST(ClipEdits, LockedLanesHoldTheirItems)
{
    struct Row {
        const char* name;
        Deletion deletion;
        std::function<void(Project&)> lock;
        // True as soon as one listed item sits on a locked lane. Ids that match no text count as
        // not locked.
        bool touches;
    };
    const Row rows[] = {
        {"nothing locked", {{0}, {0}, {"t"}}, [](Project&) {}, false},
        {"a locked text lane among the rows", {{0}, {}, {"t"}}, [](Project& p) { p.textTracks[0].locked = true; },
            true},
        {"a locked text lane that holds no row", {{0}, {}, {}}, [](Project& p) { p.textTracks[0].locked = true; },
            false},
        {"an unknown text id", {{}, {}, {"gone"}}, [](Project& p) { p.textTracks[0].locked = true; }, false},
        {"a locked video track", {{0}, {}, {}}, [](Project& p) { p.videoTrack.locked = true; }, true},
        {"a locked audio track", {{}, {0}, {}}, [](Project& p) { p.audioTrack.locked = true; }, true},
        {"the audio lock spares main clips", {{0}, {}, {}}, [](Project& p) { p.audioTrack.locked = true; }, false},
    };
    for (const Row& row : rows) {
        Timeline timeline = Timeline().clip("v", 0, 0, 1000).audio("a", 0, 0, 1000).text("t", 0, 0, 1000);
        row.lock(timeline.project);
        EXPECT_EQ(deletionTouchesLockedLane(timeline.project, row.deletion), row.touches) << row.name;
    }
}

TEST(ClipEdits, DeletionPacksTheMainTrackAndSettlesThePrimaryTrack)
{
    // Main track v 0-4000, w 4000-8000, x 8000-12000; audio a 0-2000, b 2000-4000 on lane 0; text t.
    const Project project = Timeline()
                                .clip("v", 0, 0, 4000)
                                .clip("w", 0, 4000, 4000)
                                .clip("x", 0, 8000, 4000)
                                .audio("a", 0, 0, 2000)
                                .audio("b", 0, 2000, 2000)
                                .text("t", 0, 0, 1000)
                                .project;
    ASSERT_TRUE(project.valid());
    // The indices refer to the list as it was before the call. They come high to low here and low
    // to high in the next case, so removal must not depend on their order: taking 0 out first
    // would turn index 2 into a different clip or none.
    Project lastFirst = withoutItems(project, {{2, 0}, {1}, {"t"}});
    ASSERT_EQ(lastFirst.clips.size(), 1);
    EXPECT_EQ(lastFirst.clips[0].id, QStringLiteral("w"));
    EXPECT_EQ(lastFirst.clips[0].startMs, 0) << "the magnet closes the gap";
    ASSERT_EQ(lastFirst.music.size(), 1);
    EXPECT_EQ(lastFirst.music[0].id, QStringLiteral("a"));
    EXPECT_TRUE(lastFirst.texts.isEmpty());
    EXPECT_TRUE(lastFirst.textTracks.isEmpty()) << "the empty text lane goes";

    const Project musicOnly = withoutItems(project, {{0, 1, 2}, {}, {}});
    EXPECT_TRUE(musicOnly.clips.isEmpty());
    EXPECT_TRUE(musicOnly.primaryTrackAudio) << "the music is all the timeline holds";

    Project audioMain = project;
    audioMain.primaryTrackAudio = true;
    // With both music clips gone and the main clips still there, an audio primary track would have
    // nothing on it, so the flag is cleared.
    EXPECT_FALSE(withoutItems(audioMain, {{}, {0, 1}, {}}).primaryTrackAudio);
    const Project withoutA = withoutMusicClip(audioMain, 0);
    ASSERT_EQ(withoutA.music.size(), 1);
    EXPECT_EQ(withoutA.music[0].id, QStringLiteral("b"));
    EXPECT_TRUE(withoutA.primaryTrackAudio) << "music is left";
    // Deleting music leaves the main clips where they are; the packing concerns the main track.
    EXPECT_EQ(withoutA.clips, project.clips);
    const Project noMusic = withoutMusicClip(withoutA, 0);
    EXPECT_TRUE(noMusic.music.isEmpty());
    EXPECT_FALSE(noMusic.primaryTrackAudio) << "the audio main track goes with the last music clip";
    EXPECT_EQ(noMusic.clips.size(), 3);
}

TEST(ClipEdits, AppendedMusicFollowsTheLastMusicClip)
{
    Project project = projectWithClips(1);
    const Asset song = Timeline::asset(QStringLiteral("song"), 30000, true);
    // Builds the clip without adding it to the project, which is why the list can be filled by
    // hand below.
    const MusicClip first = appendedMusicClip(project, song);
    EXPECT_EQ(first.startMs, 0);
    EXPECT_EQ((QList<qint64>{first.inMs, first.outMs}), (QList<qint64>{0, 30000})) << "the whole song";
    EXPECT_DOUBLE_EQ(first.volume, 0.5);
    EXPECT_EQ(first.lane, 0);
    EXPECT_EQ(first.assetId, QStringLiteral("song"));
    project.music = {musicClip(QStringLiteral("late"), QStringLiteral("asset-0"), 5000, 2000),
        musicClip(QStringLiteral("early"), QStringLiteral("asset-0"), 0, 1000)};
    project.music[0].inMs = 500;
    const MusicClip next = appendedMusicClip(project, song);
    // "late" starts at 5000 and, with its in point at 500, is 2000 - 500 = 1500 ms long, so it
    // ends at 6500. "early" is last in the list but ends at 1000, and starting there would overlap
    // "late".
    EXPECT_EQ(next.startMs, 6500) << "after the clip that ends last, not the last in the list";
    EXPECT_NE(next.id, first.id);
}

// ---- Through the controller ----

// An editor that has opened `project` from its file, with the errors it reported.
struct EditFixture : OpenedEditor {
    QStringList errors;

    explicit EditFixture(const Project& project)
        : OpenedEditor(checked(project))
    {
        // Connected after the base class has opened the project, so the list holds the errors of
        // later actions. The lambda keeps a pointer to this fixture, which therefore must not be
        // copied or moved.
        QObject::connect(
            editor.get(), &EditorController::error, [this](const QString& message) { errors.append(message); });
    }
    // Hands its argument straight through, so that the check can run inside the base class's
    // initializer, before the project is opened.
    static const Project& checked(const Project& project)
    {
        EXPECT_TRUE(project.valid()) << "the loader refuses what is not a valid project";
        return project;
    }
};

// One main clip and one music clip of 3 s on audio lane 0.
Project clipAndMusic(qint64 musicLength = 3000)
{
    Project project = projectWithClips(1);
    project.music = {musicClip(QStringLiteral("m"), QStringLiteral("asset-0"), 0, musicLength)};
    project.music[0].lane = 0;
    return project;
}

TEST(ClipEditsController, SetRangeRowsAndOneUndoPoint)
{
    EditFixture f(projectWithClips(2));
    f->selectClip(0);
    SignalRecorder recorder(f.editor.get());
    f->setRange(0, 4000);
    EXPECT_EQ(recorder.count("changed"), 0) << "the same range changes nothing";
    f->setRange(0, 10001);
    // The asset is 10000 ms long, so an out point of 10001 is refused. The signal still fires,
    // which lets a view that shows the typed value go back to the stored one.
    EXPECT_EQ(recorder.count("changed"), 1) << "changed comes before the error";
    EXPECT_EQ(f.errors, QStringList{QStringLiteral("片段不能超出素材，并需保留至少约一帧。")});
    EXPECT_EQ(f.undoDepth(), 0);
    f->setRange(1000, 6000);
    EXPECT_EQ(f.undoDepth(), 1);
    EXPECT_EQ(f.current().clips[0].inMs, 1000);
    EXPECT_EQ(f.current().clips[0].outMs, 6000);

    // A locked video track keeps the range: the lock is the only step after it.
    f->toggleTrackControl(false, QStringLiteral("locked"));
    ASSERT_TRUE(f.current().videoTrack.locked);
    f->setRange(0, 2000);
    EXPECT_EQ(f.current().clips[0].inMs, 1000);
    // Step one was the accepted range and step two the lock.
    EXPECT_EQ(f.undoDepth(), 2);
}

TEST(ClipEditsController, BusyClipsKeepTheirComputedStart)
{
    // Lengthening clip 0 or moving it, or inserting before clip 1, would move busy clip 2.
    EditFixture f(projectWithClips(3));
    ASSERT_NE(f->beginClipOperation(QStringLiteral("clip-2"), false, QStringLiteral("lut"), {}), nullptr);
    f->selectClip(0);
    // Three clips of 4000 ms lie end to end, so the busy one starts at 8000. Making clip 0 1000 ms
    // longer would push it to 9000.
    f->setRange(0, 5000);
    f->selectClip(1);
    f->moveSelected(1);
    f->selectClip(0);
    f->selectAsset(0);
    ASSERT_EQ(f->selectedAssetIndex(), 0);
    f->insertSource();
    EXPECT_EQ(f.undoDepth(), 0);
    EXPECT_EQ(f.current().clips.size(), 3);
    EXPECT_EQ(f.current().clips[0].outMs, 4000);
    EXPECT_EQ(f.current().clips[1].id, QStringLiteral("clip-1"));
    // These refusals are silent: no error is reported, unlike an invalid range.
    EXPECT_EQ(f.errors, QStringList());
    // Appending after the busy clip leaves it where it is.
    f->selectClip(0);
    f->appendSource();
    EXPECT_EQ(f.current().clips.size(), 4);
    EXPECT_EQ(f.undoDepth(), 1);
}

TEST(ClipEditsController, SplitRefusesABusyClipUnderThePlayheadThatIsNotSelected)
{
    EditFixture f(projectWithClips(2));
    ASSERT_NE(f->beginClipOperation(QStringLiteral("clip-1"), false, QStringLiteral("lut"), {}), nullptr);
    f->selectClip(0);
    ASSERT_EQ(f->selectedClipIndexList(), QList<int>{0});
    // 6000 lies in clip-1, which is busy, while the selection is on clip 0. The split goes by the
    // playhead, so the busy check has to look at the clip found there.
    f->seekTimeline(6000);
    f->splitAtPlayhead();
    EXPECT_EQ(f.current().clips.size(), 2);
    EXPECT_EQ(f.undoDepth(), 0);
    f->seekTimeline(4000);
    f->splitAtPlayhead();
    EXPECT_EQ(f.current().clips.size(), 2) << "the first millisecond of the busy clip";
    // Clip 0 may be split although a busy clip follows it: the two halves together are as long as
    // before, so clip-1 keeps its start at 4000.
    f->seekTimeline(2000);
    f->splitAtPlayhead();
    EXPECT_EQ(f.current().clips.size(), 3);
    EXPECT_EQ(f.undoDepth(), 1);
    // The selection moves on to the right half.
    EXPECT_EQ(f->selectedClipIndex(), 1);
    EXPECT_EQ(f->statusText(), QStringLiteral("已分割片段"));
}

TEST(ClipEditsController, SplitAtTheClipEdgeOnlySetsTheStatus)
{
    EditFixture f(projectWithClips(1));
    f->seekTimeline(0);
    f->splitAtPlayhead();
    // A bad position sets a status text and no error, whereas the clip limit below is reported
    // through the error signal.
    EXPECT_EQ(f->statusText(), QStringLiteral("请在片段内部，两侧各保留至少约一帧后分割。"));
    EXPECT_EQ(f.undoDepth(), 0);

    EditFixture full(projectWithClips(128));
    // 2000 is well inside the first clip, so the limit is what stops this split: it would make a
    // 129th clip.
    full->seekTimeline(2000);
    full->splitAtPlayhead();
    EXPECT_EQ(full.errors, QStringList{QStringLiteral("最多支持 128 个片段。")});
    EXPECT_EQ(full.current().clips.size(), 128);
    EXPECT_EQ(full.undoDepth(), 0);
}

TEST(ClipEditsController, SplitHandsReversedClipsToTheSplitTool)
{
    Project project = projectWithClips(2);
    project.clips[0].reversed = true;
    EditFixture f(project);
    f->seekTimeline(2000);
    f->splitAtPlayhead();
    ASSERT_EQ(f->clips().size(), 3);
    // A forward clip ends with another status text in the tests above, so this one shows which
    // path the split took.
    EXPECT_EQ(f->statusText(), QStringLiteral("已分割素材")) << "the split tool's own outcome";
    EXPECT_TRUE(f->canUndo());
}

TEST(ClipEditsController, MoveSelectedSwapsNeighboursOnly)
{
    EditFixture f(projectWithClips(3));
    f->selectClip(2);
    // From the last of three clips, +1 and +2 both lead past the end, and neither records a step.
    f->moveSelected(1);
    f->moveSelected(2);
    EXPECT_EQ(f.undoDepth(), 0);
    f->moveSelected(-1);
    EXPECT_EQ(f.current().clips[1].id, QStringLiteral("clip-2"));
    // The selection follows the clip to its new place; left at 2, it would now point to the
    // neighbour it changed places with.
    EXPECT_EQ(f->selectedClipIndex(), 1);
    EXPECT_EQ(f->statusText(), QStringLiteral("已调整片段顺序"));
    EXPECT_EQ(f.undoDepth(), 1);

    // Clips placed at their own times have no order to swap.
    EditFixture positioned(Timeline().clip("a", 0, 0, 4000).clip("b", 0, 4000, 4000).project);
    positioned->selectClip(1);
    positioned->moveSelected(-1);
    EXPECT_EQ(positioned.current().clips[1].id, QStringLiteral("b"));
    EXPECT_EQ(positioned.undoDepth(), 0);
}

TEST(ClipEditsController, MusicEdits)
{
    EditFixture f(clipAndMusic());
    f->selectMusic(0);
    // Two fades of 2000 ms add up to 4000, more than the 3000 ms clip can hold.
    f->setMusic(0, 0, 3000, 1.0, 2000, 2000);
    EXPECT_EQ(
        f.errors, QStringList{QStringLiteral("配乐区间或音量无效；片段不能重叠，淡入与淡出总长不能超过片段时长。")});
    EXPECT_EQ(f.undoDepth(), 0);
    f->setMusic(0, 0, 3000, 1.0, 0, 0);
    EXPECT_EQ(f.undoDepth(), 0) << "nothing changed";
    f->moveMusic(0, 500);
    EXPECT_EQ(f.current().music[0].startMs, 500);
    EXPECT_EQ(f.undoDepth(), 1);
    EXPECT_EQ(f->statusText(), QStringLiteral("配乐设置已更新"));

    // A busy music clip is selected by moveMusic and left alone; no step is recorded, as
    // undo shows once the job has ended (while it runs, undo may not move the clip).
    const std::shared_ptr<ClipOperation> job
        = f->beginClipOperation(QStringLiteral("m"), true, QStringLiteral("vocals"), {});
    ASSERT_NE(job, nullptr);
    // Takes the selection away from the music clip first, so that finding it selected afterwards
    // proves that moveMusic did it.
    f->selectClip(0);
    ASSERT_EQ(f->selectedMusicIndex(), -1);
    f->moveMusic(0, 900);
    EXPECT_EQ(f->selectedMusicIndex(), 0);
    EXPECT_EQ(f.current().music[0].startMs, 500);
    EXPECT_FALSE(f->canUndo());
    f->finishClipOperation(job, {}, false);
    // The one step is the earlier move to 500. Ending the job without a result adds none.
    EXPECT_EQ(f.undoDepth(), 1);
}

TEST(ClipEditsController, DeletingTheOnlyMusicClipClearsThePrimaryAudioTrack)
{
    // A loaded project never has an audio main track: music added to an empty timeline makes one.
    Project project = projectWithClips(1);
    project.clips.clear();
    project.assets.append(Timeline::asset(QStringLiteral("song"), 3000, true));
    EditFixture f(project);
    f->selectAsset(1);
    // The order matters: the song goes into an empty timeline, which makes audio the primary
    // track, and the video clip added next leaves that as it is. Appending the video first would
    // not create the state this test needs.
    f->appendSource();
    f->selectAsset(0);
    f->appendSource();
    ASSERT_EQ(f.current().clips.size(), 1);
    ASSERT_EQ(f.current().music.size(), 1);
    ASSERT_TRUE(f.current().primaryTrackAudio);
    f->selectMusic(0);
    f->deleteMusic();
    EXPECT_TRUE(f.current().music.isEmpty());
    EXPECT_FALSE(f.current().primaryTrackAudio);
    // Two appended assets and one deletion.
    EXPECT_EQ(f.undoDepth(), 3);
    EXPECT_EQ(f->statusText(), QStringLiteral("配乐片段已删除"));
}

TEST(ClipEditsController, RepeatToEndRecordsOneUndoPoint)
{
    Project project = clipAndMusic(10000);
    project.assets[0].durationMs = 25000;
    project.clips[0].outMs = 25000;
    EditFixture f(project);
    f->selectMusic(0);
    f->repeatMusicToEnd();
    EXPECT_EQ(f.current().music.size(), 3);
    EXPECT_EQ(f.undoDepth(), 1);
    // The selection jumps to the last copy, which ends at 25000. Repeating again then finds the
    // timeline covered and changes nothing but the status.
    EXPECT_EQ(f->selectedMusicIndex(), 2);
    f->repeatMusicToEnd();
    EXPECT_EQ(f->statusText(), QStringLiteral("配乐已覆盖到片尾。"));
    EXPECT_EQ(f.undoDepth(), 1);
}

TEST(ClipEditsController, DeleteSelectedRows)
{
    // Without a selected row the focused clip goes, then the selection becomes what restoreSelection makes of it.
    EditFixture f(projectWithClips(5));
    f->selectClip(2);
    // Clears the selected rows but not the focus, which stays on index 2. This is the state in
    // which the deletion falls back to the focused clip.
    f->clearClipSelection();
    ASSERT_TRUE(f->selectedClipIndexList().isEmpty());
    ASSERT_EQ(f->selectedClipIndex(), 2);
    f->deleteSelected();
    EXPECT_EQ(f.current().clips.size(), 4);
    EXPECT_EQ(f.current().clips[2].id, QStringLiteral("clip-3"));
    EXPECT_EQ(f->selectedClipIndex(), 2);
    EXPECT_EQ(f.undoDepth(), 1);

    // Two at once leave the first clip selected.
    f->selectIndices({1, 3}, {});
    f->deleteSelected();
    EXPECT_EQ(f.current().clips.size(), 2);
    EXPECT_EQ(f->selectedClipIndex(), 0);
    EXPECT_EQ(f->statusText(), QStringLiteral("已删除选中素材"));
    EXPECT_EQ(f.undoDepth(), 2);

    // A locked text lane among the selection deletes nothing at all.
    Project project = projectWithClips(2);
    TextClip text;
    text.id = QStringLiteral("t");
    text.text = QStringLiteral("t");
    text.durationMs = 1000;
    text.fontSize = 48;
    project.texts = {text};
    project.textTracks = {TrackState{true, true, false, false}};
    EditFixture locked(project);
    locked->selectIndices({0}, {}, {QStringLiteral("t")});
    // Makes sure that the main clip really is selected, so that its survival below is due to the
    // locked text lane and not to an empty selection.
    ASSERT_EQ(locked->selectedClipIndexList(), QList<int>{0});
    locked->deleteSelected();
    EXPECT_EQ(locked.current().clips.size(), 2);
    EXPECT_EQ(locked.current().texts.size(), 1);
    EXPECT_EQ(locked.undoDepth(), 0);
}

TEST(ClipEditsController, AddSelectedAssetRows)
{
    Project project = projectWithClips(3);
    const Asset song = Timeline::asset(QStringLiteral("song"), 30000, true);
    project.assets.append(song);
    project.clips.clear();
    EditFixture f(project);
    // The song was added after three video assets, so its index is 3.
    f->selectAsset(3);
    f->appendSource();
    ASSERT_EQ(f.current().music.size(), 1);
    EXPECT_EQ(f.current().music[0].startMs, 0);
    EXPECT_DOUBLE_EQ(f.current().music[0].volume, 0.5);
    EXPECT_TRUE(f.current().primaryTrackAudio);
    EXPECT_EQ(f->statusText(), QStringLiteral("配乐已追加到音频轨"));

    f->selectAsset(0);
    f->appendSource();
    f->appendSource();
    f->appendSource();
    // Selecting the clip selects its asset too; the library choice comes after.
    f->selectClip(1);
    f->selectAsset(1);
    f->insertSource();
    ASSERT_EQ(f.current().clips.size(), 4);
    // The new clip goes right after the selected one: clip 1 is selected, so it lands at index 2
    // and becomes the selection.
    EXPECT_EQ(f.current().clips[2].assetId, QStringLiteral("asset-1"));
    EXPECT_EQ(f->selectedClipIndex(), 2);
    // One step for the song, three for the appended clips and one for the insertion.
    EXPECT_EQ(f.undoDepth(), 5);

    // The limits refuse whatever the asset's kind.
    EditFixture fullClips(projectWithClips(128));
    fullClips->selectAsset(0);
    fullClips->appendSource();
    EXPECT_EQ(fullClips.errors, QStringList{QStringLiteral("最多支持 128 个片段。")});
    EXPECT_EQ(fullClips.undoDepth(), 0);

    Project music = projectWithClips(1);
    music.clips.clear();
    music.assets.append(song);
    for (int i = 0; i < 64; ++i) {
        // Pieces of 100 ms placed every 100 ms touch without overlapping, which keeps a lane of 64
        // clips valid to open.
        music.music.append(musicClip(QStringLiteral("m%1").arg(i), QStringLiteral("song"), i * 100, 100));
        music.music.last().lane = 0;
    }
    EditFixture fullMusic(music);
    fullMusic->selectAsset(1);
    ASSERT_EQ(fullMusic->selectedAssetIndex(), 1);
    fullMusic->appendSource();
    EXPECT_EQ(fullMusic.errors, QStringList{QStringLiteral("最多支持 64 个配乐片段。")});
    EXPECT_EQ(fullMusic.current().music.size(), 64);
    EXPECT_EQ(fullMusic.undoDepth(), 0);
}

} // namespace
