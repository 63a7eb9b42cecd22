/*
 * Drives an agent's edit requests through an open editor. A test takes a snapshot, which supplies
 * the timeline id and revision a request has to quote, sends a batch of operations, and compares
 * the answer, the project and the undo depth. The rules under test are that an accepted batch is
 * one undo step, a refused one changes nothing, and a repeated request id is answered from a cache
 * instead of being run again.
 */
#include "EditorTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// Two clips of 4 s end to end with their starts written out, so a batch that changes nothing leaves the
// project as it is.
Project explicitClips()
{
    Project project = projectWithClips(2);
    project.makeExplicit();
    return project;
}

// An editor with two clips of 4 s end to end ("clip-0", "clip-1") and the agent's view of it.
struct AutomationFixture : OpenedEditor {
    AutomationFixture()
        : OpenedEditor(explicitClips())
    {
    }
    QJsonObject snapshot() const { return editor->automationSnapshot(); }
    // A request quoting the present revision and timeline.
    QJsonObject request(const QString& id, const QJsonArray& operations) const
    {
        // One snapshot supplies both values. They go stale with the next commit, so a request has
        // to be built after the edit it follows, unless staleness is what is tested.
        const QJsonObject snap = snapshot();
        return {{"requestId", id}, {"timelineId", snap.value("timelineId")}, {"revision", snap.value("revision")},
            {"operations", operations}};
    }
    QJsonObject apply(const QJsonObject& request) { return editor->automationApply(request); }
    // Gives empty text when the answer carries no error.
    QString code(const QJsonObject& request) { return apply(request).value("error").toString(); }
};

// The added brackets let a caller write one operation or several separated by commas. Bad JSON
// fails the test without stopping it, and an empty array comes back.
QJsonArray ops(const char* json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + json + "]", &error);
    if (error.error != QJsonParseError::NoError)
        ADD_FAILURE() << "bad test JSON: " << json;
    return document.array();
}

// Takes clip-0 from 0..4000 to 9000..13000, clear of clip-1 at 4000..8000, so a fresh fixture
// accepts it.
const QJsonArray moveFirst = ops(R"({"op":"move","id":"clip-0","start":9000})");

} // namespace

TEST(AutomationApply, RequestIdsReplaysAndTheCache)
{
    AutomationFixture fixture;
    EXPECT_EQ(fixture.code(fixture.request(QString(), moveFirst)), QStringLiteral("requestId_required"));
    // 129 characters are one too many; an id of 128 is accepted further down.
    EXPECT_EQ(
        fixture.code(fixture.request(QString(129, QLatin1Char('r')), moveFirst)), QStringLiteral("requestId_required"));
    QJsonObject notText = fixture.request(QStringLiteral("x"), moveFirst);
    notText.insert("requestId", 5);
    EXPECT_EQ(fixture.code(notText), QStringLiteral("requestId_required"));

    const QJsonObject first = fixture.request(QString(128, QLatin1Char('r')), moveFirst);
    const QJsonObject answer = fixture.apply(first);
    ASSERT_TRUE(answer.value("ok").toBool()) << QJsonDocument(answer).toJson().toStdString();
    EXPECT_EQ(answer.keys(), QStringList({"duration", "ok", "operations", "revision", "timelineId"}));
    EXPECT_EQ(answer.value("operations").toInt(), 1);
    EXPECT_EQ(answer.value("revision"), fixture.snapshot().value("revision"));
    EXPECT_EQ(answer.value("duration").toInteger(), 13000);
    const int depth = fixture.undoDepth();

    // The same request again: the first answer, nothing done, also after later edits.
    fixture.editor->undo();
    fixture.editor->redo();
    // The request quotes the revision from before its own move. Run again it would be refused as
    // stale, so getting the first answer back shows that the id is looked up before the revision
    // is compared.
    EXPECT_EQ(fixture.apply(first), answer);
    EXPECT_EQ(fixture.undoDepth(), depth);
    QJsonObject changed = first;
    // Same id, other start: the arguments are compared as well, so an old answer is not handed out
    // for a different request.
    changed.insert("operations", ops(R"({"op":"move","id":"clip-0","start":9500})"));
    EXPECT_EQ(fixture.code(changed), QStringLiteral("requestId_reused_with_different_arguments"));

    // A failure is not kept: the same id runs again as new.
    const QJsonArray bad = ops(R"({"op":"move","id":"clip-1"})");
    EXPECT_EQ(fixture.code(fixture.request(QStringLiteral("retry"), bad)), QStringLiteral("invalid_destination"));
    EXPECT_TRUE(
        fixture.apply(fixture.request(QStringLiteral("retry"), ops(R"({"op":"enabled","id":"clip-1","value":false})")))
            .value("ok")
            .toBool());
}

TEST(AutomationApply, TheSmallestIdMakesRoom)
{
    AutomationFixture fixture;
    // Batches that change nothing are answered and kept without raising the revision.
    const QJsonArray nothing = ops(R"({"op":"enabled","id":"clip-0","value":true})");
    QJsonObject a01;
    QJsonObject a64;
    for (int i = 1; i <= 64; ++i) {
        // Two digits with a leading zero make text order equal number order, so a01 is the
        // smallest id and a64 the largest.
        const QJsonObject request = fixture.request(QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0')), nothing);
        ASSERT_TRUE(fixture.apply(request).value("ok").toBool());
        (i == 1 ? a01 : a64) = request;
    }
    EXPECT_EQ(fixture.undoDepth(), 0) << "no undo point for a batch that changes nothing";
    // This is the 65th answer for a cache of 64. Its move also raises the revision, which makes
    // the loss visible: a01 is judged again and found stale, while a64 quotes the same old
    // revision and still gets its stored answer.
    ASSERT_TRUE(fixture.apply(fixture.request(QStringLiteral("b"), moveFirst)).value("ok").toBool());
    EXPECT_EQ(fixture.code(a01), QStringLiteral("stale_revision_get_project_again")) << "a01 was dropped, runs anew";
    EXPECT_TRUE(fixture.apply(a64).value("ok").toBool()) << "a64 is still kept";
}

TEST(AutomationApply, RefusalsLeaveTheProjectAlone)
{
    AutomationFixture fixture;
    const Project before = fixture.current();
    const QJsonValue revision = fixture.snapshot().value("revision");
    // The right number in the wrong JSON type is refused just like a stale one.
    QJsonObject asText = fixture.request(QStringLiteral("s"), moveFirst);
    asText.insert("revision", revision.toVariant().toString());
    QJsonObject otherTimeline = fixture.request(QStringLiteral("t"), moveFirst);
    otherTimeline.insert("timelineId", "elsewhere");
    QJsonArray many;
    for (int i = 0; i < 129; ++i)
        many.append(QJsonObject{{"op", "enabled"}, {"id", "clip-0"}, {"value", true}});
    QJsonArray most = many;
    most.removeLast();
    struct Case {
        const char* name;
        QJsonObject request;
        const char* code;
    };
    // Clip-1 fills 4000..8000, so clip-0 at 5000..9000 would overlap it. In the last case the move
    // is valid on its own and must be dropped along with the failing trim.
    const Case cases[] = {
        {"revision as text", asText, "stale_revision_get_project_again"},
        {"other timeline", otherTimeline, "stale_revision_get_project_again"},
        {"no operations", fixture.request("n", QJsonArray()), "invalid_operation_count"},
        {"129 operations", fixture.request("m", many), "invalid_operation_count"},
        {"onto the other clip", fixture.request("o", ops(R"({"op":"move","id":"clip-0","start":5000})")),
            "invalid_result_overlapping_clips_or_limits"},
        {"a second operation failing", fixture.request("f", ops(R"({"op":"move","id":"clip-0","start":9000},
                                                                    {"op":"trim","id":"clip-1","in":300,"out":200})")),
            "invalid_source_range"},
    };
    // The requests were built from the starting revision, so each gets as far as its own error
    // only while no earlier refusal has raised it.
    for (const Case& c : cases) {
        EXPECT_EQ(fixture.code(c.request), QString::fromLatin1(c.code)) << c.name;
        EXPECT_EQ(fixture.current(), before) << c.name;
        EXPECT_EQ(fixture.snapshot().value("revision"), revision) << c.name;
    }
    EXPECT_EQ(fixture.undoDepth(), 0);
    EXPECT_TRUE(fixture.apply(fixture.request("128", most)).value("ok").toBool()) << "128 operations are accepted";

    // A clip transform in progress blocks the agent, even for a batch that would otherwise be
    // accepted.
    fixture.editor->beginClipTransform();
    EXPECT_EQ(fixture.code(fixture.request("drag", moveFirst)), QStringLiteral("editor_busy"));
    fixture.editor->endClipTransform();
}

TEST(AutomationApply, OneUndoTakesBackTheWholeBatch)
{
    AutomationFixture fixture;
    const Project before = fixture.current();
    const double revision = fixture.snapshot().value("revision").toDouble();
    const QJsonObject answer = fixture.apply(fixture.request("batch", ops(R"({"op":"move","id":"clip-1","start":20000},
        {"op":"split","id":"clip-0","time":2000},{"op":"add","kind":"text","value":"hello","start":100})")));
    ASSERT_TRUE(answer.value("ok").toBool()) << QJsonDocument(answer).toJson().toStdString();
    EXPECT_GT(answer.value("revision").toDouble(), revision);
    const Project after = fixture.current();
    EXPECT_EQ(after.clips.size(), 3);
    EXPECT_EQ(after.texts.size(), 1);
    EXPECT_EQ(fixture.undoDepth(), 1);
    fixture.editor->undo();
    Project undone = fixture.current();
    Project explicitBefore = before;
    explicitBefore.makeExplicit();
    // Undo may give back the project with its starts written out; either form counts as restored.
    EXPECT_TRUE(undone == before || undone == explicitBefore);
    EXPECT_EQ(undone.clips.size(), 2);
    EXPECT_TRUE(undone.texts.isEmpty());
}

TEST(AutomationSnapshotOfTheEditor, RevisionAndOpenProject)
{
    EditorFixture closed;
    EXPECT_EQ(closed->automationSnapshot(), QJsonObject({{"ok", false}, {"error", "no_open_project"}}));

    AutomationFixture fixture;
    const QJsonObject first = fixture.snapshot();
    EXPECT_TRUE(first.value("ok").toBool());
    // Reading must not count as a change, or each snapshot would make a request built from the one
    // before it stale.
    EXPECT_EQ(fixture.snapshot(), first) << "two calls without a change";
    EXPECT_EQ(first.value("assets").toArray().at(0).toObject().value("missing").toBool(), true);
    const QJsonObject answer = fixture.apply(fixture.request("move", moveFirst));
    const QJsonObject second = fixture.snapshot();
    EXPECT_GT(second.value("revision").toDouble(), first.value("revision").toDouble());
    EXPECT_EQ(second.value("revision"), answer.value("revision")) << "the answer already counts the commit";
}

} // namespace tesk
