// The code-animation page built from codehost/page/, in the real host with the real headless
// browser, on the documents the editor makes.
#include "PageDocuments.h"
#include "PageSession.h"
#include "model/settings/CodeAnimation.h"

#include <QFile>
#include <gtest/gtest.h>

namespace tesk::test {
namespace {

// The margin of 60 over both other channels rejects greys, white and yellow but allows for
// shading: (200, 100, 90) passes, (200, 150, 90) does not.
bool reddish(const Colour& colour)
{
    return colour.alpha > 0 && colour.red > colour.green + 60 && colour.red > colour.blue + 60;
}

// Blue is not looked at, so cyan counts as well; pure red, blue and white fail because green must
// lead red by more than 20.
bool greenish(const Colour& colour)
{
    return colour.alpha > 0 && colour.green > colour.red + 20;
}

struct TemplateCase {
    const char* name;
    // A function rather than a finished document, so the document is made inside the running test
    // and not while the suite is being registered.
    std::function<QJsonObject()> document;
    // Both times are in the unit that PageSession::frame() takes and must be far enough apart for
    // the animation to have moved, because the test demands different pixels.
    qint64 early;
    qint64 late;
    // What the picture must show besides being non-empty.
    std::function<bool(const Colour&)> shows;
};

// Named in test lists by its row name.
void PrintTo(const TemplateCase& row, std::ostream* out)
{
    *out << row.name;
}

class EachTemplate : public ::testing::TestWithParam<TemplateCase> { };

// One page renders the same document twice, so the second picture also shows that a page can move
// on in time without a restart.
TEST_P(EachTemplate, RendersAVisiblePictureThatChangesWithTime)
{
    const TemplateCase& row = GetParam();
    PageSession page;
    ASSERT_TRUE(page.ready());
    const QJsonObject document = row.document();
    const std::optional<Frame> early = page.frame(document, row.early);
    // Without a frame the optional is empty, and the checks below dereference it; the assertion
    // ends the test before that.
    ASSERT_TRUE(early);
    const std::optional<Frame> late = page.frame(document, row.late);
    ASSERT_TRUE(late);
    EXPECT_GT(visiblePixels(*early), 100);
    EXPECT_GT(visiblePixels(*late), 100);
    EXPECT_NE(early->pixels, late->pixels) << "the pictures at two times differ";
    // Only the late picture must show the row's colour, since an element may still be fading or
    // moving in at the early time.
    EXPECT_GT(countPixels(*late, row.shows), 50);
    EXPECT_EQ(early->time, row.early);
    // Read after both frames, so an error reported during either of them is among the lines. A
    // picture alone would not prove that none came.
    const QList<QByteArray> lines = page.host().lines();
    for (const QByteArray& line : lines)
        EXPECT_FALSE(line.contains("\"error\"")) << line.constData();
    EXPECT_EQ(page.host().quit(), 0);
}

// The Text2D row looks for the template's default colour #87edc4, which is red 135 and green 237
// and so lies within its limits. The last lambda turns the row name into the test name, where
// GoogleTest allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(CodeAnimationPage, EachTemplate,
    ::testing::Values(TemplateCase{"Text2D", [] { return defaultCodeAnimation(); }, 200, 1500,
                          [](const Colour& c) { return c.alpha > 200 && c.green > 200 && c.red < 180; }},
        TemplateCase{"Scene3DSample", [] { return defaultScene3DAnimation(); }, 250, 1000, greenish},
        TemplateCase{"Scene3DWithModel", [] { return withModel(defaultScene3DAnimation()); }, 250, 1000, reddish},
        TemplateCase{"HtmlImport", htmlImport, 250, 1500, reddish}),
    [](const ::testing::TestParamInfo<TemplateCase>& info) { return std::string(info.param.name); });

// Reads the built page from disk, without a host. Anything the build puts ahead of the marker
// counts towards the 512 bytes and can push it out.
TEST(CodeAnimationPage, TheMarkerOfTheThumbnailViewportStandsInTheFirst512Bytes)
{
    QFile page(QStringLiteral(TESK_CODE_ANIMATION_PAGE));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(page.read(512).contains("tesk-thumbnail-viewport-v1"));
}

// One page goes through three kinds of failure in turn: source that does not parse, an import it
// cannot resolve, and a component that throws while rendering. Each error is collected before the
// next request, so a message cannot be credited to the wrong document.
TEST(CodeAnimationPage, CompileErrorsAndThrownErrorsAreReportedAndAGoodRevisionIsValidAgain)
{
    PageSession page;
    ASSERT_TRUE(page.ready());
    ASSERT_TRUE(page.frame(defaultCodeAnimation(), 1000));
    EXPECT_FALSE(page.event("valid").isEmpty());

    // The parameter list is never closed. request() is used here rather than frame(), as the reply
    // of interest is an event and not a picture.
    page.request(tsxDocument(QStringLiteral("export default function Broken( {\n  return <div/>;\n}\n")), 1000);
    const QJsonObject syntax = page.event("error");
    EXPECT_TRUE(syntax.value(QLatin1String("message")).toString().contains(QLatin1String("SyntaxError")))
        << syntax.value(QLatin1String("message")).toString().toStdString();

    // The source parses, so the error has to come from looking up the package, and it must quote
    // the name for the user to find it.
    page.request(
        tsxDocument(QStringLiteral("import pad from \"left-pad\";\nexport default () => <div>{pad}</div>;\n")), 1000);
    const QJsonObject unknown = page.event("error");
    EXPECT_TRUE(unknown.value(QLatin1String("message")).toString().contains(QLatin1String("\"left-pad\"")))
        << unknown.value(QLatin1String("message")).toString().toStdString();

    page.request(tsxDocument(QStringLiteral(
                     "export default function Thrower() {\n  throw new Error(\"boom in the component\");\n}\n")),
        1000);
    const QJsonObject thrown = page.event("error");
    // Compared whole: the text is the standard string form of an Error, its name, a colon and the
    // message, with nothing added by the page.
    EXPECT_EQ(thrown.value(QLatin1String("message")).toString(), QStringLiteral("Error: boom in the component"));

    const std::optional<Frame> good = page.frame(defaultCodeAnimation(), 1200);
    ASSERT_TRUE(good);
    EXPECT_FALSE(page.event("valid").isEmpty()) << "a good revision after the errors";
    EXPECT_GT(visiblePixels(*good), 100);
    EXPECT_EQ(page.host().quit(), 0);
}

TEST(CodeAnimationPage, MetadataMergesTheDefaultPropsWithTheDocumentsAndNamesTheComponent)
{
    PageSession page;
    ASSERT_TRUE(page.ready());
    QJsonObject document = defaultCodeAnimation();
    // Sets one of the template's props only. The title must come from here and the other three
    // from the component's defaults.
    document.insert(QStringLiteral("props"), QJsonObject{{QStringLiteral("title"), QStringLiteral("Hello")}});
    ASSERT_TRUE(page.frame(document, 1000));
    const QJsonObject metadata = page.event("metadata");
    EXPECT_EQ(metadata.value(QLatin1String("component")).toString(), QStringLiteral("Animation"));
    // Comparing whole objects also catches a prop that is missing or one too many, and a number
    // sent as a string.
    EXPECT_EQ(metadata.value(QLatin1String("props")).toObject(),
        (QJsonObject{{QStringLiteral("title"), QStringLiteral("Hello")},
            {QStringLiteral("subtitle"), QStringLiteral("Create with code")},
            {QStringLiteral("color"), QStringLiteral("#87edc4")}, {QStringLiteral("fontSize"), 120}}));
    EXPECT_EQ(page.host().quit(), 0);
}

// Fills the canvas with the colour it is given, so every pixel tells which props were drawn. The
// red and blue documents share this source and differ in their props alone.
const QString fullBox = QStringLiteral(R"tsx(import React from "react";
import {AbsoluteFill} from "@tesk/animation";
export default function Box({color}: {color: string}) {
  return <AbsoluteFill style={{background: color}} />;
}
)tsx");

TEST(CodeAnimationPage, ANewDocumentReplacesTheOldPictureAndUncoveredAreasStayTransparent)
{
    PageSession page;
    ASSERT_TRUE(page.ready());
    const std::optional<Frame> red
        = page.frame(tsxDocument(fullBox, QJsonObject{{QStringLiteral("color"), QStringLiteral("#ff0000")}}), 100);
    ASSERT_TRUE(red);
    EXPECT_EQ(countPixels(*red, reddish), red->width * red->height);
    const std::optional<Frame> blue
        = page.frame(tsxDocument(fullBox, QJsonObject{{QStringLiteral("color"), QStringLiteral("#0000ff")}}), 100);
    ASSERT_TRUE(blue);
    EXPECT_EQ(countPixels(*blue, [](const Colour& c) { return c.blue == 255 && c.red == 0 && c.alpha == 255; }),
        blue->width * blue->height);

    const std::optional<Frame> text = page.frame(defaultCodeAnimation(), 1500);
    ASSERT_TRUE(text);
    EXPECT_GT(visiblePixels(*text), 100);
    // The four corners of the 480 × 270 picture, whose last column and row are 479 and 269, and a
    // point near the left edge at half height. The frame before was opaque blue everywhere, so any
    // leftover of it would give alpha 255 here.
    for (const auto& [x, y] : {std::pair{0, 0}, {479, 0}, {0, 269}, {479, 269}, {20, 135}})
        EXPECT_EQ(colourAt(*text, x, y).alpha, 0) << "at " << x << ", " << y;
    EXPECT_EQ(page.host().quit(), 0);
}

// Red once the page has compiled its three.js part, green before.
const QString threeProbe = QStringLiteral(R"tsx(import React from "react";
import {AbsoluteFill} from "@tesk/animation";
export default function Probe() {
  const compiled = "teskThreePart" in globalThis;
  return <AbsoluteFill style={{background: compiled ? "#ff0000" : "#00ff00"}} />;
}
)tsx");

// The order is the test: the probe looks at a global of the page, which outlives a change of
// document. The first probe must therefore run after a 2D document but before the 3D one, and the
// second after it.
TEST(CodeAnimationPage, ThreeIsCompiledOnlyOnceADocumentUsesIt)
{
    PageSession page;
    ASSERT_TRUE(page.ready());
    const std::optional<Frame> text = page.frame(defaultCodeAnimation(), 500);
    ASSERT_TRUE(text);
    const std::optional<Frame> before = page.frame(tsxDocument(threeProbe), 0);
    ASSERT_TRUE(before);
    EXPECT_EQ(countPixels(*before, greenish), before->width * before->height) << "a 2D document loaded three";
    const std::optional<Frame> scene = page.frame(defaultScene3DAnimation(), 500);
    ASSERT_TRUE(scene);
    EXPECT_GT(countPixels(*scene, greenish), 50);
    const std::optional<Frame> after = page.frame(tsxDocument(threeProbe), 0);
    ASSERT_TRUE(after);
    EXPECT_EQ(countPixels(*after, reddish), after->width * after->height);
    for (const QByteArray& line : page.host().lines())
        EXPECT_FALSE(line.contains("\"error\"")) << line.constData();
    EXPECT_EQ(page.host().quit(), 0);
}

TEST(CodeAnimationPage, AThumbnailViewportDrawsTheWholeCanvasIntoTheSmallOne)
{
    // Four coloured quarters of a 480 × 270 canvas, drawn into a host of a fifth of its size.
    const QString quarters = QStringLiteral(R"tsx(import React from "react";
export default function Quarters() {
  const box = (left: number, top: number, background: string) => (
    <div style={{position: "absolute", left, top, width: 240, height: 135, background}} />
  );
  return <div>{box(0, 0, "#ff0000")}{box(240, 0, "#00ff00")}{box(0, 135, "#0000ff")}{box(240, 135, "#ffffff")}</div>;
}
)tsx");
    // 480 × 0.2 = 96 and 270 × 0.2 = 54, so the scaled canvas fills this host exactly.
    PageSession page(QSize(96, 54));
    ASSERT_TRUE(page.ready());
    const QJsonObject viewport{{QStringLiteral("width"), 480}, {QStringLiteral("height"), 270},
        {QStringLiteral("scaleX"), 0.2}, {QStringLiteral("scaleY"), 0.2}};
    const std::optional<Frame> small = page.frame(tsxDocument(quarters), 0, 4000, viewport);
    ASSERT_TRUE(small);
    // Compares exactly, which works because the points lie well inside the quarters, whose borders
    // fall at x = 240 × 0.2 = 48 and y = 135 × 0.2 = 27. The point (85, 45) stands for (425, 225)
    // on the canvas, in the white quarter.
    const auto is = [&](int x, int y, int red, int green, int blue) {
        const Colour colour = colourAt(*small, x, y);
        return colour.red == red && colour.green == green && colour.blue == blue && colour.alpha == 255;
    };
    EXPECT_TRUE(is(10, 10, 255, 0, 0));
    EXPECT_TRUE(is(85, 10, 0, 255, 0));
    EXPECT_TRUE(is(10, 45, 0, 0, 255));
    EXPECT_TRUE(is(85, 45, 255, 255, 255)) << "the far quarter of the whole canvas is in view";
    EXPECT_EQ(page.host().quit(), 0);
}

} // namespace
} // namespace tesk::test
