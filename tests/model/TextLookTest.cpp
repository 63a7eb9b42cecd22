/*
 * Checks how a clip's stored JSON settings become the typed look that the painters draw from, and
 * how a look is written back as documents. textLook picks between a text style and a graphic's
 * shape and style, relying on textStyleLook, graphicStyleLook and graphicShape for the parts.
 * Since looks and their hashes identify cached pictures, two tests walk the default documents and
 * change one key at a time to prove that each reaches both. The last test closes the circle from
 * look to document and back.
 */
#include "model/settings/TextLook.h"
#include "model/Project.h"
#include "model/settings/GraphicStyle.h"
#include "model/settings/TextStyle.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace tesk {
namespace {

TEST(TextLook, MissingKeysTakeTheTextDefaultsAndOtherTypesReadAsZero)
{
    const TextStyleLook plain = textStyleLook({}, 30);
    EXPECT_DOUBLE_EQ(plain.fontSize, 30) << "the clip's own size without a stored one";
    EXPECT_TRUE(plain.bold);
    EXPECT_TRUE(plain.strokeEnabled);
    EXPECT_EQ(plain.color, 0xFFFFFFu);
    EXPECT_DOUBLE_EQ(plain.strokeSize, 2);
    EXPECT_DOUBLE_EQ(plain.align, 1);
    EXPECT_DOUBLE_EQ(plain.backgroundOpacity, 60);
    EXPECT_DOUBLE_EQ(plain.shadowAngle, 45);
    EXPECT_TRUE(plain.font.isEmpty());

    // A missing key and a key of the wrong type differ: the first takes the default, the second
    // reads as zero or off. The colour 0x1FF0000 has a bit above the 24 used, which is cut off to
    // leave 0xFF0000.
    const TextStyleLook stored
        = textStyleLook(QJsonObject{{"textFontSize", 90}, {"textBold", "yes"}, {"textSpacing", "wide"},
                            {"textColor", 0x1FF0000}, {"textFont", "Serif"}, {"opacity", 20}},
            30);
    EXPECT_DOUBLE_EQ(stored.fontSize, 90) << "the stored size wins over the clip's";
    EXPECT_FALSE(stored.bold) << "a switch of another type reads as off";
    EXPECT_DOUBLE_EQ(stored.spacing, 0) << "a number of another type reads as 0";
    EXPECT_EQ(stored.color, 0xFF0000u) << "a colour keeps its 24 bits";
    EXPECT_EQ(stored.font, QStringLiteral("Serif"));
}

// A value other than the default for `key`: the opposite switch, a text, or the number plus one.
QJsonValue changed(const QJsonValue& fallback)
{
    // Switches go first because a number stored in a switch reads as off, which would look
    // unchanged for one that is off by default.
    if (fallback.isBool())
        return !fallback.toBool();
    if (fallback.isString())
        return QStringLiteral("Serif");
    // Works for colours too: white, 0xFFFFFF, becomes 0x1000000, whose low 24 bits are 0, so it
    // reads as black and still differs.
    return fallback.toDouble() + 1;
}

// Every stored key reaches the look and its hash: a key the builder forgot would draw the
// default and hand back another style's cached raster.
TEST(TextLook, EveryTextStyleKeyChangesTheLookAndItsHash)
{
    // The size passed in stands in for a missing font size. It has to be 56, or the default
    // document compared at the end could give another size than this base.
    const TextStyleLook base = textStyleLook({}, 56);
    const QJsonObject defaults = textStyleDefaults();
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        // Stores a single key, so every other field keeps its default and a difference can come
        // from that key alone.
        const TextStyleLook look = textStyleLook(QJsonObject{{it.key(), changed(it.value())}}, 56);
        EXPECT_NE(look, base) << it.key().toStdString();
        // Different looks may share a hash by chance, so a failure here means either a field left
        // out of the hash or a collision.
        EXPECT_NE(qHash(look), qHash(base)) << it.key().toStdString();
    }
    // Writing every default out must equal storing nothing; otherwise saving a clip untouched
    // would change its look.
    EXPECT_EQ(textStyleLook(defaults, 56), base);
    EXPECT_EQ(qHash(textStyleLook(defaults, 56)), qHash(base));
}

TEST(TextLook, EveryGraphicStyleKeyChangesTheLookAndItsHash)
{
    // A graphic has its own width and height, so unlike a text it takes no size from the clip.
    const GraphicStyleLook base = graphicStyleLook({});
    EXPECT_DOUBLE_EQ(base.width, 320);
    EXPECT_DOUBLE_EQ(base.height, 240);
    EXPECT_TRUE(base.fillEnabled);
    EXPECT_EQ(base.fillColor, 0xFFFFFFu);
    const QJsonObject defaults = graphicStyleDefaults();
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        const GraphicStyleLook look = graphicStyleLook(QJsonObject{{it.key(), changed(it.value())}});
        EXPECT_NE(look, base) << it.key().toStdString();
        EXPECT_NE(qHash(look), qHash(base)) << it.key().toStdString();
    }
}

TEST(TextLook, GraphicClipsReadTheirShapeAndTextClipsTheirStyle)
{
    TextClip graphic;
    graphic.fontSize = 40;
    graphic.subtitle.insert(QStringLiteral("graphic"),
        QJsonObject{{"kind", "custom"}, {"animated", true}, {"path", "/tmp/a.png"},
            {"points", QJsonArray{QJsonArray{0.5, 0.25}, QJsonArray{1}, QJsonArray{}}}});
    graphic.transform.visual = QJsonObject{{"textShapeWidth", 100}, {"textBold", false}};
    const TextLook shape = textLook(graphic);
    ASSERT_TRUE(shape.graphic);
    EXPECT_DOUBLE_EQ(shape.graphicStyle.width, 100);
    EXPECT_EQ(shape.shape.kind, QStringLiteral("custom"));
    EXPECT_EQ(shape.shape.stickerPath, QStringLiteral("/tmp/a.png"));
    EXPECT_TRUE(shape.shape.animated);
    EXPECT_EQ(shape.shape.points, (QList<QPointF>{{0.5, 0.25}, {1, 0}, {0, 0}})) << "a missing coordinate reads as 0";
    EXPECT_EQ(shape.style, TextStyleLook{}) << "a graphic carries no text style";

    // The settings stay the same and just the subtitle is cleared. The text now picks up the
    // stored `textBold` and the clip's size of 40, which shows that the subtitle decides the kind
    // and the settings do not.
    TextClip text = graphic;
    text.subtitle = {};
    const TextLook styled = textLook(text);
    EXPECT_FALSE(styled.graphic);
    EXPECT_FALSE(styled.style.bold);
    EXPECT_DOUBLE_EQ(styled.style.fontSize, 40);
    EXPECT_EQ(styled.shape, GraphicShape{});

    // The same two numbers swapped are another point, so the hash must depend on their order;
    // adding or XORing the coordinates would make them collide.
    EXPECT_NE(qHash(graphicShape(QJsonObject{{"points", QJsonArray{QJsonArray{0.5, 0.25}}}})),
        qHash(graphicShape(QJsonObject{{"points", QJsonArray{QJsonArray{0.25, 0.5}}}})));
}

// `fade` and `opacity` run from 0 to 1, while the opacity inside `visual` is a percentage.
struct OpacityCase {
    const char* name;
    QJsonObject visual;
    double fade;
    double opacity;
};

TEST(TextLook, TheLayerOpacityIsTheMotionFadeTimesTheClipEffectsOpacity)
{
    // The stored opacity counts for the layer as soon as a "clipEffects" key exists, even with an
    // empty array: 25 percent times a fade of 0.8 gives 0.2. Without that key the style applies
    // it, and counting it here as well would fade the text twice.
    const OpacityCase cases[] = {
        {"nothing fades", {}, 1.0, 1.0},
        {"text motion alone", {}, 0.4, 0.4},
        {"its own opacity is the style's, not the layer's", {{"opacity", 50}}, 1.0, 1.0},
        {"clip effects leave their opacity", {{"clipEffects", QJsonArray{}}, {"opacity", 50}}, 1.0, 0.5},
        {"both", {{"clipEffects", QJsonArray{}}, {"opacity", 25}}, 0.8, 0.2},
        {"clip effects at the default opacity", {{"clipEffects", QJsonArray{}}}, 1.0, 1.0},
    };
    for (const OpacityCase& row : cases) {
        EXPECT_DOUBLE_EQ(textLayerOpacity(row.visual, row.fade), row.opacity) << row.name;
        if (row.fade != 1.0)
            continue;
        // A stored clip has no fade of its own: its moments bring it.
        TextClip clip;
        clip.transform.visual = row.visual;
        EXPECT_DOUBLE_EQ(textLook(clip).opacity, row.opacity) << row.name;
    }
}

// The documents written from a look read back as the look: what a caption picture's address
// carries draws what the look holds.
TEST(TextLook, WrittenDocumentsReadBackAsTheLook)
{
    const QJsonObject text{{"textColor", 0xFE8040}, {"textFont", "Serif"}, {"textBold", true}, {"textSpacing", 12.5},
        {"textStrokeEnabled", true}, {"textStrokeColor", 0x010203}, {"textBubbleType", 7}, {"textFontSize", 61.25}};
    // The last row holds wrong types, so its look has black text and bold off. The written
    // document must carry those resolved values and not the raw ones.
    const QJsonObject rows[] = {{}, text, {{"textColor", "red"}, {"textBold", 1}}};
    for (const QJsonObject& visual : rows) {
        TextClip clip;
        clip.fontSize = 44;
        clip.transform.visual = visual;
        const TextLook look = textLook(clip);
        const QJsonObject written = textStyleDocument(look);
        // The size passed in, 3, differs from the clip's 44. A match therefore proves that the
        // document carries the size, even in the first row, where it came from the clip and not
        // from the settings.
        EXPECT_EQ(textStyleLook(written, 3), look.style) << QJsonDocument(visual).toJson().constData();
        EXPECT_FALSE(written.contains("textShapeWidth")) << "a text's document holds the text style alone";
    }
    EXPECT_EQ(textStyleLook(textStyleDocument(TextLook{}), 44).fontSize, 0) << "the look's size, not the clip's";

    TextClip graphic;
    graphic.transform.visual = {{"textShapeWidth", 410.5}, {"textShapeFillColor", 0x00FF7F},
        {"textShapeRoundEnabled", true}, {"textShapeStrokeStyle", 2}};
    // Sets every shape field to something other than its empty value, so one lost on the way out
    // or back would show.
    const QJsonObject shape{{"kind", "custom"}, {"path", "/stickers/a.png"}, {"animated", true},
        {"points", QJsonArray{QJsonArray{0.1, 0.2}, QJsonArray{0.9, 0.5}, QJsonArray{0.3, 1}}}};
    graphic.subtitle.insert("graphic", shape);
    const TextLook look = textLook(graphic);
    ASSERT_TRUE(look.graphic);
    const QJsonObject written = textStyleDocument(look);
    EXPECT_EQ(graphicStyleLook(written), look.graphicStyle);
    EXPECT_EQ(written.value("textShapeWidth").toDouble(), 410.5);
    EXPECT_FALSE(written.contains("textColor")) << "a graphic's document holds the graphic style alone";
    // The shape travels in a document of its own, apart from the style, so both are needed to
    // restore a graphic.
    EXPECT_EQ(graphicShape(graphicShapeDocument(look.shape)), look.shape);
    // Guards the comparison above, which would also hold if the points had been lost when the clip
    // was first read.
    EXPECT_EQ(look.shape.points.size(), 3);
}

} // namespace
} // namespace tesk
