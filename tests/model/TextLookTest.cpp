#include "model/settings/TextLook.h"
#include "model/Project.h"
#include "model/settings/GraphicStyle.h"
#include "model/settings/TextStyle.h"

#include <QJsonArray>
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
    if (fallback.isBool())
        return !fallback.toBool();
    if (fallback.isString())
        return QStringLiteral("Serif");
    return fallback.toDouble() + 1;
}

// Every stored key reaches the look and its hash: a key the builder forgot would draw the
// default and hand back another style's cached raster.
TEST(TextLook, EveryTextStyleKeyChangesTheLookAndItsHash)
{
    const TextStyleLook base = textStyleLook({}, 56);
    const QJsonObject defaults = textStyleDefaults();
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        const TextStyleLook look = textStyleLook(QJsonObject{{it.key(), changed(it.value())}}, 56);
        EXPECT_NE(look, base) << it.key().toStdString();
        EXPECT_NE(qHash(look), qHash(base)) << it.key().toStdString();
    }
    EXPECT_EQ(textStyleLook(defaults, 56), base);
    EXPECT_EQ(qHash(textStyleLook(defaults, 56)), qHash(base));
}

TEST(TextLook, EveryGraphicStyleKeyChangesTheLookAndItsHash)
{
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

    TextClip text = graphic;
    text.subtitle = {};
    const TextLook styled = textLook(text);
    EXPECT_FALSE(styled.graphic);
    EXPECT_FALSE(styled.style.bold);
    EXPECT_DOUBLE_EQ(styled.style.fontSize, 40);
    EXPECT_EQ(styled.shape, GraphicShape{});

    EXPECT_NE(qHash(graphicShape(QJsonObject{{"points", QJsonArray{QJsonArray{0.5, 0.25}}}})),
        qHash(graphicShape(QJsonObject{{"points", QJsonArray{QJsonArray{0.25, 0.5}}}})));
}

struct OpacityCase {
    const char* name;
    QJsonObject visual;
    double opacity;
};

TEST(TextLook, TheLayerOpacityIsTheMotionFadeTimesTheClipEffectsOpacity)
{
    const OpacityCase cases[] = {
        {"nothing fades", {}, 1.0},
        {"text motion alone", {{"textAnimationOpacity", 0.4}}, 0.4},
        {"its own opacity is the style's, not the layer's", {{"opacity", 50}}, 1.0},
        {"clip effects leave their opacity", {{"clipEffects", QJsonArray{}}, {"opacity", 50}}, 0.5},
        {"both", {{"textAnimationOpacity", 0.8}, {"clipEffects", QJsonArray{}}, {"opacity", 25}}, 0.2},
        {"clip effects at the default opacity", {{"clipEffects", QJsonArray{}}}, 1.0},
    };
    for (const OpacityCase& row : cases) {
        EXPECT_DOUBLE_EQ(textLayerOpacity(row.visual), row.opacity) << row.name;
        TextClip clip;
        clip.transform.visual = row.visual;
        EXPECT_DOUBLE_EQ(textLook(clip).opacity, row.opacity) << row.name;
    }
}

} // namespace
} // namespace tesk
