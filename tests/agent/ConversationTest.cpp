/*
 * Checks how a conversation reaches its session file in pieces instead of whole. A piece is a
 * count of leading messages to keep plus the messages that follow them; takeUnsaved yields pieces
 * in that form and SessionWriter::save takes them. The Conversation tests edit messages in memory
 * and compare the piece or the marks that result, the writer tests feed pieces by hand and read
 * the file back after flush, and the last test runs an EditorAgent twice over one session.
 * Messages are plain variant maps, so comparing them compares their whole content.
 */
#include "agent/Conversation.h"
#include "agent/AgentSessions.h"
#include "agent/EditorAgent.h"
#include "agent/SessionWriter.h"

#include "StandInHost.h"
#include "TestFiles.h"

#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace tesk;
using agentsessions::Conversation;
using agentsessions::ConversationChange;

namespace {

const QString sessionId = QStringLiteral("10000000-0000-4000-8000-000000000000");

// The text depends on the index alone, so equal indexes give equal messages and a message in the
// wrong place shows up as a difference.
QVariant line(int index)
{
    return QVariantMap{{QStringLiteral("role"), QStringLiteral("tool")},
        {QStringLiteral("text"), QStringLiteral("line %1").arg(index)}};
}

QVariantList lines(int from, int to)
{
    QVariantList list;
    for (int i = from; i < to; ++i)
        list.append(line(i));
    return list;
}

QVariant answer(const QString& id, const QString& text)
{
    return QVariantMap{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("id"), id},
        {QStringLiteral("text"), text}};
}

// A conversation of `count` lines, already handed to the writer once.
Conversation handedOver(int count)
{
    Conversation conversation;
    conversation.assign(lines(0, count));
    // Without this first hand-over the next one would keep 0 and carry every message, and the
    // tests could not see where a single change starts.
    conversation.takeUnsaved(false);
    return conversation;
}

} // namespace

TEST(Conversation, ALineAddedHandsOverThatLineHoweverLongTheConversation)
{
    Conversation conversation;
    conversation.assign({});
    for (int i = 0; i < 2000; ++i) {
        conversation.append(line(i));
        ASSERT_TRUE(conversation.unsaved());
        const ConversationChange change = conversation.takeUnsaved(false);
        if (i == 0) {
            EXPECT_EQ(change.kept, 0) << "the writer holds nothing of a conversation not handed over yet";
            EXPECT_EQ(change.after, QVariantList{line(0)});
            continue;
        }
        ASSERT_EQ(change.kept, i);
        ASSERT_EQ(change.after, QVariantList{line(i)});
        ASSERT_FALSE(conversation.unsaved());
    }
    EXPECT_EQ(conversation.messages(), lines(0, 2000));
}

TEST(Conversation, EachChangeHandsOverFromItsFirstChangedMessage)
{
    // The expected hand-over after the change ran on ten lines. Ten kept with nothing after means
    // that nothing changed.
    struct Case {
        const char* name;
        std::function<void(Conversation&)> change;
        qsizetype kept;
        QVariantList after;
    };
    const QVariant other = QVariantMap{{QStringLiteral("role"), QStringLiteral("assistant")}};
    const std::vector<Case> cases = {
        {"a line replaced in the middle sends it and the ones after", [&](Conversation& c) { c.replace(3, other); }, 3,
            QVariantList{other, line(4), line(5), line(6), line(7), line(8), line(9)}},
        {"a replacement equal to the line changes nothing", [](Conversation& c) { c.replace(3, line(3)); }, 10, {}},
        {"the streamed answer grown in place",
            [](Conversation& c) {
                // The replacement is handed over before the answer grows. Otherwise the
                // replacement alone would account for the 9, and the test would not show that
                // growing marks the message too.
                c.replace(9, answer("a1", "Hel"));
                c.takeUnsaved(false);
                c.growAnswer(QStringLiteral("a1"), QStringLiteral("lo"));
            },
            9, {answer("a1", "Hello")}},
        {"the tail removed keeps the lines before it", [](Conversation& c) { c.remove(6, 4); }, 6, {}},
        {"a removal of nothing changes nothing", [](Conversation& c) { c.remove(6, 0); }, 10, {}},
        {"removed, then a line added",
            [](Conversation& c) {
                // The removal moves the first change down to 2, and the line added afterwards must
                // not move it up again.
                c.remove(2, 8);
                c.append(line(50));
            },
            2, {line(50)}},
        {"two lines added at once",
            [](Conversation& c) {
                c.append(line(10));
                c.append(line(11));
            },
            10, {line(10), line(11)}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Conversation conversation = handedOver(10);
        row.change(conversation);
        // Ten lines were handed over, so fewer kept or something after them means unsaved work.
        // The removed tail needs the first half of the condition: it keeps 6 and has nothing
        // after.
        EXPECT_EQ(conversation.unsaved(), row.kept != 10 || !row.after.isEmpty());
        const ConversationChange change = conversation.takeUnsaved(false);
        EXPECT_EQ(change.kept, row.kept);
        EXPECT_EQ(change.after, row.after);
    }
}

// growAnswer adds a piece when the last message carries the given id, and returns whether it did.
// A tool line at the end or another answer's id leaves the conversation as it is.
TEST(Conversation, AStreamedAnswerGrowsOnlyItsOwnLastMessage)
{
    Conversation conversation = handedOver(2);
    EXPECT_FALSE(conversation.growAnswer(QStringLiteral("a1"), QStringLiteral("x"))) << "the last line is no answer";
    conversation.append(answer("a1", "Hel"));
    EXPECT_TRUE(conversation.growAnswer(QStringLiteral("a1"), QStringLiteral("lo")));
    EXPECT_FALSE(conversation.growAnswer(QStringLiteral("a2"), QStringLiteral("!"))) << "another answer's piece";
    EXPECT_EQ(conversation.messages().constLast(), answer("a1", "Hello"));
    // The text is a number here and there is no role. The id alone decides the match, and the
    // number is turned into text before the piece is added, so 7 becomes "7!".
    conversation.replace(2, QVariantMap{{QStringLiteral("id"), QStringLiteral("a1")}, {QStringLiteral("text"), 7}});
    EXPECT_TRUE(conversation.growAnswer(QStringLiteral("a1"), QStringLiteral("!")));
    EXPECT_EQ(conversation.messages().constLast().toMap().value(QStringLiteral("text")), QStringLiteral("7!"));
}

TEST(Conversation, TheLatestRequestIsFinishedOnce)
{
    Conversation conversation;
    // True also covers the case with no user message at all; false is the reply for a request that
    // already has its finish time.
    EXPECT_TRUE(conversation.finishLastRequest(5)) << "no request to finish";
    conversation.append(QVariantMap{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("text"), "a"}});
    conversation.append(QVariantMap{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("text"), "b"}});
    conversation.append(line(0));
    // The search goes back past the tool line to the latest user message, at index 1, and leaves
    // the older request at 0 unfinished.
    EXPECT_TRUE(conversation.finishLastRequest(7));
    EXPECT_FALSE(conversation.messages().at(0).toMap().contains(QStringLiteral("finishedAt")));
    EXPECT_EQ(conversation.messages().at(1).toMap().value(QStringLiteral("finishedAt")), 7);
    EXPECT_FALSE(conversation.finishLastRequest(9)) << "finished already";
    EXPECT_EQ(conversation.messages().at(1).toMap().value(QStringLiteral("finishedAt")), 7);
}

TEST(Conversation, AnotherSessionOrAWholeHandOverSendsEveryMessage)
{
    Conversation conversation = handedOver(4);
    conversation.append(line(4));
    const ConversationChange whole = conversation.takeUnsaved(true);
    EXPECT_EQ(whole.kept, 0);
    EXPECT_EQ(whole.after, lines(0, 5));

    conversation.assign(lines(20, 23));
    EXPECT_FALSE(conversation.unsaved()) << "a conversation read from disk is there already";
    conversation.append(line(23));
    const ConversationChange afterAssign = conversation.takeUnsaved(false);
    EXPECT_EQ(afterAssign.kept, 0) << "the writer holds none of a conversation just read";
    EXPECT_EQ(afterAssign.after, lines(20, 24));
}

TEST(Conversation, AnnouncementsTellTheFirstMessageChangedSinceTheLastOne)
{
    // The hand-over inside the helper does not touch the mark for announcements, which still
    // stands at 0.
    Conversation conversation = handedOver(5);
    EXPECT_EQ(conversation.takeChangedFrom(), 0) << "a conversation put in place is new from its start";
    // With no change the result is the message count, one past the last index, so a reader
    // starting there finds nothing to update.
    EXPECT_EQ(conversation.takeChangedFrom(), 5) << "nothing changed since";
    conversation.append(line(5));
    // The line added marks 5 and the replacement marks 2; the lower one wins.
    conversation.replace(2, line(40));
    EXPECT_EQ(conversation.takeChangedFrom(), 2);
    conversation.remove(1, 5);
    EXPECT_EQ(conversation.takeChangedFrom(), 1);
    // Since the last hand-over the changes began at 5, 2 and 1, so 1 is kept even though the
    // announcements were taken in between.
    EXPECT_EQ(conversation.takeUnsaved(false).kept, 1) << "the hand-over counts apart from the announcements";
}

TEST(SessionWriter, ChangesOfTheSessionItHoldsMakeTheWholeFile)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("sessions"));
    agentsessions::SessionWriter writer;
    // The last value is the number of messages kept. A save that keeps 0 needs nothing from before
    // and makes this the session the writer holds; the saves after it build on that.
    writer.save({root, sessionId, lines(0, 1), {}, 0});
    // Lines handed over one by one, many while earlier ones still wait.
    for (int i = 1; i < 500; ++i)
        writer.save({root, sessionId, {line(i)}, {}, i});
    // The file is complete for reading once flush returns; its result tells whether the saves went
    // through.
    ASSERT_TRUE(writer.flush());
    EXPECT_EQ(agentsessions::readSession(root, sessionId).messages, lines(0, 500));

    // A line replaced in the middle and the tail cut, then lines after the cut.
    QVariantList expected = lines(0, 300);
    expected[100] = line(1000);
    writer.save({root, sessionId, {line(1000)}, {}, 100});
    writer.save({root, sessionId, lines(101, 300), {}, 101});
    writer.save({root, sessionId, {}, {}, 300});
    ASSERT_TRUE(writer.flush());
    EXPECT_EQ(agentsessions::readSession(root, sessionId).messages, expected);
    // The writer still holds the 300 messages after a flush, so one more line can follow without
    // sending them again.
    writer.save({root, sessionId, {line(2000)}, {}, 300});
    expected.append(line(2000));
    ASSERT_TRUE(writer.flush());
    EXPECT_EQ(agentsessions::readSession(root, sessionId).messages, expected);
}

TEST(SessionWriter, AChangeOfASessionItDoesNotHoldIsRefusedAndTheFileStays)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("sessions"));
    const QString other = QStringLiteral("20000000-0000-4000-8000-000000000000");
    agentsessions::SessionWriter writer;
    writer.save({root, sessionId, lines(0, 3), {}, 0});
    ASSERT_TRUE(writer.flush());
    writer.save({root, other, lines(0, 2), {}, 0});
    ASSERT_TRUE(writer.flush());
    writer.save({root, sessionId, {line(3)}, {}, 3});
    EXPECT_FALSE(writer.flush()) << "the writer now holds the other session";
    EXPECT_EQ(agentsessions::readSession(root, sessionId).messages, lines(0, 3));
    writer.save({root, sessionId, lines(0, 4), {}, 0});
    EXPECT_TRUE(writer.flush()) << "handed over whole it writes again";
    EXPECT_EQ(agentsessions::readSession(root, sessionId).messages, lines(0, 4));
}

TEST(AgentToolBurst, TheSessionFileHoldsEveryCallsLineInOrder)
{
    QTemporaryDir dir;
    test::StandInHost host;
    host.folder = dir.path();
    const QString root = QDir(host.folder).filePath(QStringLiteral("sessions"));
    // A tool call as the CLI would send it. The index goes into the tool's name, which lets the
    // stored lines prove their order.
    const auto call = [](int index) {
        return QJsonObject{{QStringLiteral("id"), index + 1000},
            {QStringLiteral("method"), QStringLiteral("item/tool/call")},
            {QStringLiteral("params"),
                QJsonObject{{QStringLiteral("threadId"), QStringLiteral("th-1")},
                    {QStringLiteral("tool"), QStringLiteral("tool_%1").arg(index)},
                    {QStringLiteral("arguments"), QJsonObject()}}}};
    };
    auto agent = std::make_unique<EditorAgent>(host);
    agent->projectEntered();
    const QString id = agent->activeSessionId();
    for (int i = 0; i < 300; ++i)
        agent->receive(call(i));
    // Opened again, the conversation read back grows on.
    agent = std::make_unique<EditorAgent>(host);
    // The assignment builds the new agent first and then destroys the old one. The session is read
    // here, after that, so the old agent's 300 lines must be on disk by now.
    agent->projectEntered();
    for (int i = 300; i < 600; ++i)
        agent->receive(call(i));
    // The file is read directly below, so the agent has to go first and finish its saves.
    agent.reset();
    const agentsessions::StoredSession stored = agentsessions::readSession(root, id);
    ASSERT_TRUE(stored.valid);
    ASSERT_EQ(stored.messages.size(), 600);
    // The colon belongs to the check: without it "tool_1" would also match the line of tool_10.
    for (int i = 0; i < 600; ++i)
        ASSERT_TRUE(stored.messages.at(i)
                        .toMap()
                        .value(QStringLiteral("text"))
                        .toString()
                        .startsWith(QStringLiteral("tool_%1:").arg(i)))
            << i;
}
