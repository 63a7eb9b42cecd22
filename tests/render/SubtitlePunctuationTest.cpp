/*
 * Checks the clean-up of subtitle text and the lengthening of cues. Removal is compared with
 * expected strings, while the extension edits a cue list in place and the new durations are read
 * back. A duration grows by 15 percent, rounded to the nearest millisecond, up to the next cue's
 * start or the end limit.
 */
#include "render/SubtitlePunctuation.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

TEST(SubtitlePunctuation, RemovalKeepsWordsAndSymbols)
{
    // A removed mark leaves a space, then runs of white space shrink to one and the ends are
    // trimmed: "a/b" gives "a b", and marks alone give an empty string.
    const struct {
        const char* name;
        QString text;
        QString expected;
    } rows[] = {
        {"westernMarks", QStringLiteral("Hello, world!"), QStringLiteral("Hello world")},
        {"fullWidthMarks", QStringLiteral("你好，世界。"), QStringLiteral("你好 世界")},
        {"twoLinesBecomeOne", QStringLiteral("first line\n  second line "), QStringLiteral("first line second line")},
        {"apostrophesAndHyphensInsideWords", QStringLiteral("don't e-mail"), QStringLiteral("don t e mail")},
        {"perCentAmpersandSlashBrackets", QStringLiteral("50% A&B a/b (x) [y]"), QStringLiteral("50 A B a b x y")},
        {"currencyAndMathematicalSymbolsStay", QStringLiteral("$5 + €3 = ¥8 <"), QStringLiteral("$5 + €3 = ¥8 <")},
        {"onlyPunctuationAndSpaces", QStringLiteral(" ,.!? 。 … "), QString()},
        {"empty", QString(), QString()},
    };
    for (const auto& row : rows)
        EXPECT_EQ(removeSubtitlePunctuation(row.text), row.expected) << row.name;
}

TEST(SubtitlePunctuation, DisplayExtensionUsesTheRoomBeforeTheNextCue)
{
    const auto cue = [](qint64 start, qint64 duration) {
        TextClip clip;
        clip.startMs = start;
        clip.durationMs = duration;
        return clip;
    };
    const struct {
        const char* name;
        qint64 duration;
        qint64 nextStart;
        // 30 grows to 34.5 and rounds to 35. A cap below the present duration, such as 800 under
        // 1000, does not shorten the cue.
        qint64 expected;
    } rows[] = {
        {"plentyOfRoom", 1000, 2000, 1150},
        {"cappedAtTheNextStart", 1000, 1100, 1100},
        {"theNextStartsAtItsEnd", 1000, 1000, 1000},
        {"alreadyOverlappingKeepsItsLength", 1000, 800, 1000},
        {"roundedToTheNearestMs", 1001, 5000, 1151},
        {"aShortCueRoundsUp", 30, 5000, 35},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QList<TextClip> cues = {cue(0, row.duration), cue(row.nextStart, 1000)};
        extendSubtitleDisplay(cues, 100000);
        EXPECT_EQ(cues[0].durationMs, row.expected);
        EXPECT_EQ(cues[0].startMs, 0);
        EXPECT_EQ(cues[1].startMs, row.nextStart);
    }

    // The last cue is capped by the end limit, and one already past it keeps its length.
    QList<TextClip> last = {cue(1000, 1000), cue(5000, 2000)};
    // The first cue has room and gains its 150; the second already ends at 7000, past 6500.
    extendSubtitleDisplay(last, 6500);
    EXPECT_EQ(last[0].durationMs, 1150);
    EXPECT_EQ(last[1].durationMs, 2000);
    QList<TextClip> near = {cue(0, 1000)};
    extendSubtitleDisplay(near, 1100);
    EXPECT_EQ(near[0].durationMs, 1100);

    QList<TextClip> none;
    extendSubtitleDisplay(none, 1000);
    EXPECT_TRUE(none.isEmpty());
}

} // namespace
} // namespace tesk
