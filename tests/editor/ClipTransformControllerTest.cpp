#include "EditorTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// An open project: clips 0-2 of 4 s each end to end, one text clip "t".
struct TransformFixture : EditorFixture {
    TransformFixture()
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
        Access::project(**this) = project;
        Access::editing(**this) = true;
    }
    Project& project() { return Access::project(**this); }
    qsizetype undoSize() { return Access::undoStack(**this).size(); }
};

TEST(ClipTransformController, WithNothingSelectedTheClipUnderThePlayheadTurns)
{
    TransformFixture editor;
    editor->seekTimeline(5000);
    ASSERT_EQ(editor->selectedClipIndex(), 1);
    SignalRecorder recorder(editor.editor.get());
    EXPECT_TRUE(editor->setClipTransform({{"rotation", 30}}));
    EXPECT_DOUBLE_EQ(editor.project().clips[1].transform.rotation, 30);
    EXPECT_DOUBLE_EQ(editor.project().clips[0].transform.rotation, 0);
    EXPECT_EQ(editor.undoSize(), 1);
    EXPECT_EQ(recorder.count("changed"), 1);
    EXPECT_EQ(recorder.count("visualPropertiesChanged"), 1);
    EXPECT_EQ(editor->clipTransform().value(QStringLiteral("rotation")).toDouble(), 30);

    // The same values again change nothing and record nothing.
    EXPECT_TRUE(editor->setClipTransform({{"rotation", 30}}));
    EXPECT_EQ(editor.undoSize(), 1);
    // A value that is no number refuses the whole call.
    EXPECT_FALSE(editor->setClipTransform({{"x", "left"}, {"rotation", 10}}));
    EXPECT_DOUBLE_EQ(editor.project().clips[1].transform.rotation, 30);
}

TEST(ClipTransformController, AGestureRecordsOneUndoPointAndAnnouncesOnce)
{
    TransformFixture editor;
    editor->selectClip(0);
    SignalRecorder recorder(editor.editor.get());
    editor->beginClipTransform();
    EXPECT_TRUE(editor->setClipTransform({{"x", 10}}));
    EXPECT_TRUE(editor->setClipTransform({{"x", 20}}));
    EXPECT_EQ(editor.undoSize(), 1);
    EXPECT_EQ(recorder.count("changed"), 0);
    editor->endClipTransform();
    EXPECT_EQ(recorder.count("changed"), 1);
    EXPECT_DOUBLE_EQ(editor.project().clips[0].transform.x, 20);
    editor->undo();
    EXPECT_DOUBLE_EQ(editor.project().clips[0].transform.x, 0);
}

TEST(ClipTransformController, ReadingNamesMixedKeysAndIsCachedUntilAChange)
{
    TransformFixture editor;
    const QJsonArray shapes{QJsonObject{{QStringLiteral("id"), "s1"}, {QStringLiteral("type"), "rect"}}};
    editor.project().clips[0].transform.visual.insert(QStringLiteral("maskShapes"), shapes);
    editor.project().clips[1].transform.visual.insert(QStringLiteral("opacity"), 40);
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
    TransformFixture editor;
    editor->selectClip(0);
    editor->setGradingMask(true);
    EXPECT_TRUE(editor->setClipTransform({{"maskEnabled", true}}));
    const QJsonObject& visual = editor.project().clips[0].transform.visual;
    EXPECT_TRUE(visual.value(QLatin1String("gradeMaskEnabled")).toBool());
    EXPECT_FALSE(visual.contains(QLatin1String("maskEnabled")));
    // The read shows the grade mask under the clip-mask names, never mixed.
    const QVariantMap shown = editor->clipTransform();
    EXPECT_TRUE(shown.value(QStringLiteral("maskEnabled")).toBool());
    EXPECT_TRUE(shown.value(QStringLiteral("mixed")).toStringList().isEmpty());
}

TEST(ClipTransformController, RefusesLayerKindMismatchesCompoundsAndBadValues)
{
    TransformFixture editor;
    editor->selectClip(0);
    SignalRecorder recorder(editor.editor.get());
    EXPECT_FALSE(editor->setClipTransform({{"gradeFilterLayer", true}}));
    EXPECT_FALSE(editor->setClipTransform({{"gradeAdjustmentLayer", true}}));
    EXPECT_TRUE(editor->setClipTransform({{"gradeAdjustmentLayer", false}, {"x", 4}}));
    EXPECT_EQ(recorder.count("error"), 0);

    editor.project().library.insert(QStringLiteral("asset-0"), QJsonObject{{QStringLiteral("virtualCompound"), true}});
    const Project before = editor.project();
    EXPECT_FALSE(editor->setClipTransform({{"opacity", 50}}));
    EXPECT_EQ(recorder.count("error"), 1);
    EXPECT_EQ(editor.project(), before);

    editor.project().library.remove(QStringLiteral("asset-0"));
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    EXPECT_FALSE(editor->setClipTransform({{"strokeType", 99}}));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("变换超出可用范围，请减小数值。"));

    // A locked track refuses silently.
    editor.project().videoTrack.locked = true;
    EXPECT_FALSE(editor->setClipTransform({{"x", 9}}));
    EXPECT_EQ(errors.count(), 1);
}

TEST(ClipTransformController, ClipsWithATextMoveTogetherButRefuseBlending)
{
    TransformFixture editor;
    editor->selectIndices({0}, {}, {QStringLiteral("t")});
    EXPECT_TRUE(editor->setClipTransform({{"x", 25}, {"opacity", 60}}));
    EXPECT_DOUBLE_EQ(editor.project().clips[0].transform.x, 25);
    EXPECT_DOUBLE_EQ(editor.project().texts[0].transform.x, 25);
    EXPECT_EQ(editor.project().texts[0].transform.visual.value(QLatin1String("textOpacity")).toDouble(), 60);
    EXPECT_EQ(editor.undoSize(), 1);
    EXPECT_FALSE(editor->setClipTransform({{"blendMode", 2}}));
}

TEST(ClipTransformController, SwitchingStabilisationOffEndsItsJobAndRestoresTheSource)
{
    TransformFixture editor;
    editor.project().library.insert(QStringLiteral("asset-0"),
        QJsonObject{{QStringLiteral("effectStabilized"), true}, {QStringLiteral("effectSourceAsset"), "asset-2"}});
    editor.project().clips[0].transform.visual.insert(QStringLiteral("stabilizeEnabled"), true);
    editor->selectClip(0);
    ASSERT_TRUE(editor->beginClipOperation(
        QStringLiteral("clip-0"), false, QStringLiteral("visualProcessing"), QStringLiteral("防抖")));
    ASSERT_TRUE(editor->selectionBusy());
    // Any other edit of a busy clip is refused.
    EXPECT_FALSE(editor->setClipTransform({{"x", 3}}));
    EXPECT_TRUE(editor->setClipTransform({{"stabilizeEnabled", false}}));
    EXPECT_TRUE(Access::operations(*editor).isEmpty());
    EXPECT_EQ(editor.project().clips[0].assetId, QStringLiteral("asset-2"));
    EXPECT_FALSE(editor.project().clips[0].transform.visual.value(QLatin1String("stabilizeEnabled")).toBool());
}

TEST(ClipTransformController, StabilisingAStillImageIsRefused)
{
    TransformFixture editor;
    editor.project().assets[0].stillImage = true;
    editor->selectClip(0);
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    EXPECT_FALSE(editor->setClipTransform({{"stabilizeEnabled", true}}));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("防抖和运动模糊仅用于视频素材。"));
}

} // namespace
} // namespace tesk
