/*
 * Puts catalogue resources on a text clip and reads back what they leave in its visual settings
 * and in its subtitle record. toggleTextDecoration is checked as an on/off switch: one call with a
 * manifest applies its layer, a second call with the same manifest removes it and restores what it
 * covered. The restored values come from the "studioStyles" record, so the tests follow its base
 * as well as the visible keys. applyStudioMotion is checked on its own for the animation entry in
 * "clipEffects", which it replaces by kind.
 */
#include "editor/Resources/TextDecoration.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

// A catalogue manifest of `kind` with the style `properties` and, when not 0, an animation.
QJsonObject manifest(const QString& kind, const QJsonObject& properties, int motion = 0)
{
    // The kind sits at the top level, while the style keys are nested under definition.properties.
    QJsonObject result{{QStringLiteral("kind"), kind},
        {QStringLiteral("definition"), QJsonObject{{QStringLiteral("properties"), properties}}}};
    // A motion of 0 leaves the metadata out altogether, so a test that needs an explicit zero has
    // to insert it itself.
    if (motion != 0)
        result.insert(QStringLiteral("metadata"), QJsonObject{{QStringLiteral("motion"), motion}});
    return result;
}

// A text clip of 4 s, white with a 2 px stroke.
TextClip caption()
{
    TextClip clip;
    clip.id = QStringLiteral("caption");
    clip.text = QStringLiteral("你好");
    clip.durationMs = 4000;
    clip.fontSize = 48;
    // 16777215 is 0xFFFFFF. The bubbles below set textColor but not textStrokeSize, so one key
    // gets covered and the other must stay untouched.
    clip.transform.visual = QJsonObject{{QStringLiteral("textColor"), 16777215}, {QStringLiteral("textStrokeSize"), 2}};
    return clip;
}

const QJsonObject kRoundBubble{{QStringLiteral("textBubbleType"), 11}, {QStringLiteral("textColor"), 0},
    {QStringLiteral("textBubbleOutline"), 80}, {QStringLiteral("notAStyleKey"), 5}};
// Shares textBubbleType and textColor with the round bubble, lacks its textBubbleOutline and adds
// textBubbleTail, so a replacement meets a shared, a dropped and a new key.
const QJsonObject kCloudBubble{
    {QStringLiteral("textBubbleType"), 12}, {QStringLiteral("textColor"), 255}, {QStringLiteral("textBubbleTail"), 2}};

// Gives an empty array both for a missing list and for an empty one. A test that must tell them
// apart has to ask visual.contains instead.
QJsonArray effects(const TextClip& clip)
{
    return clip.transform.visual.value(QStringLiteral("clipEffects")).toArray();
}

TEST(TextDecoration, PuttingOnWritesTheLayerAndTakingOffBringsTheClipBack)
{
    TextClip clip = caption();
    // A full copy, so the comparison at the end also covers fields that the single checks don't
    // read.
    const TextClip before = clip;
    const QJsonObject bubble = manifest(QStringLiteral("bubble"), kRoundBubble, 7);

    toggleTextDecoration(clip, bubble, QStringLiteral("圆形气泡"));
    const QJsonObject& visual = clip.transform.visual;
    EXPECT_EQ(visual.value(QStringLiteral("textBubbleType")).toInt(), 11);
    EXPECT_EQ(visual.value(QStringLiteral("textColor")).toInt(), 0);
    EXPECT_EQ(visual.value(QStringLiteral("textBubbleOutline")).toInt(), 80);
    EXPECT_EQ(visual.value(QStringLiteral("textStrokeSize")).toInt(), 2) << "a key the layer lacks stays";
    EXPECT_FALSE(visual.contains(QStringLiteral("notAStyleKey"))) << "only style keys reach the clip";
    const QJsonObject studio = clip.subtitle.value(QStringLiteral("studioStyles")).toObject();
    // Of the keys the bubble writes, textColor alone had a value before, so it is the whole base.
    // The bubble type and outline had none to remember and are simply removed later.
    EXPECT_EQ(studio.value(QStringLiteral("base")).toObject(), (QJsonObject{{QStringLiteral("textColor"), 16777215}}));
    ASSERT_EQ(effects(clip).size(), 1);
    const QJsonObject motion = effects(clip).at(0).toObject();
    EXPECT_EQ(motion.value(QStringLiteral("type")).toInt(), 7);
    EXPECT_EQ(motion.value(QStringLiteral("start")).toInt(), 0);
    // The end equals the clip's durationMs of 4000: the animation spans the whole clip.
    EXPECT_EQ(motion.value(QStringLiteral("end")).toInt(), 4000);
    EXPECT_EQ(motion.value(QStringLiteral("studioKind")).toString(), QStringLiteral("bubble"));
    EXPECT_EQ(motion.value(QStringLiteral("resourceKind")).toString(), QStringLiteral("animation"));
    EXPECT_EQ(motion.value(QStringLiteral("name")).toString(), QStringLiteral("圆形气泡"));

    toggleTextDecoration(clip, bubble, QStringLiteral("圆形气泡"));
    EXPECT_EQ(clip, before) << "the earlier values back, the layer's own keys, record and animation gone";
}

TEST(TextDecoration, AValueTheUserChangedOverTheLayerSurvivesItsRemoval)
{
    TextClip clip = caption();
    const QJsonObject bubble = manifest(QStringLiteral("bubble"), kRoundBubble);
    toggleTextDecoration(clip, bubble, {});
    // 65280 differs from both the bubble's 0 and the clip's first 16777215, so the check after
    // removal shows that neither the layer's value nor the remembered one was written over the
    // user's.
    clip.transform.visual.insert(QStringLiteral("textColor"), 65280);

    toggleTextDecoration(clip, bubble, {});
    EXPECT_EQ(clip.transform.visual.value(QStringLiteral("textColor")).toInt(), 65280);
    EXPECT_FALSE(clip.transform.visual.contains(QStringLiteral("textBubbleType")));
    EXPECT_FALSE(clip.transform.visual.contains(QStringLiteral("textBubbleOutline")));
    EXPECT_FALSE(clip.subtitle.contains(QStringLiteral("studioStyles")));
}

TEST(TextDecoration, ASecondBubbleReplacesTheFirst)
{
    TextClip clip = caption();
    toggleTextDecoration(clip, manifest(QStringLiteral("bubble"), kRoundBubble, 7), {});
    // The second bubble goes on without the first being taken off. Animation 9 takes the place of
    // 7, so the list still has one entry.
    toggleTextDecoration(clip, manifest(QStringLiteral("bubble"), kCloudBubble, 9), QStringLiteral("云朵"));

    const QJsonObject& visual = clip.transform.visual;
    EXPECT_EQ(visual.value(QStringLiteral("textBubbleType")).toInt(), 12);
    EXPECT_EQ(visual.value(QStringLiteral("textColor")).toInt(), 255) << "a shared key takes the new value";
    EXPECT_EQ(visual.value(QStringLiteral("textBubbleTail")).toInt(), 2);
    EXPECT_FALSE(visual.contains(QStringLiteral("textBubbleOutline"))) << "a key only the old bubble set goes";
    ASSERT_EQ(effects(clip).size(), 1);
    EXPECT_EQ(effects(clip).at(0).toObject().value(QStringLiteral("type")).toInt(), 9);

    // Taking the second off restores the clip's own colour, not the first bubble's.
    toggleTextDecoration(clip, manifest(QStringLiteral("bubble"), kCloudBubble, 9), {});
    EXPECT_EQ(clip.transform.visual.value(QStringLiteral("textColor")).toInt(), 16777215);
    EXPECT_TRUE(effects(clip).isEmpty());
}

// Two kinds can be on at once, stacked. The colour goes from 16777215 to the bubble's 0, then to
// the art's 128, and taking the art off uncovers 0 rather than the clip's own white.
TEST(TextDecoration, WordArtShowsOverABubbleAndLeavesItWhenTakenOff)
{
    TextClip clip = caption();
    const QJsonObject art = manifest(QStringLiteral("wordart"),
        QJsonObject{{QStringLiteral("textArtStyle"), 3}, {QStringLiteral("textColor"), 128}});
    toggleTextDecoration(clip, manifest(QStringLiteral("bubble"), kRoundBubble), {});
    toggleTextDecoration(clip, art, {});
    EXPECT_EQ(clip.transform.visual.value(QStringLiteral("textColor")).toInt(), 128);
    EXPECT_EQ(clip.transform.visual.value(QStringLiteral("textBubbleType")).toInt(), 11);

    toggleTextDecoration(clip, art, {});
    EXPECT_EQ(clip.transform.visual.value(QStringLiteral("textColor")).toInt(), 0) << "the bubble's value is back";
    EXPECT_FALSE(clip.transform.visual.contains(QStringLiteral("textArtStyle")));
}

TEST(TextDecoration, ADecorationSetOtherwiseIsTakenOverWithoutRememberingItsType)
{
    TextClip clip = caption();
    // The type is written straight into the settings, so there is no "studioStyles" record when
    // the bubble arrives.
    clip.transform.visual.insert(QStringLiteral("textBubbleType"), 4);
    toggleTextDecoration(clip, manifest(QStringLiteral("bubble"), kRoundBubble), {});
    EXPECT_EQ(clip.transform.visual.value(QStringLiteral("textBubbleType")).toInt(), 11);
    const QJsonObject base
        = clip.subtitle.value(QStringLiteral("studioStyles")).toObject().value(QStringLiteral("base")).toObject();
    EXPECT_EQ(base.value(QStringLiteral("textColor")).toInt(), 16777215);
    // The old type 4 is left out of the base while the colour is kept, so taking the bubble off
    // leaves no bubble at all instead of bringing type 4 back.
    EXPECT_FALSE(base.contains(QStringLiteral("textBubbleType")));

    toggleTextDecoration(clip, manifest(QStringLiteral("bubble"), kRoundBubble), {});
    EXPECT_FALSE(clip.transform.visual.contains(QStringLiteral("textBubbleType")));
    EXPECT_EQ(clip.transform.visual.value(QStringLiteral("textColor")).toInt(), 16777215);
}

// The list goes from own, 20 to own, 20, 21 and then to own, 21, 22. The second sticker removes
// the first sticker's entry and is appended at the end, so it doesn't inherit the old position.
TEST(StudioMotion, ReplacesTheAnimationItsKindPlacedAndLeavesOthers)
{
    TextClip clip = caption();
    const QJsonObject own{{QStringLiteral("id"), QStringLiteral("own")}, {QStringLiteral("type"), 3},
        {QStringLiteral("start"), 0}, {QStringLiteral("end"), 1000}};
    clip.transform.visual.insert(QStringLiteral("clipEffects"), QJsonArray{own});
    applyStudioMotion(clip, manifest(QStringLiteral("sticker"), {}, 20), QStringLiteral("弹跳"));
    applyStudioMotion(clip, manifest(QStringLiteral("bubble"), {}, 21), QStringLiteral("气泡"));
    applyStudioMotion(clip, manifest(QStringLiteral("sticker"), {}, 22), QStringLiteral("旋转"));

    const QJsonArray list = effects(clip);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(0).toObject(), own);
    EXPECT_EQ(list.at(1).toObject().value(QStringLiteral("type")).toInt(), 21);
    EXPECT_EQ(list.at(2).toObject().value(QStringLiteral("type")).toInt(), 22);
    EXPECT_EQ(list.at(2).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("旋转"));
    EXPECT_NE(list.at(2).toObject().value(QStringLiteral("id")).toString(),
        list.at(1).toObject().value(QStringLiteral("id")).toString());

    // An unkinded manifest never matches the user's own effect.
    applyStudioMotion(clip, QJsonObject{}, {});
    // The empty manifest has no kind and the user's effect has no studioKind. Both read as an
    // empty string, so a bare comparison of the two would take the user's effect away.
    EXPECT_EQ(effects(clip).size(), 3);
}

// One motion value that yields no animation. Undefined stands for a manifest with no metadata at
// all.
struct UnusableMotion {
    const char* name;
    QJsonValue motion;
};

class StudioMotionWithoutAnimation : public ::testing::TestWithParam<UnusableMotion> { };

TEST_P(StudioMotionWithoutAnimation, TakesTheEarlierOneAwayAndTheListWithIt)
{
    TextClip clip = caption();
    applyStudioMotion(clip, manifest(QStringLiteral("sticker"), {}, 20), {});
    QJsonObject next = manifest(QStringLiteral("sticker"), {});
    // Zero is inserted explicitly here, which keeps it a separate case from the absent one.
    if (!GetParam().motion.isUndefined())
        next.insert(QStringLiteral("metadata"), QJsonObject{{QStringLiteral("motion"), GetParam().motion}});
    applyStudioMotion(clip, next, {});
    // The key itself must go; an empty array left behind would fail this check.
    EXPECT_FALSE(clip.transform.visual.contains(QStringLiteral("clipEffects")));
}

// The names become part of the test names, where GoogleTest doesn't accept spaces or punctuation
// such as dashes.
INSTANTIATE_TEST_SUITE_P(Motions, StudioMotionWithoutAnimation,
    ::testing::Values(UnusableMotion{"Absent", QJsonValue::Undefined}, UnusableMotion{"Zero", 0},
        UnusableMotion{"AboveTheLastType", 274}, UnusableMotion{"Negative", -3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StudioMotion, AnAnimationThatWouldOverfillTheListChangesNothing)
{
    TextClip clip = caption();
    QJsonArray full;
    // None of the 64 entries carries a studioKind, so the sticker has nothing to replace and would
    // be the 65th.
    for (int i = 0; i < 64; ++i) {
        full.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("e%1").arg(i)}, {QStringLiteral("type"), 3},
            {QStringLiteral("start"), 0}, {QStringLiteral("end"), 1000}});
    }
    clip.transform.visual.insert(QStringLiteral("clipEffects"), full);
    const TextClip before = clip;
    applyStudioMotion(clip, manifest(QStringLiteral("sticker"), {}, 20), {});
    EXPECT_EQ(clip, before);
}

} // namespace
