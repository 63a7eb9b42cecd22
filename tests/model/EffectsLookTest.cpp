/*
 * Checks how effectsLook turns the fxPasses list of a settings object into passes. Damaged entries
 * become passes with zeroed fields, and a list that is absent, empty or of another type gives no
 * passes.
 */
#include "model/settings/EffectsLook.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace tesk {
namespace {

TEST(EffectsLook, ReadsEffectAndTransitionPassesInOrder)
{
    const EffectsLook look = effectsLook(QJsonObject{{"fxPasses",
        QJsonArray{QJsonObject{{"type", 17}, {"phase", 0.6}},
            QJsonObject{{"transitionIndex", 29}, {"type", 6}, {"phase", 0.25}, {"pushOut", true}},
            QJsonObject{{"transitionIndex", "x"}}, 7}}});
    // Four entries in must give four passes out: a bad entry keeps its slot, so the passes after
    // it don't shift.
    ASSERT_EQ(look.passes.size(), 4);
    EXPECT_EQ(look.passes[0], (EffectPass{false, 17, 0.6, false}));
    EXPECT_EQ(look.passes[1], (EffectPass{true, 29, 0.25, true})) << "a transition's index wins over a type";
    EXPECT_EQ(look.passes[2], (EffectPass{true, 0, 0, false})) << "an index of another type reads as 0";
    EXPECT_EQ(look.passes[3], (EffectPass{false, 0, 0, false})) << "an entry that is no object changes nothing";
}

TEST(EffectsLook, NoListGivesNoPasses)
{
    EXPECT_TRUE(effectsLook({}).passes.isEmpty());
    EXPECT_TRUE(effectsLook(QJsonObject{{"fxPasses", 5}}).passes.isEmpty());
    EXPECT_TRUE(effectsLook(QJsonObject{{"fxPasses", QJsonArray{}}}).passes.isEmpty());
}

} // namespace
} // namespace tesk
