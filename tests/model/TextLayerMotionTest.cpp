/*
 * Checks that a text clip prepared once as a TextLayerMotion gives the same picture at a moment as
 * evaluating its whole document at that time. expectSameTextMoment does the comparing: it takes
 * one side from TextLayerMotion::at and builds the other from evaluatedTransform, layerLook and
 * the text motion's fade. A table of hand-made clips covers keys, animations, tracking and clip
 * effects, and a second test walks the style schemas so that each keyframable key is covered. The
 * evaluation of the document is the reference throughout, so a change in timing rules has to reach
 * both paths.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "KeyRows.h"
#include "model/LayerLook.h"
#include "model/TextLayerMotion.h"
#include "model/settings/Keyframes.h"
#include "model/settings/Schema.h"
#include "model/settings/TextMotion.h"

namespace tesk {
namespace {

using keyrows::keyAt;
using keyrows::twoKeys;

// The placement is deliberately not neutral, so a path that dropped the clip's own position,
// rotation or scale would differ from the other. The 5000 ms match the `end` of most animations in
// the table. A "graphic" object in the subtitle is what turns the clip into a graphic.
TextClip textClip(const QJsonObject& visual, bool graphic = false)
{
    TextClip clip;
    clip.id = QStringLiteral("t");
    clip.text = QStringLiteral("Tesk");
    clip.fontSize = 48;
    clip.durationMs = 5000;
    clip.transform.x = 30;
    clip.transform.rotation = -8;
    clip.transform.scaleY = 1.5;
    clip.transform.visual = visual;
    if (graphic)
        clip.subtitle.insert(
            QStringLiteral("graphic"), QJsonObject{{QStringLiteral("kind"), QStringLiteral("circle")}});
    return clip;
}

// The prepared moment and the document's evaluation at `time` give the text painters the same text
// look, effect passes and placement.
void expectSameTextMoment(const TextClip& clip, qint64 time)
{
    // Both sides get the same frame size, since placement may depend on it.
    const TextMoment moment = TextLayerMotion(clip).at(time, 1920, 1080);
    TextClip evaluated = clip;
    evaluated.transform = evaluatedTransform(clip.transform, time, 1920, 1080);
    LayerLook want = layerLook(evaluated);
    // The document's evaluation leaves the text motion's fade out of the settings: it is the
    // motion's own answer there.
    ClipTransform moved = clip.transform;
    // Uses the evaluated settings, because a keyed opacity counts here when the clip has effects,
    // and multiplies in the fade returned by the motion. The motion runs on a copy, as the clip is
    // const.
    want.text.opacity = textLayerOpacity(evaluated.transform.visual, evaluateTextMotion(moved, time, 1920, 1080));
    // A failed ASSERT leaves this helper but not the test, so the caller goes on with the next
    // time and reports every moment that differs. The look is split into parts so that the failure
    // names the one that is off.
    ASSERT_EQ(moment.look.text, want.text) << "at " << time;
    ASSERT_EQ(moment.look.effects, want.effects) << "at " << time;
    ASSERT_EQ(moment.look.placement, want.placement) << "at " << time;
    ClipTransform placed = moment.transform;
    // The settings are taken out of this comparison, since the look already stands for them. What
    // remains is the rest of the transform, such as position, scale and rotation.
    placed.visual = evaluated.transform.visual;
    ASSERT_EQ(placed, evaluated.transform) << "at " << time;
}

// Before the first key, on each key and beside it, inside the spans, past the last, and through
// the animations' ramps.
const qint64 kTimes[] = {0, 300, 999, 1000, 1001, 1250, 1500, 1999, 2000, 2001, 2600, 3000, 3001, 4500, 4999};

// `graphic` comes last and defaults to false, so rows for plain text leave it out.
struct TextMomentCase {
    const char* name;
    QJsonObject visual;
    bool graphic = false;
};

TEST(TextLayerMotion, AMomentOfThePreparedTextLookIsTheEvaluatedClipsLook)
{
    // The times above reach each ramp: 300 lies within the 800 ms entrance, and 4500 and 4999 lie
    // within the last 1000 ms before the end.
    const QJsonObject animations{
        {"in", QJsonObject{{"type", 2}, {"duration", 800}, {"offset", 0}, {"end", 5000}}},
        {"loop", QJsonObject{{"type", 3}, {"duration", 700}, {"offset", 0}, {"end", 5000}}},
        {"out", QJsonObject{{"type", 4}, {"duration", 1000}, {"offset", 0}, {"end", 5000}}},
    };
    // Colours must blend by channel. Halfway from 0xFF0000 to 0x00FF80 each channel is halved,
    // giving about 0x808040, while halving the sum as one number gives 0x7FFFC0, with far too much
    // green and blue. Choices such as alignment must not blend at all, as a value between two
    // styles means nothing. Rows with a key of the wrong type, an unknown key or tracking turned
    // off check that both paths ignore or read it alike.
    const TextMomentCase cases[] = {
        {"style numbers blend, three keys",
            {{"keys",
                QJsonObject{{"textFontSize", QJsonArray{keyAt(1000, 40), keyAt(2000, 80), keyAt(3000, 60)}},
                    {"textSpacing", twoKeys(1000, -10, 3000, 40)}, {"textBackgroundX", twoKeys(2000, -300, 3000, 300)},
                    {"textShadowAngle", twoKeys(1000, -90, 2000, 90)}, {"textOpacity", twoKeys(1000, 0, 2000, 100)}}}}},
        {"style colours blend channel by channel",
            {{"textStrokeEnabled", true}, {"textGlowEnabled", true},
                {"keys",
                    QJsonObject{{"textColor", twoKeys(1000, 0xFF0000, 3000, 0x00FF80)},
                        {"textStrokeColor", twoKeys(1000, 0x102030, 2000, 0x302010)},
                        {"textGlowColor", twoKeys(2000, 0xFFFFFF, 3000, 0)}}}}},
        {"style choices are held at each key",
            {{"keys",
                QJsonObject{{"textAlign", twoKeys(1000, 0, 2000, 3)}, {"textBendMode", twoKeys(1000, 0, 3000, 2)},
                    {"textArtStyle", twoKeys(1000, 4, 2000, 40)}, {"textBubbleType", twoKeys(1000, 2, 3000, 12)},
                    {"textGlowMode", twoKeys(1000, 1, 2000, 0)}}}}},
        {"a key without a number reads as nothing, as the painters took it",
            {{"keys", QJsonObject{{"textColor", QJsonArray{keyAt(1000, "red"), keyAt(2000, 0x00FF00)}}}}}},
        {"switches and the font keyed, which the painters read too",
            {{"keys",
                QJsonObject{{"textBold", twoKeys(1000, false, 2000, true)},
                    {"textFont", twoKeys(1000, "Serif", 2000, "Sans")}}}}},
        {"graphic style keys move a graphic: numbers, colours and a held style",
            {{"keys",
                QJsonObject{{"textShapeWidth", twoKeys(1000, 100, 3000, 400)},
                    {"textShapeFillColor", twoKeys(1000, 0xFF0000, 2000, 0x0000FF)},
                    {"textShapeStrokeStyle", twoKeys(1000, 0, 2000, 2)},
                    {"textShapeShadowAngle", twoKeys(1000, 0, 3000, 180)},
                    {"textColor", twoKeys(1000, 0, 2000, 0xFFFFFF)}}}},
            true},
        {"graphic style keys on a text change nothing it draws",
            {{"keys", QJsonObject{{"textShapeWidth", twoKeys(1000, 100, 3000, 400)}}}}},
        {"in, loop and out animations over keyed placement and style",
            {{"textAnimations", animations},
                {"keys",
                    QJsonObject{{"x", twoKeys(1000, -100, 3000, 100)}, {"scaleX", twoKeys(0, 1, 4000, 2)},
                        {"textColor", twoKeys(1000, 0, 3000, 0xFFFFFF)}}}}},
        {"each kind of entrance, and a fading loop",
            {{"textAnimations",
                QJsonObject{{"in", QJsonObject{{"type", 3}, {"duration", 1500}, {"offset", 200}, {"end", 5000}}},
                    {"loop", QJsonObject{{"type", 4}, {"duration", 900}, {"offset", 0}, {"end", 5000}}},
                    {"out", QJsonObject{{"type", 5}, {"duration", 2000}, {"offset", 0}, {"end", 4000}}}}}}},
        {"a spinning loop and a shrinking entrance on a graphic",
            {{"textAnimations",
                QJsonObject{{"in", QJsonObject{{"type", 4}, {"duration", 1200}, {"offset", 0}, {"end", 5000}}},
                    {"loop", QJsonObject{{"type", 5}, {"duration", 1600}, {"offset", 0}, {"end", 5000}}}}}},
            true},
        {"tracking that follows scale and distance, under an animation",
            {{"textTrackingEnabled", true}, {"textTrackData", keyrows::movingTextTrackData()},
                {"textAnimations",
                    QJsonObject{{"loop", QJsonObject{{"type", 1}, {"duration", 1000}, {"offset", 0}, {"end", 5000}}}}},
                {"keys", QJsonObject{{"rotation", twoKeys(1000, 0, 2000, 45)}}}}},
        {"tracking data while tracking is off moves nothing but fades as motion does",
            {{"textTrackData",
                QJsonObject{{"samples", QJsonArray{QJsonArray{0, 0, 0, 1}, QJsonArray{1500, 40, -20, 1.5}}},
                    {"scale", true}, {"distance", false}}}}},
        {"clip effects fade a text over its keyed opacity and ask for passes",
            {{"clipEffects",
                 QJsonArray{QJsonObject{{"id", "a"}, {"type", 0}, {"start", 1000}, {"end", 3000}},
                     QJsonObject{{"id", "b"}, {"type", 65}, {"start", 1500}, {"end", 2500}}}},
                {"textAnimations",
                    QJsonObject{{"in", QJsonObject{{"type", 1}, {"duration", 1500}, {"offset", 0}, {"end", 5000}}}}},
                {"keys", QJsonObject{{"opacity", twoKeys(1000, 40, 3000, 90)}}}}},
        {"a key no family keyframes and an adjustment flag change nothing a text draws",
            {{"gradeAdjustmentLayer", true},
                {"keys",
                    QJsonObject{{"textSize", twoKeys(1000, 10, 2000, 20)}, {"title:a:size", twoKeys(1000, 1, 2000, 2)},
                        {"y", twoKeys(1000, 0, 2000, -200)}}}}},
        {"nothing timed", {{"textColor", 0x123456}}},
    };
    for (const TextMomentCase& c : cases) {
        // The helper's own messages give just the time, so the trace adds which row failed.
        SCOPED_TRACE(c.name);
        const TextClip clip = textClip(c.visual, c.graphic);
        // Each call prepares the clip afresh, so no time depends on the one asked before it.
        for (const qint64 time : kTimes)
            expectSameTextMoment(clip, time);
    }
}

// Every key of the text and graphic style tables, keyed from one value to another within its
// bounds, moves a text or graphic as the document's evaluation does.
TEST(TextLayerMotion, EveryKeyframableStyleKeyOfTheSchemaMovesTheTextLookAsTheDocumentDoes)
{
    // Counts the keys really tried. Without the total checked at the end, an empty schema or a
    // lost `keyframable` flag would let the loops pass with nothing tested.
    int keys = 0;
    for (const bool graphic : {false, true}) {
        // The schema has to match the kind of clip: graphic style keys on a plain text change
        // nothing, so the check for movement below would fail.
        const settings::SettingTable& table = graphic ? settings::graphicStyleSchema() : settings::textStyleSchema();
        for (const settings::SettingRow& row : table) {
            if (!row.keyframable)
                continue;
            ++keys;
            // The pair is picked from the row itself, so a new schema key is covered without a
            // change here, as long as its two values draw differently.
            const auto [from, to] = keyrows::movingValues(row);
            const TextClip clip = textClip({{"keys", QJsonObject{{row.key, twoKeys(1000, from, 2000, to)}}}}, graphic);
            SCOPED_TRACE(row.key.toStdString());
            // 500 lies before the first key and 2500 after the last, so the looks hold the first
            // and the second value. If they were equal, the comparison below would agree without
            // showing that the key is read at all.
            TextMoment before = TextLayerMotion(clip).at(500, 1920, 1080);
            TextMoment after = TextLayerMotion(clip).at(2500, 1920, 1080);
            EXPECT_NE(before.look.text, after.look.text) << "the key moves the look";
            // Covers both held ends, both keys, a point inside the span and the last millisecond
            // before the second key, where a held choice must still show its first value.
            for (const qint64 time : {500, 1000, 1300, 1999, 2000, 2500})
                expectSameTextMoment(clip, time);
        }
    }
    // 33 text keys and 14 graphic keys. Making another style row keyframable means raising the
    // matching number.
    EXPECT_EQ(keys, 33 + 14);
}

} // namespace
} // namespace tesk
