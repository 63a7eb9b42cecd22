// The node tree and the visual edits of the code-animation page, through the real host.
#include "PageSession.h"
#include "model/settings/CodeAnimation.h"

#include <gtest/gtest.h>

namespace tesk::test {
namespace {

// An id is a path: the component's name, then tag and index for each level. The index counts
// siblings of the same tag, which is why a span added after the two divs becomes span:0 and not
// span:2.
const QString root = QStringLiteral("Animation/AbsoluteFill:0");
const QString title = QStringLiteral("Animation/AbsoluteFill:0/div:0");
const QString subtitle = QStringLiteral("Animation/AbsoluteFill:0/div:1");

// Every node of a tree event, depth first, as id and tag.
QList<QPair<QString, QString>> flatten(const QJsonArray& nodes)
{
    // A parent goes in before its children, so the list follows the order of the source. A node
    // without children yields an empty array, which ends the recursion.
    QList<QPair<QString, QString>> flat;
    for (const QJsonValue& value : nodes) {
        const QJsonObject node = value.toObject();
        flat.append({node.value(QLatin1String("id")).toString(), node.value(QLatin1String("tag")).toString()});
        flat.append(flatten(node.value(QLatin1String("children")).toArray()));
    }
    return flat;
}

// Builds the JSON of one action. The type and id go in last, so they win over keys of the same
// name in the extra values.
QJsonObject command(const char* type, const QString& id, const QJsonObject& more = {})
{
    QJsonObject action = more;
    action.insert(QStringLiteral("type"), QString::fromLatin1(type));
    // Only a null id is left out; an empty but non-null string would still be sent as an id.
    if (!id.isNull())
        action.insert(QStringLiteral("id"), id);
    return action;
}

QJsonObject properties(const QJsonObject& values)
{
    return QJsonObject{{QStringLiteral("properties"), values}};
}

// Stricter than a mere lean towards red, with an almost opaque pixel and both other channels below
// 60, so that the blended edges of the template's own text do not count.
bool red(const Colour& colour)
{
    return colour.alpha > 200 && colour.red > 200 && colour.green < 60 && colour.blue < 60;
}

// The 2D template shown at 1.5 s, with its first tree.
struct TemplatePage {
    PageSession page;
    QJsonObject tree;
    std::optional<Frame> frame;

    // Uses EXPECT because GoogleTest's ASSERT macros return from the function, which a constructor
    // does not allow. Tests that dereference the frame must therefore assert it themselves. The
    // tree event is consumed here, so the next one a test waits for belongs to its own action.
    TemplatePage()
    {
        EXPECT_TRUE(page.ready());
        frame = page.frame(defaultCodeAnimation(), 1500);
        tree = page.event("tree");
        // Matches the time of the first frame, so that pictures made by later actions differ from
        // it through the edit and not through the animation.
        page.setActionTime(1500);
    }
};

TEST(CodeAnimationNodes, TheTreeListsTheTemplatesElementsInOrderWithTheirTextAndProperties)
{
    TemplatePage shown;
    ASSERT_TRUE(shown.frame);
    const QJsonArray nodes = shown.tree.value(QLatin1String("nodes")).toArray();
    EXPECT_EQ(flatten(nodes),
        (QList<QPair<QString, QString>>{{root, QStringLiteral("AbsoluteFill")}, {title, QStringLiteral("div")},
            {subtitle, QStringLiteral("div")}}));
    // The first child of the root, which is the title.
    const QJsonObject first = nodes.at(0).toObject().value(QLatin1String("children")).toArray().at(0).toObject();
    // The text is the expression as it stands in the source, not the words it renders to.
    EXPECT_EQ(first.value(QLatin1String("text")).toString(), QStringLiteral("{title}"));
    EXPECT_EQ(first.value(QLatin1String("properties")).toObject().value(QLatin1String("fontWeight")).toInt(), 800);
    EXPECT_TRUE(first.value(QLatin1String("rect")).isObject()) << "a rendered node has its box";
    EXPECT_EQ(shown.page.host().quit(), 0);
}

TEST(CodeAnimationNodes, PickFindsTheTitleUnderThePointAndSelectGivesItsRectangle)
{
    TemplatePage shown;
    // The point lies on the vertical middle line of the 480 wide canvas, at the height of the
    // title. Selecting brings two events, the id and then the rectangle, and the rectangle has to
    // contain the point that was picked.
    shown.page.action(QJsonObject{
        {QStringLiteral("type"), QStringLiteral("pick")}, {QStringLiteral("x"), 240}, {QStringLiteral("y"), 100}});
    EXPECT_EQ(shown.page.event("selected").value(QLatin1String("id")).toString(), title);
    const QJsonObject rect = shown.page.event("rect").value(QLatin1String("rect")).toObject();
    const double x = rect.value(QLatin1String("x")).toDouble();
    const double y = rect.value(QLatin1String("y")).toDouble();
    EXPECT_TRUE(x <= 240 && 240 <= x + rect.value(QLatin1String("width")).toDouble()) << x;
    EXPECT_TRUE(y <= 100 && 100 <= y + rect.value(QLatin1String("height")).toDouble()) << y;

    shown.page.action(command("select", subtitle));
    EXPECT_EQ(shown.page.event("selected").value(QLatin1String("id")).toString(), subtitle);
    const QJsonObject below = shown.page.event("rect").value(QLatin1String("rect")).toObject();
    // Compares the upper edges only; the two boxes may touch or overlap.
    EXPECT_GT(below.value(QLatin1String("y")).toDouble(), y) << "the subtitle stands below the title";

    shown.page.action(QJsonObject{
        {QStringLiteral("type"), QStringLiteral("pick")}, {QStringLiteral("x"), 5}, {QStringLiteral("y"), 5}});
    // The root fills the canvas: a corner is over it, not over nothing.
    EXPECT_EQ(shown.page.event("selected").value(QLatin1String("id")).toString(), root);
    EXPECT_EQ(shown.page.host().quit(), 0);
}

TEST(CodeAnimationNodes, APatchOfTheColourChangesThePictureAndTheSourceAndKeepsTheOtherIds)
{
    TemplatePage shown;
    ASSERT_TRUE(shown.frame);
    // The template has no red of its own, so the red counted after the patch can only come from
    // the patch.
    EXPECT_EQ(countPixels(*shown.frame, red), 0);
    // The returned number ties the answers to this action: the source event carries it, and the
    // frame is looked up by it.
    const qint64 request = shown.page.action(
        command("patch", title, properties({{QStringLiteral("color"), QStringLiteral("#ff0000")}})));
    // The editor holds on to ids between edits, so a change of style must leave every id and tag
    // in place and in order.
    EXPECT_EQ(flatten(shown.page.event("tree").value(QLatin1String("nodes")).toArray()),
        flatten(shown.tree.value(QLatin1String("nodes")).toArray()))
        << "no id moved";
    const QJsonObject source = shown.page.event("source");
    EXPECT_EQ(source.value(QLatin1String("request")).toInteger(), request);
    const QString text = source.value(QLatin1String("source")).toString();
    // The new colour is written as a quoted literal, while the neighbouring fontSize shorthand
    // stays a reference to its prop.
    EXPECT_TRUE(text.contains(QLatin1String("style={{color: \"#ff0000\", fontSize, fontWeight: 800,")))
        << text.toStdString();
    const std::optional<Frame> patched = shown.page.host().frameOf(request, false);
    ASSERT_TRUE(patched);
    EXPECT_GT(countPixels(*patched, red), 1000) << "the title is red now";
    EXPECT_EQ(shown.page.host().quit(), 0);
}

TEST(CodeAnimationNodes, AddingAndRemovingAnElementGivesBackTheOriginalSource)
{
    TemplatePage shown;
    shown.page.action(command("add", root,
        {{QStringLiteral("tag"), QStringLiteral("span")}, {QStringLiteral("text"), QStringLiteral("New layer")}}));
    const QList<QPair<QString, QString>> grown
        = flatten(shown.page.event("tree").value(QLatin1String("nodes")).toArray());
    const QString added = shown.page.event("source").value(QLatin1String("source")).toString();
    // Pins the place and the layout: the new element becomes the last child, on a line of its own
    // with six spaces, right before the closing tag.
    EXPECT_TRUE(added.contains(QLatin1String("\n      <span>New layer</span>\n    </AbsoluteFill>")))
        << added.toStdString();
    // Three template nodes and the new one. It asserts because last() below needs a list that is
    // not empty.
    ASSERT_EQ(grown.size(), 4);
    EXPECT_EQ(grown.last(), qMakePair(root + QStringLiteral("/span:0"), QStringLiteral("span")));

    // Removes by the id the page reported, not by one put together here. Taking out the element
    // must also take out the line break and indentation that came with it, or the comparison below
    // fails.
    shown.page.action(command("remove", grown.last().first));
    EXPECT_EQ(shown.page.event("source").value(QLatin1String("source")).toString(), codeAnimation2DTemplate())
        << "byte for byte";
    EXPECT_EQ(shown.page.host().quit(), 0);
}

TEST(CodeAnimationNodes, APreviewChangesThePictureOnlyAndTheNextEditDropsIt)
{
    TemplatePage shown;
    // Sent like a patch, but it must show up in the picture alone. The red title is confirmed
    // first, so that its absence later means something.
    const qint64 request = shown.page.action(
        command("preview", title, properties({{QStringLiteral("color"), QStringLiteral("#ff0000")}})));
    const std::optional<Frame> previewed = shown.page.host().frameOf(request, false);
    ASSERT_TRUE(previewed);
    EXPECT_GT(countPixels(*previewed, red), 1000);

    // A patch of another property: the source event it brings is the first one.
    const qint64 patch = shown.page.action(command("patch", subtitle, properties({{QStringLiteral("fontSize"), 20}})));
    EXPECT_EQ(shown.page.event("source").value(QLatin1String("request")).toInteger(), patch);
    const std::optional<Frame> after = shown.page.host().frameOf(patch, false);
    ASSERT_TRUE(after);
    // The patch touched only the subtitle, so a red title here would mean that the preview had
    // survived or been written into the source.
    EXPECT_EQ(countPixels(*after, red), 0) << "the edit dropped the preview";
    EXPECT_EQ(shown.page.count("source"), 1) << "the preview sent no source";
    EXPECT_EQ(shown.page.host().quit(), 0);
}

TEST(CodeAnimationNodes, ActionsOnUnknownIdsOrThatWouldBreakTheSourceChangeNothing)
{
    TemplatePage shown;
    // Each row pairs an action with a part of the message it must cause. They cover an unknown id
    // for two actions, the root that has no parent element, a tag that is not a valid name, a
    // value of the wrong type and an unknown action.
    const struct {
        QJsonObject action;
        const char* message;
    } rows[] = {
        {command("patch", QStringLiteral("Animation/nothing:0"), properties({{QStringLiteral("left"), 3}})),
            "No element has the id"},
        {command("select", QStringLiteral("Animation/nothing:0")), "No element has the id"},
        {command("remove", root), "Only an element inside another element's children can be removed"},
        {command("add", title, {{QStringLiteral("tag"), QStringLiteral("<script>")}}), "is no element tag"},
        {command("patch", title, properties({{QStringLiteral("color"), QJsonArray{1, 2}}})), "needs a number"},
        {command("explode", title), "Unknown action"},
    };
    // All rows run on the same page, so an action that damaged its state would also spoil the rows
    // after it and the good patch at the end.
    for (const auto& row : rows) {
        shown.page.action(row.action);
        // Waiting for the error of each row before sending the next keeps messages and rows in
        // step.
        const QString message = shown.page.event("error").value(QLatin1String("message")).toString();
        EXPECT_TRUE(message.contains(QLatin1String(row.message))) << message.toStdString();
    }
    // The page still edits the untouched source.
    shown.page.action(command("patch", title, properties({{QStringLiteral("opacity"), 1}})));
    const QString text = shown.page.event("source").value(QLatin1String("source")).toString();
    QString expected = codeAnimation2DTemplate();
    // The expected text is the template with this one value replaced, so any trace left by the
    // refused actions makes the comparison fail.
    expected.replace(QLatin1String("opacity: progress, transform"), QLatin1String("opacity: 1, transform"));
    EXPECT_EQ(text, expected);
    EXPECT_EQ(shown.page.count("source"), 1) << "only the good patch wrote the source";
    EXPECT_EQ(shown.page.host().quit(), 0);
}

TEST(CodeAnimationNodes, APatchKeepsCommentsAndOddIndentationAndWritesOnlyTheValues)
{
    // Everything a reprinting of the syntax tree would lose is in here: a line comment, a comment
    // between elements, uneven indentation and a run of three spaces inside the style.
    const QString source = QStringLiteral(R"tsx(import React from "react";
import {AbsoluteFill} from "@tesk/animation";

// A card with a title.
export default function Card() {
  return (
      <AbsoluteFill style={{background: "#000000"}}>
   {/* the title, oddly indented */}
         <h1 style={{color: "#00ff00",   fontSize: 40}}>Hello</h1>
    </AbsoluteFill>
  );
}
)tsx");
    PageSession page;
    ASSERT_TRUE(page.ready());
    ASSERT_TRUE(page.frame(tsxDocument(source), 0));
    const QList<QPair<QString, QString>> nodes = flatten(page.event("tree").value(QLatin1String("nodes")).toArray());
    // The comment between the elements is no node, so only the fill and the heading are listed.
    ASSERT_EQ(nodes.size(), 2);
    EXPECT_EQ(nodes[1], qMakePair(QStringLiteral("Card/AbsoluteFill:0/h1:0"), QStringLiteral("h1")));
    // One patch, three ways of writing: fontSize exists and has its value replaced in place, left
    // is new and joins the end of the style, and title is an attribute of the element and goes
    // after the style.
    page.action(command("patch", nodes[1].first,
        properties({{QStringLiteral("fontSize"), 50}, {QStringLiteral("left"), 10},
            {QStringLiteral("title"), QStringLiteral("Card title")}})));
    QString expected = source;
    // The three spaces before fontSize appear in both texts on purpose: only the values may
    // change, not the spacing around them.
    expected.replace(QLatin1String("<h1 style={{color: \"#00ff00\",   fontSize: 40}}>"),
        QLatin1String("<h1 style={{color: \"#00ff00\",   fontSize: 50, left: 10}} title=\"Card title\">"));
    EXPECT_EQ(page.event("source").value(QLatin1String("source")).toString(), expected);
    EXPECT_EQ(page.host().quit(), 0);
}

} // namespace
} // namespace tesk::test
