/*
 * Checks edits of single text clips on plain Project values, without an open editor. Most cases
 * share one project: a table row gives a map of changed fields and a playhead, editTextClip
 * changes the clip in place and returns a result, and a callback then inspects the clip. The other
 * tests cover the helpers around that call: writing one keyframe, turning values measured on the
 * shown frame into base values, and telling which edits touch the lists. Playheads are project
 * times, while markers and keyframe times count from the clip's start.
 */
#include "editor/Text/TextClipEdit.h"
#include "../model/RenderingTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <functional>

namespace tesk {
namespace {

using renderingtest::textOn;

// Keeps the entries in the order given and does not sort them, so an expected array pins the order
// of the keys as well as their content.
QJsonArray keyframes(std::initializer_list<std::pair<qint64, double>> entries)
{
    QJsonArray keys;
    for (const auto& [time, value] : entries)
        keys.append(QJsonObject{{QStringLiteral("time"), time}, {QStringLiteral("value"), value}});
    return keys;
}

// One text clip "t" on lane 0 from 1000 for 3000 ms, with markers and a keyframed glow strength.
Project editProject()
{
    Project project;
    TextClip clip = textOn(QStringLiteral("t"), 0, 1000, 3000);
    // Counted from the clip's start: 200 stands at project time 1200.
    clip.markers = {200, 500, 900};
    // The glow keys stand at project times 1000 and 2000, the x key at 1500. A playhead of 2000
    // therefore hits an existing glow key, and one of 1300 falls before the x key.
    clip.transform.visual.insert(QStringLiteral("keys"),
        QJsonObject{{QStringLiteral("textGlowStrength"), keyframes({{0, 10}, {1000, 20}})},
            {QStringLiteral("x"), keyframes({{500, 0}})}});
    project.texts = {clip};
    project.textTracks = {TrackState{}};
    return project;
}

// The returned list stays in time order and holds exactly one key at the written time. In the last
// row both keys at 500 give way to the new one, so repeats do not survive a write.
TEST(TextClipEdit, KeyframeUpsertSetsOneKeyAndKeepsTheOrder)
{
    const struct {
        const char* name;
        QJsonArray before;
        qint64 time;
        QJsonArray after;
    } rows[] = {
        {"intoAnEmptyList", {}, 300, keyframes({{300, 7}})},
        {"beforeAll", keyframes({{500, 1}, {900, 2}}), 100, keyframes({{100, 7}, {500, 1}, {900, 2}})},
        {"between", keyframes({{100, 1}, {900, 2}}), 500, keyframes({{100, 1}, {500, 7}, {900, 2}})},
        {"afterAll", keyframes({{100, 1}}), 500, keyframes({{100, 1}, {500, 7}})},
        {"replacesTheOneAtTheTime", keyframes({{100, 1}, {500, 2}, {900, 3}}), 500,
            keyframes({{100, 1}, {500, 7}, {900, 3}})},
        {"dropsRepeatsAtTheTime", keyframes({{500, 2}, {500, 3}, {900, 4}}), 500, keyframes({{500, 7}, {900, 4}})},
    };
    for (const auto& row : rows)
        EXPECT_EQ(upsertKeyframe(row.before, row.time, 7), row.after) << row.name;
}

TEST(TextClipEdit, FieldsKeyframesTrimsAndRefusals)
{
    using Check = std::function<void(const TextClip&)>;
    // Qt's JSON classes read a missing level as an empty object or array, so a lost key table
    // shows up as a failed comparison and not as a crash.
    const auto glowKeys = [](const TextClip& clip) {
        return clip.transform.visual.value(QStringLiteral("keys"))
            .toObject()
            .value(QStringLiteral("textGlowStrength"))
            .toArray();
    };
    // Rows without a check compare the result alone. One refused row pairs a valid text with a bad
    // font size: a single bad value is enough to refuse the whole edit.
    const struct {
        const char* name;
        QVariantMap values;
        qint64 playhead;
        TextClipEditResult result;
        Check check;
    } rows[] = {
        {"keyframedStyleInsideTheClipSetsTheKeyAtThePlayhead", {{"style", QVariantMap{{"textGlowStrength", 55}}}}, 2000,
            TextClipEditResult::Edited,
            [&](const TextClip& clip) {
                // The base value is written along with the key.
                EXPECT_EQ(clip.transform.visual.value(QStringLiteral("textGlowStrength")).toInt(), 55);
                // Playhead 2000 less start 1000 gives key time 1000. A key already stands there,
                // so its 20 becomes 55 and no third key appears.
                EXPECT_EQ(glowKeys(clip), keyframes({{0, 10}, {1000, 55}}));
            }},
        {"keyframedStyleOutsideTheClipChangesOnlyTheValue", {{"style", QVariantMap{{"textGlowStrength", 55}}}}, 4000,
            TextClipEditResult::Edited,
            [&](const TextClip& clip) {
                EXPECT_EQ(clip.transform.visual.value(QStringLiteral("textGlowStrength")).toInt(), 55);
                // The clip runs from 1000 up to but not including 4000, so a playhead at 4000
                // counts as outside and the key at 1000 keeps its 20.
                EXPECT_EQ(glowKeys(clip), keyframes({{0, 10}, {1000, 20}}));
            }},
        {"keyframedPositionInsideTheClip", {{"x", 40}}, 1300, TextClipEditResult::Edited,
            [](const TextClip& clip) {
                EXPECT_DOUBLE_EQ(clip.transform.x, 40);
                // 1300 - 1000 = 300, where no key stands yet, so a new one goes in ahead of the
                // key at 500.
                EXPECT_EQ(clip.transform.visual.value(QStringLiteral("keys")).toObject().value(QStringLiteral("x")),
                    keyframes({{300, 40}, {500, 0}}));
            }},
        {"uniformWithOneScaleSetsBoth", {{"scaleX", 2}, {"uniform", true}}, 0, TextClipEditResult::Edited,
            [](const TextClip& clip) {
                EXPECT_DOUBLE_EQ(clip.transform.scaleX, 2);
                EXPECT_DOUBLE_EQ(clip.transform.scaleY, 2);
            }},
        {"uniformWithOnlyScaleYFollowsIt", {{"scaleY", 3}}, 0, TextClipEditResult::Edited,
            [](const TextClip& clip) {
                // The values carry no uniform entry here, yet the scales are still linked and
                // scaleX follows the one scale that was sent.
                EXPECT_DOUBLE_EQ(clip.transform.scaleX, 3);
                EXPECT_DOUBLE_EQ(clip.transform.scaleY, 3);
            }},
        {"uniformWithBothScalesTakesScaleX", {{"scaleX", 2}, {"scaleY", 3}}, 0, TextClipEditResult::Edited,
            [](const TextClip& clip) {
                // With linked scales and two different numbers, scaleX wins and the 3 is ignored.
                EXPECT_DOUBLE_EQ(clip.transform.scaleX, 2);
                EXPECT_DOUBLE_EQ(clip.transform.scaleY, 2);
            }},
        {"freeScalesStayApart", {{"scaleX", 2}, {"scaleY", 3}, {"uniform", false}}, 0, TextClipEditResult::Edited,
            [](const TextClip& clip) {
                EXPECT_DOUBLE_EQ(clip.transform.scaleX, 2);
                EXPECT_DOUBLE_EQ(clip.transform.scaleY, 3);
            }},
        {"leftTrimDropsAndShiftsMarkers", {{"start", 1500}, {"length", 2500}}, 0, TextClipEditResult::Edited,
            [](const TextClip& clip) {
                // The end stays at 1500 + 2500 = 4000, which makes this a trim of the left edge.
                EXPECT_EQ(clip.startMs, 1500);
                EXPECT_EQ(clip.durationMs, 2500);
                // The start moves 500 later, so markers lose 500 to stay at their project times:
                // 200 would become -300 and is dropped, 500 becomes 0 and is kept, 900 becomes
                // 400.
                EXPECT_EQ(clip.markers, (QList<qint64>{0, 400}));
            }},
        {"leftTrimEarlierMovesEveryMarkerLater", {{"start", 800}, {"length", 3200}}, 0, TextClipEditResult::Edited,
            [](const TextClip& clip) {
                // The start moves 200 earlier, so each marker gains 200 and keeps its project
                // time.
                EXPECT_EQ(clip.markers, (QList<qint64>{400, 700, 1100}));
            }},
        {"rightTrimKeepsMarkersAndRealignsAnimations", {{"length", 2000}}, 0, TextClipEditResult::Edited,
            [](const TextClip& clip) {
                // The start has not moved, so nothing shifts, and all three markers still lie
                // within the 2000 ms left.
                EXPECT_EQ(clip.markers, (QList<qint64>{200, 500, 900}));
                // The loop below stores an end of 3000, the old clip length. The trim has to pull
                // it to the new length of 2000.
                EXPECT_EQ(clip.transform.visual.value(QStringLiteral("textAnimations"))
                              .toObject()
                              .value(QStringLiteral("in"))
                              .toObject()
                              .value(QStringLiteral("end"))
                              .toInteger(),
                    2000);
            }},
        {"highlightsAreTrimmedDeduplicatedAndKeepTheirOrder",
            {{"highlights", QVariantList{"  a", "a", "", "b ", "   "}}}, 0, TextClipEditResult::Edited,
            [](const TextClip& clip) {
                // Trimming comes before the comparison, so "  a" and "a" count as the same entry
                // and the first place is kept. Entries that are blank after trimming are dropped.
                EXPECT_EQ(clip.highlights, (QStringList{"a", "b"}));
            }},
        {"textAndFontSize", {{"text", "新的"}, {"fontSize", 72}}, 0, TextClipEditResult::Edited,
            [](const TextClip& clip) {
                EXPECT_EQ(clip.text, QStringLiteral("新的"));
                EXPECT_DOUBLE_EQ(clip.fontSize, 72);
            }},
        {"anUnknownStyleKeyIsRefused", {{"style", QVariantMap{{"noSuchKey", 1}}}}, 0, TextClipEditResult::Refused, {}},
        {"aStyleValueOutOfRangeIsRefused", {{"style", QVariantMap{{"textGlowStrength", 101}}}}, 0,
            TextClipEditResult::Refused, {}},
        {"aPositionThatIsNoNumberIsRefused", {{"x", "left"}}, 0, TextClipEditResult::Refused, {}},
        {"anInfinitePositionIsRefused", {{"rotation", qInf()}}, 0, TextClipEditResult::Refused, {}},
        {"aBadFontSizeAfterAGoodTextIsRefused", {{"text", "好"}, {"fontSize", "big"}}, 0, TextClipEditResult::Refused,
            {}},
        {"aStartThatIsNoNumberIsRefused", {{"start", "soon"}}, 0, TextClipEditResult::Refused, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh project for each row, because the edit works in place and would otherwise carry
        // over into the next row.
        Project project = editProject();
        // An entry animation that ends with the clip at 3000, needed by the row that trims the
        // right edge.
        project.texts[0].transform.visual.insert(QStringLiteral("textAnimations"),
            QJsonObject{{QStringLiteral("in"),
                QJsonObject{
                    {QStringLiteral("type"), 1}, {QStringLiteral("duration"), 500}, {QStringLiteral("end"), 3000}}}});
        EXPECT_EQ(editTextClip(project, QStringLiteral("t"), row.values, row.playhead), row.result);
        if (row.check)
            row.check(project.texts[0]);
    }
}

TEST(TextClipEdit, MissingClipsLockedLanesAndEmptyKeyTables)
{
    Project project = editProject();
    // An unknown id has its own result, distinct from an edit that was turned down.
    EXPECT_EQ(editTextClip(project, QStringLiteral("nope"), {{"text", "x"}}, 0), TextClipEditResult::NoClip);

    // The same kind of text edit that passes on an unlocked lane is refused here because of the
    // lane alone.
    project.textTracks[0].locked = true;
    EXPECT_EQ(editTextClip(project, QStringLiteral("t"), {{"text", "x"}}, 0), TextClipEditResult::Refused);

    // A style edit on a clip without keyframes leaves an empty key table.
    Project plain;
    plain.texts = {textOn(QStringLiteral("p"), 0, 0, 1000)};
    plain.textTracks = {TrackState{}};
    ASSERT_EQ(editTextClip(plain, QStringLiteral("p"), {{"style", QVariantMap{{"textColor", 255}}}}, 0),
        TextClipEditResult::Edited);
    // A missing key would read as undefined, which is not equal to an empty object, so this proves
    // that the table was really written.
    EXPECT_EQ(plain.texts[0].transform.visual.value(QStringLiteral("keys")), QJsonObject{});
    EXPECT_EQ(plain.texts[0].transform.visual.value(QStringLiteral("textColor")).toInt(), 255);
}

TEST(TextClipEdit, FrameMeasuredValuesBecomeBaseValues)
{
    Project project = editProject();
    // A reference into the project, so the changes below reach the project that is passed on. It
    // holds only while nothing is added to or removed from texts.
    TextClip& clip = project.texts[0];
    // Clears the shared keyframes, so that only the tracking data set below can alter what the
    // frame shows.
    clip.transform.visual = {};
    clip.transform.x = 10;
    clip.transform.scaleX = 1;
    // A tracked offset of 100 px and a size ratio of 2 on the shown frame.
    clip.transform.visual.insert(QStringLiteral("textTrackingEnabled"), true);
    clip.transform.visual.insert(QStringLiteral("textTrackData"),
        QJsonObject{
            {QStringLiteral("samples"), QJsonArray{QJsonArray{0, 100, 0, 2}}}, {QStringLiteral("scale"), true}});
    const QVariantMap shown{{"x", 150}, {"scaleX", 3}, {"frameEdit", true}};
    const QVariantMap stored = frameMeasuredValues(project, QStringLiteral("t"), shown, 1500);
    // The shown x less the tracked offset: 150 - 100 = 50. The clip's earlier x of 10 plays no
    // part.
    EXPECT_DOUBLE_EQ(stored.value(QStringLiteral("x")).toDouble(), 50);
    // The shown scale divided by the size ratio: 3 / 2 = 1.5.
    EXPECT_DOUBLE_EQ(stored.value(QStringLiteral("scaleX")).toDouble(), 1.5);

    // Without the flag, or for another id, the values are the stored ones already.
    QVariantMap plainValues = shown;
    plainValues.remove(QStringLiteral("frameEdit"));
    EXPECT_EQ(frameMeasuredValues(project, QStringLiteral("t"), plainValues, 1500), plainValues);
    // For an unknown id even the frameEdit entry stays in the returned map.
    EXPECT_EQ(frameMeasuredValues(project, QStringLiteral("nope"), shown, 1500), shown);
}

TEST(TextClipEdit, OnlyTextTimingHighlightsAndSizeChangeTheLists)
{
    // The keys alone decide: the value is 1 throughout, although that is no list of highlights.
    for (const char* key : {"text", "start", "length", "highlights", "fontSize"})
        EXPECT_TRUE(textEditChangesLists({{QLatin1String(key), 1}})) << key;
    for (const char* key : {"style", "x", "scaleX", "uniform", "frameEdit"})
        EXPECT_FALSE(textEditChangesLists({{QLatin1String(key), 1}})) << key;
}

} // namespace
} // namespace tesk
