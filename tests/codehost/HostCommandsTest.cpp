/*
 * Feeds command-line text and input lines to the functions that read them and compares the results
 * with tables. coalesceCommands() folds a list of lines into a CommandBatch whose script is one
 * window.teskHost.update(...) call. delivered() cuts the JSON out of that call and parses it, so
 * the tables compare objects and do not depend on the order of keys.
 */
#include "codehost/HostCommands.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace tesk::codehost {
namespace {

// Leading blanks and a sign are accepted and reading stops at the first character that is no
// digit: "  640px" gives 640. "abc" reads as 0 and is raised to 2, as is -800. The 20-digit number
// must end at 4096 and not wrap round to something small.
TEST(HostCommandLine, ReadsCanvasSidesLikeAtolAndHoldsThemTo2Through4096)
{
    const struct {
        const char* text;
        int side;
    } rows[] = {{"1920", 1920}, {"1", 2}, {"99999", 4096}, {"abc", 2}, {"  640px", 640}, {"+300", 300}, {"-800", 2},
        {"4096", 4096}, {"4097", 4096}, {"", 2}, {"2", 2}, {"12abc", 12}, {"99999999999999999999", 4096}};
    for (const auto& row : rows)
        EXPECT_EQ(viewDimension(row.text), row.side) << row.text;
    EXPECT_EQ(viewDimension(nullptr), 2);
}

TEST(HostCommandLine, RequestNumbersAreSigned32BitIntegersElseZero)
{
    EXPECT_EQ(requestNumber(QJsonValue(7)), 7);
    EXPECT_EQ(requestNumber(QJsonValue(-3)), -3);
    // 2147483647 is the largest signed 32-bit value; one more gives 0 instead of wrapping to a
    // negative number.
    EXPECT_EQ(requestNumber(QJsonValue(2147483647.0)), 2147483647);
    EXPECT_EQ(requestNumber(QJsonValue(2147483648.0)), 0);
    EXPECT_EQ(requestNumber(QJsonValue(1.5)), 0);
    EXPECT_EQ(requestNumber(QJsonValue(QStringLiteral("7"))), 0);
    EXPECT_EQ(requestNumber(QJsonValue()), 0);
    // The fraction is cut off towards zero, so 1500.9 becomes 1500 and -0.5 becomes 0, not -1.
    EXPECT_EQ(pageTime(QJsonValue(1500.9)), 1500);
    EXPECT_EQ(pageTime(QJsonValue(-0.5)), 0);
    EXPECT_EQ(pageTime(QJsonValue(QJsonValue::Undefined)), 0);
}

// The merged object a batch hands to the page, or an empty object when it sends nothing.
QJsonObject delivered(const CommandBatch& batch)
{
    if (batch.script.isEmpty())
        return {};
    const QByteArray prefix = "window.teskHost.update(";
    EXPECT_TRUE(batch.script.startsWith(prefix)) << batch.script.constData();
    EXPECT_TRUE(batch.script.endsWith(");")) << batch.script.constData();
    // Drops the prefix and the two characters of ");" at the end.
    const QByteArray json = batch.script.mid(prefix.size(), batch.script.size() - prefix.size() - 2);
    EXPECT_FALSE(json.contains('\n')) << "compact JSON on one line";
    return QJsonDocument::fromJson(json).object();
}

// Text that does not parse gives an empty object, the same as delivered() returns for a batch
// without a script, so the literals in the tables have to be valid JSON.
QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

// Later keys overwrite earlier ones, while each `action` is appended to one `actions` list that a
// document empties first. So A1 before a document is lost, but A1 in the document's own line is
// kept. In the row where quit comes with a document, that document still discards A1 and is not
// merged itself, which leaves nothing to send.
TEST(HostCommandBatches, FoldLinesIntoOneUpdate)
{
    const struct {
        const char* why;
        QList<QByteArray> lines;
        const char* merged; // null: nothing is sent
        bool quit;
    } rows[] = {
        {"a document keeps the actions after it", {R"({"document":{"a":1},"action":"A1"})", R"({"action":"A2"})"},
            R"({"document":{"a":1},"actions":["A1","A2"]})", false},
        {"a document empties the actions before it", {R"({"action":"A1"})", R"({"document":{}})"}, R"({"document":{}})",
            false},
        {"an action alone", {R"({"action":"A1"})"}, R"({"actions":["A1"]})", false},
        {"quit false is an ordinary key", {R"({"quit":false,"x":1})"}, R"({"quit":false,"x":1})", false},
        {"quit with a document merges nothing", {R"({"action":"A1"})", R"({"quit":true,"document":{}})"}, nullptr,
            true},
        {"lines before a quit are still delivered", {R"({"time":5})", R"({"quit":true})", R"({"time":9})"},
            R"({"time":5})", true},
        {"blank, invalid and non-object lines send nothing", {"", "{", "[1,2]", "42", R"({"a":1,})", "{/*c*/}"},
            nullptr, false},
        {"the later value wins", {R"({"capture":true,"request":4})", R"({"capture":false,"request":5})"},
            R"({"capture":false,"request":5})", false},
        {"a line's own actions key is replaced by the collected actions", {R"({"actions":["X"],"action":"A1"})"},
            R"({"actions":["A1"]})", false},
        {"an empty action list leaves a line's own actions key", {R"({"actions":["X"]})"}, R"({"actions":["X"]})",
            false},
        {"a carriage return before the line feed is whitespace", {"{\"time\":3}\r"}, R"({"time":3})", false},
    };
    for (const auto& row : rows) {
        const CommandBatch batch = coalesceCommands(row.lines);
        EXPECT_EQ(batch.quit, row.quit) << row.why;
        // The empty script is checked by itself, because delivered() would return the same empty
        // object for a call with {} in it.
        if (!row.merged)
            EXPECT_TRUE(batch.script.isEmpty()) << row.why << ": " << batch.script.constData();
        else
            EXPECT_EQ(delivered(batch), object(row.merged)) << row.why << ": " << batch.script.constData();
    }
}

TEST(HostCommandBatches, AQueuedCaptureEndsItsBatchAndLeavesTheLinesBehindIt)
{
    const struct {
        const char* why;
        QList<QByteArray> lines;
        // How many lines from the front the batch has used up; in the second row it is 2 of 3, and
        // request 3 is left for a later batch.
        qsizetype taken;
        bool inOrder;
        qint64 request;
    } rows[] = {
        {"lines without a queued capture are taken whole", {R"({"request":1})", R"({"request":2,"capture":true})"}, 2,
            false, 2},
        {"the queued capture is the batch's last line",
            {R"({"request":1,"time":0})", R"({"request":2,"capture":true,"inOrder":true})", R"({"request":3})"}, 2,
            true, 2},
        {"two queued captures go one batch each",
            {R"({"request":4,"capture":true,"inOrder":true})", R"({"request":5,"capture":true,"inOrder":true})"}, 1,
            true, 4},
        {"in order without a capture is an ordinary key", {R"({"request":6,"inOrder":true})", R"({"request":7})"}, 2,
            false, 7},
        {"a quit before it still ends everything",
            {R"({"quit":true})", R"({"request":8,"capture":true,"inOrder":true})"}, 2, false, 0},
    };
    // Only capture and inOrder together close a batch early. A quit goes before that: in the last
    // row both lines count as taken, although the capture behind the quit is neither delivered nor
    // reported as the request.
    for (const auto& row : rows) {
        const CommandBatch batch = coalesceCommands(row.lines);
        EXPECT_EQ(batch.lines, row.taken) << row.why;
        EXPECT_EQ(batch.inOrder, row.inOrder) << row.why;
        EXPECT_EQ(batch.request, row.request) << row.why;
    }
}

TEST(HostCommandBatches, ATakenLineIsAnAcknowledgementAndNothingElseIs)
{
    EXPECT_EQ(takenRequest(R"({"taken":12})"), std::optional<qint64>(12));
    EXPECT_EQ(takenRequest("{\"taken\":12}\r"), std::optional<qint64>(12));
    EXPECT_EQ(takenRequest(R"({"taken":12,"time":3})"), std::nullopt) << "a line with more is for the page";
    EXPECT_EQ(takenRequest(R"({"request":12})"), std::nullopt);
    EXPECT_EQ(takenRequest(R"(["taken"])"), std::nullopt);
    // The optional is set and holds 0: the single key `taken` makes the line an acknowledgement,
    // and a value that is no number only turns the request into 0.
    EXPECT_EQ(takenRequest(R"({"taken":"12"})"), std::optional<qint64>(0)) << "read like a request number";
}

TEST(HostCommandBatches, CarryTheirRequestNumber)
{
    EXPECT_EQ(coalesceCommands({R"({"request":7,"time":1})"}).request, 7);
    EXPECT_EQ(coalesceCommands({R"({"request":7})", R"({"request":3})"}).request, 3) << "the later line wins";
    EXPECT_EQ(coalesceCommands({R"({"time":1})"}).request, 0);
    EXPECT_EQ(coalesceCommands({R"({"request":"7"})"}).request, 0);
}

TEST(HostCommandBatches, WriteTheMergedObjectAsCompactJsonThatReadsBackEqual)
{
    const QJsonObject merged = object(R"({"s":"quote \" slash \\ tab \t line \n bell \u0007 ü 漢 😀",)"
                                      R"("n":[0,-1,1.5,1e300,123456789012,-0.25],"b":[true,false,null],)"
                                      R"("o":{"nested":{"k":[]}},"e":{}})");
    ASSERT_FALSE(merged.isEmpty());
    const QByteArray script = updateScript(merged);
    // "window.teskHost.update(" is 23 characters long, and 25 adds the ");" at the end.
    const QByteArray json = script.mid(23, script.size() - 25);
    EXPECT_FALSE(json.contains('\n'));
    EXPECT_EQ(QJsonDocument::fromJson(json).object(), merged) << json.constData();
    // The spelling of numbers is fixed as well: whole numbers have no fraction, 123456789012 is
    // beyond 32 bits and still written out in full, and 1e300 gets a plus sign in its exponent.
    EXPECT_TRUE(json.contains(R"("n":[0,-1,1.5,1e+300,123456789012,-0.25])")) << json.constData();
}

TEST(HostCommandBatches, EscapeEveryCharacterThatNeedsItWhereverItStands)
{
    // The set takes the quote, the backslash, control characters up to 0x1f, the last one below
    // the space, and one character beyond ASCII.
    for (const QChar special : {QChar('"'), QChar('\\'), QChar(0x01), QChar(0x1f), QChar('\n'), QChar(0xe9)}) {
        for (int offset = 0; offset < 20; ++offset) {
            // The special character stands at `offset` and once more at offset + 18, the very end
            // of the string. Moving it through 20 places covers the start, the middle and the end
            // of any run that a writer copies in one piece.
            const QString text = QString(offset, QChar('x')) + special + QString(17, QChar('y')) + special;
            const QJsonObject merged{{QStringLiteral("s"), text}};
            const QByteArray script = updateScript(merged);
            EXPECT_EQ(QJsonDocument::fromJson(script.mid(23, script.size() - 25)).object(), merged)
                << "character " << int(special.unicode()) << " at " << offset;
        }
    }
}

} // namespace
} // namespace tesk::codehost
