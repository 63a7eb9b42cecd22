/*
 * Ties evaluatedPerFrame, a yes or no answer about a clip's settings, to what evaluatedTransform
 * really does. A table names settings with their expected answer, and rows that claim to be steady
 * are also evaluated at two times and must come out equal. A keyframed clip then shows the
 * opposite.
 */
#include "model/settings/Keyframes.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// Whether a clip's settings change from moment to moment decides whether a painter may build the
// clip's look once for all frames: a steady row must evaluate alike at every time.
TEST(EvaluatedPerFrame, NamesTheSettingsThatChangeOverTime)
{
    const QJsonObject keyed{{"keys",
        QJsonObject{
            {"x", QJsonArray{QJsonObject{{"time", 0}, {"value", 0}}, QJsonObject{{"time", 1000}, {"value", 90}}}}}}};
    // The frames list is empty, yet the answer turns true once the mask is enabled: the tracking
    // entry itself counts, not its content.
    const QJsonObject tracking{{"r", QJsonObject{{"frames", QJsonArray{}}}}};
    struct Row {
        const char* name;
        QJsonObject visual;
        bool perFrame;
    };
    const Row rows[] = {
        {"plain settings", {{"opacity", 50}, {"gradeAdjustEnabled", true}}, false},
        {"empty keyframes", {{"keys", QJsonObject{}}}, false},
        {"keyframes", keyed, true},
        {"a beat pulse", {{"gradeBeatEnabled", true}}, true},
        {"clip effects", {{"clipEffects", QJsonArray{QJsonObject{{"id", "e"}, {"type", 6}}}}}, true},
        {"text motion", {{"textAnimations", QJsonArray{}}}, true},
        {"mask tracking with the mask off", {{"maskTracking", tracking}}, false},
        {"mask tracking", {{"maskEnabled", true}, {"maskTracking", tracking}}, true},
        {"the grade's mask tracking", {{"gradeMaskEnabled", true}, {"gradeMaskTracking", tracking}}, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(evaluatedPerFrame(row.visual), row.perFrame) << row.name;
        // A per-frame answer doesn't promise two different results at these times, so such rows
        // stop here.
        if (row.perFrame)
            continue;
        ClipTransform transform;
        transform.visual = row.visual;
        EXPECT_EQ(evaluatedTransform(transform, 0, 320, 240), evaluatedTransform(transform, 700, 320, 240)) << row.name;
    }
    ClipTransform moving;
    moving.visual = keyed;
    // Time 700 lies between the keys at 0 and 1000, so x must have left its first value.
    EXPECT_NE(evaluatedTransform(moving, 0, 320, 240).x, evaluatedTransform(moving, 700, 320, 240).x);
}

} // namespace
} // namespace tesk
