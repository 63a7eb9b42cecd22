/*
 * Checks how subtitle files become cues: decodeSubtitleText turns bytes into text, and
 * parseSubtitleDocument turns that text into text clips for a given format. Each grammar test is a
 * table of documents with the cues expected from them, run through expectCues. Two tests do
 * without fixed answers: they compute the expected cues from the SRT pattern, or from a plain join
 * of LRC lines, and compare the parser with that. Throughout, one bad cue refuses the whole
 * document, which shows as an empty list with an error text.
 */
#include "editor/Text/SubtitleImport.h"

#include <QRegularExpression>
#include <QStringEncoder>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

namespace tesk {
namespace {

// Times are in milliseconds and 64 bits wide, as some rows go far past the 32-bit range.
struct Cue {
    qint64 start;
    qint64 length;
    QString text;
};

// A document and the cues it gives; no cues means the whole document is refused.
struct Row {
    // Only a pointer, so the text it points to has to live as long as the row is used; string
    // literals do, and the random test keeps its string in a local.
    const char* name;
    QString document;
    std::vector<Cue> cues;
};

// The assertion on the number of cues leaves this helper only, not the test that called it. It has
// to come before the loop, which reads as many cues as the row expects.
void expectCues(const QString& format, const Row& row)
{
    QString error;
    const QList<TextClip> cues = parseSubtitleDocument(row.document, format, &error);
    ASSERT_EQ(cues.size(), qsizetype(row.cues.size())) << row.name;
    // The error has to be empty after a success too, so a parser that sets it along the way and
    // then recovers would fail here.
    EXPECT_EQ(error, row.cues.empty() ? subtitleDocumentError() : QString()) << row.name;
    for (size_t i = 0; i < row.cues.size(); ++i) {
        const TextClip& cue = cues.at(qsizetype(i));
        EXPECT_EQ(cue.startMs, row.cues[i].start) << row.name << " cue " << i;
        EXPECT_EQ(cue.durationMs, row.cues[i].length) << row.name << " cue " << i;
        EXPECT_EQ(cue.text, row.cues[i].text) << row.name << " cue " << i;
    }
}

QString repeated(const QString& piece, int times)
{
    return piece.repeated(times);
}

TEST(SubtitleDocument, SrtGrammar)
{
    // The times can be checked by hand: 01:02:03.004 is 3600000 + 120000 + 3004 = 3723004 ms, and
    // the end at 01:02:04.000 comes 996 ms later. An emptied cue is dropped before its times are
    // looked at, so equal times refuse a cue with text but not one that held only markup. White
    // space is trimmed at the ends of a text, while the two spaces that removed tags leave in the
    // middle stay.
    const std::vector<Row> rows = {
        {"numbered cues, a byte-order mark and stray marks are ignored",
            QString(QChar(0xFEFF)) + "1\n00:00:01,000 --> 00:00:02,500\nHel" + QChar(0xFEFF)
                + "lo\n\n2\n00:00:03,000 --> 00:00:04,000\nWorld\n",
            {{1000, 1500, "Hello"}, {3000, 1000, "World"}}},
        {"CRLF and lone CR line ends parse like LF",
            "1\r\n00:00:01,000 --> 00:00:02,000\r\nA\r\n\r\n2\r00:00:03,000 --> 00:00:04,000\rB\r",
            {{1000, 1000, "A"}, {3000, 1000, "B"}}},
        {"no numbers, a dot before the milliseconds, position text, two lines and an italic word",
            "01:02:03.004 --> 01:02:04.000 X1:10 Y1:20\nline <i>one</i>\nline two\n",
            {{3723004, 996, "line one\nline two"}}},
        {"hours take six digits", "999999:00:00,000 --> 999999:00:01,000\nlate\n", {{3599996400000, 1000, "late"}}},
        {"minutes of 60 refuse the whole document",
            "1\n00:00:01,000 --> 00:00:02,000\nfine\n\n2\n00:60:00,000 --> 00:61:00,000\nbad\n", {}},
        {"seconds of 60 in the end time refuse it", "00:00:01,000 --> 00:00:60,000\nbad\n", {}},
        {"a cue ending where it starts refuses it", "00:00:01,000 --> 00:00:01,000\ntext\n", {}},
        {"a cue that markup empties is skipped, times unchecked",
            "00:00:01,000 --> 00:00:01,000\n<b></b>\n\n00:00:02,000 --> 00:00:03,000\nkept\n", {{2000, 1000, "kept"}}},
        {"a blank line right after the timing runs the text on to the next blank line",
            "1\n00:00:01,000 --> 00:00:02,000\n\n2\n00:00:03,000 --> 00:00:04,000\nB\n\n",
            {{1000, 1000, "2\n00:00:03,000 --> 00:00:04,000\nB"}}},
        {"equal starts keep document order, later starts sort first",
            "00:00:05,000 --> 00:00:06,000\nlast\n\n00:00:01,000 --> 00:00:02,000\nfirst\n\n"
            "00:00:01,000 --> 00:00:03,000\nsecond\n",
            {{1000, 1000, "first"}, {1000, 2000, "second"}, {5000, 1000, "last"}}},
        {"an unclosed tag stays as written", "00:00:01,000 --> 00:00:02,000\na < b\n", {{1000, 1000, "a < b"}}},
        {"closed tags go, white space they leave at the ends is trimmed, text from a tag never closed stays",
            "00:00:01,000 --> 00:00:02,000\n  <i> spaced </i> mid<b>dle</b> x < y <z  \n",
            {{1000, 1000, "spaced  middle x < y <z"}}},
        {"long tags and long runs between them, at every offset",
            "00:00:01,000 --> 00:00:02,000\n<font color=\"#ff0000\">red words here</font> and <b>bold</b>text, "
            "a<i>b</i>c<u>de</u>fgh<s>ijklm</s>>no\n",
            {{1000, 1000, "red words here and boldtext, abcdefghijklm>no"}}},
        {"a line of spaces and tabs is a blank line",
            "00:00:01,000 --> 00:00:02,000\nA\n \t \n00:00:03,000 --> 00:00:04,000\nB",
            {{1000, 1000, "A"}, {3000, 1000, "B"}}},
        {"vertical tabs and form feeds are white space of a blank line", "00:00:01,000 --> 00:00:02,000\nA\n\v\f\nB\n",
            {{1000, 1000, "A"}}},
        {"a no-break or ideographic space is no blank line",
            QStringLiteral("00:00:01,000 --> 00:00:02,000\nA\n\u00A0\nB\n\u3000\nC"),
            {{1000, 1000, QStringLiteral("A\n\u00A0\nB\n\u3000\nC")}}},
        {"white space without a second newline runs on, the text ends with the document",
            "00:00:01,000 --> 00:00:02,000\nA\n \tB\n  ", {{1000, 1000, "A\n \tB"}}},
        {"the next cue's search starts at the blank line, so its newline may begin the next cue",
            "00:00:01,000 --> 00:00:02,000\nA\n\n00:00:03,000 --> 00:00:04,000\n\n\n5\n00:00:05,000 --> "
            "00:00:06,000\nC",
            {{1000, 1000, "A"}, {5000, 1000, "C"}}},
        {"a text that is no valid UTF-16 (a lone surrogate) is refused",
            "00:00:01,000 --> 00:00:02,000\nA\n\n00:00:03,000 --> 00:00:04,000\nB" + QString(QChar(0xD800)), {}},
        {"an empty document is refused", "", {}},
        {"a document without a cue is refused", "just some words\n\nand more\n", {}},
    };
    for (const Row& row : rows)
        expectCues(QStringLiteral("srt"), row);
}

// Documents made at random from the pieces a cue boundary turns on (newlines, white space the
// pattern counts and some it does not, numbers, timing lines, words) give the cues of every match
// of the cue pattern over them, each match's text trimmed, in start order.
TEST(SubtitleDocument, SrtCuesAreTheMatchesOfTheCuePattern)
{
    // The newline is listed twice, which makes it twice as likely as most other pieces, since cue
    // boundaries depend on it. The no-break and ideographic spaces are there because the pattern
    // does not take them for a blank line.
    const QString pieces[] = {QStringLiteral("\n"), QStringLiteral("\n"), QStringLiteral("\n\n"), QStringLiteral(" "),
        QStringLiteral("\t"), QStringLiteral("\v"), QStringLiteral("\f"), QStringLiteral("\u00A0"),
        QStringLiteral("\u3000"), QStringLiteral("7"), QStringLiteral("12"),
        QStringLiteral("\n00:00:01,000 --> 00:00:02,000\n"), QStringLiteral("00:00:01,000 --> 00:00:02,000"),
        QStringLiteral("\n00:00:03.500 -->\t00:00:04,000 X1:2\n"), QStringLiteral("words"), QStringLiteral("-->"),
        QStringLiteral("00:00:0")};
    // The option lets the dot match newlines as well, so that a cue's text can span lines.
    const QRegularExpression cue(srtCuePattern(), QRegularExpression::DotMatchesEverythingOption);
    // A fixed seed gives the same documents on each run with the same standard library, so a
    // failure can be repeated. Another library may draw other documents, because the standard
    // leaves the algorithm of the distribution open.
    std::mt19937 random(165);
    std::uniform_int_distribution<int> piece(0, int(std::size(pieces)) - 1);
    // Up to 40 pieces. A draw of 0 gives the empty document, which has no cue and must be refused.
    std::uniform_int_distribution<int> length(0, 40);
    int cuesSeen = 0;
    for (int round = 0; round < 3000; ++round) {
        QString document;
        for (int i = length(random); i > 0; --i)
            document += pieces[piece(random)];
        std::vector<Cue> expected;
        bool refused = false;
        // Stops at the first refusing cue, as nothing after it can change the result.
        for (QRegularExpressionMatchIterator it = cue.globalMatch(document); it.hasNext() && !refused;) {
            const QRegularExpressionMatch match = it.next();
            // Reads four groups from the given one on: hours, minutes, seconds and milliseconds.
            // The start is in groups 1 to 4, the end in 5 to 8 and the text in 9. For 00:00:03.500
            // this gives 3 * 1000 + 500 = 3500.
            const auto ms = [&match](int first) {
                return match.captured(first).toLongLong() * 3600000 + match.captured(first + 1).toLongLong() * 60000
                    + match.captured(first + 2).toLongLong() * 1000 + match.captured(first + 3).toLongLong();
            };
            const QString text = match.captured(9).trimmed();
            // A cue ending where or before it starts refuses the document (the pieces hold no
            // minutes or seconds above 59).
            refused = !text.isEmpty() && ms(5) <= ms(1);
            // A refusing cue is added here too; the list is cleared after the loop.
            if (!text.isEmpty())
                expected.push_back({ms(1), ms(5) - ms(1), text});
        }
        if (refused)
            expected.clear();
        // The sort has to be stable because equal starts are common with these pieces, and cues
        // with the same start must stay in document order.
        std::stable_sort(
            expected.begin(), expected.end(), [](const Cue& a, const Cue& b) { return a.start < b.start; });
        cuesSeen += int(expected.size());
        // A copy with newlines and tabs spelled out, so a failing document is printed on one line
        // while the parser still gets the real characters.
        QString printable = document;
        printable.replace(u'\n', QStringLiteral("\\n")).replace(u'\t', QStringLiteral("\\t"));
        // Kept in a variable because the row stores just the pointer from c_str, which must stay
        // valid during the call.
        const std::string name = printable.toStdString();
        expectCues(QStringLiteral("srt"), {name.c_str(), document, expected});
        // An assertion in the helper does not end this test. Returning here reports the first
        // failing document instead of repeating a failure over thousands of rounds.
        if (HasFailure())
            return;
    }
    EXPECT_GT(cuesSeen, 1000) << "the documents hold too few cues to show anything";
}

// An LRC line has a start but no end. A cue therefore lasts until the next cue with text begins,
// and the last one gets 3000 ms.
TEST(SubtitleDocument, LrcGrammar)
{
    // Fractions are read by their digits: .05 is 50 ms, while .5 and :50 are both 500 ms, so a and
    // c share the start 12500 and are joined. That cue ends at 13123 and lasts 623 ms. Offsets are
    // added before lines are grouped: with -2000, the lines at 1000 and 1500 both clamp to 0 and
    // become one cue, and the line at 3000 moves to 1000.
    const std::vector<Row> rows = {
        {"fractions of one, two and three digits, a colon fraction and a one-digit minute",
            "[00:12.05]b\n[00:12.5]a\n[00:12:50]c\n[00:13.123]d\n[1:02]e\n",
            {{12050, 450, "b"}, {12500, 623, "a\nc"}, {13123, 48877, "d"}, {62000, 3000, "e"}}},
        {"two tags on a line repeat its text; two lines of one time join in document order",
            "[00:05.00]second\n[00:01.00][00:05.00]both\n[00:01.00]after\n",
            {{1000, 4000, "both\nafter"}, {5000, 3000, "second\nboth"}}},
        {"a tag without text neither starts a cue nor ends the one before",
            "[ti:Title]\n[00:01.00]one\n[00:02.00]\n[00:04.00]two\n", {{1000, 3000, "one"}, {4000, 3000, "two"}}},
        {"a positive offset plays lines later", "[offset:500]\n[00:01.00]a\n[00:02.00]b\n",
            {{1500, 1000, "a"}, {2500, 3000, "b"}}},
        {"a negative offset clamps at 0, where two lines share one cue",
            "[OFFSET:-2000]\n[00:01.00]a\n[00:01.50]b\n[00:03.00]c\n", {{0, 1000, "a\nb"}, {1000, 3000, "c"}}},
        {"text between two tags is dropped", "[00:01.00]Hello[00:02.00]World\n",
            {{1000, 1000, "World"}, {2000, 3000, "World"}}},
        {"seconds of 75 refuse the document", "[00:01.00]fine\n[00:75.00]bad\n", {}},
        {"word-time tags go", "[00:01.00]<00:01.00>Hel<00:01.50>lo\n", {{1000, 3000, "Hello"}}},
        {"a tag opened on one line of a group closes on the next",
            "[00:01.00]a <i\n[00:01.00]b> c\n[00:02.00]p<\n[00:02.00]q\n[00:02.00]r>s\n",
            {{1000, 1000, "a  c"}, {2000, 3000, "ps"}}},
        {"a tag that no later line closes stays as written", "[00:01.00]x <y\n[00:01.00]z\n",
            {{1000, 3000, "x <y\nz"}}},
        {"a joined text of 4,000 units imports, trailing markup and white space trimmed",
            "[00:01.00]" + repeated("a", 2000) + "\n[00:01.00]" + repeated("b", 1999) + "\n[00:01.00]<x>\n",
            {{1000, 3000, repeated("a", 2000) + "\n" + repeated("b", 1999)}}},
        {"a joined text of 4,001 units is refused",
            "[00:01.00]" + repeated("a", 2000) + "\n[00:01.00]" + repeated("b", 2000) + "\n", {}},
        {"a document of bare tags is refused", "[00:01.00]\n[ar:Someone]\n", {}},
    };
    // The rows on length count the joined text: 2000 letters, a newline and 1999 letters make
    // exactly 4000 and pass, while 2000 on both sides make 4001. The limit applies after trimming,
    // so a third line that is only markup does no harm.
    for (const Row& row : rows)
        expectCues(QStringLiteral("lrc"), row);
}

// The joined text of a group as a plain join and markup removal over it give it, for every mix of
// pieces with tags open and closed across lines.
TEST(SubtitleDocument, LrcGroupsLoseTheirMarkupAsOneJoinedText)
{
    // Ten pieces in three places make 1000 documents, among them tags that open on one line and
    // close on another, and brackets that have no partner.
    const QStringList pieces = {"a", "<b", "c>", "<d>", "e<f>g", "< x", "> h", "<", ">", "<>"};
    // The class excludes only the closing bracket, so it also matches newlines. That is how a tag
    // can run from one line to the next once the lines are joined.
    const QRegularExpression markup(QStringLiteral("<[^>]*>"));
    for (const QString& first : pieces) {
        for (const QString& second : pieces) {
            for (const QString& third : pieces) {
                // The three lines share one time and so form one group. The line at 9 seconds
                // gives the document a cue of its own even when the group's text comes out empty,
                // which would otherwise refuse it.
                const QString document
                    = "[00:01.00]" + first + "\n[00:01.00]" + second + "\n[00:01.00]" + third + "\n[00:09.00]end\n";
                // Joining comes first, then the removal of markup, then the trim. For "a", "<b"
                // and "c>" the join holds a tag across two lines; removing it leaves a and a
                // newline, which is trimmed to "a".
                const QString expected = QStringList{first, second, third}.join(u'\n').remove(markup).trimmed();
                const QList<TextClip> cues = parseSubtitleDocument(document, QStringLiteral("lrc"));
                // One cue when the group vanishes, as with three bare tags, and two otherwise.
                ASSERT_EQ(cues.size(), expected.isEmpty() ? 1 : 2) << qPrintable(document);
                if (!expected.isEmpty()) {
                    EXPECT_EQ(cues.first().text, expected) << qPrintable(document);
                }
            }
        }
    }
}

// The text is the last field and takes the rest of the line, commas included. This is why a Format
// line that ends in another field cannot be used, and why a shorter Format line of Start, End,
// Text makes "a,b" one text.
TEST(SubtitleDocument, AssGrammar)
{
    const QString events = QStringLiteral("[Events]\n");
    // Ten fields, with Start and End in second and third place. The Dialogue lines without a
    // Format line are laid out in the same way.
    const QString format
        = QStringLiteral("Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n");
    // One fraction digit counts tenths: 1.5 is 1500 ms and 1.05 is 1050 ms. The first of the two
    // fraction rows thus ends before it starts and is refused, while the swapped one lasts 450 ms.
    // As in SRT, a cue whose text is empty after its override blocks are removed is skipped before
    // its times can do harm.
    const std::vector<Row> rows = {
        {"the default field order without a Format line keeps commas in the text",
            events + "Dialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,Hello, world\n",
            {{1000, 1500, "Hello, world"}}},
        {"fractions of one and two digits", events + format + "Dialogue: 0,0:00:01.5,0:00:01.05,Default,,0,0,0,,x\n",
            {}},
        {"fractions of one and two digits, in order",
            events + format + "Dialogue: 0,0:00:01.05,0:00:01.5,Default,,0,0,0,,x\n", {{1050, 450, "x"}}},
        {"override blocks go, \\N and \\n break lines, \\h is a space, \\H stays",
            events + format + "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\pos(1,2)}one\\Ntwo\\na\\hb\\Hc\n",
            {{1000, 1000, "one\ntwo\na b\\Hc"}}},
        {"a Format line whose last field is not Text refuses the first cue",
            events + "Format: Layer, Start, End, Text, Style\nDialogue: 0,0:00:01.00,0:00:02.00,x,Default\n", {}},
        {"a Format line without End refuses it", events + "Format: Start, Text\nDialogue: 0:00:01.00,x\n", {}},
        {"a short line refuses it", events + format + "Dialogue: 0,0:00:01.00,0:00:02.00\n", {}},
        {"lines outside the events, indented or commented are passed over; a lower-case header opens it",
            "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,before\n[V4+ Styles]\n"
            "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,style\n[events]\n"
            " Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,indented\n"
            "Comment: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,comment\n"
            "dialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,kept\n",
            {{3000, 1000, "kept"}}},
        {"a later Format line replaces the fields",
            events + format + "Format: Start, End, Text\nDialogue: 0:00:01.00,0:00:02.00,a,b\n", {{1000, 1000, "a,b"}}},
        {"a comma before the fraction is no time", events + "Dialogue: 0,0:00:01,00,0:00:02.00,Default,,0,0,0,,x\n",
            {}},
        {"a bad time is no failure when the text is empty",
            events
                + "Dialogue: 0,bad,0:00:02.00,Default,,0,0,0,,{\\b1}\nDialogue: 0,0:00:01.00,0:00:02.00,D,,0,0,0,,y\n",
            {{1000, 1000, "y"}}},
        {"minutes of 60 are no time", events + "Dialogue: 0,0:60:01.00,1:00:02.00,Default,,0,0,0,,x\n", {}},
        {"long hours", events + "Dialogue: 0,1000:00:00.00,1000:00:00.10,D,,0,0,0,,x\n", {{3600000000, 100, "x"}}},
        {"the word joiner our writer puts after a backslash goes, and no escape is read through it",
            events + "Dialogue: 0,0:00:01.00,0:00:02.00,D,,0,0,0,,C:\\\u2060Nbc\\\u2060\n",
            {{1000, 1000, "C:\\Nbc\\"}}},
        {"a word joiner elsewhere stays", events + "Dialogue: 0,0:00:01.00,0:00:02.00,D,,0,0,0,,a\u2060b\n",
            {{1000, 1000, "a\u2060b"}}},
    };
    for (const Row& row : rows)
        expectCues(QStringLiteral("ass"), row);
}

TEST(SubtitleDocument, TheFormatPicksTheReaderAndIsStoredInLowerCase)
{
    const QString srt = QStringLiteral("00:00:01,000 --> 00:00:02,000\ns\n");
    const QString lrc = QStringLiteral("[00:01.00]l\n");
    const QString ass = QStringLiteral("[Events]\nDialogue: 0,0:00:01.00,0:00:02.00,D,,0,0,0,,a\n");
    // The format is matched without regard to case. A name that is not LRC, ASS or SSA, even an
    // empty one, is read as SRT, yet it is stored as given in lower case rather than as "srt".
    const struct {
        const char* format;
        QString document;
        const char* stored;
    } rows[] = {
        {"LRC", lrc, "lrc"},
        {"Ass", ass, "ass"},
        {"sSa", ass, "ssa"},
        {"SRT", srt, "srt"},
        {"vtt", srt, "vtt"},
        {"", srt, ""},
    };
    for (const auto& row : rows) {
        const QList<TextClip> cues = parseSubtitleDocument(row.document, QString::fromLatin1(row.format));
        ASSERT_EQ(cues.size(), 1) << row.format;
        const TextClip& cue = cues.first();
        // Compares the whole object, so a further key added to imported cues would fail here.
        EXPECT_EQ(cue.subtitle, (QJsonObject{{"imported", true}, {"format", row.stored}})) << row.format;
        EXPECT_EQ(cue.lane, 0);
        EXPECT_TRUE(cue.enabled);
        EXPECT_EQ(cue.fontSize, 56);
        // The file has no ids, so the parser has to supply one.
        EXPECT_FALSE(cue.id.isEmpty());
    }
    EXPECT_TRUE(parseSubtitleDocument(lrc, QStringLiteral("srt")).isEmpty()) << "an LRC read as SRT has no cue";
}

TEST(SubtitleDocument, CueAndTextLimits)
{
    // The seconds wrap at 60, because a 61st second would refuse the document. Cues therefore
    // repeat the same times when the count is above 60, which the parser accepts. Each lasts 500
    // ms.
    const auto srtCues = [](int count, const QString& text) {
        QString document;
        for (int i = 0; i < count; ++i)
            document
                += QStringLiteral("00:00:%1,000 --> 00:00:%1,500\n%2\n\n").arg(i % 60, 2, 10, QChar(u'0')).arg(text);
        return document;
    };
    // The limit of 4096 cues is inclusive; one more refuses the document instead of cutting the
    // list short.
    EXPECT_EQ(parseSubtitleDocument(srtCues(4096, "x"), "srt").size(), 4096);
    EXPECT_TRUE(parseSubtitleDocument(srtCues(4097, "x"), "srt").isEmpty());
    EXPECT_EQ(
        parseSubtitleDocument(srtCues(4096, "x") + "00:00:01,000 --> 00:00:02,000\n<i></i>\n", "srt").size(), 4096)
        << "a cue without text does not count";
    // This character takes one UTF-16 unit but three bytes in UTF-8. That 4000 of them pass shows
    // that the limit counts units and not bytes.
    EXPECT_EQ(parseSubtitleDocument(srtCues(1, repeated("字", 4000)), "srt").size(), 1);
    EXPECT_TRUE(parseSubtitleDocument(srtCues(1, repeated("字", 4001)), "srt").isEmpty());
}

// Numbers without a digit limit saturate instead of overflowing, and a time tag repeated before a
// long text does not make the reader join its copies: each of these fails at once.
TEST(SubtitleDocument, CraftedNumbersAndRepeatsFailWithoutOverflowOrHugeJoins)
{
    QString error;
    // A signed 64-bit number has at most 19 digits, so these 25 cannot be held and have to
    // saturate.
    const QString digits25 = QStringLiteral("9999999999999999999999999");
    EXPECT_TRUE(parseSubtitleDocument("[offset:" + digits25 + "]\n[00:01.00]a\n", "lrc", &error).isEmpty());
    EXPECT_EQ(error, subtitleDocumentError());
    // The opposite direction is no error: the sum is far below 0, and a start below 0 is moved to
    // 0 as with any negative offset.
    EXPECT_TRUE(parseSubtitleDocument("[offset:-" + digits25 + "]\n[00:01.00]a\n", "lrc").size() == 1)
        << "a huge negative offset clamps the cue at 0";
    // This offset still fits, as the largest value is 9223372036854775807, but adding the line's
    // own 1000 ms would pass it. The sum has to be guarded as well as the number.
    EXPECT_TRUE(parseSubtitleDocument("[offset:9223372036854775000]\n[00:01.00]a\n", "lrc").isEmpty());
    // Start and end both saturate to the same value, so the cue ends where it starts and is
    // refused.
    EXPECT_TRUE(parseSubtitleDocument(
        "[Events]\nDialogue: 0," + digits25 + ":00:00.00," + digits25 + ":00:01.00,D,,0,0,0,,x\n", "ass")
                    .isEmpty());
    // Here the hours fit into 64 bits, but multiplied by 3600000 they give about 2.8 million more
    // than the largest value. The product has to saturate, not wrap to a negative end.
    EXPECT_TRUE(
        parseSubtitleDocument("[Events]\nDialogue: 0,0:00:00.00,2562047788016:00:00.00,D,,0,0,0,,x\n", "ass").size()
        == 1)
        << "an end past the 64-bit range saturates and still follows its start";

    // The document has about 4 million units, but joining a copy of the text for each of the
    // 400000 tags would need 1.6 billion. Two copies already pass the limit of 4000, so the reader
    // can stop there.
    const QString repeatedTags = repeated("[00:01.00]", 400000) + repeated("a", 4000) + "\n";
    EXPECT_TRUE(parseSubtitleDocument(repeatedTags, "lrc").isEmpty());
    // The open bracket is never closed, so nothing is removed as markup and the text stays as
    // written. It is 4001 units long even once, and a reader that waited for a closing bracket
    // would gather the copies again.
    const QString repeatedOpenTags = repeated("[00:01.00]", 400000) + "<" + repeated(" a", 2000) + "\n";
    EXPECT_TRUE(parseSubtitleDocument(repeatedOpenTags, "lrc").isEmpty());
}

TEST(SubtitleDocument, EveryByteOrderMarkDecodesTheSameCues)
{
    // The last character lies outside the 16-bit range: it takes a surrogate pair in UTF-16 and
    // four bytes in UTF-8, so it tests more than the plain characters do.
    const QString text = QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\n字幕 𝄞\n");
    const struct {
        const char* name;
        QStringConverter::Encoding encoding;
        // The UTF-32 LE mark begins with the two bytes of the UTF-16 LE mark, so the longer one
        // has to be looked for first. The marks with zero bytes are given with their length,
        // because a C string would end at the first zero.
        QByteArray mark;
    } rows[] = {
        {"UTF-8 without a mark", QStringConverter::Utf8, {}},
        {"UTF-8", QStringConverter::Utf8, "\xEF\xBB\xBF"},
        {"UTF-16 LE", QStringConverter::Utf16LE, "\xFF\xFE"},
        {"UTF-16 BE", QStringConverter::Utf16BE, "\xFE\xFF"},
        {"UTF-32 LE", QStringConverter::Utf32LE, QByteArray("\xFF\xFE\x00\x00", 4)},
        {"UTF-32 BE", QStringConverter::Utf32BE, QByteArray("\x00\x00\xFE\xFF", 4)},
    };
    for (const auto& row : rows) {
        QStringEncoder encoder(row.encoding);
        // The encoder writes no mark by default, so it is put in front by hand. The decoded text
        // must then come back without it.
        const QByteArray bytes = row.mark + QByteArray(encoder.encode(text));
        EXPECT_EQ(decodeSubtitleText(bytes), text) << row.name;
        // A failed decode becomes an empty document, which has no cue, so the count below reports
        // it without an empty optional being read.
        const QList<TextClip> cues = parseSubtitleDocument(decodeSubtitleText(bytes).value_or(QString()), "srt");
        ASSERT_EQ(cues.size(), 1) << row.name;
        EXPECT_EQ(cues.first().text, QStringLiteral("字幕 𝄞")) << row.name;
    }
    // Four bytes that start like the UTF-32 LE mark but go on with a letter are UTF-16 LE. The
    // literal is split because the letter a is a hex digit and would be taken into the escape
    // before it.
    EXPECT_EQ(decodeSubtitleText(QByteArray("\xFF\xFE"
                                            "a\x00",
                  4)),
        QStringLiteral("a"));
}

TEST(SubtitleDocument, TextWithoutAMarkIsUtf8ElseChineseGb18030ElseWindows1252)
{
    const QString simplified = QStringLiteral(
        "1\n00:00:01,000 --> 00:00:02,500\n大家好，欢迎收看今天的节目。\n\n2\n00:00:03,000 --> 00:00:05,000\n"
        "我们先来看一下明天的天气。\n");
    // Many of these lie outside GB2312, in the part of GBK whose second byte may be a letter.
    const QString traditional = QStringLiteral("這是繁體中文字幕，請大家多多關照。謝謝們");
    QStringEncoder gb(QByteArrayLiteral("GB18030"));
    // An encoding asked for by name may be missing from a Qt build. Without this check the GB rows
    // would fail for a reason that has nothing to do with the decoder under test.
    ASSERT_TRUE(gb.isValid());
    const auto gbBytes = [&gb](const QString& text) { return QByteArray(gb.encode(text)); };
    // Bytes count as clean GB18030 if they decode without an error and encode back to the same
    // bytes. The converters are made anew for each call, so an error or an unfinished character
    // from one row cannot affect the next.
    const auto readsAsGb = [](const QByteArray& bytes) {
        QStringDecoder decoder(QByteArrayLiteral("GB18030"));
        const QString text = decoder.decode(bytes);
        QStringEncoder back(QByteArrayLiteral("GB18030"));
        return !decoder.hasError() && QByteArray(back.encode(text)) == bytes;
    };
    const struct {
        const char* name;
        // Some literals are split after an escape because a following a to f would be read as part
        // of it, as with the e after the byte DF.
        QByteArray bytes;
        // Left empty where the bytes fit none of the three encodings: the decoder must then refuse
        // them and not put in replacement characters.
        std::optional<QString> text;
        // The bytes are also clean GB18030: the case the choice has to get right.
        bool alsoGb = false;
    } rows[] = {
        {"UTF-8", simplified.toUtf8(), simplified},
        {"GBK, simplified", gbBytes(simplified), simplified, true},
        {"GBK, traditional", gbBytes(traditional), traditional, true},
        {"GB18030, a four-byte character", gbBytes(QStringLiteral("字幕 𝄞 完")), QStringLiteral("字幕 𝄞 完"), true},
        {"GBK, two characters alone", QByteArray("\xC4\xE3\xBA\xC3"), QStringLiteral("你好"), true},
        {"French in Windows-1252",
            QByteArray("1\n00:00:01,000 --> 00:00:02,500\nL\x92\xE9t\xE9 dernier, nous sommes all\xE9s \xE0 la mer.\n"),
            QStringLiteral("1\n00:00:01,000 --> 00:00:02,500\nL’été dernier, nous sommes allés à la mer.\n")},
        {"German in Windows-1252, clean GB18030 too",
            QByteArray("Gr\xFC\xDF"
                       "e aus M\xFC"
                       "nchen"),
            QStringLiteral("Grüße aus München"), true},
        {"Spanish in Windows-1252, clean GB18030 too",
            QByteArray("Ma\xF1"
                       "ana, se\xF1"
                       "or"),
            QStringLiteral("Mañana, señor"), true},
        {"Windows-1252 punctuation", QByteArray("\x93Oui\x94 \x96 5 \x80\x85"), QStringLiteral("“Oui” – 5 €…")},
        {"a byte Windows-1252 leaves undefined", QByteArray("caf\xE9 \x8D\n"), std::nullopt},
        {"a lone such byte at the end", QByteArray("abc\x81"), std::nullopt},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(decodeSubtitleText(row.bytes), row.text) << row.name;
        // Tests the table rather than the decoder: a row that was not valid GB18030 would pass
        // without ever posing the choice.
        if (row.alsoGb) {
            EXPECT_TRUE(readsAsGb(row.bytes)) << row.name << ": the row does not show what it claims";
        }
    }
}

} // namespace
} // namespace tesk
