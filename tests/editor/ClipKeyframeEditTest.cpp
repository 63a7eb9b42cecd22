/*
 * Expands section names into keyframe property names, then toggles, copies, pastes, deletes and
 * moves keyframes on clips and checks the stored result. Most cases open keyedProject in a
 * KeyEditor, drive the controller, and read the clip's JSON back through timesOf and keyValue.
 * Keys are stored at source times, so one playhead position can land at a different key time in
 * each selected clip. Toggles work on the current selection and playhead, which must be set first,
 * while copy, paste, delete and move take a clip index and a source time. Undo depth is checked
 * beside the data, because a refused action must leave no history step.
 */
#include "editor/Canvas/ClipKeyframeEdit.h"
#include "TimelineBuilder.h"
#include "editor/Canvas/KeyframeSections.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace tesk {
namespace {

using Keys = std::vector<std::pair<qint64, QJsonValue>>;

// Entries keep the order they are given in and nothing sorts them here, so the fixtures list their
// times in ascending order.
QJsonArray track(const Keys& keys)
{
    QJsonArray array;
    for (const auto& [time, value] : keys)
        array.append(QJsonObject{{QStringLiteral("time"), time}, {QStringLiteral("value"), value}});
    return array;
}

// Takes the document that holds the "keys" object, so the same helper reads picture keys from
// transform.visual and sound keys from audioSettings. A missing object or property converts to an
// empty array, so an empty result means there is no track or that the track has no entries.
QList<qint64> timesOf(const QJsonObject& document, const char* property)
{
    QList<qint64> times;
    const QJsonArray entries
        = document.value(QStringLiteral("keys")).toObject().value(QLatin1String(property)).toArray();
    for (const QJsonValue& entry : entries)
        times.append(entry.toObject().value(QStringLiteral("time")).toInteger());
    return times;
}

// Looks only in transform.visual, so audio keys have to be checked through timesOf. The first
// entry with a matching time wins.
QJsonValue keyValue(const Clip& clip, const char* property, qint64 time)
{
    const QJsonArray entries
        = clip.transform.visual.value(QStringLiteral("keys")).toObject().value(QLatin1String(property)).toArray();
    for (const QJsonValue& entry : entries) {
        if (entry.toObject().value(QStringLiteral("time")).toInteger() == time)
            return entry.toObject().value(QStringLiteral("value"));
    }
    // Undefined differs from every number, so an absent key fails a comparison with 0 instead of
    // passing for a stored zero. It also makes isDouble() false, which is how the tests check that
    // no key was written.
    return QJsonValue::Undefined;
}

QStringList names(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* name : list)
        out.append(QLatin1String(name));
    return out;
}

// One row gives a section name and the property names it must expand to. The keys are compared as
// a list, so a right set in the wrong order still fails.
struct GroupCase {
    const char* name;
    const char* group;
    QStringList keys;
};

// Covers three kinds of name: a section with a fixed list, a single property that stands for
// itself, and a mask shape whose part after "@" selects the parameters. In the last kind the text
// before "@" becomes the prefix of each key, so "mask:s1:@pen" gives "mask:s1:feather" and
// "mask:s1:expand". Switches and unknown names give an empty list.
TEST(KeyframeSectionKeys, EachSectionNameGivesItsKeysInOrder)
{
    // The corners run TL, TR, BR, BL here and in the radius row, so both sections have to agree on
    // that order.
    const QStringList transform
        = names({"scaleX", "scaleY", "x", "y", "rotation", "radius", "radiusTL", "radiusTR", "radiusBR", "radiusBL"});
    const std::vector<GroupCase> rows{
        {"filter strength is opacity", "filter", names({"opacity"})},
        {"blend is opacity", "blend", names({"opacity"})},
        {"opacity is itself", "opacity", names({"opacity"})},
        {"radius lists BR before BL", "radius", names({"radius", "radiusTL", "radiusTR", "radiusBR", "radiusBL"})},
        {"transform lists BR before BL", "transform", transform},
        {"stroke leaves its type out", "stroke", names({"strokeColor", "strokeSize", "strokeOpacity"})},
        {"motion is amount and fusion", "motion", names({"motionAmount", "motionFusion"})},
        {"an effect value is its own section", "strokeType", names({"strokeType"})},
        {"a switch gives nothing", "strokeEnabled", {}},
        {"the mask switch gives nothing", "maskEnabled", {}},
        {"mask alone gives nothing", "mask", {}},
        {"portrait gives nothing", "portrait", {}},
        {"an unknown name gives nothing", "sparkle", {}},
        {"a rect shape has six parameters", "mask:s1:@rect",
            names({"mask:s1:x", "mask:s1:y", "mask:s1:angle", "mask:s1:feather", "mask:s1:size", "mask:s1:radius"})},
        {"a linear shape has no size or radius", "mask:s1:@linear",
            names({"mask:s1:x", "mask:s1:y", "mask:s1:angle", "mask:s1:feather"})},
        {"a pen shape has feather and expand", "mask:s1:@pen", names({"mask:s1:feather", "mask:s1:expand"})},
        {"a shape without a type gives nothing", "mask:s1:@", {}},
        {"a single mask parameter is itself", "mask:s1:feather", names({"mask:s1:feather"})},
        {"a grade value is itself", "gradeTint", names({"gradeTint"})},
        {"a grade switch gives nothing", "gradeAdjustEnabled", {}},
        {"a grade-mask key is itself", "gradeMask:s1:x", names({"gradeMask:s1:x"})},
        {"a grade section leaves out its scene", "grade:Smart", names({"gradeSmartAmount"})},
        {"a grade section leaves out its preset, arrays and switches", "grade:Clone", names({"gradeCloneAmount"})},
        {"the adjust section leaves out its mode, in key order", "grade:Adjust",
            names({"gradeBlacks", "gradeBrightness", "gradeBrilliance", "gradeClarity", "gradeContrast", "gradeFade",
                "gradeGrain", "gradeHighlights", "gradeSaturation", "gradeShadows", "gradeSharpen", "gradeTemperature",
                "gradeTint", "gradeVibrance", "gradeVignette", "gradeWhites"})},
        {"chroma keys", "chroma",
            names({"chromaColor", "chromaStrength", "chromaShadow", "chromaFeather", "chromaCleanup"})},
        {"mask outline keys", "maskOutline",
            names({"maskOutlineType", "maskOutlineColor", "maskOutlineSize", "maskOutlineOpacity"})},
    };
    for (const GroupCase& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(groupKeys(QLatin1String(row.group)), row.keys);
    }
}

// Clip "a" on the main track plays source 1000 ... 5000 from 0; clip "b" on lane 1 plays
// 0 ... 4000 from 0. Both span the playhead at 500, where their clocks read 1500 and 500.
Project keyedProject()
{
    // The clips sit on different lanes with the same start and length, so one playhead position
    // can cover both of them.
    Project project = Timeline().clip(QStringLiteral("a"), 0, 0, 4000).clip(QStringLiteral("b"), 1, 0, 4000).project;
    // In and out move together, which keeps the length at 4000 while source times run 1000 ahead
    // of the timeline. A mix-up between the two clocks therefore shows up as a wrong key time.
    project.clips[0].inMs = 1000;
    project.clips[0].outMs = 5000;
    project.clips[0].transform.x = 7;
    // The strokeSize track is present although strokeEnabled is not set. It stands for the keys of
    // a switched-off section, which the edits below must neither copy, move nor delete.
    project.clips[0].transform.visual.insert(QStringLiteral("keys"),
        QJsonObject{{QStringLiteral("x"), track({{1500, 7}, {3000, 20}})}, {QStringLiteral("y"), track({{1500, 9}})},
            {QStringLiteral("strokeSize"), track({{1500, 10}, {2000, 12}})}});
    project.clips[0].audioSettings.insert(
        QStringLiteral("keys"), QJsonObject{{QStringLiteral("volumeDb"), track({{1500, -6}})}});
    // Clip b has no keys, so new ones must take its plain values. 30 and 12 occur nowhere in clip
    // a, which shows whose value was used.
    project.clips[1].transform.x = 30;
    project.clips[1].transform.radius = 12;
    // An EXPECT is needed here because the ASSERT macros of GoogleTest return without a value and
    // cannot be used in a function that returns a project.
    EXPECT_TRUE(project.valid());
    return project;
}

// In the tests "editor->" reaches the controller, while "editor." reaches this wrapper and its
// helpers, such as undoDepth.
struct KeyEditor : OpenedEditor {
    explicit KeyEditor(const Project& project = keyedProject())
        : OpenedEditor(project)
    {
    }
    const Clip& clip(int index) const { return editor->captureHistory().project.clips.at(index); }
};

// The usable span is half open: with a clip from 0 to 4000 the playhead may stand at 3999 but not
// at 4000. The query and the toggle must give the same answer in each row. All rows share one
// editor, and the accepted ones use different playheads, so each of those toggles adds rotation
// keys instead of removing earlier ones.
TEST(ClipKeyframeCommands, AKeyframeCanBeAddedOnlyInsideEverySelectedClip)
{
    KeyEditor editor;
    struct Row {
        const char* name;
        QVariantList selected;
        qint64 playhead;
        bool can;
    };
    const std::vector<Row> rows{
        {"nothing selected", {}, 500, false},
        {"at the clip's start", {0}, 0, true},
        {"at its last millisecond", {0}, 3999, true},
        {"at its end", {0}, 4000, false},
        {"both clips under the playhead", {0, 1}, 500, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        editor->selectIndices(row.selected, {}, {});
        editor->seekTimeline(row.playhead);
        EXPECT_EQ(editor->canAddClipKeyframe(), row.can);
        EXPECT_EQ(editor->toggleClipKeyframes(QStringLiteral("rotation")), row.can);
    }
}

// The first toggle meets a mixed state: clip a has x and y at 1500 and clip b has neither, so it
// sets keys on both. The second finds the section complete on both clips and removes it at the
// playhead.
TEST(ClipKeyframeCommands, ToggleSetsTheSectionOnEveryClipUnlessAllHaveItThenRemovesIt)
{
    KeyEditor editor;
    editor->selectIndices({0, 1}, {}, {});
    editor->seekTimeline(500);
    EXPECT_FALSE(editor->clipKeyframeAt(QStringLiteral("position"))) << "clip b has no position keys";
    ASSERT_TRUE(editor->toggleClipKeyframes(QStringLiteral("position")));
    EXPECT_EQ(keyValue(editor.clip(0), "x", 1500), QJsonValue(7)) << "refreshed with the value shown there";
    EXPECT_EQ(keyValue(editor.clip(0), "y", 1500), QJsonValue(9));
    EXPECT_EQ(keyValue(editor.clip(1), "x", 500), QJsonValue(30));
    // The fixture sets no y for clip b, so its key records the default 0. The key still has to
    // exist, since an Undefined result would not equal 0.
    EXPECT_EQ(keyValue(editor.clip(1), "y", 500), QJsonValue(0));
    EXPECT_EQ(timesOf(editor.clip(0).transform.visual, "x"), (QList<qint64>{1500, 3000}));
    EXPECT_TRUE(editor->clipKeyframeAt(QStringLiteral("position")));

    ASSERT_TRUE(editor->toggleClipKeyframes(QStringLiteral("position")));
    // Removal touches the playhead's time alone: 1500 goes and 3000 stays. The y track held
    // nothing but 1500, so it ends up empty.
    EXPECT_EQ(timesOf(editor.clip(0).transform.visual, "x"), (QList<qint64>{3000}));
    EXPECT_TRUE(timesOf(editor.clip(0).transform.visual, "y").isEmpty());
    EXPECT_FALSE(editor.clip(1).transform.visual.contains(QStringLiteral("keys"))) << "an emptied object goes";
    // Two toggles over two clips give two steps, so one undo takes a toggle back on both clips
    // together.
    EXPECT_EQ(editor.undoDepth(), 2);
}

// Clip b stores one radius of 12 and no corner values of its own. Each corner key must fall back
// to that 12, because a key of 0 would square the corners at that moment.
TEST(ClipKeyframeCommands, CornerKeysTakeTheStoredRadius)
{
    KeyEditor editor;
    editor->selectIndices({1}, {}, {});
    editor->seekTimeline(500);
    ASSERT_TRUE(editor->toggleClipKeyframes(QStringLiteral("transform")));
    for (const char* corner : {"radiusTL", "radiusTR", "radiusBR", "radiusBL"})
        EXPECT_EQ(keyValue(editor.clip(1), corner, 500), QJsonValue(12)) << corner;
    EXPECT_EQ(keyValue(editor.clip(1), "radius", 500), QJsonValue(12));
    EXPECT_EQ(keyValue(editor.clip(1), "scaleX", 500), QJsonValue(1));
}

// Checks the refusals on two levels: the free function reports a reason, and the controller turns
// the compound case into an error signal.
TEST(ClipKeyframeCommands, ACompoundClipOrASwitchedOffSectionRefusesTheToggle)
{
    Project project = keyedProject();
    project.library.insert(QStringLiteral("asset"), QJsonObject{{QStringLiteral("virtualCompound"), true}});
    const QList<int> both{0, 1};
    // The function edits the project it is given, so it works on a copy and the original can still
    // be opened in the editor below.
    Project copy = project;
    EXPECT_EQ(
        toggleSectionKeyframes(copy, both, groupKeys(QStringLiteral("position")), 500), KeyframeToggle::CompoundClip);

    KeyEditor editor(project);
    editor->selectIndices({0}, {}, {});
    editor->seekTimeline(500);
    // The spy has to exist before the toggle, since it records only signals sent after it was
    // connected.
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    EXPECT_FALSE(editor->toggleClipKeyframes(QStringLiteral("position")));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("请先解除复合片段，再添加画面关键帧。"));
    EXPECT_EQ(editor.undoDepth(), 0);

    Project plain = keyedProject();
    EXPECT_EQ(toggleSectionKeyframes(plain, both, groupKeys(QStringLiteral("stroke")), 500), KeyframeToggle::Refused)
        << "the stroke is switched off";
    // Index 5 does not exist. The whole toggle is refused although clip 0 is valid.
    EXPECT_EQ(
        toggleSectionKeyframes(plain, {0, 5}, groupKeys(QStringLiteral("position")), 500), KeyframeToggle::Refused);
    // Holds after both refusals: nothing may be written to the valid clips before the refusal is
    // decided.
    EXPECT_TRUE(plain == keyedProject());
}

TEST(ClipKeyframeCommands, CopyPasteAndDeleteSkipSwitchedOffSectionsAndTimesOutsideTheClip)
{
    KeyEditor editor;
    // A copy that finds nothing empties the clipboard.
    EXPECT_TRUE(editor->keyframeAction(0, 1500, QStringLiteral("copy")));
    EXPECT_TRUE(editor->canPasteKeyframes());
    // No key lies at 2500, so this copy fails and also drops what the previous copy had stored.
    EXPECT_FALSE(editor->keyframeAction(0, 2500, QStringLiteral("copy")));
    EXPECT_FALSE(editor->canPasteKeyframes());
    EXPECT_FALSE(editor->keyframeAction(1, 2000, QStringLiteral("paste"))) << "nothing to paste";

    // x, y and the audio volume are copied; the stroke, switched off, is not.
    ASSERT_TRUE(editor->keyframeAction(0, 1500, QStringLiteral("copy")));
    // Clip b covers source times 0 up to but not including 4000, so 4000 and -1 fall outside. The
    // refused pastes must leave the clipboard intact, because the last row still pastes from it.
    for (const auto& [time, pasted] : std::vector<std::pair<qint64, bool>>{{4000, false}, {-1, false}, {2500, true}}) {
        SCOPED_TRACE(time);
        EXPECT_EQ(editor->keyframeAction(1, time, QStringLiteral("paste")), pasted);
    }
    EXPECT_EQ(keyValue(editor.clip(1), "x", 2500), QJsonValue(7));
    EXPECT_EQ(keyValue(editor.clip(1), "y", 2500), QJsonValue(9));
    // A single paste writes to two places: picture keys go to transform.visual and the volume key
    // goes to audioSettings.
    EXPECT_EQ(timesOf(editor.clip(1).audioSettings, "volumeDb"), (QList<qint64>{2500}));
    EXPECT_FALSE(keyValue(editor.clip(1), "strokeSize", 2500).isDouble());

    // Deleting at a time that holds only switched-off keys finds nothing.
    EXPECT_FALSE(editor->keyframeAction(0, 2000, QStringLiteral("delete")));
    EXPECT_EQ(timesOf(editor.clip(0).transform.visual, "strokeSize"), (QList<qint64>{1500, 2000}));
    // Source time 1500 holds x, y, volume and the switched-off stroke. The first three go, and the
    // stroke keeps both of its keys.
    ASSERT_TRUE(editor->keyframeAction(0, 1500, QStringLiteral("delete")));
    EXPECT_EQ(timesOf(editor.clip(0).transform.visual, "x"), (QList<qint64>{3000}));
    EXPECT_TRUE(timesOf(editor.clip(0).transform.visual, "y").isEmpty());
    EXPECT_EQ(timesOf(editor.clip(0).transform.visual, "strokeSize"), (QList<qint64>{1500, 2000}));
    // The volume key was the last audio key, so the emptied "keys" object is removed as well.
    EXPECT_FALSE(editor.clip(0).audioSettings.contains(QStringLiteral("keys")));
    // An x key does exist at 3000, so the refusal comes from the unknown action name and not from
    // an empty time.
    EXPECT_FALSE(editor->keyframeAction(0, 3000, QStringLiteral("cut")));
    // The successful paste and the successful delete make the two steps. Copies and refused
    // actions add none.
    EXPECT_EQ(editor.undoDepth(), 2);
}

// With the stroke switched on in clip a, the copy at 2000 picks up strokeSize 12 and nothing else.
// Clip b has its stroke off, so the paste writes no key, yet it returns true and adds an undo
// step.
TEST(ClipKeyframeCommands, APasteOfSwitchedOffValuesOnlyIsStillARecordedEdit)
{
    Project project = keyedProject();
    project.clips[0].transform.visual.insert(QStringLiteral("strokeEnabled"), true);
    KeyEditor editor(project);
    ASSERT_TRUE(editor->keyframeAction(0, 2000, QStringLiteral("copy")));
    EXPECT_TRUE(editor->keyframeAction(1, 1000, QStringLiteral("paste")));
    EXPECT_FALSE(editor.clip(1).transform.visual.contains(QStringLiteral("keys")));
    EXPECT_EQ(editor.undoDepth(), 1);
}

// Targets are limited to the clip's source range, 1000 to 4999, because the out point 5000 is
// exclusive. A target of 9000 therefore lands on 4999 and a target of 0 on 1000. A collision
// refuses the whole move, so the volume key stays put too, and a move to the same time succeeds
// without an undo step.
TEST(ClipKeyframeCommands, ADiamondMovesWithItsAudioKeysAndStaysInsideTheClip)
{
    struct Row {
        const char* name;
        qint64 from;
        qint64 to;
        bool accepted;
        QList<qint64> xTimes;
        QList<qint64> volumeTimes;
        int undo;
    };
    const std::vector<Row> rows{
        {"onto a time another key holds", 1500, 3000, false, {1500, 3000}, {1500}, 0},
        {"past the clip's end", 1500, 9000, true, {3000, 4999}, {4999}, 1},
        {"before the clip's start", 1500, 0, true, {1000, 3000}, {1000}, 1},
        {"where it already is", 1500, 1500, true, {1500, 3000}, {1500}, 0},
        {"from a time without keys", 2500, 2600, false, {1500, 3000}, {1500}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh editor for each row keeps an earlier move from changing the key times or the
        // undo depth that the next row expects.
        KeyEditor editor;
        EXPECT_EQ(editor->moveClipKeyframe(0, row.from, row.to), row.accepted);
        EXPECT_EQ(timesOf(editor.clip(0).transform.visual, "x"), row.xTimes);
        EXPECT_EQ(timesOf(editor.clip(0).audioSettings, "volumeDb"), row.volumeTimes);
        EXPECT_EQ(editor.undoDepth(), row.undo);
        // The switched-off stroke keeps its key where it was.
        EXPECT_EQ(timesOf(editor.clip(0).transform.visual, "strokeSize"), (QList<qint64>{1500, 2000}));
    }
}

// The same name, "mask:s1:feather", means different keys depending on the mode: while the grade
// mask is edited it is stored and looked up as "gradeMask:s1:feather".
TEST(ClipKeyframeCommands, GradeMaskKeysWhileTheGradeMaskIsEdited)
{
    Project project = keyedProject();
    project.clips[1].transform.visual.insert(QStringLiteral("gradeMaskEnabled"), true);
    KeyEditor editor(project);
    editor->selectIndices({1}, {}, {});
    editor->seekTimeline(500);
    editor->setGradingMask(true);
    ASSERT_TRUE(editor->toggleClipKeyframes(QStringLiteral("mask:s1:feather")));
    EXPECT_EQ(keyValue(editor.clip(1), "gradeMask:s1:feather", 500), QJsonValue(0));
    EXPECT_FALSE(keyValue(editor.clip(1), "mask:s1:feather", 500).isDouble());
    EXPECT_TRUE(editor->clipKeyframeAt(QStringLiteral("mask:s1:feather")));
    editor->setGradingMask(false);
    // Leaving the mode makes the name point at the clip's own mask again. That mask has no key at
    // this time, although the grade-mask key still exists.
    EXPECT_FALSE(editor->clipKeyframeAt(QStringLiteral("mask:s1:feather")));
    EXPECT_FALSE(editor->toggleClipKeyframes(QStringLiteral("mask:s1:feather"))) << "the clip's own mask is off";
}

} // namespace
} // namespace tesk
