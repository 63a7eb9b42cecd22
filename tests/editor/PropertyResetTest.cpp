/*
 * Checks that resetting a property section brings a clip's plain values and keyframes back to
 * their defaults, and that a refused reset changes nothing. The first two tests call resetSection
 * and resetGradeMaskSection directly on clips whose visual JSON holds plain values, a "keys"
 * object with the keyframe tracks, and shape lists for the masks. The command tests go through an
 * opened editor instead: the selection picks the clips, and the undo depth shows whether an edit
 * was recorded.
 */
#include "editor/Canvas/PropertyReset.h"
#include "TimelineBuilder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace tesk {
namespace {

// Gives each time the same value, which is what a flattened track looks like: flatTrack({100,
// 900}, 0.0) is two entries at 100 and 900, both with value 0. Comparing with it checks the number
// of keyframes, their times and their values at once.
QJsonArray flatTrack(std::initializer_list<qint64> times, const QJsonValue& value)
{
    QJsonArray array;
    for (const qint64 time : times)
        array.append(QJsonObject{{QStringLiteral("time"), time}, {QStringLiteral("value"), value}});
    return array;
}

// A clip without "keys" gives an empty object here, so a test that needs the entry itself to be
// gone has to ask the visual object with contains().
QJsonObject keysOf(const Clip& clip)
{
    return clip.transform.visual.value(QStringLiteral("keys")).toObject();
}

// Replaces the whole visual object, so the clip holds just the keys a row names. A switch or value
// left out is really absent, which some rows depend on.
Clip clipWith(const QJsonObject& visual)
{
    Clip clip = makeClip(QStringLiteral("asset"), 0, 4000);
    clip.transform.visual = visual;
    return clip;
}

// One row of the table. `group` is the section name handed to resetSection. A row with a null
// `check` is expected to leave the clip equal to its input, so an accepted row that changes
// something needs a check of its own.
struct ResetCase {
    const char* name;
    const char* group;
    Clip clip;
    bool accepted;
    // What must hold of the clip afterwards.
    std::function<void(const Clip&)> check;
};

TEST(PropertyReset, EachSectionReturnsToItsDefaults)
{
    // radiusTL is present both as a plain value and as a track because the two are treated
    // differently: the plain value is removed, while the track stays and is flattened to 0.
    Clip mirrored = clipWith({{"keys",
                                  QJsonObject{{"x", flatTrack({100, 900}, 40)}, {"radiusTL", flatTrack({100}, 9)},
                                      {"scaleX", flatTrack({100}, 2)}}},
        {"radiusTL", 9}, {"geometryEnabled", false}});
    // These fields start away from the values expected later, so an untouched field fails its
    // check. The mirror is the exception: it must still be true after the reset.
    mirrored.transform.mirror = true;
    mirrored.transform.uniform = false;
    mirrored.transform.x = 40;
    mirrored.transform.scaleX = 2;
    mirrored.transform.radius = 5;
    // Carries both layer flags. The row with gradeAdjustmentLayer alone is refused, so
    // gradeFilterLayer is what lets this clip through.
    Clip filter = clipWith({{"gradeFilterLayer", true}, {"gradeAdjustmentLayer", true}, {"opacity", 30}});
    const std::vector<ResetCase> rows{
        {"transform keeps the mirror and flattens every keyframe", "transform", mirrored, true,
            [](const Clip& clip) {
                EXPECT_TRUE(clip.transform.mirror);
                EXPECT_TRUE(clip.transform.uniform);
                EXPECT_EQ(clip.transform.x, 0);
                EXPECT_EQ(clip.transform.scaleX, 1);
                EXPECT_EQ(clip.transform.radius, 0);
                // It went in as false, so the reset turns the section's switch back on; the stroke
                // and cut-out sections keep theirs as they were.
                EXPECT_TRUE(clip.transform.visual.value(QStringLiteral("geometryEnabled")).toBool());
                EXPECT_FALSE(clip.transform.visual.contains(QStringLiteral("radiusTL")));
                // The keyframes keep their number and times, and take the default of their own
                // property: 0 for x, but 1 for scaleX.
                EXPECT_EQ(keysOf(clip).value(QStringLiteral("x")), flatTrack({100, 900}, 0.0));
                EXPECT_EQ(keysOf(clip).value(QStringLiteral("scaleX")), flatTrack({100}, 1.0));
                EXPECT_EQ(keysOf(clip).value(QStringLiteral("radiusTL")), flatTrack({100}, 0.0));
            }},
        {"filter on a video clip", "filter", clipWith({{"opacity", 30}}), false, nullptr},
        {"filter on an adjustment layer", "filter", clipWith({{"gradeAdjustmentLayer", true}}), false, nullptr},
        {"filter on a filter layer", "filter", filter, true,
            [](const Clip& clip) { EXPECT_EQ(clip.transform.visual.value(QStringLiteral("opacity")), 100); }},
        {"blend without a blend switch", "blend", clipWith({{"opacity", 30}, {"blendMode", "multiply"}}), true,
            [](const Clip& clip) {
                // The input has no blendEnabled at all, and that counts as on. Only an explicit
                // false, as in the next row, refuses the reset.
                EXPECT_EQ(clip.transform.visual.value(QStringLiteral("opacity")), 100);
                EXPECT_EQ(clip.transform.visual.value(QStringLiteral("blendMode")), QStringLiteral("normal"));
            }},
        {"blend switched off", "blend", clipWith({{"blendEnabled", false}, {"opacity", 30}}), false, nullptr},
        {"stroke keeps its switch and its type keys", "stroke",
            clipWith({{"strokeEnabled", true}, {"strokeSize", 20}, {"strokeType", 2},
                {"keys", QJsonObject{{"strokeType", flatTrack({100}, 2)}, {"strokeSize", flatTrack({100, 200}, 20)}}}}),
            true,
            [](const Clip& clip) {
                EXPECT_TRUE(clip.transform.visual.value(QStringLiteral("strokeEnabled")).toBool());
                // The plain type goes back to 0 although its track keeps the value 2. The size is
                // reset in both places: 20 becomes 4 in the plain value and at times 100 and 200.
                EXPECT_EQ(clip.transform.visual.value(QStringLiteral("strokeType")), 0);
                EXPECT_EQ(clip.transform.visual.value(QStringLiteral("strokeSize")), 4);
                EXPECT_EQ(keysOf(clip).value(QStringLiteral("strokeType")), flatTrack({100}, 2));
                EXPECT_EQ(keysOf(clip).value(QStringLiteral("strokeSize")), flatTrack({100, 200}, 4));
            }},
        {"stroke switched off", "stroke", clipWith({{"strokeSize", 20}}), false, nullptr},
        {"mask outline while the mask is off", "maskOutline", clipWith({{"maskOutlineEnabled", true}}), false, nullptr},
        {"the custom cut-out loses its keyframes and keeps its switch", "customCutout",
            clipWith({{"cutoutEnabled", true}, {"cutoutFeather", 30}, {"cutoutOutlineSize", 9},
                {"keys", QJsonObject{{"cutoutFeather", flatTrack({100}, 30)}}}}),
            true,
            [](const Clip& clip) {
                EXPECT_TRUE(clip.transform.visual.value(QStringLiteral("cutoutEnabled")).toBool());
                EXPECT_EQ(clip.transform.visual.value(QStringLiteral("cutoutFeather")), 0);
                EXPECT_EQ(clip.transform.visual.value(QStringLiteral("cutoutOutlineSize")), 4);
                // The input has no strokes entry. A missing value would not equal an empty array,
                // so the reset has to write one.
                EXPECT_EQ(clip.transform.visual.value(QStringLiteral("cutoutStrokes")), QJsonArray());
                // Here tracks are removed, not flattened. The feather track was the only one, so
                // the emptied "keys" object must go as well.
                EXPECT_FALSE(clip.transform.visual.contains(QStringLiteral("keys")));
            }},
        {"a mask shape", "mask:s1:@rect",
            clipWith({{"maskEnabled", true}, {"mask:s1:x", 40},
                {"maskShapes", QJsonArray{QJsonObject{{"id", "s1"}, {"type", "rect"}, {"inverted", true}}}},
                {"maskTracking", QJsonObject{{"s1", QJsonObject{}}, {"s2", QJsonObject{}}}}}),
            true,
            [](const Clip& clip) {
                const QJsonObject& visual = clip.transform.visual;
                EXPECT_EQ(visual.value(QStringLiteral("mask:s1:x")), 0);
                // The size was not in the input, so the reset writes defaults for properties the
                // clip never stored.
                EXPECT_EQ(visual.value(QStringLiteral("mask:s1:size")), 50);
                EXPECT_FALSE(visual.value(QStringLiteral("maskShapes"))
                                 .toArray()
                                 .at(0)
                                 .toObject()
                                 .value(QStringLiteral("inverted"))
                                 .toBool());
                // Only the tracking data of the shape being reset is dropped; the entry for s2 has
                // to survive.
                EXPECT_EQ(visual.value(QStringLiteral("maskTracking")).toObject().keys(), QStringList{"s2"});
            }},
        {"a mask section without a shape type", "mask:s1:@", clipWith({}), false, nullptr},
        {"opacity has no reset", "opacity", clipWith({}), false, nullptr},
        {"scale has no reset", "scale", clipWith({}), false, nullptr},
    };
    for (const ResetCase& row : rows) {
        SCOPED_TRACE(row.name);
        // Works on a copy, so row.clip stays as the reference that a refused reset is compared
        // with.
        Clip clip = row.clip;
        EXPECT_EQ(resetSection(clip, QLatin1String(row.group)), row.accepted);
        if (row.check)
            row.check(clip);
        else
            EXPECT_TRUE(clip == row.clip) << "a refused reset leaves the clip alone";
    }
}

TEST(PropertyReset, TheGradeMaskResetWritesTheGradeMaskCopies)
{
    // Both sets of mask keys start at 20, in the plain values and in the tracks, so a write to the
    // wrong set shows up.
    Clip clip = clipWith({{"maskOutlineSize", 20}, {"gradeMaskOutlineSize", 20},
        {"gradeMaskShapes", QJsonArray{QJsonObject{{"id", "s1"}, {"inverted", true}}}},
        {"keys",
            QJsonObject{{"gradeMaskOutlineSize", flatTrack({100}, 20)}, {"maskOutlineSize", flatTrack({100}, 20)}}}});
    resetGradeMaskSection(clip, QStringLiteral("maskOutline"));
    // A reference to the clip's own object, so the checks after the second reset see the new
    // values through it.
    const QJsonObject& visual = clip.transform.visual;
    EXPECT_EQ(visual.value(QStringLiteral("gradeMaskOutlineSize")), 4);
    EXPECT_EQ(visual.value(QStringLiteral("gradeMaskOutlineColor")), 16777215);
    EXPECT_EQ(visual.value(QStringLiteral("maskOutlineSize")), 20) << "the clip's own mask stays";
    // The grade copy's track is removed, and the track of the clip's own mask is the only one
    // left.
    EXPECT_EQ(keysOf(clip).keys(), QStringList{"maskOutlineSize"});
    // Resetting the outline leaves the shape inverted; it takes the shape's own section, reset
    // next, to clear that.
    EXPECT_TRUE(visual.value(QStringLiteral("gradeMaskShapes")).toArray().at(0).toObject().value("inverted").toBool());

    // The section is named without the grade prefix, yet the values land under "gradeMask:s1:" and
    // in gradeMaskShapes.
    resetGradeMaskSection(clip, QStringLiteral("mask:s1:@rect"));
    EXPECT_EQ(visual.value(QStringLiteral("gradeMask:s1:size")), 50);
    EXPECT_FALSE(visual.value(QStringLiteral("gradeMaskShapes")).toArray().at(0).toObject().value("inverted").toBool());
}

// Clips "a" and "b" on the main track, each with the adjust section on and brightness 30.
Project gradedProject()
{
    Project project = Timeline().clip(QStringLiteral("a"), 0, 0, 4000).clip(QStringLiteral("b"), 0, 4000, 4000).project;
    for (Clip& clip : project.clips) {
        clip.transform.visual.insert(QStringLiteral("gradeAdjustEnabled"), true);
        clip.transform.visual.insert(QStringLiteral("gradeBrightness"), 30);
    }
    // This is EXPECT and not ASSERT because a fatal assertion can be used only in a function
    // returning void.
    EXPECT_TRUE(project.valid());
    return project;
}

TEST(PropertyResetCommand, ASectionOffOnOneClipRefusesTheWholeReset)
{
    Project project = gradedProject();
    // Clip "a" still has its section on, so it could be reset alone. The refusal must come from
    // "b" and must leave "a" alone too.
    project.clips[1].transform.visual.insert(QStringLiteral("gradeAdjustEnabled"), false);
    OpenedEditor editor(project);
    editor->selectIndices({0, 1}, {}, {});
    const Project before = editor.current();
    EXPECT_FALSE(editor->resetClipProperties(QStringLiteral("grade:Adjust")));
    EXPECT_TRUE(editor.current() == before);
    EXPECT_EQ(editor.undoDepth(), 0);

    editor->selectIndices({0}, {}, {});
    ASSERT_TRUE(editor->resetClipProperties(QStringLiteral("grade:Adjust")));
    const QJsonObject& visual = editor.current().clips[0].transform.visual;
    EXPECT_EQ(visual.value(QStringLiteral("gradeBrightness")), 0);
    // The fixture never sets gradeLookMode, so finding 0 here means that the reset stored it.
    EXPECT_EQ(visual.value(QStringLiteral("gradeLookMode")), 0) << "modes are reset too";
    EXPECT_TRUE(visual.value(QStringLiteral("gradeAdjustEnabled")).toBool());
    EXPECT_EQ(editor.undoDepth(), 1);
}

TEST(PropertyResetCommand, AResetThatChangesNothingRecordsNothingUnlessTheGradeMaskIsEdited)
{
    OpenedEditor editor(gradedProject());
    editor->selectIndices({0}, {}, {});
    // The first reset has defaults to write and adds an undo step. The second returns true as
    // well, but the depth stays at 1.
    ASSERT_TRUE(editor->resetClipProperties(QStringLiteral("blend")));
    EXPECT_EQ(editor.undoDepth(), 1);
    EXPECT_TRUE(editor->resetClipProperties(QStringLiteral("blend")));
    EXPECT_EQ(editor.undoDepth(), 1) << "already at the defaults";

    editor->setGradingMask(true);
    ASSERT_TRUE(editor->resetClipProperties(QStringLiteral("maskOutline")));
    ASSERT_TRUE(editor->resetClipProperties(QStringLiteral("maskOutline")));
    // While the grade mask is edited, both resets are recorded, even the second one that finds its
    // own defaults: 1 + 2 = 3.
    EXPECT_EQ(editor.undoDepth(), 3);
    EXPECT_EQ(editor.current().clips[0].transform.visual.value(QStringLiteral("gradeMaskOutlineOpacity")), 100);
    EXPECT_FALSE(editor.current().clips[0].transform.visual.contains(QStringLiteral("maskOutlineOpacity")));

    // Outside grade mask editing the same section name means the clip's own mask, so the result
    // changes from accepted to refused.
    editor->setGradingMask(false);
    EXPECT_FALSE(editor->resetClipProperties(QStringLiteral("maskOutline"))) << "the clip's mask is off";
    editor->selectIndices({}, {}, {});
    EXPECT_FALSE(editor->resetClipProperties(QStringLiteral("blend"))) << "nothing selected";
}

} // namespace
} // namespace tesk
