/*
 * Drives mask and cut-out editing through an opened editor, where the selection, the grading
 * switch and the playhead decide what a call writes. The tests select clips, call the controller,
 * then read the current project and often the depth of the undo history. A refused call must leave
 * the project as it was, and calls between beginClipTransform and endClipTransform share one undo
 * step. The last test watches the overlay that is computed from the strokes.
 */
#include "EditorTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace tesk {
namespace {

QVariantList pointList(std::initializer_list<std::pair<double, double>> points)
{
    QVariantList list;
    // The outer QVariant keeps a pair together; appending a bare QVariantList would add x and y as
    // two separate entries.
    for (const auto& [x, y] : points)
        list.append(QVariant(QVariantList{x, y}));
    return list;
}

// Three clips of 4 s end to end; the first two have their mask and cut-out switched on, the
// third shows a still picture.
Project matteProject()
{
    Project project = projectWithClips(3);
    for (int i = 0; i < 3; ++i) {
        QJsonObject& visual = project.clips[i].transform.visual;
        visual.insert(QStringLiteral("maskEnabled"), true);
        visual.insert(QStringLiteral("cutoutEnabled"), true);
    }
    project.assets[2].stillImage = true;
    project.assets[2].path = QStringLiteral("/media/still.png");
    EXPECT_TRUE(project.valid());
    return project;
}

struct MatteEditor : OpenedEditor {
    explicit MatteEditor(const Project& project = matteProject())
        : OpenedEditor(project)
    {
    }
    QJsonObject visual(int index) const { return current().clips[index].transform.visual; }
    // A key that is not there reads as an empty array, so tests cannot tell it from an empty list.
    QJsonArray list(int index, const char* key) const { return visual(index).value(QLatin1String(key)).toArray(); }
};

TEST(MatteEditingController, EditMaskShapeIsOneUndoStepAndAnnounces)
{
    MatteEditor editor;
    editor->selectIndices({0, 1}, {}, {});
    // Created after the selection, so the signals counted below come from the edit.
    SignalRecorder recorder(editor.editor.get());
    const QString id = editor->editMaskShape(QStringLiteral("add"), {}, QStringLiteral("star"));
    ASSERT_EQ(id.size(), 36);
    // Equal lists mean the two clips share the new shape's id, not just its type.
    EXPECT_EQ(editor.list(0, "maskShapes"), editor.list(1, "maskShapes"));
    EXPECT_EQ(editor.undoDepth(), 1);
    for (const char* signal : {"visualPropertiesChanged", "selectionChanged", "historyChanged", "changed"})
        EXPECT_GE(recorder.count(signal), 1) << signal;
    // A refused call records nothing; a call that changes nothing answers without a step.
    EXPECT_EQ(editor->editMaskShape(QStringLiteral("rename"), id, {}), QString());
    EXPECT_EQ(editor->editMaskShape(QStringLiteral("type"), id, QStringLiteral("star")), id);
    EXPECT_EQ(editor.undoDepth(), 1);
}

TEST(MatteEditingController, EditMaskShapeRefusals)
{
    struct Case {
        const char* name;
        // prepare changes the project before it is opened; before acts on the open editor once the
        // clip is selected.
        std::function<void(Project&)> prepare;
        std::function<void(MatteEditor&)> before;
        const char* action;
        const char* value;
    };
    QJsonArray sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.append(
            QJsonObject{{QStringLiteral("id"), QStringLiteral("s%1").arg(i)}, {QStringLiteral("type"), "rect"}});
    const Case cases[] = {
        {"ASeventeenthShape",
            [&sixteen](Project& p) { p.clips[0].transform.visual.insert(QStringLiteral("maskShapes"), sixteen); }, {},
            "add", ""},
        {"AnUnknownType", {}, {}, "add", "hexagon-ish"},
        {"ALockedTrack", [](Project& p) { p.videoTrack.locked = true; }, {}, "add", ""},
        {"ABusyClip", {},
            [](MatteEditor& e) { ASSERT_TRUE(e->beginClipOperation(QStringLiteral("clip-0"), false, "test", "test")); },
            "add", ""},
        {"NothingSelected", {}, [](MatteEditor& e) { e->clearClipSelection(); }, "add", ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Project project = matteProject();
        if (row.prepare)
            row.prepare(project);
        MatteEditor editor(project);
        editor->selectClip(0);
        if (row.before)
            row.before(editor);
        // Taken after the row's own preparations, so a difference can only come from the edit
        // itself.
        const Project before = editor.current();
        EXPECT_EQ(
            editor->editMaskShape(QString::fromLatin1(row.action), {}, QString::fromLatin1(row.value)), QString());
        EXPECT_TRUE(editor.current() == before);
    }
}

TEST(MatteEditingController, TheGradeMaskScopeEditsTheGradeKeys)
{
    Project project = matteProject();
    project.clips[0].transform.visual.insert(QStringLiteral("gradeMaskEnabled"), true);
    MatteEditor editor(project);
    editor->selectClip(0);
    editor->setGradingMask(true);
    // Here "cutout" is a shape type of the mask, while a stroke call below uses the same word as a
    // target id for the clip's own cut-out.
    const QString id = editor->editMaskShape(QStringLiteral("add"), {}, QStringLiteral("cutout"));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(editor.list(0, "gradeMaskShapes").size(), 1);
    EXPECT_TRUE(editor.list(0, "maskShapes").isEmpty());
    // The mask route writes the grade shapes; the cut-out is not the grade's.
    EXPECT_TRUE(editor->appendMatteStroke(id, QStringLiteral("brush"), pointList({{0.5, 0.5}}), 10));
    EXPECT_EQ(editor.list(0, "gradeMaskShapes").at(0).toObject().value(QLatin1String("strokes")).toArray().size(), 1);
    EXPECT_FALSE(
        editor->appendMatteStroke(QStringLiteral("cutout"), QStringLiteral("brush"), pointList({{0.5, 0.5}}), 10));
    EXPECT_FALSE(editor->applyCustomCutout());
    EXPECT_TRUE(editor.list(0, "cutoutStrokes").isEmpty());
}

TEST(MatteEditingController, AChunkedStrokeIsOneRecordAndOneUndoStep)
{
    MatteEditor editor;
    editor->selectClip(0);
    // The first clip starts at 0, so this playhead position is also the reference time expected in
    // the stroke.
    editor->seekTimeline(1200);
    editor->beginClipTransform();
    ASSERT_TRUE(editor->appendMatteStroke(
        QStringLiteral("cutout"), QStringLiteral("brush"), pointList({{0.1, 0.1}, {0.2, 0.2}}), 10));
    // The last argument continues the stroke before it. The chunk repeats the point where the
    // first one ended, and the repeat is dropped: 2 + 2 points become 3.
    ASSERT_TRUE(editor->appendMatteStroke(
        QStringLiteral("cutout"), QStringLiteral("brush"), pointList({{0.2, 0.2}, {0.3, 0.3}}), 10, true));
    editor->endClipTransform();
    const QJsonArray strokes = editor.list(0, "cutoutStrokes");
    ASSERT_EQ(strokes.size(), 1);
    const QJsonObject stroke = strokes.at(0).toObject();
    EXPECT_EQ(stroke.value(QLatin1String("points")).toArray().size(), 3);
    EXPECT_EQ(stroke.value(QLatin1String("referenceTime")).toInteger(), 1200);
    // Reads true when the key is absent, so drawing must have stored an explicit false.
    EXPECT_FALSE(editor.visual(0).value(QLatin1String("cutoutApplied")).toBool(true));
    EXPECT_EQ(editor.undoDepth(), 1);

    // Bad input changes nothing.
    EXPECT_FALSE(
        editor->appendMatteStroke(QStringLiteral("cutout"), QStringLiteral("brush"), pointList({{0.5, 0.5}}), 0.5));
    // Tool names are matched with their case.
    EXPECT_FALSE(
        editor->appendMatteStroke(QStringLiteral("cutout"), QStringLiteral("Brush"), pointList({{0.5, 0.5}}), 10));
    // A bare number in place of a pair of coordinates.
    EXPECT_FALSE(editor->appendMatteStroke(QStringLiteral("cutout"), QStringLiteral("brush"), {0.5}, 10));
    // A stroke goes to one clip, so a selection of two is refused.
    editor->selectIndices({0, 1}, {}, {});
    EXPECT_FALSE(
        editor->appendMatteStroke(QStringLiteral("cutout"), QStringLiteral("brush"), pointList({{0.5, 0.5}}), 10));
    EXPECT_EQ(editor.list(0, "cutoutStrokes"), strokes);
}

TEST(MatteEditingController, APenPathAndItsPointsMove)
{
    MatteEditor editor;
    editor->selectClip(0);
    const QString id = editor->editMaskShape(QStringLiteral("add"), {}, QStringLiteral("pen"));
    QVariantList many;
    // Spread over x from 0 to just under 1; 300 points exceed the 256 a path keeps.
    for (int i = 0; i < 300; ++i)
        many.append(QVariant(QVariantList{i / 300.0, 0.5}));
    ASSERT_TRUE(editor->appendMatteStroke(id, QStringLiteral("pen"), many, 10));
    // Reads the project anew at each call, so it shows the path after the latest move.
    const auto path
        = [&editor] { return editor.list(0, "maskShapes").at(0).toObject().value(QLatin1String("points")).toArray(); };
    EXPECT_EQ(path().size(), 256);
    editor->beginClipTransform();
    EXPECT_TRUE(editor->moveMaskPoint(id, 3, 1.7, 0.25));
    EXPECT_TRUE(editor->moveMaskPoint(id, 3, 0.9, 0.25));
    editor->endClipTransform();
    EXPECT_EQ(path().at(3), (QJsonArray{0.9, 0.25}));
    // With 256 points the last index is 255.
    EXPECT_FALSE(editor->moveMaskPoint(id, 256, 0.5, 0.5));
    // One step for the shape, one for the path and one for the two moves together.
    EXPECT_EQ(editor.undoDepth(), 3);
}

TEST(MatteEditingController, ApplyingACutoutOnAStillPicture)
{
    MatteEditor editor;
    editor->selectClip(2);
    // Nothing is drawn yet, so there is nothing to apply.
    EXPECT_FALSE(editor->applyCustomCutout());
    ASSERT_TRUE(
        editor->appendMatteStroke(QStringLiteral("cutout"), QStringLiteral("erase"), pointList({{0.5, 0.5}}), 10));
    EXPECT_FALSE(editor->applyCustomCutout()) << "only erasing strokes";
    ASSERT_TRUE(
        editor->appendMatteStroke(QStringLiteral("cutout"), QStringLiteral("brush"), pointList({{0.5, 0.5}}), 10));
    // A still picture has no motion to follow, so the flag is set before the call returns.
    EXPECT_TRUE(editor->applyCustomCutout());
    EXPECT_TRUE(editor.visual(2).value(QLatin1String("cutoutApplied")).toBool());
    // A new stroke makes the cut-out a draft again.
    ASSERT_TRUE(
        editor->appendMatteStroke(QStringLiteral("cutout"), QStringLiteral("brush"), pointList({{0.4, 0.4}}), 10));
    EXPECT_FALSE(editor.visual(2).value(QLatin1String("cutoutApplied")).toBool());
}

TEST(MatteEditingController, TheOverlayFollowsTheSelection)
{
    MatteEditor editor;
    editor->selectClip(0);
    ASSERT_TRUE(
        editor->appendMatteStroke(QStringLiteral("cutout"), QStringLiteral("brush"), pointList({{0.5, 0.5}}), 20));
    const QString draft = editor->matteDraft(QStringLiteral("cutout"));
    EXPECT_TRUE(draft.startsWith(QStringLiteral("data:image/png;base64,")));
    EXPECT_NEAR(editor->cutoutBounds().value(QStringLiteral("x")).toDouble(), 0.5, 0.15);
    // The draft and the bounds came from one computation; seeking to another time must not cause a
    // second.
    EXPECT_EQ(editor->matteOverlay().computations(), 1U);
    editor->seekTimeline(2000);
    EXPECT_EQ(editor->matteDraft(QStringLiteral("cutout")), draft);
    EXPECT_EQ(editor->matteOverlay().computations(), 1U);

    // With two clips selected there is no single cut-out to show, so both answers are empty.
    editor->selectIndices({0, 1}, {}, {});
    EXPECT_TRUE(editor->matteDraft(QStringLiteral("cutout")).isEmpty());
    EXPECT_TRUE(editor->cutoutBounds().isEmpty());
}

} // namespace
} // namespace tesk
