/*
 * Checks how a transition sits on a seam, the instant where one clip ends and the next begins on
 * the same lane. The first half calls findSeam, withTransitionDuration and seamTransitionList on
 * plain Project values, with a predicate that names busy clips. The second half goes through
 * EditorController, where applying, changing and removing a transition must also agree with the
 * selection, the undo depth and the row model. In both halves the transition is a JSON record
 * under "seamTransition" in the visual settings of the seam's right-hand clip, here the clip at
 * index 1 unless a test adds a second seam.
 */
#include "TimelineBuilder.h"
#include "app/UiLanguage.h"
#include "editor/Resources/SeamTransitionEdit.h"

#include <functional>

using namespace tesk;

namespace {

// Sets the flag in place on the clip with this id; an unknown id leaves the project as it was, so
// a misspelt id would quietly make a case test something else.
void markAdjustment(Project& project, const QString& id)
{
    for (Clip& clip : project.clips) {
        if (clip.id == id)
            clip.transform.visual.insert(QStringLiteral("gradeAdjustmentLayer"), true);
    }
}

// The project is held as a function, so it is built only when its case runs. When target is empty,
// maximum and duration are not compared and stand as 0.
struct SeamCase {
    const char* name;
    std::function<Project()> project;
    int lane;
    qint64 time;
    qint64 tolerance;
    const char* busy; // a clip a background operation holds, or empty
    const char* target; // the seam's right-hand clip, empty for no seam
    qint64 maximum;
    qint64 duration;
};

std::ostream& operator<<(std::ostream& out, const SeamCase& c)
{
    return out << c.name;
}

// Clip a starts at 0 and b starts at left + gap, so a gap of 0 makes them meet exactly. With
// pair(3000, 5000, 1), a ends at 3000 and b starts at 3001.
Project pair(qint64 left, qint64 right, qint64 gap = 0, int rightLane = 0)
{
    return Timeline().clip("a", 0, 0, left).clip("b", rightLane, left + gap, right).project;
}

class SeamFinding : public ::testing::TestWithParam<SeamCase> { };

TEST_P(SeamFinding, FindsTheSeamItsLimitsAllow)
{
    const SeamCase& c = GetParam();
    const QString busy = QString::fromLatin1(c.busy);
    // The predicate compares each id it is asked about with the case's busy clip; an empty busy
    // text matches neither a nor b.
    const std::optional<SeamSpot> seam
        = findSeam(c.project(), c.lane, c.time, c.tolerance, [&](const QString& id) { return id == busy; });
    // An empty C string begins with its terminator, so this tests for "no seam expected" without
    // building a QString.
    if (*c.target == 0) {
        EXPECT_FALSE(seam.has_value());
        return;
    }
    ASSERT_TRUE(seam.has_value());
    EXPECT_EQ(seam->target, QString::fromLatin1(c.target));
    EXPECT_EQ(seam->maximum, c.maximum);
    EXPECT_EQ(seam->duration, c.duration);
    EXPECT_EQ(seam->lane, c.lane);
}

// The expected maximum is twice the shorter clip, held at 60000 ms, and the default duration is
// 1000 ms or the maximum if that is less. So 400 and 5000 give 800 and 800, 3000 and 5000 give
// 6000 and 1000, and two clips of 40000 give 60000 instead of 80000. In the last two cases the
// seams lie at 2000 and 4000: a time of 3000 is 1000 from both and the later wins, while 3900 is
// within tolerance of both but nearer to 4000.
INSTANTIATE_TEST_SUITE_P(Seams, SeamFinding,
    ::testing::Values(SeamCase{"ShortLeftCapsTheDefault", [] { return pair(400, 5000); }, 0, 400, 0, "", "b", 800, 800},
        SeamCase{"LongClipsDefaultToOneSecond", [] { return pair(3000, 5000); }, 0, 3000, 0, "", "b", 6000, 1000},
        SeamCase{"FortySecondClipsStopAtAMinute", [] { return pair(40000, 40000); }, 0, 40000, 0, "", "b", 60000, 1000},
        SeamCase{"OneMillisecondClipsStillMeet", [] { return pair(1, 1); }, 0, 1, 0, "", "b", 2, 2},
        SeamCase{"AnEmptyNeighbourIsNoSeam", [] { return pair(0, 5000); }, 0, 0, 0, "", "", 0, 0},
        SeamCase{"AOneMillisecondGapIsNoSeam", [] { return pair(3000, 5000, 1); }, 0, 3001, 5, "", "", 0, 0},
        SeamCase{"ClipsOnTwoLanesDoNotMeet",
            [] {
                // Lane 1 is made part of the project and is the one searched, at the exact start
                // of b. What rules the seam out is therefore that a ends on lane 0, not a missing
                // lane.
                Project project = pair(3000, 5000, 0, 1);
                project.videoLaneCount = 2;
                return project;
            },
            1, 3000, 5, "", "", 0, 0},
        SeamCase{"ToleranceZeroWantsTheExactStart", [] { return pair(3000, 5000); }, 0, 3001, 0, "", "", 0, 0},
        SeamCase{"ATolerantHitFindsIt", [] { return pair(3000, 5000); }, 0, 3010, 10, "", "b", 6000, 1000},
        SeamCase{"AnAdjustmentLeftIsNoSeam",
            [] {
                Project project = pair(3000, 5000);
                markAdjustment(project, QStringLiteral("a"));
                return project;
            },
            0, 3000, 0, "", "", 0, 0},
        SeamCase{"AnAdjustmentTargetIsNoSeam",
            [] {
                Project project = pair(3000, 5000);
                markAdjustment(project, QStringLiteral("b"));
                return project;
            },
            0, 3000, 0, "", "", 0, 0},
        SeamCase{"ABusyLeftIsNoSeam", [] { return pair(3000, 5000); }, 0, 3000, 0, "a", "", 0, 0},
        SeamCase{"ABusyTargetIsNoSeam", [] { return pair(3000, 5000); }, 0, 3000, 0, "b", "", 0, 0},
        SeamCase{"ALockedLaneHasNoSeams",
            [] {
                Project project = pair(3000, 5000);
                project.videoTrack.locked = true;
                return project;
            },
            0, 3000, 0, "", "", 0, 0},
        SeamCase{"ALaneBeyondTheProjectHasNoSeams", [] { return pair(3000, 5000); }, 3, 3000, 0, "", "", 0, 0},
        SeamCase{"ANegativeToleranceFindsNothing", [] { return pair(3000, 5000); }, 0, 3000, -1, "", "", 0, 0},
        SeamCase{"OfTwoAtEqualDistanceTheLaterClipWins",
            [] { return Timeline().clip("a", 0, 0, 2000).clip("b", 0, 2000, 2000).clip("c", 0, 4000, 2000).project; },
            0, 3000, 1000, "", "c", 4000, 1000},
        SeamCase{"TheNearerSeamWins",
            [] { return Timeline().clip("a", 0, 0, 2000).clip("b", 0, 2000, 2000).clip("c", 0, 4000, 2000).project; },
            0, 3900, 5000, "", "c", 4000, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

// Clips a (0–3 s) and b (3–8 s) on the main lane with a transition "t1" of 500 ms on their seam.
Project withTransition()
{
    // The stored 500 ms differs from the default of 1000 ms, so a test can tell a kept duration
    // from one that was filled in anew.
    Project project = pair(3000, 5000);
    project.clips[1].transform.visual.insert(QStringLiteral("seamTransition"),
        QJsonObject{{QStringLiteral("id"), QStringLiteral("t1")}, {QStringLiteral("left"), QStringLiteral("a")},
            {QStringLiteral("duration"), 500}, {QStringLiteral("name"), QStringLiteral("叠化")},
            {QStringLiteral("style"), QStringLiteral("fade")}, {QStringLiteral("resourceId"), QStringLiteral("tr-1")},
            {QStringLiteral("resourceVersion"), QStringLiteral("2")}});
    return project;
}

// JSON numbers are doubles, hence the cast. A missing record or duration reads as 0, so a removal
// is checked with contains() instead of with this.
qint64 storedDuration(const Project& project)
{
    return qint64(project.clips.at(1)
                      .transform.visual.value(QStringLiteral("seamTransition"))
                      .toObject()
                      .value(QStringLiteral("duration"))
                      .toDouble());
}

struct DurationCase {
    const char* name;
    qint64 asked;
    qint64 stored; // 0: removed
};

class TransitionDuration : public ::testing::TestWithParam<DurationCase> { };

TEST_P(TransitionDuration, IsClampedToItsSeamOrRemoved)
{
    // The project is passed by value or const reference and the change comes back as a new one; an
    // empty predicate is accepted and holds no clip busy.
    const std::optional<Project> changed
        = withTransitionDuration(withTransition(), QStringLiteral("t1"), GetParam().asked, {});
    ASSERT_TRUE(changed.has_value());
    if (GetParam().stored == 0) {
        EXPECT_FALSE(changed->clips.at(1).transform.visual.contains(QStringLiteral("seamTransition")));
        return;
    }
    EXPECT_EQ(storedDuration(*changed), GetParam().stored);
    EXPECT_TRUE(changed->valid());
}

// The seam of 3000 and 5000 ms allows 2 to 6000 ms. Asking for 1 gives 2 and 999999 gives 6000,
// but 0 and -5 are not raised to the shortest length: they remove the record.
INSTANTIATE_TEST_SUITE_P(Durations, TransitionDuration,
    ::testing::Values(DurationCase{"OneBecomesTheShortest", 1, 2}, DurationCase{"InsideTheRangeStays", 1500, 1500},
        DurationCase{"AboveTheSeamsMaximumIsCapped", 999999, 6000}, DurationCase{"ZeroRemoves", 0, 0},
        DurationCase{"NegativeRemoves", -5, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A refusal is an empty optional, which differs from a removal: that returns a project without the
// record.
TEST(TransitionDuration, IsRefusedForAnUnknownIdALockedLaneOrABusyClip)
{
    const Project project = withTransition();
    EXPECT_FALSE(withTransitionDuration(project, QStringLiteral("nope"), 800, {}).has_value());
    EXPECT_FALSE(withTransitionDuration(project, QStringLiteral("a"), 800, {}).has_value()) << "a clip id is no id";
    Project locked = project;
    locked.videoTrack.locked = true;
    EXPECT_FALSE(withTransitionDuration(locked, QStringLiteral("t1"), 800, {}).has_value());
    // A transition needs both its clips, so either one being busy is enough to refuse the change.
    for (const char* busy : {"a", "b"}) {
        EXPECT_FALSE(withTransitionDuration(project, QStringLiteral("t1"), 800,
            [&](const QString& id) {
                return id == QLatin1String(busy);
            }).has_value())
            << busy;
    }
    // A broken seam keeps its record but lists nothing to change.
    Project broken = project;
    // Moving b one millisecond leaves a gap from 3000 to 3001, so the clips no longer meet
    // although the record still names a.
    broken.clips[1].startMs = 3001;
    EXPECT_FALSE(withTransitionDuration(broken, QStringLiteral("t1"), 800, {}).has_value());
}

// The label lookup gets the resource id. An empty answer falls back to the name stored in the
// record, a non-empty one takes its place in the list; the record itself is not changed by either.
TEST(SeamTransitionList, ShowsTheLabelOfItsResourceWhenThereIsOne)
{
    const Project project = withTransition();
    const QVariantList plain = seamTransitionList(project, [](const QString&) { return QString(); });
    ASSERT_EQ(plain.size(), 1);
    const QVariantMap entry = plain.at(0).toMap();
    EXPECT_EQ(entry.value(QStringLiteral("name")).toString(), QStringLiteral("叠化"));
    EXPECT_EQ(entry.value(QStringLiteral("target")).toString(), QStringLiteral("b"));
    EXPECT_EQ(entry.value(QStringLiteral("time")).toLongLong(), 3000);
    EXPECT_EQ(entry.value(QStringLiteral("maximum")).toLongLong(), 6000);
    const QVariantList labelled = seamTransitionList(project,
        [](const QString& id) { return id == QLatin1String("tr-1") ? QStringLiteral("Dissolve") : QString(); });
    EXPECT_EQ(labelled.at(0).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Dissolve"));
}

// ---- The controller's seam members ----

QJsonObject transitionResource(const QString& id, const QString& name)
{
    // The version and the definition's type end up in the record as resourceVersion and style, so
    // their values differ from the ones in withTransition().
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("version"), QStringLiteral("3")},
        {QStringLiteral("kind"), QStringLiteral("transition")},
        {QStringLiteral("name"), QJsonObject{{QStringLiteral("zh"), name}, {QStringLiteral("en"), name}}},
        {QStringLiteral("definition"), QJsonObject{{QStringLiteral("type"), QStringLiteral("fx-12")}}}};
}

// Clips a and b meet at 3000, while b ends at 8000 and c starts at 9000. The project thus has
// exactly one seam, and c serves as a clip without one.
struct SeamEditor : OpenedEditor {
    SeamEditor()
        : OpenedEditor(Timeline().clip("a", 0, 0, 3000).clip("b", 0, 3000, 5000).clip("c", 0, 9000, 2000).project)
    {
    }
    // Reads the editor's current project on each call, so it follows edits and undo; it gives an
    // empty object once the transition is removed.
    QJsonObject record() const
    {
        return current().clips.at(1).transform.visual.value(QStringLiteral("seamTransition")).toObject();
    }
};

// Applies two resources to the same seam in turn and follows the record, the selection and the
// list after each. The name given is the target clip, the right-hand side of the seam.
TEST(SeamTransitionEditing, ATransitionResourceGoesOnTheSeamAndIsSelected)
{
    SeamEditor seams;
    EditorController& editor = *seams.editor;
    // A clip is selected first, so that the empty clip selection checked further down is really
    // the work of applying the transition.
    editor.selectClip(0, false);
    SignalRecorder spy(&editor);

    ASSERT_TRUE(editor.applyTransitionResource(
        transitionResource(QStringLiteral("tr-1"), QStringLiteral("叠化")), QStringLiteral("b")));
    const QJsonObject record = seams.record();
    // Seven entries are id, left, duration, name, style, resourceId and resourceVersion; the six
    // known values are compared below and the id is kept for later.
    EXPECT_EQ(record.size(), 7);
    EXPECT_EQ(record.value(QStringLiteral("left")).toString(), QStringLiteral("a"));
    EXPECT_EQ(record.value(QStringLiteral("duration")).toInt(), 1000);
    EXPECT_EQ(record.value(QStringLiteral("name")).toString(), QStringLiteral("叠化"));
    EXPECT_EQ(record.value(QStringLiteral("style")).toString(), QStringLiteral("fx-12"));
    EXPECT_EQ(record.value(QStringLiteral("resourceId")).toString(), QStringLiteral("tr-1"));
    EXPECT_EQ(record.value(QStringLiteral("resourceVersion")).toString(), QStringLiteral("3"));
    const QString first = record.value(QStringLiteral("id")).toString();
    EXPECT_EQ(editor.selectedTransition().value(QStringLiteral("id")).toString(), first);
    EXPECT_TRUE(editor.selectedClipVariants().isEmpty()) << "a selected transition deselects the clips";
    EXPECT_GE(spy.count("seamTransitionsChanged"), 1);
    EXPECT_EQ(editor.seamTransitions().size(), 1);
    // Creating the record and selecting it together cost one undo step.
    EXPECT_EQ(seams.undoDepth(), 1);

    ASSERT_TRUE(editor.applyTransitionResource(
        transitionResource(QStringLiteral("tr-2"), QStringLiteral("推入")), QStringLiteral("b")));
    const QString second = seams.record().value(QStringLiteral("id")).toString();
    // The replacement gets an id of its own, so an id remembered from before does not lead to the
    // new transition.
    EXPECT_NE(second, first);
    EXPECT_EQ(seams.record().value(QStringLiteral("resourceId")).toString(), QStringLiteral("tr-2"));
    EXPECT_EQ(editor.seamTransitions().size(), 1) << "the second replaces the first whole";
    EXPECT_EQ(editor.selectedTransition().value(QStringLiteral("id")).toString(), second);

    // Selecting a clip lets the transition go.
    editor.selectClip(2, false);
    EXPECT_TRUE(editor.selectedTransition().isEmpty());
}

// Clip a has nothing to its left, c is separated from b by a second, and the last id does not
// exist. Each refusal reports one error and leaves both project and history alone.
TEST(SeamTransitionEditing, AClipWithoutASeamGetsTheDragHint)
{
    SeamEditor seams;
    QSignalSpy errors(seams.editor.get(), &EditorController::error);
    const Project before = seams.current();
    for (const char* clip : {"a", "c", "missing"}) {
        EXPECT_FALSE(seams.editor->applyTransitionResource(
            transitionResource(QStringLiteral("tr-1"), QStringLiteral("叠化")), QString::fromLatin1(clip)))
            << clip;
    }
    ASSERT_EQ(errors.count(), 3);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("请将转场拖到同一视频轨道上两个相邻素材的接缝"));
    EXPECT_TRUE(seams.current() == before);
    EXPECT_EQ(seams.undoDepth(), 0);
}

// The seam is fine here; the name of 5000 characters is what makes the resulting project
// unacceptable. The refusal must come before anything is stored, recorded or selected.
TEST(SeamTransitionEditing, AResourceTheProjectCouldNotHoldIsRefused)
{
    SeamEditor seams;
    QSignalSpy errors(seams.editor.get(), &EditorController::error);
    const Project before = seams.current();
    EXPECT_FALSE(seams.editor->applyTransitionResource(
        transitionResource(QStringLiteral("tr-1"), QString(5000, QLatin1Char('x'))), QStringLiteral("b")));
    EXPECT_EQ(errors.count(), 1);
    EXPECT_TRUE(seams.current() == before);
    EXPECT_EQ(seams.undoDepth(), 0);
    EXPECT_TRUE(seams.editor->selectedTransition().isEmpty());
}

// Follows one transition through an unchanged duration, a new duration, removal and undo,
// comparing the record, the selection and the row model on the way.
TEST(SeamTransitionEditing, ChangingKeepsTheSelectionAndRemovingClearsIt)
{
    SeamEditor seams;
    EditorController& editor = *seams.editor;
    ASSERT_TRUE(editor.applyTransitionResource(
        transitionResource(QStringLiteral("tr-1"), QStringLiteral("叠化")), QStringLiteral("b")));
    const QString id = seams.record().value(QStringLiteral("id")).toString();

    EXPECT_TRUE(editor.changeTransition(id, 1000)) << "the duration it has";
    EXPECT_EQ(seams.undoDepth(), 1) << "an unchanged duration records nothing";
    EXPECT_TRUE(editor.selectedTransition().isEmpty()) << "undo and redo let the transition go";

    // The selection has just been lost through undoDepth(), so the transition is selected again
    // before the change that must keep it.
    editor.selectTransition(id);
    EXPECT_TRUE(editor.changeTransition(id, 2500));
    EXPECT_EQ(seams.record().value(QStringLiteral("duration")).toInt(), 2500);
    EXPECT_EQ(editor.selectedTransition().value(QStringLiteral("id")).toString(), id);
    EXPECT_EQ(editor.selectedTransition().value(QStringLiteral("duration")).toLongLong(), 2500);
    EXPECT_EQ(seams.undoDepth(), 2);
    // The timeline's model of the seams follows the change.
    QAbstractListModel* rows = editor.seamRows();
    ASSERT_EQ(rows->rowCount(), 1);
    EXPECT_EQ(rows->index(0).data(rows->roleNames().key("seamId")).toString(), id);
    EXPECT_EQ(rows->index(0).data(rows->roleNames().key("duration")).toLongLong(), 2500);
    // undoDepth() was called once more in between; without selecting again, the removal below
    // would have no selection to clear and no signal to announce.
    editor.selectTransition(id);

    EXPECT_FALSE(editor.changeTransition(QStringLiteral("b"), 800)) << "clip ids are not transition ids";

    QSignalSpy selection(&editor, &EditorController::transitionSelectionChanged);
    EXPECT_TRUE(editor.removeTransition(id));
    EXPECT_TRUE(seams.record().isEmpty());
    EXPECT_TRUE(editor.selectedTransition().isEmpty());
    EXPECT_GE(selection.count(), 1);
    EXPECT_TRUE(editor.seamTransitions().isEmpty());
    // The rows pointer was fetched before the edits and stays in use: the same model object must
    // lose its row here and regain it after the undo.
    EXPECT_EQ(rows->rowCount(), 0);

    editor.undo();
    EXPECT_EQ(editor.seamTransitions().size(), 1);
    EXPECT_EQ(rows->rowCount(), 1);
    EXPECT_FALSE(editor.removeTransition(QStringLiteral("gone")));
}

// Applying a transition selects it, so selecting its id again is no change and must not signal. An
// empty id is the way to deselect, and that does signal once.
TEST(SeamTransitionEditing, SelectingTheSameTransitionAgainSaysNothing)
{
    SeamEditor seams;
    EditorController& editor = *seams.editor;
    ASSERT_TRUE(editor.applyTransitionResource(
        transitionResource(QStringLiteral("tr-1"), QStringLiteral("叠化")), QStringLiteral("b")));
    const QString id = seams.record().value(QStringLiteral("id")).toString();
    QSignalSpy selection(&editor, &EditorController::transitionSelectionChanged);
    editor.selectTransition(id);
    EXPECT_EQ(selection.count(), 0);
    editor.selectTransition(QString());
    EXPECT_EQ(selection.count(), 1);
    EXPECT_TRUE(editor.selectedTransition().isEmpty());
}

// The time asked for is 5 ms off the seam and within the tolerance of 10, but the map answers the
// seam's own time, 3000. Around 8000, b has ended and c has not begun, so the map is empty.
TEST(SeamTransitionEditing, TransitionAtAnswersTheSeamMap)
{
    SeamEditor seams;
    const QVariantMap seam = seams.editor->transitionAt(0, 3005, 10);
    EXPECT_EQ(seam.value(QStringLiteral("left")).toString(), QStringLiteral("a"));
    EXPECT_EQ(seam.value(QStringLiteral("target")).toString(), QStringLiteral("b"));
    EXPECT_EQ(seam.value(QStringLiteral("time")).toLongLong(), 3000);
    EXPECT_EQ(seam.value(QStringLiteral("duration")).toLongLong(), 1000);
    EXPECT_EQ(seam.value(QStringLiteral("maximum")).toLongLong(), 6000);
    EXPECT_TRUE(seams.editor->transitionAt(0, 8000, 500).isEmpty()) << "b and c do not meet";
}

// The name of a seam row, by the model's role for it.
QString seamRowName(QAbstractListModel* rows, int row)
{
    // roleNames() maps numbers to names, so key() searches it backwards for the number. An unknown
    // name would give 0, which is Qt's display role.
    return rows->data(rows->index(row), rows->roleNames().key("name")).toString();
}

// A switch renames the transitions the label tables know and touches nothing else: the seam rows
// stay (no reset, no rows in or out) and announce their name role alone, for the renamed row
// alone; the seam list is not announced whole, and the selection only while there is one.
TEST(SeamTransitionEditing, ALanguageChangeRenamesOnlyTheLabelledSeamsInPlace)
{
    UiLanguage* language = UiLanguage::instance();
    ASSERT_NE(language, nullptr);
    // The language object is shared by the whole process, so the starting language is set here
    // instead of relying on what an earlier test left.
    language->setLanguage(QStringLiteral("zh"));
    // Unlike in SeamEditor, c starts at 8000, just where b ends, which gives a second seam for the
    // second transition.
    OpenedEditor seams(Timeline().clip("a", 0, 0, 3000).clip("b", 0, 3000, 5000).clip("c", 0, 8000, 2000).project);
    EditorController& editor = *seams.editor;
    // A built-in transition, which the label tables name in every language, and a catalogue one
    // known only by its own name.
    ASSERT_TRUE(editor.applyTransitionResource(
        transitionResource(QStringLiteral("transition-crossfade"), QStringLiteral("叠化")), QStringLiteral("b")));
    ASSERT_TRUE(editor.applyTransitionResource(
        transitionResource(QStringLiteral("tr-2"), QStringLiteral("推入")), QStringLiteral("c")));
    QAbstractListModel* rows = editor.seamRows();
    ASSERT_EQ(rows->rowCount(), 2);
    ASSERT_EQ(seamRowName(rows, 0), QStringLiteral("叠化"));
    ASSERT_EQ(seamRowName(rows, 1), QStringLiteral("推入"));
    ASSERT_FALSE(editor.selectedTransition().isEmpty());

    struct Round {
        const char* code;
        const char* crossfade;
        int selectionAnnouncements;
    };
    const QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
    const QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
    const QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
    const QSignalSpy moved(rows, &QAbstractItemModel::rowsMoved);
    // The first round still has the transition selected by the last apply and expects one
    // selection announcement; the second deselects it first and expects none.
    for (const Round& round : {Round{"en", "Crossfade", 1}, Round{"ja", "クロスフェード", 0}}) {
        SCOPED_TRACE(round.code);
        // This comes before the recorder is created, so the signal from deselecting is not counted
        // as coming from the language switch.
        if (round.selectionAnnouncements == 0)
            editor.selectTransition(QString());
        SignalRecorder spy(&editor);
        // A new spy in each round keeps the expected count at one, whatever the round before
        // emitted.
        QSignalSpy data(rows, &QAbstractItemModel::dataChanged);
        language->setLanguage(QString::fromLatin1(round.code));
        EXPECT_EQ(seamRowName(rows, 0), QString::fromUtf8(round.crossfade));
        EXPECT_EQ(seamRowName(rows, 1), QStringLiteral("推入"));
        ASSERT_EQ(data.count(), 1);
        // First and last index are both row 0: the change covers the crossfade's row alone and
        // leaves the catalogue transition's row out.
        EXPECT_EQ(data.at(0).at(0).toModelIndex().row(), 0);
        EXPECT_EQ(data.at(0).at(1).toModelIndex().row(), 0);
        EXPECT_EQ(data.at(0).at(2).value<QList<int>>(), QList<int>{rows->roleNames().key("name")});
        EXPECT_EQ(spy.count("seamTransitionsChanged"), 0);
        EXPECT_EQ(spy.count("transitionSelectionChanged"), round.selectionAnnouncements);
    }
    EXPECT_EQ(reset.count() + inserted.count() + removed.count() + moved.count(), 0);
    // Puts the shared language back for the tests that run after this one.
    language->setLanguage(QStringLiteral("zh"));
}

} // namespace
