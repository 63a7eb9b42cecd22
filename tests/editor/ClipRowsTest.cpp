/*
 * Checks the row models of the timeline's clips, music, seams and markers by the signals they
 * send. Each test changes its data step by step, hands the new state to the same model, and
 * compares a SignalLog of that step with the lines it expects; where a step table is used, the
 * rows are then compared with the source data or a list built afresh. Steps build on one another,
 * so the expected lines hold just for the order in the table. A model tester is attached in most
 * tests to stop the run when the announced changes do not fit the model's rows.
 */
#include "TimelineBuilder.h"
#include "editor/Lists/ClipListPublisher.h"
#include "editor/Lists/MusicListPublisher.h"
#include "editor/Lists/TimelineMarkRows.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

// Every signal of the model in words, with the role names of each data change.
class SignalLog {
public:
    // The connections use m_context as receiver, so they end with the log and one model can be
    // logged afresh in each step. Lines are appended in the order of the signals, which makes that
    // order part of every comparison.
    explicit SignalLog(QAbstractItemModel* model)
    {
        // The role names are read once and copied into the lambda, so a change can be written as
        // "changed 1-1 clip,start,length" instead of with role numbers.
        const QHash<int, QByteArray> names = model->roleNames();
        // Both ends are included, so a single row 1 reads "1-1".
        const auto span = [](int first, int last) { return QStringLiteral("%1-%2").arg(first).arg(last); };
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &m_context,
            [this, span](
                const QModelIndex&, int first, int last) { lines << QStringLiteral("inserted ") + span(first, last); });
        QObject::connect(
            model, &QAbstractItemModel::rowsRemoved, &m_context, [this, span](const QModelIndex&, int first, int last) {
                lines << QStringLiteral("removed ") + span(first, last);
            });
        QObject::connect(model, &QAbstractItemModel::rowsMoved, &m_context,
            [this, span](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                // Qt gives the target as a row number from before the move. Moving row 2 behind
                // row 3 therefore reads "moved 2-2 to 4" and not "to 3".
                lines << QStringLiteral("moved %1 to %2").arg(span(first, last)).arg(to);
            });
        // No step expects this line, so a model that resets instead of announcing single rows
        // fails the comparison.
        QObject::connect(
            model, &QAbstractItemModel::modelReset, &m_context, [this] { lines << QStringLiteral("reset"); });
        QObject::connect(model, &QAbstractItemModel::dataChanged, &m_context,
            [this, names, span](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                // Qt sends an empty role list to mean that all roles may have changed; here it
                // would show as a line without names and match no expected line.
                QStringList shown;
                for (int role : roles)
                    shown << QString::fromUtf8(names.value(role));
                lines << QStringLiteral("changed %1 %2").arg(span(from.row(), to.row()), shown.join(QLatin1Char(',')));
            });
    }
    // The signals so far, one per line, to compare and to read in a failure.
    std::string text() const { return lines.join(QLatin1Char('\n')).toStdString(); }
    QStringList lines;

private:
    // Declared after the lines, so it is destroyed first and the connections are gone before the
    // list they write to.
    QObject m_context;
};

// Joins in the same way as SignalLog::text(), so that the expected and the logged lines can be
// compared as one string.
std::string text(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

// Four clips of 1000 ms on lane 0 with gaps of 1000 ms: 0 to 1000, 2000 to 3000, 4000 to 5000 and
// 6000 to 7000. A test edits the project and marks freely; the model learns of it at the next
// refresh().
struct Rig {
    Project project = Timeline()
                          .clip(QStringLiteral("a"), 0, 0, 1000)
                          .clip(QStringLiteral("b"), 0, 2000, 1000)
                          .clip(QStringLiteral("c"), 0, 4000, 1000)
                          .clip(QStringLiteral("d"), 0, 6000, 1000)
                          .project;
    ClipRowMarks marks;
    ClipListPublisher model;

    // The listed assets are worked out anew from the project on each call, so they fit its latest
    // edit. The empty second argument matches the one given to clipMaps() in the comparisons.
    void refresh() { model.refresh(project, {}, ListedAssets(project, projectDiskFacts(project)), marks); }
};

// The edit works on what the earlier steps left, and the announced lines are in the order of the
// signals.
struct Step {
    const char* name;
    std::function<void(Rig&)> edit;
    QStringList announced;
};

// Each step edits the rig further and refreshes: only the rows that came, went, moved or
// changed announce, with only the roles that changed, and the rows then hold what a fresh build
// of the list gives.
TEST(ClipRows, AnnounceOnlyTheRowsThatChanged)
{
    // A volume is part of the clip's map, and start and length are announced along with that map
    // even when their values stay. A main clip's fade changes the fades role alone, whereas a
    // music clip's fade also changes its map.
    const Step steps[] = {
        {"nothing changed", [](Rig&) {}, {}},
        {"one clip's volume", [](Rig& r) { r.project.clips[1].volume = 0.5; }, {"changed 1-1 clip,start,length"}},
        {"one clip's fade", [](Rig& r) { r.project.clips[2].fadeInMs = 200; }, {"changed 2-2 fades"}},
        {"one clip selected", [](Rig& r) { r.marks.selected = {3}; }, {"changed 3-3 selected"}},
        {"an operation on one clip",
            [](Rig& r) {
                // Operations and label colours are keyed by clip id, so they follow their clip
                // through later steps without being edited again. The selection holds row numbers
                // and has to be adjusted by hand.
                r.marks.operations.insert(QStringLiteral("b"),
                    QVariantMap{{QStringLiteral("operation"), QStringLiteral("导出")},
                        {QStringLiteral("stage"), QStringLiteral("编码")}, {QStringLiteral("progress"), 0.46}});
            },
            {"changed 1-1 operationPrefix"}},
        {"a label colour", [](Rig& r) { r.marks.labelColors.insert(QStringLiteral("a"), QStringLiteral("#ff0000")); },
            {"changed 0-0 labelColor"}},
        {"a clip inserted moves the rows after it down",
            [](Rig& r) {
                Clip clip = r.project.clips.at(0);
                clip.id = QStringLiteral("e");
                // Fills the gap between the first two clips exactly, from 1000 to 2000.
                clip.startMs = 1000;
                r.project.clips.insert(1, clip);
                // Clip d stays selected but slides from row 3 to row 4. With the old index left in
                // place the selection would pass to clip c and add "selected" lines.
                r.marks.selected = {4};
            },
            {"inserted 1-1", "changed 2-4 row"}},
        {"a clip removed moves them back",
            [](Rig& r) {
                r.project.clips.removeAt(1);
                // Clip d is back at row 3, so its selection follows again and no "selected" line
                // is due.
                r.marks.selected = {3};
            },
            {"removed 1-1", "changed 1-3 row"}},
        {"the last clip moved to the front",
            [](Rig& r) {
                r.project.clips.move(3, 0);
                // The selected clip d is the one that moves, so its index becomes 0; all four rows
                // get a new number.
                r.marks.selected = {0};
            },
            {"moved 3-3 to 0", "changed 0-3 row"}},
        {"two clips trade places and one changes",
            [](Rig& r) {
                // The order goes from d, a, b, c to d, a, c, b. A single move of row 2 behind row
                // 3 describes the exchange, and just those two rows change their number.
                r.project.clips.swapItemsAt(2, 3);
                r.project.clips[0].volume = 0.25;
            },
            {"moved 2-2 to 4", "changed 0-0 clip,start,length", "changed 2-3 row"}},
    };
    Rig rig;
    // Attached before the first refresh, so the filling of the empty model is checked too. In
    // fatal mode an inconsistent signal ends the run at once.
    QAbstractItemModelTester tester(&rig.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    rig.refresh();
    ASSERT_EQ(rig.model.rowCount(), 4);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Created after the previous step's refresh, so it holds the signals of this step alone.
        SignalLog log(&rig.model);
        step.edit(rig);
        rig.refresh();
        EXPECT_EQ(log.text(), text(step.announced));
        // Built from the project without the model, so a row that kept a stale value, or missed a
        // change, differs from it.
        const QVariantList fresh = clipMaps(rig.project, {});
        ASSERT_EQ(rig.model.rowCount(), fresh.size());
        for (int i = 0; i < fresh.size(); ++i) {
            const QModelIndex row = rig.model.index(i);
            EXPECT_EQ(row.data(ClipListPublisher::ClipRole), fresh.at(i)) << i;
            EXPECT_EQ(row.data(ClipListPublisher::RowRole).toInt(), i);
            EXPECT_EQ(row.data(ClipListPublisher::SelectedRole).toBool(), rig.marks.selected.contains(i)) << i;
        }
    }
    EXPECT_EQ(rig.model.index(1).data(ClipListPublisher::OperationPrefixRole).toString(), QString())
        << "the operation stays with clip b, now the last row";
    // The prefix joins the label, the stage and the progress as a percentage: 0.46 becomes 46%. It
    // ends in a space so that a clip's name can follow it.
    EXPECT_EQ(rig.model.index(3).data(ClipListPublisher::OperationPrefixRole).toString(),
        QStringLiteral("[导出 · 编码 46%] "));
}

TEST(ClipRows, MarksAloneAnnounceTheirRole)
{
    Rig rig;
    rig.marks.selected = {0};
    rig.refresh();
    QAbstractItemModelTester tester(&rig.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    SignalLog log(&rig.model);
    // From a selection of row 0, rows 2 and 3 are added. They are neighbours with the same changed
    // role, so one line covers both, and row 0 is not mentioned.
    rig.model.select({0, 2, 3});
    // Here row 0 alone loses its selection, so it is the one row announced.
    rig.model.select({2, 3});
    // A progress of -1 adds no percentage, so the prefix ends after the stage.
    rig.model.setOperations({{QStringLiteral("c"),
        QVariantMap{{QStringLiteral("operation"), QStringLiteral("抠像")},
            {QStringLiteral("stage"), QStringLiteral("排队")}, {QStringLiteral("progress"), -1}}}});
    // The fade reaches the model through setFades() without a refresh. The second call finds the
    // same values and must stay silent, so one "fades" line is expected.
    rig.project.clips[3].fadeOutMs = 300;
    rig.model.setFades(rig.project);
    rig.model.setFades(rig.project);
    const QStringList expected{
        "changed 2-3 selected", "changed 0-0 selected", "changed 2-2 operationPrefix", "changed 3-3 fades"};
    EXPECT_EQ(log.text(), text(expected));
    EXPECT_EQ(
        rig.model.index(2).data(ClipListPublisher::OperationPrefixRole).toString(), QStringLiteral("[抠像 · 排队] "));
    EXPECT_EQ(
        rig.model.index(3).data(ClipListPublisher::FadesRole).toMap().value(QStringLiteral("fadeOut")).toLongLong(),
        300);
}

// The interface's pointer and drop checks read the typed rows; the list's count and revision
// follow only changes of the rows and of their values, not of the marks.
TEST(ClipRows, LookUpsReadTheRows)
{
    Rig rig;
    // Puts clip c on a lane of its own, so that the look-ups have a case where the time fits but
    // the lane does not.
    rig.project.clips[2].lane = 1;
    rig.refresh();
    EXPECT_EQ(rig.model.rowOf(QStringLiteral("c")), 2);
    // An unknown id gives -1, and clipAt() answers an index beyond either end with an empty map,
    // so a caller can chain the two without a check between them.
    EXPECT_EQ(rig.model.rowOf(QStringLiteral("z")), -1);
    EXPECT_EQ(rig.model.clipAt(3), clipMaps(rig.project, {}).at(3).toMap());
    EXPECT_TRUE(rig.model.clipAt(4).isEmpty());
    EXPECT_TRUE(rig.model.clipAt(-1).isEmpty());

    struct At {
        const char* name;
        int lane;
        double time;
        const char* id;
    };
    // A clip covers its start but not its end. Clip b holds 2000 and 2999.5 but not 3000, so two
    // clips that touch never both claim the same time. The time is a double because a pointer can
    // lie between two milliseconds.
    const At ats[] = {
        {"a clip's first ms", 0, 2000, "b"},
        {"inside a clip", 0, 2999.5, "b"},
        {"a clip's end is outside it", 0, 3000, ""},
        {"a gap", 0, 1500, ""},
        {"the clip of another lane", 1, 4500, "c"},
        {"not on the lane asked", 0, 4500, ""},
    };
    for (const At& at : ats)
        EXPECT_EQ(rig.model.clipIdAt(at.lane, at.time), QString::fromUtf8(at.id)) << at.name;

    struct Near {
        const char* name;
        double time;
        double threshold;
        int lane;
        QList<int> skip;
        bool near;
    };
    // Clip b ends at 3000: 3080 is 80 ms away and within 100, while 3200 is 200 away. A threshold
    // of 0 still accepts an exact hit. The edge at 4000 belongs to clip c, so it counts on lane 1
    // and not on lane 0.
    const Near nears[] = {
        {"on a start", 2000, 0, 0, {}, true},
        {"within the threshold of an end", 3080, 100, 0, {}, true},
        {"beyond the threshold", 3200, 100, 0, {}, false},
        {"the clip skipped", 3080, 100, 0, {1}, false},
        {"an edge of another lane only", 4000, 50, 0, {}, false},
        {"that lane", 4000, 50, 1, {}, true},
    };
    // The skip list holds row numbers. Leaving out row 1, clip b, removes both of its edges, and
    // no other edge of lane 0 lies within 100 ms of 3080.
    for (const Near& near : nears)
        EXPECT_EQ(rig.model.nearEdge(near.time, near.threshold, near.lane, near.skip), near.near) << near.name;

    // Both spies start after the first refresh, so its inserted rows are not counted.
    QSignalSpy counts(&rig.model, &ClipListPublisher::countChanged);
    QSignalSpy revisions(&rig.model, &ClipListPublisher::revisionChanged);
    const int revision = rig.model.revision();
    rig.marks.selected = {1};
    rig.refresh();
    rig.model.select({2});
    EXPECT_EQ(counts.size(), 0);
    EXPECT_EQ(revisions.size(), 0) << "marks leave the list as it is";
    // A changed value moves the revision but not the count; the removal below moves both. Together
    // they raise the revision by 2.
    rig.project.clips[0].volume = 0.5;
    rig.refresh();
    EXPECT_EQ(counts.size(), 0);
    EXPECT_EQ(revisions.size(), 1);
    rig.project.clips.removeAt(3);
    rig.refresh();
    EXPECT_EQ(counts.size(), 1);
    EXPECT_EQ(rig.model.count(), 3);
    EXPECT_EQ(rig.model.revision(), revision + 2);
}

// Like Rig but for the music list: clips a and b on lane 0 at 0 and 2000, and clip c on lane 1 at
// 4000, each 1000 ms long.
struct MusicRig {
    Project project = Timeline()
                          .audio(QStringLiteral("a"), 0, 0, 1000)
                          .audio(QStringLiteral("b"), 0, 2000, 1000)
                          .audio(QStringLiteral("c"), 1, 4000, 1000)
                          .project;
    ClipRowMarks marks;
    MusicListPublisher model;

    void refresh() { model.refresh(project, ListedAssets(project, projectDiskFacts(project)), marks); }
};

// The counterpart of Step for the music list; here too an edit starts from the state the step
// before it left.
struct MusicStep {
    const char* name;
    std::function<void(MusicRig&)> edit;
    QStringList announced;
};

// The music rows: an edit or a mark announces only its row and roles; a clip that comes, goes or
// moves is announced as such, never by a reset. The rows hold what a fresh build of the list gives.
TEST(MusicRows, AnnounceOnlyTheRowsThatChanged)
{
    const MusicStep steps[] = {
        {"nothing changed", [](MusicRig&) {}, {}},
        {"one clip's volume", [](MusicRig& r) { r.project.music[1].volume = 0.5; }, {"changed 1-1 clip,start,length"}},
        {"one clip's fade", [](MusicRig& r) { r.project.music[2].fadeOutMs = 300; },
            {"changed 2-2 clip,start,length,fades"}},
        {"two neighbours selected",
            [](MusicRig& r) {
                // Two neighbouring rows change the same role, so they share one line.
                r.marks.selected = {0, 1};
            },
            {"changed 0-1 selected"}},
        {"an operation and a label colour",
            [](MusicRig& r) {
                r.marks.operations.insert(QStringLiteral("a"),
                    QVariantMap{{QStringLiteral("operation"), QStringLiteral("分离")},
                        {QStringLiteral("stage"), QStringLiteral("排队")}});
                // In one refresh the operation and the colour touch separate rows and roles, so
                // each gets a line of its own.
                r.marks.labelColors.insert(QStringLiteral("c"), QStringLiteral("#00ff00"));
            },
            {"changed 0-0 operationPrefix", "changed 2-2 labelColor"}},
        {"a clip removed moves the rows after it up",
            [](MusicRig& r) {
                r.project.music.removeAt(0);
                // Clips a and b were selected. With a gone, b is at row 0, so this keeps b
                // selected and no "selected" line is due.
                r.marks.selected = {0};
            },
            {"removed 0-0", "changed 0-1 row"}},
        {"a clip inserted between two",
            [](MusicRig& r) {
                // A copy of clip b with a new id, starting at 3000 where b ends. The order becomes
                // b, d, c.
                MusicClip clip = r.project.music.at(0);
                clip.id = QStringLiteral("d");
                clip.startMs = 3000;
                r.project.music.insert(1, clip);
            },
            {"inserted 1-1", "changed 2-2 row"}},
        {"the last clip moved to the front and moved in time",
            [](MusicRig& r) {
                r.project.music.move(2, 0);
                // The moved clip changes both its time and its row number, and the two are
                // announced together in one line for row 0. The rows behind it change just their
                // number and get a second line.
                r.project.music[0].startMs = 0;
                // The order is now c, b, d, so the selected clip b is at row 1.
                r.marks.selected = {1};
            },
            {"moved 2-2 to 0", "changed 0-0 clip,start,length,row", "changed 1-2 row"}},
    };
    MusicRig rig;
    QAbstractItemModelTester tester(&rig.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    rig.refresh();
    ASSERT_EQ(rig.model.count(), 3);
    for (const MusicStep& step : steps) {
        SCOPED_TRACE(step.name);
        SignalLog log(&rig.model);
        step.edit(rig);
        rig.refresh();
        EXPECT_EQ(log.text(), text(step.announced));
        const QVariantList fresh = musicClipMaps(rig.project);
        ASSERT_EQ(rig.model.rowCount(), fresh.size());
        // list() has to agree with the rows too, so that a reader of the whole list and a reader
        // of single rows see the same clips.
        EXPECT_EQ(rig.model.list(), fresh);
        for (int i = 0; i < fresh.size(); ++i) {
            const QModelIndex row = rig.model.index(i);
            EXPECT_EQ(row.data(MusicListPublisher::ClipRole), fresh.at(i)) << i;
            EXPECT_EQ(rig.model.clipAt(i), fresh.at(i).toMap()) << i;
            EXPECT_EQ(row.data(MusicListPublisher::SelectedRole).toBool(), rig.marks.selected.contains(i)) << i;
            const QVariantMap fades = row.data(MusicListPublisher::FadesRole).toMap();
            EXPECT_EQ(fades.value(QStringLiteral("fadeOut")).toLongLong(), rig.project.music.at(i).fadeOutMs) << i;
        }
    }
    EXPECT_EQ(rig.model.index(0).data(MusicListPublisher::LabelColorRole).toString(), QStringLiteral("#00ff00"));
    EXPECT_EQ(rig.model.index(0).data(MusicListPublisher::StartRole).toLongLong(), 0) << "clip c, moved to 0";
    EXPECT_EQ(rig.model.index(0).data(MusicListPublisher::LengthRole).toLongLong(), 1000);
    EXPECT_EQ(rig.model.index(2).data(MusicListPublisher::StartRole).toLongLong(), 3000) << "clip d";
    // The operation is still in the marks under the id "a", but no row has that id, so it must not
    // turn up on the clip that took its place.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rig.model.index(i).data(MusicListPublisher::OperationPrefixRole).toString(), QString())
            << "the operation went with clip a";
    }

    SignalLog log(&rig.model);
    // The selection passes from row 1 to row 0. Both rows change, one on and one off, and as
    // neighbours they are announced together.
    rig.model.select({0});
    rig.model.setOperations({{QStringLiteral("c"),
        QVariantMap{{QStringLiteral("operation"), QStringLiteral("分离")},
            {QStringLiteral("stage"), QStringLiteral("排队")}}}});
    rig.project.music[0].fadeInMs = 120;
    // Set this way, a fade announces the fades role alone, although a refresh after a music clip's
    // fade also announces its map, start and length.
    rig.model.setFades(rig.project);
    EXPECT_EQ(log.text(), text({"changed 0-1 selected", "changed 0-0 operationPrefix", "changed 0-0 fades"}));
}

// Builds one seam entry as the row builder takes it. The time is that of the cut, the lane and the
// maximum are the same for all, and the name has a default so that a step can change it alone.
QVariantMap seam(const char* id, qint64 time, qint64 duration, const char* name = "叠化")
{
    return {{QStringLiteral("id"), QString::fromLatin1(id)}, {QStringLiteral("time"), time},
        {QStringLiteral("lane"), 0}, {QStringLiteral("duration"), duration}, {QStringLiteral("maximum"), 4000},
        {QStringLiteral("name"), QString::fromUtf8(name)}};
}

// The seams' and markers' rows follow each new list by id: a row that stayed announces only the
// roles whose values changed, the others come, go or move, and the model never resets.
TEST(MarkRows, FollowEachListById)
{
    struct SeamStep {
        const char* name;
        QVariantList seams;
        QStringList announced;
    };
    // Each step gives the complete new list. A longer transition also moves its start, because it
    // lies half on each side of the cut: at 6000, going from 500 to 800 takes the start from 5750
    // to 5600.
    const SeamStep seamSteps[] = {
        {"two seams", {seam("s1", 2000, 1000), seam("s2", 6000, 500)}, {"inserted 0-1"}},
        {"the same again", {seam("s1", 2000, 1000), seam("s2", 6000, 500)}, {}},
        {"one longer", {seam("s1", 2000, 1000), seam("s2", 6000, 800)}, {"changed 1-1 duration,start,length"}},
        {"a new name for the first", {seam("s1", 2000, 1000, "Dissolve"), seam("s2", 6000, 800)}, {"changed 0-0 name"}},
        {"one before them", {seam("s0", 500, 200), seam("s1", 2000, 1000, "Dissolve"), seam("s2", 6000, 800)},
            {"inserted 0-0"}},
        {"the middle one gone", {seam("s0", 500, 200), seam("s2", 6000, 800)}, {"removed 1-1"}},
        {"none left", {}, {"removed 0-1"}},
    };
    // The model gets its roles from outside, so the same class serves the seams here and the
    // markers below.
    KeyedRowModel seams(seamRowRoles());
    QAbstractItemModelTester seamTester(&seams, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (const SeamStep& step : seamSteps) {
        SCOPED_TRACE(step.name);
        SignalLog log(&seams);
        const QList<KeyedRow> rows = seamRowsOf(step.seams);
        seams.setRows(rows);
        EXPECT_EQ(log.text(), text(step.announced));
        EXPECT_EQ(seams.rows(), rows);
    }
    // The last step emptied the model, so this row stands alone at index 0.
    seams.setRows(seamRowsOf({seam("s1", 2000, 1000)}));
    const QModelIndex first = seams.index(0);
    const QHash<int, QByteArray> names = seams.roleNames();
    // Looks a role number up by its name. A name that is not there would give 0, Qt's display
    // role, and so the wrong data instead of an error.
    const auto role = [&](const QByteArray& name) { return first.data(names.key(name)); };
    EXPECT_EQ(role("seamId").toString(), QStringLiteral("s1"));
    EXPECT_EQ(role("start").toLongLong(), 1500) << "the transition spans its cut";
    EXPECT_EQ(role("length").toLongLong(), 1000);
    EXPECT_EQ(role("maximum").toLongLong(), 4000);

    struct MarkerStep {
        const char* name;
        QList<qint64> markers;
        QStringList announced;
    };
    // A marker is known by its time, so one moved from 3000 to 6000 is a row removed and another
    // inserted, not a move. The marker at 5000 then goes from number 3 to 2. Two markers at one
    // time still get rows of their own: the second 1000 is inserted at row 2 and the numbers
    // behind it rise by one.
    const MarkerStep markerSteps[] = {
        {"three markers", {1000, 3000, 5000}, {"inserted 0-2"}},
        {"the middle one moved past the last", {1000, 5000, 6000},
            {"removed 1-1", "inserted 2-2", "changed 1-1 number"}},
        {"one more at the front", {0, 1000, 5000, 6000}, {"inserted 0-0", "changed 1-3 number"}},
        {"a second marker at one time", {0, 1000, 1000, 5000, 6000}, {"inserted 2-2", "changed 3-4 number"}},
        {"the copy removed", {0, 1000, 5000, 6000}, {"removed 2-2", "changed 2-3 number"}},
    };
    KeyedRowModel markers(markerRowRoles());
    QAbstractItemModelTester markerTester(&markers, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (const MarkerStep& step : markerSteps) {
        SCOPED_TRACE(step.name);
        SignalLog log(&markers);
        markers.setRows(markerRowsOf(step.markers));
        EXPECT_EQ(log.text(), text(step.announced));
        ASSERT_EQ(markers.rowCount(), step.markers.size());
        for (int i = 0; i < markers.rowCount(); ++i) {
            // The first role holds the marker's time and the second its number, which counts from
            // 1, so row 0 shows 1.
            EXPECT_EQ(markers.index(i).data(Qt::UserRole + 1).toLongLong(), step.markers.at(i)) << i;
            EXPECT_EQ(markers.index(i).data(Qt::UserRole + 2).toInt(), i + 1) << i;
        }
    }
}

} // namespace
