/*
 * Checks adjustment layers and adjustment presets through a real editor opened on small built
 * projects. The layer tests add layers and then read the resulting project, the canvas file beside
 * it and the undo history, including the cases where a limit refuses the layer. The preset tests
 * save the look of a selected clip under various names and read the list back from the settings.
 * Each test opens its own editor, but the presets live in QSettings, so the preset test counts on
 * starting with an empty list.
 */
#include "editor/Canvas/AdjustmentLayers.h"
#include "TimelineBuilder.h"

#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <gtest/gtest.h>
#include <vector>

namespace tesk {
namespace {

// The canvas file is looked up from the folder of the open project, so the path depends on the
// project and not on the layer.
QString canvasOf(const OpenedEditor& editor)
{
    return adjustmentCanvasPath(QFileInfo(editor.editor->openProjectPath()).absolutePath());
}

TEST(AdjustmentLayers, TwoLayersShareOneCanvasFileAndOneAsset)
{
    OpenedEditor editor(Timeline().clip(QStringLiteral("a"), 0, 0, 4000).project);
    // The first layer is added without a time and must start at the playhead, 1200 ms; the second
    // names 0 and must ignore the playhead.
    editor->seekTimeline(1200);
    ASSERT_TRUE(editor->addAdjustmentClip());
    ASSERT_TRUE(editor->addAdjustmentClip(0));
    const Project project = editor.current();
    ASSERT_EQ(project.clips.size(), 3);
    // One asset belongs to clip a and the other is the canvas both layers use; a third would mean
    // that the second layer made its own.
    ASSERT_EQ(project.assets.size(), 2);
    EXPECT_EQ(project.videoLaneCount, 3);
    const Asset& canvas = project.assets.last();
    EXPECT_EQ(canvas.path, canvasOf(editor));
    EXPECT_TRUE(canvas.stillImage && canvas.internalGenerated && !canvas.hasAudio);
    EXPECT_EQ(canvas.durationMs, kAdjustmentAssetMs);
    EXPECT_EQ(canvas.width, project.canvasWidth);
    EXPECT_EQ(project.library.value(canvas.id).toObject(), (QJsonObject{{QStringLiteral("name"), "调整"}}));
    const QImage picture(canvas.path);
    EXPECT_EQ(picture.size(), QSize(2, 2));
    EXPECT_EQ(qAlpha(picture.pixel(1, 1)), 0);

    struct Row {
        int index;
        qint64 start;
        int lane;
    };
    // Clip a holds index 0 and lane 0. Each layer is appended and takes the next new lane, so the
    // second sits on lane 2 although it starts before the first.
    for (const Row& row : std::vector<Row>{{1, 1200, 1}, {2, 0, 2}}) {
        SCOPED_TRACE(row.index);
        const Clip& clip = project.clips.at(row.index);
        EXPECT_EQ(clip.assetId, canvas.id);
        EXPECT_EQ(clip.startMs, row.start);
        EXPECT_EQ(clip.lane, row.lane);
        EXPECT_EQ(clip.length(), kAdjustmentClipMs);
        EXPECT_EQ(clip.transform.visual, (QJsonObject{{QStringLiteral("gradeAdjustmentLayer"), true}}));
    }
    // Only the newest layer stays selected, and each addition is a single undo step even though it
    // adds a lane, a clip and, the first time, an asset.
    EXPECT_EQ(editor->selectedClipIndexList(), QList<int>{2});
    EXPECT_EQ(editor.undoDepth(), 2);
    editor->undo();
    editor->undo();
    EXPECT_EQ(editor.current().assets.size(), 1) << "undo takes the asset away";
    EXPECT_TRUE(QFileInfo::exists(canvasOf(editor))) << "the file stays for the clean-up";
}

// A project with `lanes` video lanes, one clip on each.
Project laneProject(int lanes)
{
    Timeline timeline;
    for (int lane = 0; lane < lanes; ++lane)
        timeline.clip(QStringLiteral("c%1").arg(lane), lane, 0, 1000);
    return timeline.project;
}

TEST(AdjustmentLayers, TheLaneAndClipLimitsRefuseTheLayer)
{
    // Lanes 0 to 30 are taken, so the first layer gets lane 31 and brings the count to 32. A
    // further one would need a 33rd lane and is refused, leaving the clips as they were.
    OpenedEditor lanes(laneProject(31));
    ASSERT_TRUE(lanes->addAdjustmentClip(0));
    EXPECT_EQ(lanes.current().clips.last().lane, 31);
    EXPECT_EQ(lanes.current().videoLaneCount, 32);
    EXPECT_FALSE(lanes->addAdjustmentClip(0));
    EXPECT_EQ(lanes.current().clips.size(), 32);

    Timeline full;
    // All clips stand end to end on one lane, so the clip limit alone can be the reason for the
    // refusal.
    for (int i = 0; i < kMaxProjectClips; ++i)
        full.clip(QStringLiteral("c%1").arg(i), 0, i * 1000, 1000);
    OpenedEditor clips(full.project);
    // The transform leaves an unsaved change. Adding a layer saves the project before it checks
    // the limit, so the refusal still leaves the editor clean, and the file read back must hold
    // exactly the full number of clips.
    ASSERT_TRUE(clips->setClipTransform({{"rotation", 30}}));
    ASSERT_TRUE(clips->isDirty());
    EXPECT_FALSE(clips->addAdjustmentClip(0));
    EXPECT_FALSE(clips->isDirty()) << "the save before adding stands";
    Project saved;
    ASSERT_TRUE(loadProject(clips->openProjectPath(), saved));
    EXPECT_EQ(saved.clips.size(), kMaxProjectClips);
}

TEST(AdjustmentLayers, AnUnpositionedProjectBecomesPositioned)
{
    Project project = projectWithClips(3);
    project.positioned = false;
    // With positioned off and a start of -1, a clip's place follows from its order alone. Adding a
    // layer has to turn that into real starts, here 0, 4000 and 8000, or the clips would have no
    // place beside a layer that sits at 2000.
    for (Clip& clip : project.clips)
        clip.startMs = -1;
    OpenedEditor editor(project);
    ASSERT_TRUE(editor->addAdjustmentClip(2000));
    const Project result = editor.current();
    EXPECT_TRUE(result.positioned);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(result.clips.at(i).startMs, i * 4000) << i;
    EXPECT_EQ(result.clips.last().startMs, 2000);
}

TEST(AdjustmentPresets, NamesAreNumberedByCountAndCutTo80Characters)
{
    // The clip starts at 1000 ms and key times count from the clip's start. With the playhead at
    // 2000 the clip is 1000 ms in, halfway between the keys 0 at 0 and 40 at 2000, which gives the
    // brightness of 20 expected below.
    Project project = Timeline().clip(QStringLiteral("a"), 0, 1000, 4000).project;
    QJsonObject& visual = project.clips[0].transform.visual;
    visual.insert(QStringLiteral("gradeAdjustEnabled"), true);
    visual.insert(QStringLiteral("gradeFilterLayer"), false);
    visual.insert(QStringLiteral("keys"),
        QJsonObject{{QStringLiteral("gradeBrightness"),
            QJsonArray{QJsonObject{{"time", 0}, {"value", 0}}, QJsonObject{{"time", 2000}, {"value", 40}}}}});
    OpenedEditor editor(project);
    editor->selectClip(0);
    editor->seekTimeline(2000);
    SignalRecorder recorder(editor.editor.get());
    const QString hundred(100, QLatin1Char('x'));
    // A blank name becomes a numbered one, counted from the presets already stored: the first row
    // finds none and gets 1, the last finds three and gets 4. Spaces around a real name are kept.
    const std::vector<std::pair<QString, QString>> rows{
        {QStringLiteral("  "), QStringLiteral("我的预设 1")},
        {hundred, hundred.left(80)},
        {QStringLiteral(" warm "), QStringLiteral(" warm ")},
        {QString(), QStringLiteral("我的预设 4")},
    };
    for (const auto& [name, stored] : rows)
        editor->saveAdjustmentPreset(name);
    EXPECT_EQ(recorder.count("textCatalogFavoritesChanged"), 4);
    const QVariantList presets = editor->adjustmentPresets();
    ASSERT_EQ(presets.size(), 4);
    for (qsizetype i = 0; i < presets.size(); ++i)
        EXPECT_EQ(presets.at(i).toMap().value(QStringLiteral("name")).toString(), rows.at(i).second) << i;
    const QVariantMap properties = presets.first().toMap().value(QStringLiteral("properties")).toMap();
    EXPECT_EQ(properties.value(QStringLiteral("gradeBrightness")).toDouble(), 20) << "evaluated at the playhead";
    EXPECT_TRUE(properties.value(QStringLiteral("gradeAdjustEnabled")).toBool());
    // The clip does carry gradeFilterLayer, so its absence shows that the layer markers are
    // filtered out and not merely unset.
    EXPECT_FALSE(properties.contains(QStringLiteral("gradeFilterLayer")));
    EXPECT_FALSE(properties.contains(QStringLiteral("gradeAdjustmentLayer")));
    EXPECT_FALSE(properties.contains(QStringLiteral("opacity")));
    EXPECT_NE(presets.at(0).toMap().value(QStringLiteral("id")), presets.at(1).toMap().value(QStringLiteral("id")));

    // The stored value is valid JSON but an object, which must read as no presets at all.
    QSettings().setValue(QStringLiteral("color/presets"), QByteArray("{\"not\": \"a list\"}"));
    EXPECT_TRUE(editor->adjustmentPresets().isEmpty());
}

TEST(AdjustmentPresets, ACutNameKeepsACharacterOutsideTheBasicPlaneWhole)
{
    // The emoji takes two UTF-16 units, at positions 79 and 80 counted from 0. A plain cut at 80
    // would keep only its first half, so the whole character is dropped and 79 letters remain.
    const QString name = QString(79, QLatin1Char('a')) + QString::fromUtf8("😀") + QStringLiteral("b");
    EXPECT_EQ(adjustmentPresetName(name, QStringLiteral("n")), QString(79, QLatin1Char('a')));
    EXPECT_EQ(adjustmentPresetName(QStringLiteral("\t\n"), QStringLiteral("n")), QStringLiteral("n"));
}

} // namespace
} // namespace tesk
