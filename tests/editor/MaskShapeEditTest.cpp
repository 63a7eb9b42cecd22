/*
 * Edits mask shapes straight in a project's JSON, with no editor open, and reads the JSON back.
 * The tests build a small project, hand editMaskShapes a list of clip indices and a request, and
 * get either the id of the shape to show next or no value when the request is refused. A shape's
 * data is spread over the shape list, the prefixed parameters, the keyframes and the tracked
 * motion, so the tests look at those places separately. Moving a pen point and drawing guide
 * outlines are tested on bare JSON without a project.
 */
#include "editor/People/MaskShapeEdit.h"
#include "EditorTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointF>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// Holds nothing but id and type, so comparing an edited shape with this result also proves that no
// other key was left behind.
QJsonObject shape(const QString& id, const QString& type)
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("type"), type}};
}

QJsonArray shapes(std::initializer_list<const char*> ids)
{
    QJsonArray list;
    for (const char* id : ids)
        list.append(shape(QString::fromLatin1(id), QStringLiteral("rect")));
    return list;
}

// Keeps the list's order, and a shape without an id shows up as an empty string instead of being
// dropped.
QStringList idsOf(const QJsonArray& list)
{
    QStringList ids;
    for (const QJsonValue& value : list)
        ids << value.toObject().value(QLatin1String("id")).toString();
    return ids;
}

// Two clips; the first carries shapes a, b, c with parameters, keyframes and tracked motion.
Project shapedProject()
{
    Project project = projectWithClips(2);
    QJsonObject& visual = project.clips[0].transform.visual;
    visual.insert(QStringLiteral("maskEnabled"), true);
    visual.insert(QStringLiteral("maskShapes"), shapes({"a", "b", "c"}));
    visual.insert(QStringLiteral("mask:a:x"), 12);
    // No shape "ab" is in the list; its parameter is here because its name begins like that of
    // shape "a" and a loose prefix match would catch it.
    visual.insert(QStringLiteral("mask:ab:x"), 7);
    visual.insert(QStringLiteral("keys"),
        QJsonObject{{QStringLiteral("mask:a:x"), test::keyframeTrack({{0, 1}, {500, 2}})},
            {QStringLiteral("mask:ab:x"), test::keyframeTrack({{0, 3}})}});
    const QJsonObject motion{{QStringLiteral("x"), test::keyframeTrack({{0, 1}})}, {QStringLiteral("y"), QJsonArray()}};
    visual.insert(
        QStringLiteral("maskTracking"), QJsonObject{{QStringLiteral("a"), motion}, {QStringLiteral("b"), motion}});
    return project;
}

struct ShapeCase {
    const char* name;
    const char* action;
    const char* id;
    const char* value;
    // null: refused.
    const char* result;
    QStringList shapesAfter;
};

// Removal shows the shape that moves into the freed place, or the new last one: taking b from a,
// b, c leaves c at index 1, while taking c from index 2 falls back to b.
TEST(MaskShapeEdit, ActionsOnTheListOfOneClip)
{
    // The enable row passes c and still expects a, so switching the mask on picks the first shape
    // whatever id came in.
    const ShapeCase cases[] = {
        {"AddWithoutTypeIsARectangle", "add", "", "", "new", {"a", "b", "c", "new"}},
        {"AddGivesTheType", "add", "", "star", "new", {"a", "b", "c", "new"}},
        {"RemoveTheMiddleShowsTheNext", "remove", "b", "", "c", {"a", "c"}},
        {"RemoveTheLastShowsTheNewLast", "remove", "c", "", "b", {"a", "b"}},
        {"TypeKeepsTheList", "type", "b", "heart", "b", {"a", "b", "c"}},
        {"InvertKeepsTheList", "invert", "a", "", "a", {"a", "b", "c"}},
        {"AMissingShapeIsRefused", "invert", "zz", "", nullptr, {}},
        {"AnUnknownActionIsRefused", "rename", "a", "x", nullptr, {}},
        {"EnableShowsTheFirstShape", "enable", "c", "true", "a", {"a", "b", "c"}},
    };
    for (const ShapeCase& row : cases) {
        SCOPED_TRACE(row.name);
        Project project = shapedProject();
        // The fourth value is the id an added shape receives; the fifth, false here, selects the
        // clip's mask and not the grade's.
        const MaskShapeRequest request{QString::fromLatin1(row.action), QString::fromLatin1(row.id),
            QString::fromLatin1(row.value), QStringLiteral("new"), false};
        const std::optional<QString> result = editMaskShapes(project, {0}, request);
        if (!row.result) {
            EXPECT_FALSE(result.has_value());
            continue;
        }
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, QString::fromLatin1(row.result));
        EXPECT_EQ(
            idsOf(project.clips[0].transform.visual.value(QLatin1String("maskShapes")).toArray()), row.shapesAfter);
    }
}

TEST(MaskShapeEdit, RemovingAShapeTakesItsParametersKeyframesAndMotionOnly)
{
    Project project = shapedProject();
    // The assertion tests whether the optional holds a value, so an empty id would pass as well;
    // the grade flag is left out and keeps its default.
    ASSERT_TRUE(editMaskShapes(project, {0}, {QStringLiteral("remove"), QStringLiteral("a"), {}, QStringLiteral("n")}));
    const QJsonObject visual = project.clips[0].transform.visual;
    EXPECT_FALSE(visual.contains(QLatin1String("mask:a:x")));
    EXPECT_FALSE(visual.value(QLatin1String("keys")).toObject().contains(QLatin1String("mask:a:x")));
    EXPECT_FALSE(visual.value(QLatin1String("maskTracking")).toObject().contains(QLatin1String("a")));
    // The closing ":" of the prefix keeps shape "ab" whole.
    EXPECT_EQ(visual.value(QLatin1String("mask:ab:x")).toInt(), 7);
    EXPECT_TRUE(visual.value(QLatin1String("keys")).toObject().contains(QLatin1String("mask:ab:x")));
    EXPECT_TRUE(visual.value(QLatin1String("maskTracking")).toObject().contains(QLatin1String("b")));
}

TEST(MaskShapeEdit, TrackedMotionGoesWithTypeAndDrawingButStaysThroughInversion)
{
    const auto tracked = [](const char* action) {
        Project project = shapedProject();
        // EXPECT and not ASSERT, because a fatal assertion returns void and this lambda returns a
        // bool.
        EXPECT_TRUE(editMaskShapes(project, {0},
            {QString::fromLatin1(action), QStringLiteral("a"), QStringLiteral("star"), QStringLiteral("n")}));
        return project.clips[0].transform.visual.value(QLatin1String("maskTracking")).toObject().contains("a");
    };
    EXPECT_FALSE(tracked("type"));
    EXPECT_FALSE(tracked("resetDrawing"));
    EXPECT_TRUE(tracked("invert"));

    Project project = shapedProject();
    // From no flag at all, the first inversion sets it and the second turns it back.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(editMaskShapes(project, {0}, {QStringLiteral("invert"), QStringLiteral("b"), {}, {}}));
    const QJsonObject restored
        = project.clips[0].transform.visual.value(QLatin1String("maskShapes")).toArray().at(1).toObject();
    // The default of true makes a missing key fail too: after two inversions the flag must be
    // stored as false, not removed.
    EXPECT_FALSE(restored.value(QLatin1String("inverted")).toBool(true));
}

TEST(MaskShapeEdit, ResetDrawingClearsPointsAndStrokes)
{
    Project project = projectWithClips(1);
    QJsonObject pen = shape(QStringLiteral("p"), QStringLiteral("pen"));
    pen.insert(QStringLiteral("points"), QJsonArray{QJsonArray{0.1, 0.1}});
    pen.insert(QStringLiteral("strokes"), QJsonArray{QJsonObject()});
    project.clips[0].transform.visual.insert(QStringLiteral("maskShapes"), QJsonArray{pen});
    ASSERT_TRUE(editMaskShapes(project, {0}, {QStringLiteral("resetDrawing"), QStringLiteral("p"), {}, {}}));
    // Whole-object equality demands that both keys are gone; an empty points array would already
    // differ.
    EXPECT_EQ(project.clips[0].transform.visual.value(QLatin1String("maskShapes")).toArray().at(0).toObject(),
        shape(QStringLiteral("p"), QStringLiteral("pen")));
}

TEST(MaskShapeEdit, EnableAndAddOnSeveralClips)
{
    Project project = projectWithClips(2);
    // "false" on clips without shapes only sets the flag and keeps the given id.
    EXPECT_EQ(
        editMaskShapes(project, {0, 1}, {QStringLiteral("enable"), QStringLiteral("g"), QStringLiteral("false"), "n"}),
        QStringLiteral("g"));
    EXPECT_TRUE(project.clips[1].transform.visual.value(QLatin1String("maskShapes")).toArray().isEmpty());
    // Switching on with no shapes creates a rectangle under the new id in both clips, so the
    // returned id is n.
    EXPECT_EQ(editMaskShapes(project, {0, 1}, {QStringLiteral("enable"), {}, QStringLiteral("true"), "n"}),
        QStringLiteral("n"));
    for (const Clip& clip : project.clips) {
        EXPECT_TRUE(clip.transform.visual.value(QLatin1String("maskEnabled")).toBool());
        EXPECT_EQ(clip.transform.visual.value(QLatin1String("maskShapes")).toArray(),
            QJsonArray{shape(QStringLiteral("n"), QStringLiteral("rect"))});
    }
    // Both clips get the shape of the one new id; an action on a shape one clip lacks is refused.
    ASSERT_TRUE(editMaskShapes(project, {0, 1}, {QStringLiteral("add"), {}, QStringLiteral("star"), "m"}));
    EXPECT_EQ(
        idsOf(project.clips[1].transform.visual.value(QLatin1String("maskShapes")).toArray()), (QStringList{"n", "m"}));
    // Takes m from the second clip only, so the first could still be inverted and the refusal
    // comes from the other clip.
    project.clips[1].transform.visual.insert(QStringLiteral("maskShapes"), shapes({"n"}));
    EXPECT_FALSE(editMaskShapes(project, {0, 1}, {QStringLiteral("invert"), QStringLiteral("m"), {}, {}}));
}

TEST(MaskShapeEdit, SixteenShapesAtMost)
{
    Project project = projectWithClips(1);
    QJsonArray list;
    for (int i = 0; i < 15; ++i)
        list.append(shape(QStringLiteral("s%1").arg(i), QStringLiteral("rect")));
    project.clips[0].transform.visual.insert(QStringLiteral("maskShapes"), list);
    // The sixteenth shape fits: 15 in the list plus one. The seventeenth is refused.
    EXPECT_TRUE(editMaskShapes(project, {0}, {QStringLiteral("add"), {}, {}, QStringLiteral("s15")}));
    EXPECT_FALSE(editMaskShapes(project, {0}, {QStringLiteral("add"), {}, {}, QStringLiteral("s16")}));
}

TEST(MaskShapeEdit, TheGradeMaskScopeWritesTheGradeKeys)
{
    Project project = projectWithClips(1);
    QJsonObject& visual = project.clips[0].transform.visual;
    visual.insert(QStringLiteral("maskShapes"), shapes({"clip"}));
    visual.insert(QStringLiteral("gradeMaskShapes"), shapes({"g"}));
    // The same id and suffix under both prefixes, so the removal below must tell the scopes apart
    // and leave the 9 in place.
    visual.insert(QStringLiteral("gradeMask:g:x"), 5);
    visual.insert(QStringLiteral("mask:g:x"), 9);
    ASSERT_TRUE(editMaskShapes(project, {0}, {QStringLiteral("add"), {}, {}, QStringLiteral("h"), true}));
    // The list already holds g and h, so no shape z is created, unlike enabling on an empty list.
    ASSERT_TRUE(editMaskShapes(project, {0}, {QStringLiteral("enable"), {}, QStringLiteral("true"), "z", true}));
    ASSERT_TRUE(editMaskShapes(project, {0}, {QStringLiteral("remove"), QStringLiteral("g"), {}, "z", true}));
    const QJsonObject after = project.clips[0].transform.visual;
    EXPECT_EQ(idsOf(after.value(QLatin1String("gradeMaskShapes")).toArray()), QStringList{"h"});
    EXPECT_EQ(idsOf(after.value(QLatin1String("maskShapes")).toArray()), QStringList{"clip"});
    EXPECT_TRUE(after.value(QLatin1String("gradeMaskEnabled")).toBool());
    EXPECT_FALSE(after.contains(QLatin1String("maskEnabled")));
    EXPECT_FALSE(after.contains(QLatin1String("gradeMask:g:x")));
    EXPECT_EQ(after.value(QLatin1String("mask:g:x")).toInt(), 9);
}

TEST(MaskShapeEdit, MovingAPenPointClampsAndChecksTheIndex)
{
    QJsonObject pen = shape(QStringLiteral("p"), QStringLiteral("pen"));
    pen.insert(QStringLiteral("points"), QJsonArray{QJsonArray{0.1, 0.1}, QJsonArray{0.2, 0.2}, QJsonArray{0.3, 0.3}});
    // Two shapes share the id p and the rectangle comes first, so finding the pen takes more than
    // the first matching id.
    const QJsonArray list{shape(QStringLiteral("p"), QStringLiteral("rect")), pen};
    const std::optional<QJsonArray> moved = moveMaskPointIn(list, QStringLiteral("p"), 1, 1.7, -0.5);
    ASSERT_TRUE(moved.has_value());
    // Coordinates outside the frame are pulled to its edge: 1.7 becomes 1.0 and -0.5 becomes 0.0.
    EXPECT_EQ(moved->at(1).toObject().value(QLatin1String("points")).toArray().at(1), (QJsonArray{1.0, 0.0}));
    EXPECT_EQ(moved->at(0), list.at(0));
    // Valid indices are 0 to 2; an index outside them is refused rather than clamped like a
    // coordinate.
    EXPECT_FALSE(moveMaskPointIn(list, QStringLiteral("p"), 3, 0.5, 0.5));
    EXPECT_FALSE(moveMaskPointIn(list, QStringLiteral("p"), -1, 0.5, 0.5));
    // NaN has no nearest edge to be pulled to, so the move is refused.
    EXPECT_FALSE(moveMaskPointIn(list, QStringLiteral("p"), 0, qQNaN(), 0.5));
    EXPECT_FALSE(moveMaskPointIn(list, QStringLiteral("q"), 0, 0.5, 0.5));
}

TEST(MaskShapeEdit, GuidePolygonsOfARectangleAndOfText)
{
    const QJsonObject values{{QStringLiteral("mask:r:size"), 50}};
    const QVariantList rect = maskGuidePolygons(shape(QStringLiteral("r"), QStringLiteral("rect")), values, 200, 100);
    ASSERT_EQ(rect.size(), 1);
    const QVariantList corners = rect.first().toList();
    ASSERT_GE(corners.size(), 4);
    // Far outside the 200 wide frame, so the first point replaces both.
    double minX = 1e9;
    double maxX = -1e9;
    for (const QVariant& point : corners) {
        const QPointF p = point.toPointF();
        EXPECT_GE(p.x(), 0);
        EXPECT_LE(p.x(), 200);
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
    }
    // Centred on the frame.
    EXPECT_NEAR((minX + maxX) / 2, 100, 1);
    // Rules out an outline collapsed to the centre, which would pass the checks above.
    EXPECT_GT(maxX - minX, 10);

    // Text is outlined glyph by glyph: more than one polygon.
    const QJsonObject words{{QStringLiteral("mask:t:text"), QStringLiteral("HI")}};
    EXPECT_GT(maskGuidePolygons(shape(QStringLiteral("t"), QStringLiteral("text")), words, 400, 200).size(), 1);
    EXPECT_TRUE(maskGuidePolygons(shape(QStringLiteral("r"), QStringLiteral("rect")), values, 0, 100).isEmpty());
}

} // namespace
} // namespace tesk
