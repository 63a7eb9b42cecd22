/*
 * Checks the SRT, WebVTT and ASS texts written from a project's text clips. The time formats are
 * tested on their own first, then whole documents built from the fixture's project. SRT and WebVTT
 * share the choice, order and numbering of cues and differ in header, time separator and escaping.
 * ASS keeps the project's order and also carries place, size, rotation and highlight colours. Most
 * results are compared as complete texts, but sizes that depend on the installed font are held to
 * ranges and ratios.
 */
#include "export/SubtitleWriters.h"
#include "model/Project.h"

#include <QFont>
#include <QFontInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

// Lane 0 is the visible track of the fixture below, so a cue made with the defaults is exported.
TextClip cue(const QString& text, qint64 startMs, qint64 durationMs, int lane = 0)
{
    TextClip clip;
    clip.id = newId();
    clip.text = text;
    clip.startMs = startMs;
    clip.durationMs = durationMs;
    clip.lane = lane;
    clip.enabled = true;
    clip.fontSize = 48;
    return clip;
}

TEST(SubtitleTimes, FollowTheirFormats)
{
    struct Row {
        const char* reason;
        qint64 ms;
        const char* srt;
        const char* ass;
    };
    // SRT keeps milliseconds, while ASS has hundredths and rounds halves up: 4 ms gives .00 and 5
    // ms gives .01. The rounding carries through the whole time, so 59995 ms becomes 0:01:00.00
    // and not 59 seconds with 100 hundredths. Hours may grow past two digits.
    const Row rows[] = {
        {"hoursMinutesSeconds", 3723456, "01:02:03,456", "1:02:03.46"},
        {"zero", 0, "00:00:00,000", "0:00:00.00"},
        {"belowFiveMilliseconds", 4, "00:00:00,004", "0:00:00.00"},
        {"fiveRoundsUp", 5, "00:00:00,005", "0:00:00.01"},
        {"roundsIntoTheNextMinute", 59995, "00:00:59,995", "0:01:00.00"},
        {"hundredHours", 360000000, "100:00:00,000", "100:00:00.00"},
        {"negativeOnlyInAss", -20, "", "0:00:00.00"},
    };
    for (const Row& row : rows) {
        // Negative times are defined here for ASS alone, which writes them as zero.
        if (row.ms >= 0) {
            EXPECT_EQ(srtTime(row.ms), QString::fromUtf8(row.srt)) << row.reason;
        }
        EXPECT_EQ(assTime(row.ms), QString::fromUtf8(row.ass)) << row.reason;
    }
    EXPECT_EQ(webVttTime(3723456), QStringLiteral("01:02:03.456"));
}

class SubtitleDocuments : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Lane 1 is hidden. A lane beyond these two has no track state and counts as visible,
        // which the tests use with lanes 5 and 2.
        project.textTracks = {TrackState{}, TrackState{}};
        project.textTracks[1].visible = false;
    }
    Project project;
};

TEST_F(SubtitleDocuments, SrtAndWebVttSortByStartKeepTiesAndLeaveOutHiddenAndDisabledCues)
{
    TextClip hidden = cue(QStringLiteral("hidden"), 0, 500, 1);
    TextClip disabled = cue(QStringLiteral("off"), 0, 500);
    disabled.enabled = false;
    // "late" comes first in the project but last in the output. "first" and "second" both start at
    // 1000 and keep their project order, and a cue of zero length is still written. The numbers
    // count just the cues that are written, so the ones left out make no gap.
    project.texts << cue(QStringLiteral("late"), 2000, 1000) << cue(QStringLiteral("first"), 1000, 0) << hidden
                  << disabled << cue(QStringLiteral("second"), 1000, 250, 5);
    EXPECT_EQ(srtSubtitles(project),
        QStringLiteral("1\n00:00:01,000 --> 00:00:01,000\nfirst\n\n"
                       "2\n00:00:01,000 --> 00:00:01,250\nsecond\n\n"
                       "3\n00:00:02,000 --> 00:00:03,000\nlate\n\n"));
    EXPECT_EQ(webVttSubtitles(project),
        QStringLiteral("WEBVTT\n\n1\n00:00:01.000 --> 00:00:01.000\nfirst\n\n"
                       "2\n00:00:01.000 --> 00:00:01.250\nsecond\n\n"
                       "3\n00:00:02.000 --> 00:00:03.000\nlate\n\n"));
}

TEST_F(SubtitleDocuments, CueTextsLoseEmptyLinesAndWebVttEscapesMarkup)
{
    // A blank line ends a cue in both formats, so empty lines and lines of mere spaces have to go,
    // or the rest of the text would be cut off. WebVTT reads angle brackets and ampersands as
    // markup and needs them escaped; SRT gets them unchanged.
    project.texts << cue(QStringLiteral("one\n\ntwo\r\n \nA --> B <i> & C"), 0, 1000);
    EXPECT_EQ(srtSubtitles(project), QStringLiteral("1\n00:00:00,000 --> 00:00:01,000\none\ntwo\nA --> B <i> & C\n\n"));
    EXPECT_EQ(webVttSubtitles(project),
        QStringLiteral("WEBVTT\n\n1\n00:00:00.000 --> 00:00:01.000\none\ntwo\nA --&gt; B &lt;i&gt; &amp; C\n\n"));
}

TEST_F(SubtitleDocuments, NoCuesGiveEmptyDocumentsAndTheAssHeader)
{
    project.canvasWidth = 1280;
    project.canvasHeight = 720;
    EXPECT_EQ(srtSubtitles(project), QString());
    EXPECT_EQ(webVttSubtitles(project), QStringLiteral("WEBVTT\n\n"));
    // Commas separate the fields of a style line, so a comma in the family name would shift all
    // fields after it.
    QString family = QFontInfo(QFont()).family();
    family.remove(QLatin1Char(','));
    EXPECT_EQ(assSubtitles(project),
        QStringLiteral("[Script Info]\nScriptType: v4.00+\nPlayResX: 1280\nPlayResY: 720\nWrapStyle: 0\n"
                       "ScaledBorderAndShadow: yes\n[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, "
                       "SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, "
                       "ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, "
                       "Encoding\nStyle: Default,")
            + family
            + QStringLiteral(",56,&H00FFFFFF,&H00FFFFFF,&H00000000,&H00000000,-1,0,0,0,100,100,0,0,1,2,0,5,64,64,0,1\n"
                             "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, "
                             "Text\n"));
}

TEST_F(SubtitleDocuments, AssEventsKeepProjectOrderEscapeTextAndColourHighlights)
{
    project.canvasWidth = 1920;
    project.canvasHeight = 1080;
    // The text holds what ASS would misread: braces open override blocks, and a backslash begins
    // an escape. The clip also has no duration and a font size below the smallest one used.
    TextClip placed = cue(QStringLiteral("a{b}\\c\nd\r100%5"), 1000, 0, 2);
    placed.transform.x = 10;
    placed.transform.y = -20.5;
    placed.transform.scaleX = 0.5;
    placed.transform.rotation = 15;
    placed.fontSize = 4;
    TextClip highlighted = cue(QStringLiteral("Ab ab"), 0, 1000);
    // The empty highlight has to be skipped, as an empty string would match at every position.
    highlighted.highlights = {QStringLiteral("ab"), QString()};
    project.texts << placed << highlighted;
    const QStringList lines = assSubtitles(project).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    // The size and the height of the anchor depend on the font's metrics; the export parity
    // test holds them to the monitor's text.
    const QRegularExpression event(QStringLiteral(
        R"(^(Dialogue: [^{]*)\{\\an5\\pos\(([-0-9.]+),([-0-9.]+)\)(\\org\([^)]*\))?\\fs([0-9.]+)(\\fscx.*)$)"));
    // The document ends with a line feed, so the last piece of the split is empty and the two
    // events stand just before it. The groups are the event's fields, x, y, the optional turning
    // point, the font size and the rest.
    const QRegularExpressionMatch placedEvent = event.match(lines.at(lines.size() - 3));
    const QRegularExpressionMatch highlightedEvent = event.match(lines.at(lines.size() - 2));
    ASSERT_TRUE(placedEvent.hasMatch()) << lines.at(lines.size() - 3).toStdString();
    ASSERT_TRUE(highlightedEvent.hasMatch()) << lines.at(lines.size() - 2).toStdString();
    // The layer is 255 less the lane, so lane 2 gives 253 and lower lanes are drawn on top. The
    // zero duration is stretched to one hundredth of a second. This event comes first although it
    // starts later, as ASS keeps the project's order.
    EXPECT_EQ(placedEvent.captured(1), QStringLiteral("Dialogue: 253,0:00:01.00,0:00:01.01,Default,,0,0,0,,"));
    // Half the canvas width plus the clip's x: 960 + 10 = 970. The 929.9 below is 950.4 less 20.5,
    // where 950.4 is 0.88 of the height 1080.
    EXPECT_EQ(placedEvent.captured(2), QStringLiteral("970"));
    // Turned about the monitor's anchor: the canvas centre moved by the clip's place.
    EXPECT_EQ(placedEvent.captured(4), QStringLiteral("\\org(970,929.9)"));
    // The rotation changes its sign because ASS turns counterclockwise for positive angles. The
    // word joiner U+2060 after the backslash keeps it from forming an escape with the "c". The
    // line feed becomes \N, and the lone carriage return is dropped.
    EXPECT_EQ(placedEvent.captured(6),
        QStringLiteral("\\fscx50\\fscy100\\frz-15}a\\{b\\}\\") + QChar(0x2060) + QStringLiteral("c\\Nd100%5"));
    EXPECT_EQ(highlightedEvent.captured(1), QStringLiteral("Dialogue: 255,0:00:00.00,0:00:01.00,Default,,0,0,0,,"));
    EXPECT_EQ(highlightedEvent.captured(2), QStringLiteral("960"));
    // Without rotation no turning point is written.
    EXPECT_TRUE(highlightedEvent.captured(4).isEmpty());
    // Matching ignores case, so "Ab" is coloured too and keeps its spelling. The colour is set
    // back after a highlight when more text follows, but not at the end.
    EXPECT_EQ(highlightedEvent.captured(6),
        QStringLiteral("\\fscx100\\fscy100\\frz0}{\\c&H83E0FF&}Ab{\\c&HFFFFFF&} {\\c&H83E0FF&}ab"));
    // The monitor's 8 and 48 pixels, each scaled by the font's line height per em, which is more than one.
    const double small = placedEvent.captured(5).toDouble();
    const double large = highlightedEvent.captured(5).toDouble();
    EXPECT_GT(small, 8.5);
    // 48 / 8 = 6: the font's own factor is in both sizes and cancels out, so this holds for any
    // installed font.
    EXPECT_NEAR(large / small, 6.0, 0.01);
    EXPECT_EQ(lines.last(), QString());
}

} // namespace
