/*
 * Drives beauty retouching through an opened editor and checks what ends up in the project, the
 * undo history, the signals and the user's settings. Most tests write a small tracked result to
 * disk, open a one-clip project that points at it, then select targets, change them and read the
 * clip's `beautyObjects` JSON back. Two tests go below the editor and query one target cache
 * directly, since its kept lists must follow project, revision and selection. Preset tests share
 * the process-wide settings, so they clear them before and after their work. Makeup cards are
 * checked without an editor, by decoding their images.
 */
#include "editor/People/BeautyEditing.h"
#include "../render/BeautyFixtures.h"
#include "EditorTestSupport.h"
#include "FakeVisionRoot.h"
#include "SilentOutput.h"
#include "app/UserLibraries.h"
#include "editor/People/BeautyPresets.h"
#include "model/settings/Speed.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace tesk {
namespace {

// Matches the 640 x 360 picture size of the project's asset. Face and body boxes are given in
// these pixels and come back as fractions of the frame.
const QSizeF kFrame(640, 360);

// Two faces ("f1" left, "f2" right) and one body ("b") in a tracked result of [0, 500) ms of
// the clip's media: the focus frame and tracking frames 1 to 4 at 10 frames a second.
class TrackedVision : public beautytest::TrackedVision {
public:
    // `frames()` runs before the base class is built, which is why it is static and touches no
    // member.
    TrackedVision()
        : beautytest::TrackedVision(10, 500, frames())
    {
    }

private:
    static QList<std::pair<int, QJsonObject>> frames()
    {
        // One record serves the five frames, so nothing moves and a test gets the same boxes
        // wherever the playhead stands in the tracked range.
        const QJsonObject record{
            {"faces",
                QJsonArray{beautytest::faceIn(QRectF(64, 36, 128, 144), kFrame, QStringLiteral("f1")),
                    beautytest::faceIn(QRectF(448, 36, 128, 144), kFrame, QStringLiteral("f2"))}},
            {"bodies", QJsonArray{beautytest::bodyIn(QRectF(200, 40, 240, 300), kFrame, {})}}};
        QList<std::pair<int, QJsonObject>> frames;
        for (int k = 0; k <= 4; ++k)
            frames.append({k, record});
        return frames;
    }
};

// Clip "c" of a 1 s video shows the tracked result from the timeline's start.
Project beautyProject(const QString& folder, bool bodies)
{
    // The media lasts 1000 ms but the tracked result covers 500 ms. That leaves a stretch where
    // the clip shows and nothing is tracked, which several tests use.
    Project project = test::exportCanvas();
    project.assets << test::TestAsset(QStringLiteral("cam"), QStringLiteral("/media/cam.mp4"))
                          .lasting(1000)
                          .picture(640, 360)
                          .rate(10);
    Clip clip = test::mainClip(QStringLiteral("cam"), 0, 1000, -1);
    // A fixed id lets tests name the clip when they start an operation on it or ask whether it is
    // busy.
    clip.id = QStringLiteral("c");
    clip.transform.visual = QJsonObject{{"beautyEnabled", true}, {"bodyEnabled", bodies}, {"visionData", folder}};
    project.clips << clip;
    return project;
}

// Settings of the user shared by the tests of one process: the preset cards start afresh.
void forgetPresets()
{
    // Both stores must go. With just the cards removed, cards in the older `beautyPresets` form
    // would still be read and show up in the next test.
    QSettings settings;
    settings.remove(QStringLiteral("beautyPresetCards"));
    settings.remove(QStringLiteral("beautyPresets"));
}

// An editor opened on the project with the playhead over tracked media and the clip selected, the
// state the beauty calls in these tests start from. Its helpers read targets through the editor's
// variant lists, but stored values straight from the project, so a test can compare what is shown
// with what is saved.
struct BeautyEditor : OpenedEditor {
    explicit BeautyEditor(const QString& folder, bool bodies = true)
        : BeautyEditor(beautyProject(folder, bodies))
    {
    }
    explicit BeautyEditor(const Project& project)
        : OpenedEditor(project, true, test::silentOutput())
    {
        // 200 ms at 10 frames a second is tracking frame 2, well inside the range [0, 500).
        editor->seekTimeline(200);
        editor->selectIndices({0}, {}, {});
    }
    // Keeps the order of the editor's list, so comparisons also check that faces come before
    // bodies.
    QStringList targetIds() const
    {
        QStringList ids;
        for (const QVariant& entry : editor->beautyTargets())
            ids.append(entry.toMap().value("kind").toString() + ":" + entry.toMap().value("id").toString());
        return ids;
    }
    // Drops the kind, which is enough because the fixture's ids f1, f2 and b differ between kinds.
    QStringList selected() const
    {
        QStringList ids;
        for (const QVariant& entry : editor->beautyTargets()) {
            if (entry.toMap().value("selected").toBool())
                ids.append(entry.toMap().value("id").toString());
        }
        return ids;
    }
    // A clip without `beautyObjects` gives an empty object, and so does `member` for an untouched
    // target. Comparisons then fail with a readable difference instead of stopping the test.
    QJsonObject objects() const { return current().clips.at(0).transform.visual.value("beautyObjects").toObject(); }
    QJsonObject member(const char* id) const { return objects().value(QLatin1String(id)).toObject(); }
    // The first call is a plain click that replaces the selection, the second adds to it. Swapping
    // the flags would leave one face selected. ASSERT_TRUE returns from the function it stands in,
    // so this one has to return void.
    void selectFaces()
    {
        ASSERT_TRUE(editor->selectBeautyObject(QStringLiteral("f1")));
        ASSERT_TRUE(editor->selectBeautyObject(QStringLiteral("f2"), true));
    }
};

// Walks the playhead through tracked, untracked and empty time, then edits the clip, to show that
// the list depends on the moment and on the clip's settings.
TEST(BeautyTargets, TheTrackedFacesAndBodiesAtThePlayheadAreListed)
{
    TrackedVision vision;
    BeautyEditor editor(vision.path());
    EXPECT_EQ(editor.targetIds(), (QStringList{"faces:f1", "faces:f2", "bodies:b"}));
    const QVariantMap first = editor->beautyTargets().at(0).toMap();
    // The keys of a QVariantMap come out sorted, hence the alphabetical order. The comparison is
    // exact, so a new key in the entry has to be added here too.
    EXPECT_EQ(first.keys(), (QStringList{"bbox", "id", "kind", "regions", "selected"}));
    const QVariantList box = first.value("bbox").toList();
    ASSERT_EQ(box.size(), 4);
    // The box holds fractions of the frame: left is 64 / 640 = 0.1, and the third number is the
    // width, 128 / 640 = 0.2, not the right edge, which would be 0.3.
    EXPECT_DOUBLE_EQ(box.at(0).toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(box.at(2).toDouble(), 0.2);
    const QVariantMap regions = first.value("regions").toMap();
    for (const char* region : {"outline", "eyes", "brows", "nose", "mouth"})
        EXPECT_FALSE(regions.value(QLatin1String(region)).toList().isEmpty()) << region;
    // Entry 2 is the body. It has an outline to draw but none of the facial regions.
    EXPECT_TRUE(editor->beautyTargets().at(2).toMap().value("regions").toMap().contains("outline"));
    EXPECT_FALSE(editor->beautyTargets().at(2).toMap().value("regions").toMap().contains("eyes"));

    // Past the tracked range, and past the clip, nothing is found.
    editor->seekTimeline(700);
    // 700 ms is still on the 1000 ms clip but past the 500 ms of tracking; 1500 ms is past the
    // clip itself.
    EXPECT_TRUE(editor->beautyTargets().isEmpty());
    editor->seekTimeline(1500);
    EXPECT_TRUE(editor->beautyTargets().isEmpty());

    // An edit of the clip and its undo change the list at once.
    editor->seekTimeline(200);
    // The playhead stays at 200 ms during the edit and the undo, so a list kept by time alone
    // would be stale in both checks below.
    ASSERT_TRUE(editor->enableBeauty(QStringLiteral("body"), false));
    EXPECT_EQ(editor.targetIds(), (QStringList{"faces:f1", "faces:f2"}));
    editor->undo();
    EXPECT_EQ(editor.targetIds(), (QStringList{"faces:f1", "faces:f2", "bodies:b"}));

    // Bodies are targets only while body retouching is on.
    TrackedVision faceOnly;
    // The result on disk still records body "b". The clip's setting alone hides it, and a hidden
    // target cannot be selected by its id either.
    BeautyEditor faces(faceOnly.path(), false);
    EXPECT_EQ(faces.targetIds(), (QStringList{"faces:f1", "faces:f2"}));
    EXPECT_FALSE(faces->selectBeautyObject(QStringLiteral("b"), false, QStringLiteral("bodies")));
}

// The ids of a cache's list for clip `index` at 200 ms, as kind ":" id, a "*" after a selected one.
QStringList listed(beauty::TargetCache& cache, const Project& project, int index = 0, int revision = 0,
    const QStringList& selection = {})
{
    // Time is fixed at 200 ms, so a difference between two calls comes from the project, the
    // index, the revision or the selection. The star makes list and flags comparable in one step.
    QStringList ids;
    for (const QVariant& entry : cache.entries(project, index, 200, revision, selection)) {
        const QVariantMap map = entry.toMap();
        ids.append(map.value("kind").toString() + ":" + map.value("id").toString()
            + (map.value("selected").toBool() ? "*" : ""));
    }
    return ids;
}

// Each row changes one aspect of the clip or its surroundings and states the list that must
// result. The rows share one cache, so an answer left over from the unedited project would show as
// a wrong list.
TEST(BeautyTargets, TheKeptListsFollowEveryChangeOfTheClipAndItsResult)
{
    TrackedVision vision;
    const QSizeF frame = kFrame;
    // A second result with one face of a different id and no body: "g" in a list proves that the
    // other folder was read. Frame 2 is the one shown at 200 ms.
    const QJsonObject others{
        {"faces", QJsonArray{beautytest::faceIn(QRectF(64, 36, 128, 144), frame, "g")}}, {"bodies", QJsonArray()}};
    beautytest::TrackedVision other(10, 500, {{0, others}, {2, others}});
    const Project original = beautyProject(vision.path(), true);
    const QStringList all{"faces:f1", "faces:f2", "bodies:b"};
    // Builds an edit that sets one visual key. Key and value are captured by copy because the
    // returned function runs later, in the loop over the rows.
    const auto visual = [](const char* key, const QJsonValue& value) {
        return [key, value](Project& project) { project.clips[0].transform.visual.insert(QLatin1String(key), value); };
    };
    // At rate 4 the playhead at 200 ms shows media at 200 x 4 = 800 ms, past the tracked 500 ms,
    // so the list is empty wherever this curve takes effect.
    QJsonObject fast = speedDefaults();
    fast.insert("rate", 4);
    fast.insert("sourceIn", 0);
    fast.insert("sourceOut", 1000);
    // Same numbers as `fast` with the live flag added. Together the two show that a curve in
    // `timing` moves the media time when it is live and is passed over when it is not.
    QJsonObject live = fast;
    live.insert("live", true);
    // `index` is the clip to look up after the edit. It differs from 0 where the edit puts another
    // clip in front.
    struct Case {
        const char* why;
        std::function<void(Project&)> edit;
        QStringList expected;
        int index = 0;
    };
    // The time rows all push the shown media past 500 ms: trimmed by 400, the playhead shows 400 +
    // 200 = 600 ms; reversed, it shows about 1000 - 200 = 800 ms. The last row changes values that
    // play no part in finding targets, so the list has to stay whole.
    const Case cases[] = {
        {"body retouching switched off", visual("bodyEnabled", false), {"faces:f1", "faces:f2"}},
        {"face retouching switched off", visual("beautyEnabled", false), {"bodies:b"}},
        {"both switched off",
            [&](Project& project) {
                // Each call builds an edit and applies it at once, so both switches are off in the
                // same project.
                visual("beautyEnabled", false)(project);
                visual("bodyEnabled", false)(project);
            },
            {}},
        {"another result folder", visual("visionData", other.path()), {"faces:g"}},
        {"the clip switched off", [](Project& project) { project.clips[0].enabled = false; }, {}},
        {"its lane hidden", [](Project& project) { project.videoTrack.visible = false; }, {}},
        {"trimmed to show media past the tracked range", [](Project& project) { project.clips[0].inMs = 400; }, {}},
        {"reversed to show media past the tracked range", [](Project& project) { project.clips[0].reversed = true; },
            {}},
        {"sped up by its live speed curve", [&](Project& project) { project.clips[0].timing = live; }, {}},
        {"sped up by its source time map", visual("sourceTimeMap", fast), {}},
        {"a settled speed curve that is not live", [&](Project& project) { project.clips[0].timing = fast; }, all},
        {"a clip before it that takes the playhead",
            [](Project& project) {
                // The 400 ms clip covers the playhead at 200 ms, and "c" moves to index 1 with a
                // later start. It is asked for by its new index and is not under the playhead any
                // more.
                Clip before = test::mainClip(QStringLiteral("cam"), 0, 400, -1);
                project.clips.prepend(before);
            },
            {}, 1},
        {"only its retouching values changed", visual("beautyObjects", QJsonObject{{"f1", QJsonObject()}}), all},
    };
    beauty::TargetCache cache;
    for (const Case& row : cases) {
        // Fills the cache with the unedited list before each row. Without this step there would be
        // nothing stale to return and the next check would prove little. The third check covers
        // the way back, as an undo would take it.
        ASSERT_EQ(listed(cache, original), all) << row.why;
        Project edited = original;
        row.edit(edited);
        EXPECT_EQ(listed(cache, edited, row.index), row.expected) << row.why;
        EXPECT_EQ(listed(cache, original), all) << row.why << ", and back";
    }

    // Equal settings in a document of their own read like the first.
    Project copied = original;
    // The round trip through text gives an equal object with storage of its own, so the answer
    // must not hang on the two projects sharing data.
    copied.clips[0].transform.visual
        = QJsonDocument::fromJson(QJsonDocument(original.clips[0].transform.visual).toJson()).object();
    EXPECT_EQ(listed(cache, copied), all);
    EXPECT_TRUE(cache.entries(original, 3, 200, 0, {}).isEmpty()) << "no such clip";
}

// Project, clip, time and revision stay the same between the calls; the selection alone changes.
// Kept entries must therefore not carry flags over from an earlier call.
TEST(BeautyTargets, TheFlagsFollowTheSelectionAtAKeptPlayhead)
{
    TrackedVision vision;
    const Project project = beautyProject(vision.path(), true);
    beauty::TargetCache cache;
    const auto flagged = [&](const QStringList& selection) { return listed(cache, project, 0, 0, selection); };
    EXPECT_EQ(flagged({"faces:f1"}), (QStringList{"faces:f1*", "faces:f2", "bodies:b"}));
    // The same question again, this time with a list already kept for it.
    EXPECT_EQ(flagged({"faces:f1"}), (QStringList{"faces:f1*", "faces:f2", "bodies:b"}));
    EXPECT_EQ(flagged({"faces:f2", "bodies:b"}), (QStringList{"faces:f1", "faces:f2*", "bodies:b*"}));
    // Selection entries are matched whole, kind and id together. "faces:f" is a prefix of a real
    // entry and "faces:f10" starts with one, so a prefix or substring match would wrongly flag f1.
    EXPECT_EQ(
        flagged({"bodies:f1", "faces:", "faces:f", "faces:f10"}), (QStringList{"faces:f1", "faces:f2", "bodies:b"}))
        << "an id of the other kind, or a near one, selects nothing";
    EXPECT_EQ(flagged({}), (QStringList{"faces:f1", "faces:f2", "bodies:b"}));
}

// A result still growing: the tracking frame at 200 ms is written after the first read, and
// the list is read again once the tracking revision says so.
TEST(BeautyTargets, AGrowingResultIsReadAgainAtTheNextTrackingRevision)
{
    QTemporaryDir root;
    const QString folder = root.filePath("live");
    // Creates the result folder and its `track` subfolder in one call; the files below are written
    // into both.
    ASSERT_TRUE(QDir().mkpath(folder + "/track"));
    // Frame number is time x fps / 1000, so the playhead at 200 ms needs frame 200 x 10 / 1000 =
    // 2, the file `0000002.dat` under `track`. Frame 0 is the focus frame and lies in the folder
    // itself.
    const QJsonObject tracking{{"fps", 10}, {"start", 0}, {"end", 500}, {"focusIndex", 0}};
    beautytest::writeFile(folder + "/manifest.live.json",
        QJsonDocument(QJsonObject{{"count", 1}, {"start", 0}, {"fps", 10}, {"tracking", tracking}}).toJson());
    // Records are compact JSON packed by qCompress. The face id is the one thing that differs, so
    // a listed id tells which file was read.
    const auto record = [](const char* id) {
        return qCompress(
            QJsonDocument(QJsonObject{{"faces", QJsonArray{beautytest::faceIn(QRectF(64, 36, 128, 144), kFrame, id)}}})
                .toJson(QJsonDocument::Compact));
    };
    beautytest::writeFile(folder + "/0000000.dat", record("early"));
    const Project project = beautyProject(folder, true);
    beauty::TargetCache cache;
    // The focus frame exists, yet its face "early" must not stand in for the missing frame 2.
    EXPECT_TRUE(listed(cache, project, 0, 1).isEmpty()) << "the tracking frame is not there yet";

    beautytest::writeFile(folder + "/track/0000002.dat", record("late"));
    // The file is on disk now, but the revision is still 1. An empty answer is kept like a full
    // one, which spares a disk read each time the list is asked for.
    EXPECT_TRUE(listed(cache, project, 0, 1).isEmpty()) << "kept until the revision moves";
    EXPECT_EQ(listed(cache, project, 0, 2), QStringList{"faces:late"});
}

// Follows one selection through plain clicks, Ctrl clicks and refusals, counting the announcements
// on the way.
TEST(BeautyTargets, ClicksSelectAndCtrlAddsOrRemoves)
{
    TrackedVision vision;
    BeautyEditor editor(vision.path());
    QSignalSpy announced(editor.editor.get(), &EditorController::playerSelectionChanged);

    EXPECT_TRUE(editor->selectBeautyObject(QStringLiteral("f1")));
    EXPECT_TRUE(editor->selectBeautyObject(QStringLiteral("f1")));
    EXPECT_EQ(editor.selected(), QStringList{"f1"}) << "a plain click keeps the one target";
    EXPECT_TRUE(editor->selectBeautyObject(QStringLiteral("f2"), true));
    EXPECT_EQ(editor.selected(), (QStringList{"f1", "f2"}));
    EXPECT_TRUE(editor->selectBeautyObject(QStringLiteral("f1"), true));
    EXPECT_EQ(editor.selected(), QStringList{"f2"}) << "Ctrl on a selected target removes it";
    // Adding a body leaves the selected face in place: one selection can hold both kinds, and
    // `selectedBeautyIds` splits them.
    EXPECT_TRUE(editor->selectBeautyObject(QStringLiteral("b"), true, QStringLiteral("bodies")));
    EXPECT_EQ(editor->selectedBeautyIds(QStringLiteral("faces")), QStringList{"f2"});
    EXPECT_EQ(editor->selectedBeautyIds(QStringLiteral("bodies")), QStringList{"b"});
    EXPECT_FALSE(editor->selectBeautyObject(QStringLiteral("f1"), false, QStringLiteral("bodies")))
        << "an id of the other kind";
    EXPECT_FALSE(editor->selectBeautyObject(QStringLiteral("nobody")));
    // Five calls were accepted and five signals came, with the repeated plain click among those
    // calls. The two refused ones add nothing, and the next check shows that they left f2
    // selected.
    EXPECT_EQ(announced.count(), 5);

    // Switching body retouching off forgets the bodies only.
    EXPECT_TRUE(editor->enableBeauty(QStringLiteral("body"), false));
    EXPECT_EQ(editor.selected(), QStringList{"f2"});
    editor->clearBeautySelection();
    EXPECT_TRUE(editor.selected().isEmpty());
    // Counted afresh because switching the body off and the first clear may have announced changes
    // of their own.
    const qsizetype before = announced.count();
    editor->clearBeautySelection();
    EXPECT_EQ(announced.count(), before) << "nothing to clear, nothing announced";
}

// One call writes to both selected faces as a single undo point; keys of the other kind and
// numbers out of range leave the project as it was.
TEST(BeautyValues, AValueGoesToEverySelectedTargetOfItsKind)
{
    TrackedVision vision;
    BeautyEditor editor(vision.path());
    editor.selectFaces();
    // Taken after the selection, so the difference below counts the value edit alone.
    const int undo = editor.undoDepth();
    EXPECT_TRUE(editor->setBeautyValue(QStringLiteral("smooth"), 40));
    EXPECT_EQ(editor.member("f1").value("values").toObject().value("smooth").toDouble(), 40);
    EXPECT_EQ(editor.member("f2").value("values").toObject().value("smooth").toDouble(), 40);
    EXPECT_EQ(editor.undoDepth(), undo + 1);
    EXPECT_TRUE(editor->setBeautyValue(QStringLiteral("makeup:lipstick"), 3));
    EXPECT_EQ(editor.member("f2").value("values").toObject().value("makeup:lipstick").toDouble(), 3);

    // The values of the first selected face in the list show, whichever was clicked first; a
    // body key needs a selected body.
    ASSERT_TRUE(editor->selectBeautyObject(QStringLiteral("f2")));
    // A plain click left f2 as the one target, so now f1 holds 40 and f2 holds 10. The two differ
    // on purpose, to show below whose value is displayed.
    EXPECT_TRUE(editor->setBeautyValue(QStringLiteral("smooth"), 10));
    EXPECT_EQ(editor->beautyValues().value("smooth").toDouble(), 10);
    ASSERT_TRUE(editor->selectBeautyObject(QStringLiteral("f1"), true));
    // f1 was clicked second but stands first in the target list, so its 40 shows and not the 10 of
    // f2.
    EXPECT_EQ(editor->beautyValues().value("smooth").toDouble(), 40);
    EXPECT_EQ(editor->beautyValues().value("makeup:lipstick").toDouble(), 3) << "makeup keys are face keys";

    const Project before = editor.current();
    const int depth = editor.undoDepth();
    // Values run from -100 to 100, and both ends are overstepped here. NaN needs a check of its
    // own, since it compares false with everything and would slip past plain "too small" and "too
    // large" tests.
    for (const double refused :
        {100.5, -101.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(editor->setBeautyValue(QStringLiteral("smooth"), refused)) << refused;
    EXPECT_FALSE(editor->setBeautyValue(QStringLiteral("waist"), 20)) << "no body selected";
    EXPECT_TRUE(editor.current() == before);
    EXPECT_EQ(editor.undoDepth(), depth);

    ASSERT_TRUE(editor->selectBeautyObject(QStringLiteral("b"), false, QStringLiteral("bodies")));
    EXPECT_TRUE(editor->setBeautyValue(QStringLiteral("waist"), -20));
    // With just the body selected, the map holds the body's value and none of the smoothing or
    // lipstick set on the faces before.
    EXPECT_EQ(editor->beautyValues(), (QVariantMap{{"waist", -20.0}}));
}

TEST(BeautyStrokes, AWarpingDragIsOneStrokeAndOneUndoPoint)
{
    TrackedVision vision;
    BeautyEditor editor(vision.path());
    editor.selectFaces();
    const int undo = editor.undoDepth();
    // Begin and end bracket a drag. The appends between them join into one undo point, however
    // many mouse moves there were.
    editor->beginBeautyStroke();
    // Displacements run from 0.01 to 0.01 x 20 = 0.2 at a fixed position. A warp replaces its
    // stroke on each move; adding them up would give 2.1, and keeping them apart would give 20
    // strokes.
    for (int k = 1; k <= 20; ++k)
        ASSERT_TRUE(editor->appendBeautyStroke(QStringLiteral("slim"), 0.4, 0.5, 0.01 * k, 0, 0.25, 0.5, true));
    editor->endBeautyStroke();
    for (const char* id : {"f1", "f2"}) {
        const QJsonArray strokes = editor.member(id).value("strokes").toArray();
        ASSERT_EQ(strokes.size(), 1) << id;
        EXPECT_DOUBLE_EQ(strokes.at(0).toObject().value("dx").toDouble(), 0.2) << "the latest displacement";
        // The eight fields are tool, x, y, dx, dy, size, strength and protect, the same set the
        // hand-written strokes further down use.
        EXPECT_EQ(strokes.at(0).toObject().size(), 8);
    }
    EXPECT_EQ(editor.undoDepth(), undo + 1);

    // A smoothing drag leaves a trail, still one undo point.
    editor->beginBeautyStroke();
    // Five positions, x = 0 to 0.4, become five strokes, because smoothing acts along its path.
    // With the warp already there that makes 1 + 5 = 6.
    for (int k = 0; k < 5; ++k)
        ASSERT_TRUE(editor->appendBeautyStroke(QStringLiteral("smooth"), 0.1 * k, 0.5, 0, 0, 0.25, 0.5, false));
    editor->endBeautyStroke();
    EXPECT_EQ(editor.member("f1").value("strokes").toArray().size(), 6);
    EXPECT_EQ(editor.undoDepth(), undo + 2);
    editor->undo();
    // One undo takes the whole trail of five away and leaves the earlier warp.
    EXPECT_EQ(editor.member("f1").value("strokes").toArray().size(), 1);
}

// Refused strokes must leave project, undo depth and error signal untouched, whatever the reason
// for the refusal.
TEST(BeautyStrokes, StrokesPastTheLimitsChangeNothing)
{
    TrackedVision vision;
    BeautyEditor editor(vision.path());
    editor.selectFaces();
    const Project before = editor.current();
    const int undo = editor.undoDepth();
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    // In order: an unknown tool, a position far outside the frame, a position that is not a
    // number, and a body tool while faces are selected.
    EXPECT_FALSE(editor->appendBeautyStroke(QStringLiteral("paint"), 0.5, 0.5, 0, 0, 0.2, 0.5, true));
    EXPECT_FALSE(editor->appendBeautyStroke(QStringLiteral("slim"), 11, 0.5, 0, 0, 0.2, 0.5, true));
    EXPECT_FALSE(editor->appendBeautyStroke(QStringLiteral("smooth"), 0.5, std::nan(""), 0, 0, 0.2, 0.5, true));
    EXPECT_FALSE(editor->appendBeautyStroke(QStringLiteral("stretch"), 0.5, 0.5, 0, 0, 0.2, 0.5, true))
        << "no body selected";
    EXPECT_TRUE(editor.current() == before);
    EXPECT_EQ(editor.undoDepth(), undo);
    EXPECT_EQ(errors.count(), 0) << "refusals are silent";

    // One face already full refuses the stroke for both.
    QJsonArray full;
    // 256 strokes are the most a target holds. The array is written through the clip's settings,
    // which avoids making 256 separate edits.
    for (int k = 0; k < 256; ++k)
        full.append(QJsonObject{{"tool", "smooth"}, {"x", 0.5}, {"y", 0.5}, {"dx", 0}, {"dy", 0}, {"size", 0.2},
            {"strength", 0.5}, {"protect", true}});
    // f1 gets the full list and f2 a single stroke. Both are still selected from the start of the
    // test, so the next stroke is meant for both.
    ASSERT_TRUE(editor->setClipTransform({{"beautyObjects",
        QJsonObject{{"f1", QJsonObject{{"strokes", full}}}, {"f2", QJsonObject{{"strokes", QJsonArray{full.at(0)}}}}}
            .toVariantMap()}}));
    const Project filled = editor.current();
    EXPECT_FALSE(editor->appendBeautyStroke(QStringLiteral("blemish"), 0.5, 0.5, 0, 0, 0.2, 0.5, true));
    // f2 had room for 255 more, but its list must not grow either: the limit is checked for the
    // whole selection before anything is written.
    EXPECT_TRUE(editor.current() == filled);
}

// Runs the same refusals twice, once with an operation running on the clip and once on a locked
// track.
TEST(BeautyEditing, ABusyOrLockedClipRefusesEdits)
{
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked track" : "busy clip");
        TrackedVision vision;
        Project project = beautyProject(vision.path(), true);
        project.videoTrack.locked = locked;
        BeautyEditor editor(project);
        // Selecting still works on a locked track, as it does not change the project. It comes
        // before the operation starts so that a missing target cannot be the cause of the
        // refusals.
        editor.selectFaces();
        if (!locked) {
            ASSERT_NE(
                editor->beginClipOperation(QStringLiteral("c"), false, QStringLiteral("peopleAnalysis"), {}), nullptr);
        }
        // Copied after the operation has begun, so the comparison covers the refused edits and
        // nothing the start itself may have changed.
        const Project before = editor.current();
        const int undo = editor.undoDepth();
        EXPECT_FALSE(editor->setBeautyValue(QStringLiteral("smooth"), 30));
        // A drag whose appends were refused must also close without leaving an empty undo point.
        // One warping and one smoothing tool are tried, since the two are stored differently.
        editor->beginBeautyStroke();
        EXPECT_FALSE(editor->appendBeautyStroke(QStringLiteral("slim"), 0.5, 0.5, 0.1, 0, 0.2, 0.5, true));
        EXPECT_FALSE(editor->appendBeautyStroke(QStringLiteral("smooth"), 0.5, 0.5, 0, 0, 0.2, 0.5, true));
        editor->endBeautyStroke();
        EXPECT_FALSE(editor->resetBeauty(QStringLiteral("beauty")));
        EXPECT_TRUE(editor.current() == before);
        EXPECT_EQ(editor.undoDepth(), undo);
    }
}

// Decodes the card images and looks for the shapes that take the card's colour, which depend on
// the category.
TEST(MakeupStyles, EightCardsPerCategoryDrawTheirColour)
{
    const QVariantList brow = beauty::makeupStyles(QStringLiteral("brow"));
    ASSERT_EQ(brow.size(), 8);
    // Names and colours go by position: entry k belongs to the card with id k + 1, so "珊瑚" and
    // "#e95649" are card 2.
    const QStringList names{"自然", "珊瑚", "豆沙", "暖棕", "蜜桃", "冷调", "复古", "玫瑰"};
    const QStringList colours{"#b72e50", "#e95649", "#ac4566", "#9e594b", "#e58c83", "#853b56", "#be6752", "#da5685"};
    const QString prefix = QStringLiteral("data:image/svg+xml;utf8,");
    for (int k = 0; k < 8; ++k) {
        const QVariantMap card = brow.at(k).toMap();
        EXPECT_EQ(card.value("id").toInt(), k + 1);
        EXPECT_EQ(card.value("name").toString(), names.at(k));
        EXPECT_EQ(card.value("category").toString(), QStringLiteral("brow"));
        const QString image = card.value("image").toString();
        ASSERT_TRUE(image.startsWith(prefix));
        const QString encoded = image.mid(prefix.size());
        // The SVG sits in a data URL, so markup characters and spaces have to be percent-encoded;
        // a raw one would mean that the encoding was skipped.
        EXPECT_FALSE(encoded.contains(QLatin1Char('<')) || encoded.contains(QLatin1Char(' ')));
        EXPECT_TRUE(encoded.contains(QStringLiteral("%3Csvg%20xmlns%3D%27http%3A%2F%2Fwww.w3.org%2F2000%2Fsvg%27")));
        const QString svg = QString::fromUtf8(QByteArray::fromPercentEncoding(encoded.toUtf8()));
        // For brow cards the lips have the same neutral colour on all eight. The cheeks and the
        // brow lines drawn last take the card's own colour.
        EXPECT_TRUE(svg.contains(QStringLiteral("Q50 74 39 65' fill='#b87970'/><ellipse"))) << "neutral lips";
        EXPECT_TRUE(svg.contains(QStringLiteral("fill='%1' opacity='.3'/>").arg(colours.at(k)))) << "coloured cheeks";
        EXPECT_TRUE(svg.endsWith(QStringLiteral("<path d='M28 30 Q37 26 45 30 M55 30 Q63 26 72 30' fill='none' "
                                                "stroke='%1' stroke-width='4'/></svg>")
                                     .arg(colours.at(k))));
    }
    // Entry 1 is card 2, whose colour is "#e95649". A kit colours the lips with it and ends right
    // after the cheeks, with no lines drawn on top.
    const QString kit = QString::fromUtf8(QByteArray::fromPercentEncoding(beauty::makeupStyles(QStringLiteral("kit"))
                                                                              .at(1)
                                                                              .toMap()
                                                                              .value("image")
                                                                              .toString()
                                                                              .mid(prefix.size())
                                                                              .toUtf8()));
    EXPECT_TRUE(kit.contains(QStringLiteral("Q50 74 39 65' fill='#e95649'/><ellipse"))) << "coloured lips";
    EXPECT_TRUE(kit.endsWith(QStringLiteral("opacity='.3'/></svg>"))) << "no overlay";
    const QString liner
        = QString::fromUtf8(QByteArray::fromPercentEncoding(beauty::makeupStyles(QStringLiteral("liner"))
                                                                .at(0)
                                                                .toMap()
                                                                .value("image")
                                                                .toString()
                                                                .mid(prefix.size())
                                                                .toUtf8()));
    // The liner is drawn along the eyes with strokes of width 2, half the 4 of the brows.
    EXPECT_TRUE(liner.contains(QStringLiteral("M28 39 Q37 34 45 39")));
    EXPECT_TRUE(liner.contains(QStringLiteral("stroke-width='2'/></svg>")));
}

// Starts from targets that mix face and body settings, so a reset has to sort by value key and
// stroke tool and cannot simply drop whole targets.
TEST(BeautyReset, EachKindClearsOnlyItsOwnPart)
{
    TrackedVision vision;
    BeautyEditor editor(vision.path());
    const QJsonObject slim{{"tool", "slim"}, {"x", 0.5}, {"y", 0.5}, {"dx", 0.1}, {"dy", 0}, {"size", 0.2},
        {"strength", 0.5}, {"protect", true}};
    const QJsonObject stretch{{"tool", "stretch"}, {"x", 0.5}, {"y", 0.5}, {"dx", 0}, {"dy", 0.1}, {"size", 0.2},
        {"strength", 0.5}, {"protect", true}};
    // f1 carries both parts, f2 a face part alone and "b" a body part alone. Nothing is selected,
    // so the resets below cover the whole clip.
    const QJsonObject objects{{"f1",
                                  QJsonObject{{"values", QJsonObject{{"smooth", 30}, {"waist", 10}}},
                                      {"strokes", QJsonArray{slim, stretch}}}},
        {"f2", QJsonObject{{"values", QJsonObject{{"white", 5}}}}},
        {"b", QJsonObject{{"values", QJsonObject{{"waist", 20}}}}}};
    ASSERT_TRUE(editor->setClipTransform({{"beautyObjects", objects.toVariantMap()}}));

    // f1 loses `smooth` and the slim stroke but keeps `waist` and the stretch stroke. f2 is left
    // with nothing and its entry goes. "b" keeps its value and gains an empty stroke list, because
    // a kept entry is written with both fields.
    ASSERT_TRUE(editor->resetBeauty(QStringLiteral("beauty")));
    EXPECT_EQ(editor.objects(),
        (QJsonObject{{"f1", QJsonObject{{"values", QJsonObject{{"waist", 10}}}, {"strokes", QJsonArray{stretch}}}},
            {"b", QJsonObject{{"values", QJsonObject{{"waist", 20}}}, {"strokes", QJsonArray()}}}}))
        << "faces keep their body part; a face with nothing else goes";
    ASSERT_TRUE(editor->resetBeauty(QStringLiteral("body")));
    // What the first reset left was body settings alone, so the second one empties the object.
    EXPECT_TRUE(editor.objects().isEmpty());
    // "makeup" is a category of cards, not a kind that can be reset, so the call is refused.
    EXPECT_FALSE(editor->resetBeauty(QStringLiteral("makeup")));
}

TEST(BeautyReset, APortraitResetRunsTheMattingAgainOnlyWhenItMust)
{
    TrackedVision vision;
    test::FakeVisionRoot service;
    BeautyEditor editor(vision.path());
    // The clip's media file does not exist, so a matting run is refused at once with the
    // missing-media message: each message here is one run asked for.
    QSignalSpy runs(editor.editor.get(), &EditorController::error);
    // Mode 0 is also the mode a reset goes back to. Its matte stays valid, and just the values
    // around it need to change.
    ASSERT_TRUE(editor->setClipTransform({{"portraitEnabled", true}, {"portraitMode", 0},
        {"portraitData", vision.path()}, {"portraitFeather", 30}, {"portraitOutlineColor", 255}}));
    ASSERT_TRUE(editor->resetBeauty(QStringLiteral("portrait")));
    // `visual` is a copy of the clip's settings and has to be fetched again after each edit.
    QJsonObject visual = editor.current().clips.at(0).transform.visual;
    EXPECT_EQ(visual.value("portraitData").toString(), vision.path()) << "mode 0 keeps its matte";
    EXPECT_EQ(visual.value("portraitFeather").toInt(), 0);
    EXPECT_EQ(visual.value("portraitOutlineColor").toInt(), 16777215);
    EXPECT_TRUE(visual.value("portraitEnabled").toBool());
    EXPECT_FALSE(editor->clipBusy(QStringLiteral("c")));
    EXPECT_EQ(runs.count(), 0) << "the matte is kept, so nothing runs";

    // The matte path is still set from before. With mode 1 it no longer fits the mode the reset
    // returns to, so the path is emptied and a run is asked for.
    ASSERT_TRUE(editor->setClipTransform({{"portraitMode", 1}}));
    ASSERT_TRUE(editor->resetBeauty(QStringLiteral("portrait")));
    visual = editor.current().clips.at(0).transform.visual;
    EXPECT_EQ(visual.value("portraitMode").toInt(), 0);
    EXPECT_TRUE(visual.value("portraitData").toString().isEmpty());
    EXPECT_EQ(runs.count(), 1) << "another mode's matte is made again";

    // With the portrait off, the emptied matte waits until it is switched on.
    ASSERT_TRUE(editor->setClipTransform({{"portraitEnabled", false}, {"portraitMode", 1}}));
    ASSERT_TRUE(editor->resetBeauty(QStringLiteral("portrait")));
    // The count stays at the one run from before: the mode was reset again, but a switched-off
    // portrait asks for no matte.
    EXPECT_EQ(runs.count(), 1);
    EXPECT_FALSE(editor.current().clips.at(0).transform.visual.value("portraitEnabled").toBool());
}

// Follows the face cards through adding, naming, applying and removing, with their order and the
// change signal checked along the way.
TEST(BeautyPresets, CardsAreAddedAppliedAndRemovedInOrder)
{
    forgetPresets();
    TrackedVision vision;
    BeautyEditor editor(vision.path());
    QSignalSpy changed(editor.editor.get(), &EditorController::beautyPresetsChanged);
    ASSERT_TRUE(editor->selectBeautyObject(QStringLiteral("f1")));
    ASSERT_TRUE(editor->setBeautyValue(QStringLiteral("smooth"), 60));
    EXPECT_FALSE(editor->setBeautyValue(QStringLiteral("waist"), 0)) << "no body selected";

    // An empty name asks for a numbered one, so three calls give 1, 2 and 3.
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(editor->manageBeautyPreset({}, QStringLiteral("add")));
    EXPECT_EQ(editor->beautyPresets(), (QStringList{"美颜预设 1", "美颜预设 2", "美颜预设 3"}));
    ASSERT_TRUE(editor->manageBeautyPreset(QStringLiteral("美颜预设 2"), QStringLiteral("remove")));
    ASSERT_TRUE(editor->manageBeautyPreset(QStringLiteral("  "), QStringLiteral("add")));
    // A name of blanks counts as empty. It takes the lowest free number, 2, freed by the removal,
    // but the card goes to the end of the list.
    EXPECT_EQ(editor->beautyPresets(), (QStringList{"美颜预设 1", "美颜预设 3", "美颜预设 2"}));
    ASSERT_TRUE(editor->manageBeautyPreset(QStringLiteral("  晚会  ") + QString(130, QLatin1Char('x')), "add"));
    // The name is trimmed first and cut to 120 characters after that. "晚会" and its two inner
    // spaces make 4, so 116 of the 130 x remain.
    EXPECT_EQ(editor->beautyPresets().last(), (QStringLiteral("晚会  ") + QString(130, QLatin1Char('x'))).left(120));
    EXPECT_FALSE(editor->manageBeautyPreset(QStringLiteral("美颜预设 1"), QStringLiteral("add"))) << "a taken name";
    // Three adds, one removal and two more adds make 6; the refused duplicate announces nothing.
    EXPECT_EQ(changed.count(), 6);
    EXPECT_TRUE(editor->bodyPresets().isEmpty());

    // Applied to the other face, the card replaces its face part only.
    ASSERT_TRUE(editor->selectBeautyObject(QStringLiteral("f2")));
    ASSERT_TRUE(editor->setBeautyValue(QStringLiteral("white"), 20));
    // The body value is written into f2 through the clip's settings, because `setBeautyValue`
    // refuses `waist` while no body is selected. The rest of the object is read and put back, so
    // f1 and the `white` value survive.
    ASSERT_TRUE(editor->setClipTransform({{"beautyObjects", [&] {
                                               QJsonObject objects = editor.objects();
                                               QJsonObject f2 = objects.value("f2").toObject();
                                               QJsonObject values = f2.value("values").toObject();
                                               values.insert("waist", 15);
                                               f2.insert("values", values);
                                               objects.insert("f2", f2);
                                               return objects.toVariantMap();
                                           }()}}));
    const int undo = editor.undoDepth();
    ASSERT_TRUE(editor->manageBeautyPreset(QStringLiteral("美颜预设 1"), QStringLiteral("apply")));
    // The card holds `smooth` 60 from f1. `white` belongs to the face part and goes, as the card
    // does not have it; `waist` is a body value and stays.
    EXPECT_EQ(editor.member("f2").value("values").toObject(), (QJsonObject{{"waist", 15}, {"smooth", 60}}));
    EXPECT_EQ(editor.undoDepth(), undo + 1);
    // Three refusals: a name with no card, an action that does not exist, and "faces", which names
    // a kind of target and not a kind of preset.
    EXPECT_FALSE(editor->manageBeautyPreset(QStringLiteral("无此卡"), QStringLiteral("apply")));
    EXPECT_FALSE(editor->manageBeautyPreset(QStringLiteral("美颜预设 1"), QStringLiteral("rename")));
    EXPECT_FALSE(editor->manageBeautyPreset(QStringLiteral("美颜预设 1"), QStringLiteral("apply"), "faces"));

    // Removing needs no selection.
    editor->clearBeautySelection();
    // Adding takes its values from a selected target, so without one it fails, while a removal
    // needs just the name. The second removal of the same card finds nothing.
    EXPECT_FALSE(editor->manageBeautyPreset({}, QStringLiteral("add")));
    EXPECT_TRUE(editor->manageBeautyPreset(QStringLiteral("美颜预设 3"), QStringLiteral("remove")));
    EXPECT_FALSE(editor->manageBeautyPreset(QStringLiteral("美颜预设 3"), QStringLiteral("remove")));
    forgetPresets();
}

TEST(BeautyPresets, AKindHoldsAtMost64Cards)
{
    forgetPresets();
    QList<beauty::PresetCard> cards;
    // Cards are stored directly, before the editor opens. Adding them through the editor would
    // need 64 calls and would mix the adding into a test of the limit.
    for (int k = 0; k < 64; ++k)
        cards.append(
            {QStringLiteral("card %1").arg(k), QJsonObject{{"values", QJsonObject()}, {"strokes", QJsonArray()}}});
    UserLibraries libraries;
    beauty::storePresetCards(libraries, QStringLiteral("body"), cards);
    TrackedVision vision;
    BeautyEditor editor(vision.path());
    // With a body selected and an unused name, the full list is the one reason left for the
    // refusal below.
    ASSERT_TRUE(editor->selectBeautyObject(QStringLiteral("b"), false, QStringLiteral("bodies")));
    EXPECT_EQ(editor->bodyPresets().size(), 64);
    EXPECT_FALSE(editor->manageBeautyPreset(QStringLiteral("one more"), QStringLiteral("add"), QStringLiteral("body")));
    forgetPresets();
}

TEST(BeautyPresets, TheOlderFormIsReadByKindAndConvertedOnTheFirstChange)
{
    forgetPresets();
    {
        QSettings settings;
        // The older form is one map from name to values, with no kind. A card belongs to a kind
        // when it has a value of that kind: "晚会" has `smooth` and `waist` and so counts for both,
        // "健身" has `waist` alone and counts as a body card.
        settings.setValue(QStringLiteral("beautyPresets"),
            QVariantMap{{"晚会", QVariantMap{{"values", QVariantMap{{"smooth", 40}, {"waist", 10}}}}},
                {"健身", QVariantMap{{"values", QVariantMap{{"waist", 30}}}}}});
    }
    TrackedVision vision;
    BeautyEditor editor(vision.path());
    EXPECT_EQ(editor->beautyPresets(), QStringList{"晚会"});
    // The older form is a map sorted by name, so "健身" comes first although it was written second.
    EXPECT_EQ(editor->bodyPresets(), (QStringList{"健身", "晚会"}));
    EXPECT_FALSE(QSettings().contains(QStringLiteral("beautyPresetCards/body"))) << "reading writes nothing";

    ASSERT_TRUE(editor->selectBeautyObject(QStringLiteral("b"), false, QStringLiteral("bodies")));
    ASSERT_TRUE(editor->manageBeautyPreset(QStringLiteral("健身"), QStringLiteral("apply"), QStringLiteral("body")));
    // A card read from the older form can be applied before anything is converted.
    EXPECT_EQ(editor.member("b").value("values").toObject(), (QJsonObject{{"waist", 30}}));
    ASSERT_TRUE(editor->manageBeautyPreset(QStringLiteral("晚会"), QStringLiteral("remove"), QStringLiteral("body")));
    EXPECT_EQ(editor->bodyPresets(), QStringList{"健身"});
    // The removal was the first change to the body cards, so the body list is now stored in the
    // newer form without "晚会". Conversion goes kind by kind, which is why the face list below
    // still has its card of that name.
    EXPECT_TRUE(QSettings().contains(QStringLiteral("beautyPresetCards/body")));
    EXPECT_EQ(editor->beautyPresets(), QStringList{"晚会"}) << "the face cards still come from the older form";
    forgetPresets();
}

} // namespace
} // namespace tesk
