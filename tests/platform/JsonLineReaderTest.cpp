/*
 * Feeds chunks of bytes to a JsonLineReader and checks which objects come out and whether each
 * read was accepted. The reader joins bytes across reads until a line ends, and a read that takes
 * the waiting bytes past the limit is refused and dropped.
 */
#include "platform/JsonLineReader.h"

#include <QList>
#include <QStringList>
#include <gtest/gtest.h>

using namespace tesk::platform;

namespace {

// `taken` has one entry for each read and `methods` one for each object, so their lengths may
// differ.
struct Reading {
    QList<bool> taken;
    QStringList methods;
};

// Feeds the reads in order and notes what each answered and the methods of the objects handed on.
Reading readAll(JsonLineReader& reader, const QList<QByteArray>& reads)
{
    Reading reading;
    for (const QByteArray& bytes : reads)
        reading.taken.append(reader.read(bytes, [&](const QJsonObject& message) {
            reading.methods.append(message.value(QStringLiteral("method")).toString());
        }));
    return reading;
}

} // namespace

TEST(JsonLineReader, HandsOnWholeObjectLinesAndBoundsWhatWaits)
{
    const QByteArray a = R"({"method":"a"})";
    const QByteArray b = R"({"method":"b"})";
    struct Case {
        const char* name;
        qsizetype limit;
        QList<QByteArray> reads;
        QList<bool> taken;
        QStringList methods;
    };
    // `a` is 14 bytes, so with its line end it fills a limit of 15 exactly, while two such lines
    // make 30 and are refused together, the first one included. In the last row the 40 bytes go
    // past 32; were they kept, they would stand in front of `b` and spoil its line.
    const Case cases[] = {
        {"whole lines in one read", 1000, {a + '\n' + b + '\n'}, {true}, {"a", "b"}},
        {"a line cut across reads", 1000, {"{\"meth", "od\":\"a\"}\n{\"method\":", "\"b\"}\n"}, {true, true, true},
            {"a", "b"}},
        {"what is no object is skipped", 1000, {"not json\n[1,2]\n\"text\"\n\n" + a + '\n'}, {true}, {"a"}},
        {"a line without its end waits", 1000, {a}, {true}, {}},
        {"a carriage return before the line end", 1000, {a + "\r\n"}, {true}, {"a"}},
        {"exactly the limit", a.size() + 1, {a + '\n'}, {true}, {"a"}},
        {"past the limit whole lines go too", a.size() + 1, {a + '\n' + b + '\n'}, {false}, {}},
        {"a dropped part line leaves the next lines whole", 32, {a + '\n', QByteArray(40, 'x'), b + '\n'},
            {true, false, true}, {"a", "b"}},
    };
    for (const Case& c : cases) {
        JsonLineReader reader(c.limit);
        const Reading reading = readAll(reader, c.reads);
        EXPECT_EQ(reading.taken, c.taken) << c.name;
        EXPECT_EQ(reading.methods, c.methods) << c.name;
    }

    JsonLineReader reader(1000);
    readAll(reader, {"{\"method\":\"gone"});
    // Without clear() the held part would be joined to `b` into one line that is no JSON, and `b`
    // would be lost.
    reader.clear();
    EXPECT_EQ(readAll(reader, {b + '\n'}).methods, QStringList{"b"}) << "output that starts afresh";
}
