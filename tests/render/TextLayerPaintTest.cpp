#include "model/LayerLook.h"
#include "model/TextLayerMotion.h"
#include "model/settings/Keyframes.h"
#include "model/settings/TextMotion.h"
#include "render/TextRenderer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

QJsonArray keys(std::initializer_list<std::pair<qint64, QJsonValue>> entries)
{
    QJsonArray list;
    for (const auto& [time, value] : entries)
        list.append(QJsonObject{{QStringLiteral("time"), time}, {QStringLiteral("value"), value}});
    return list;
}

// The canvas the evaluated settings of `clip` at `time` paint: the look read from the document
// evaluated there, at the evaluated placement.
QImage paintedFromTheDocument(const TextClip& clip, qint64 time, QSize size)
{
    TextClip evaluated = clip;
    evaluated.transform = evaluatedTransform(clip.transform, time, size.width(), size.height());
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    TextLayerCache cache;
    LayerLook look = layerLook(evaluated);
    // The text motion's fade is the motion's answer, not a value of the evaluated settings.
    ClipTransform moved = clip.transform;
    look.text.opacity
        = textLayerOpacity(evaluated.transform.visual, evaluateTextMotion(moved, time, size.width(), size.height()));
    paintTextLayer(painter, evaluated, look, evaluated.transform, time, size, &cache);
    return canvas;
}

struct PaintCase {
    const char* name;
    QJsonObject visual;
    bool graphic = false;
};

// A keyed text or graphic, painted frame by frame from the motion prepared once (as the bake and
// the monitor's text frames draw it), gives the pixels its settings evaluated at each frame give.
TEST(TextLayerPaint, AKeyedTextPaintsEachFrameAsItsEvaluatedSettingsDo)
{
    const QSize size(320, 180);
    const PaintCase cases[] = {
        {"keyed style and opacity",
            {{"keys",
                QJsonObject{{"textColor", keys({{200, 0xFF0000}, {800, 0x00FF00}})},
                    {"textFontSize", keys({{200, 120}, {800, 240}})}, {"textAlign", keys({{0, 0}, {500, 2}})},
                    {"textOpacity", keys({{200, 30}, {800, 100}})}}}}},
        {"keyed background and placement",
            {{"textBackgroundEnabled", true}, {"textBackgroundColor", 0x3050A0},
                {"keys",
                    QJsonObject{{"textBackgroundOpacity", keys({{200, 10}, {800, 90}})},
                        {"textBackgroundX", keys({{200, -100}, {800, 100}})}, {"x", keys({{0, -60}, {1000, 60}})},
                        {"rotation", keys({{0, 0}, {1000, 20}})}}}}},
        {"an entrance and a loop over a followed object",
            {{"textAnimations",
                 QJsonObject{{"in", QJsonObject{{"type", 2}, {"duration", 600}, {"offset", 0}, {"end", 1000}}},
                     {"loop", QJsonObject{{"type", 1}, {"duration", 500}, {"offset", 0}, {"end", 1000}}}}},
                {"textTrackingEnabled", true},
                {"textTrackData",
                    QJsonObject{{"samples", QJsonArray{QJsonArray{0, 0, 0, 1}, QJsonArray{1000, 40, -30, 1.4}}},
                        {"scale", true}, {"distance", false}}}}},
        {"a graphic keyed in size and fill, faded by a clip effect",
            {{"clipEffects", QJsonArray{QJsonObject{{"id", "a"}, {"type", 0}, {"start", 0}, {"end", 800}}}},
                {"keys",
                    QJsonObject{{"textShapeWidth", keys({{0, 40}, {1000, 120}})},
                        {"textShapeFillColor", keys({{0, 0xFFFFFF}, {1000, 0x0000FF}})},
                        {"y", keys({{0, -40}, {1000, 40}})}}}},
            true},
    };
    for (const PaintCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextClip clip;
        clip.id = QStringLiteral("t");
        clip.text = QStringLiteral("Tesk");
        clip.fontSize = 30;
        clip.durationMs = 1000;
        clip.transform.visual = c.visual;
        if (c.graphic)
            clip.subtitle.insert(QStringLiteral("graphic"), QJsonObject{{QStringLiteral("kind"), "rectangle"}});
        // Qt's first rasterising of a font at a size can differ by a level from the later ones:
        // both sides draw after one warm-up.
        paintedFromTheDocument(clip, 0, size);
        const TextLayerMotion motion(clip);
        TextLayerCache cache;
        QList<QImage> frames;
        for (const qint64 t : {0, 100, 200, 450, 500, 700, 999}) {
            const QImage expected = paintedFromTheDocument(clip, t, size);
            QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::black);
            {
                QPainter painter(&canvas);
                const TextMoment moment = motion.at(t, size.width(), size.height());
                paintTextLayer(painter, clip, moment.look, moment.transform, t, size, &cache);
            }
            EXPECT_EQ(canvas, expected) << "at " << t;
            frames.append(canvas);
        }
        EXPECT_NE(frames.first(), frames.last()) << "the settings move the layer";
    }
}

// The one-moment painter prepares the motion itself and paints what the prepared motion does.
TEST(TextLayerPaint, OneMomentPaintsAsThePreparedMotionDoes)
{
    const QSize size(160, 90);
    TextClip clip;
    clip.text = QStringLiteral("Tesk");
    clip.fontSize = 24;
    clip.durationMs = 1000;
    clip.transform.visual = {{"keys", QJsonObject{{"textColor", keys({{0, 0xFF0000}, {1000, 0x0000FF}})}}}};
    QImage alone(size, QImage::Format_ARGB32_Premultiplied);
    alone.fill(Qt::black);
    {
        QPainter painter(&alone);
        paintTextLayer(painter, clip, 400, size);
    }
    EXPECT_EQ(alone, paintedFromTheDocument(clip, 400, size));
}

} // namespace
