#include "EditorTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// Clips 0-2 of 4 s each end to end, one text clip "t".
Project transformProject()
{
    Project project = projectWithClips(3);
    TextClip text;
    text.id = QStringLiteral("t");
    text.text = QStringLiteral("t");
    text.durationMs = 2000;
    text.fontSize = 48;
    project.texts = {text};
    project.textTracks = {TrackState{}};
    EXPECT_TRUE(project.valid());
    return project;
}

// `project`, saved and opened as a user opens it.
struct TransformEditor : OpenedEditor {
    explicit TransformEditor(const Project& project = transformProject())
        : OpenedEditor(project)
    {
    }
    Project project() const { return current(); }
};

TEST(ClipTransformController, WithNothingSelectedTheClipUnderThePlayheadTurns)
{
    TransformEditor editor;
    editor->clearClipSelection();
    editor->seekTimeline(5000);
    ASSERT_EQ(editor->selectedClipIndex(), 1);
    SignalRecorder recorder(editor.editor.get());
    EXPECT_TRUE(editor->setClipTransform({{"rotation", 30}}));
    EXPECT_DOUBLE_EQ(editor.project().clips[1].transform.rotation, 30);
    EXPECT_DOUBLE_EQ(editor.project().clips[0].transform.rotation, 0);
    EXPECT_EQ(recorder.count("changed"), 1);
    EXPECT_EQ(recorder.count("visualPropertiesChanged"), 1);
    EXPECT_EQ(editor->clipTransform().value(QStringLiteral("rotation")).toDouble(), 30);
    EXPECT_EQ(editor.undoDepth(), 1);

    // The same values again change nothing and record nothing.
    EXPECT_TRUE(editor->setClipTransform({{"rotation", 30}}));
    EXPECT_EQ(editor.undoDepth(), 1);
    // A value that is no number refuses the whole call.
    EXPECT_FALSE(editor->setClipTransform({{"x", "left"}, {"rotation", 10}}));
    EXPECT_DOUBLE_EQ(editor.project().clips[1].transform.rotation, 30);
}

TEST(ClipTransformController, AGestureRecordsOneUndoPointAndAnnouncesOnce)
{
    TransformEditor editor;
    editor->selectClip(0);
    SignalRecorder recorder(editor.editor.get());
    editor->beginClipTransform();
    EXPECT_TRUE(editor->setClipTransform({{"x", 10}}));
    EXPECT_TRUE(editor->setClipTransform({{"x", 20}}));
    EXPECT_EQ(recorder.count("changed"), 0);
    editor->endClipTransform();
    EXPECT_EQ(recorder.count("changed"), 1);
    EXPECT_DOUBLE_EQ(editor.project().clips[0].transform.x, 20);
    EXPECT_EQ(editor.undoDepth(), 1);
    editor->undo();
    EXPECT_DOUBLE_EQ(editor.project().clips[0].transform.x, 0);
}

TEST(ClipTransformController, ReadingNamesMixedKeysAndIsCachedUntilAChange)
{
    Project project = transformProject();
    const QJsonArray shapes{QJsonObject{{QStringLiteral("id"), "s1"}, {QStringLiteral("type"), "rect"}}};
    project.clips[0].transform.visual.insert(QStringLiteral("maskShapes"), shapes);
    project.clips[1].transform.visual.insert(QStringLiteral("opacity"), 40);
    TransformEditor editor(project);
    editor->selectIndices({0, 1}, {}, {});
    const QVariantMap first = editor->clipTransform();
    EXPECT_EQ(first.value(QStringLiteral("mixed")).toStringList(),
        (QStringList{QStringLiteral("maskShapes"), QStringLiteral("opacity")}));
    const QVariantMap again = editor->clipTransform();
    EXPECT_EQ(first.value(QStringLiteral("maskShapes")).toList().constData(),
        again.value(QStringLiteral("maskShapes")).toList().constData());

    // A change drops the cache: both clips now share the opacity.
    EXPECT_TRUE(editor->setClipTransform({{"opacity", 40}}));
    EXPECT_EQ(editor->clipTransform().value(QStringLiteral("mixed")).toStringList(),
        QStringList{QStringLiteral("maskShapes")});
}

TEST(ClipTransformController, GradeMaskEditingWritesTheGradeMask)
{
    TransformEditor editor;
    editor->selectClip(0);
    editor->setGradingMask(true);
    EXPECT_TRUE(editor->setClipTransform({{"maskEnabled", true}}));
    const QJsonObject visual = editor.project().clips[0].transform.visual;
    EXPECT_TRUE(visual.value(QLatin1String("gradeMaskEnabled")).toBool());
    EXPECT_FALSE(visual.contains(QLatin1String("maskEnabled")));
    // The read shows the grade mask under the clip-mask names, never mixed.
    const QVariantMap shown = editor->clipTransform();
    EXPECT_TRUE(shown.value(QStringLiteral("maskEnabled")).toBool());
    EXPECT_TRUE(shown.value(QStringLiteral("mixed")).toStringList().isEmpty());
}

struct RefusalCase {
    const char* name;
    void (*prepare)(Project&);
    QVariantMap values;
    bool accepted;
    // The error shown; null for none, empty for any text.
    const char* error;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c)
{
    return out << c.name;
}

class ClipTransformRefusals : public ::testing::TestWithParam<RefusalCase> { };

TEST_P(ClipTransformRefusals, LeaveTheProjectAsItWas)
{
    const RefusalCase& row = GetParam();
    Project project = transformProject();
    if (row.prepare)
        row.prepare(project);
    TransformEditor editor(project);
    editor->selectClip(0);
    const Project before = editor.project();
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    EXPECT_EQ(editor->setClipTransform(row.values), row.accepted);
    if (!row.accepted) {
        EXPECT_EQ(editor.project(), before);
        EXPECT_EQ(editor.undoDepth(), 0);
    }
    ASSERT_EQ(errors.count(), row.error ? 1 : 0);
    if (row.error && *row.error) {
        EXPECT_EQ(errors.at(0).at(0).toString(), QString::fromUtf8(row.error));
    }
}

INSTANTIATE_TEST_SUITE_P(Refusals, ClipTransformRefusals,
    ::testing::Values(RefusalCase{"a_clip_is_no_filter_layer", nullptr, {{"gradeFilterLayer", true}}, false, nullptr},
        RefusalCase{"a_clip_is_no_adjustment_layer", nullptr, {{"gradeAdjustmentLayer", true}}, false, nullptr},
        RefusalCase{"keeping_the_kind_is_no_change_of_kind", nullptr, {{"gradeAdjustmentLayer", false}, {"x", 4}}, true,
            nullptr},
        RefusalCase{"a_compound_clip_says_why",
            [](Project& project) {
                project.library.insert(
                    QStringLiteral("asset-0"), QJsonObject{{QStringLiteral("virtualCompound"), true}});
            },
            {{"opacity", 50}}, false, ""},
        RefusalCase{
            "a_value_out_of_range_says_so", nullptr, {{"strokeType", 99}}, false, "变换超出可用范围，请减小数值。"},
        RefusalCase{"a_locked_track_refuses_silently", [](Project& project) { project.videoTrack.locked = true; },
            {{"x", 9}}, false, nullptr}));

TEST(ClipTransformController, ClipsWithATextMoveTogetherButRefuseBlending)
{
    TransformEditor editor;
    editor->selectIndices({0}, {}, {QStringLiteral("t")});
    EXPECT_TRUE(editor->setClipTransform({{"x", 25}, {"opacity", 60}}));
    EXPECT_DOUBLE_EQ(editor.project().clips[0].transform.x, 25);
    EXPECT_DOUBLE_EQ(editor.project().texts[0].transform.x, 25);
    EXPECT_EQ(editor.project().texts[0].transform.visual.value(QLatin1String("textOpacity")).toDouble(), 60);
    EXPECT_EQ(editor.undoDepth(), 1);
    EXPECT_FALSE(editor->setClipTransform({{"blendMode", 2}}));
}

TEST(ClipTransformController, SwitchingStabilisationOffEndsItsJobAndRestoresTheSource)
{
    Project project = transformProject();
    project.library.insert(QStringLiteral("asset-0"),
        QJsonObject{{QStringLiteral("effectStabilized"), true}, {QStringLiteral("effectSourceAsset"), "asset-2"}});
    project.clips[0].transform.visual.insert(QStringLiteral("stabilizeEnabled"), true);
    TransformEditor editor(project);
    editor->selectClip(0);
    ASSERT_TRUE(editor->beginClipOperation(
        QStringLiteral("clip-0"), false, QStringLiteral("visualProcessing"), QStringLiteral("防抖")));
    ASSERT_TRUE(editor->selectionBusy());
    // Any other edit of a busy clip is refused.
    EXPECT_FALSE(editor->setClipTransform({{"x", 3}}));
    EXPECT_TRUE(editor->setClipTransform({{"stabilizeEnabled", false}}));
    // The job ended: the clip is free for edits again.
    EXPECT_FALSE(editor->selectionBusy());
    EXPECT_EQ(editor.project().clips[0].assetId, QStringLiteral("asset-2"));
    EXPECT_FALSE(editor.project().clips[0].transform.visual.value(QLatin1String("stabilizeEnabled")).toBool());
    EXPECT_TRUE(editor->setClipTransform({{"x", 3}}));
}

TEST(ClipTransformController, StabilisingAStillImageIsRefused)
{
    Project project = transformProject();
    project.assets[0].stillImage = true;
    TransformEditor editor(project);
    editor->selectClip(0);
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    EXPECT_FALSE(editor->setClipTransform({{"stabilizeEnabled", true}}));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("防抖和运动模糊仅用于视频素材。"));
}

} // namespace
} // namespace tesk
