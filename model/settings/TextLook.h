#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPointF>
#include <QRgb>
#include <QString>

namespace tesk {

struct TextClip;

// A text clip's style at one moment, read once from its settings document over the text style
// defaults so that the text painters look no key up while they draw. Colours are 0xRRGGBB;
// a stored value of the wrong type reads as 0, false or empty, as the painters always took it.
// Whole-number choices (alignment, modes, art and bubble styles) stay the numbers stored, so a
// painter rounds them as it needs.
struct TextStyleLook {
    double fontSize = 0; // the document's "textFontSize", else the clip's own font size
    QString font;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QRgb color = 0;
    double spacing = 0;
    double lineSpacing = 0;
    double align = 0;
    bool blendEnabled = false;
    double opacity = 0;

    bool strokeEnabled = false;
    QRgb strokeColor = 0;
    double strokeOpacity = 0;
    double strokeSize = 0;

    bool backgroundEnabled = false;
    QRgb backgroundColor = 0;
    double backgroundOpacity = 0;
    double backgroundRadius = 0;
    double backgroundWidth = 0;
    double backgroundHeight = 0;
    double backgroundX = 0;
    double backgroundY = 0;

    bool glowEnabled = false;
    double glowMode = 0;
    QRgb glowColor = 0;
    double glowStrength = 0;
    double glowRange = 0;

    bool shadowEnabled = false;
    QRgb shadowColor = 0;
    double shadowOpacity = 0;
    double shadowBlur = 0;
    double shadowDistance = 0;
    double shadowAngle = 0;

    double artStyle = 0;
    QRgb artColor = 0;

    double bubbleType = 0;
    QRgb bubbleAccentColor = 0;
    double bubbleTail = 0;
    double bubbleOutline = 0;

    bool bendEnabled = false;
    double bendMode = 0;
    double bendAmount = 0;

    bool operator==(const TextStyleLook&) const = default;
};

size_t qHash(const TextStyleLook& look, size_t seed = 0);

// The style of a text clip whose (evaluated) visual settings are `visual` and whose own font size
// is `fontSize`.
TextStyleLook textStyleLook(const QJsonObject& visual, double fontSize);

// A graphic clip's fill, outline, rounding, shadow and opacity at one moment, read like the
// text style over the graphic style defaults.
struct GraphicStyleLook {
    double width = 0;
    double height = 0;
    double opacity = 0;
    bool fillEnabled = false;
    QRgb fillColor = 0;
    double fillOpacity = 0;
    bool strokeEnabled = false;
    double strokeStyle = 0;
    QRgb strokeColor = 0;
    double strokeSize = 0;
    double strokeOpacity = 0;
    bool roundEnabled = false;
    double roundRadius = 0;
    bool shadowEnabled = false;
    QRgb shadowColor = 0;
    double shadowDistance = 0;
    double shadowAngle = 0;
    double shadowOpacity = 0;

    bool operator==(const GraphicStyleLook&) const = default;
};

size_t qHash(const GraphicStyleLook& look, size_t seed = 0);

GraphicStyleLook graphicStyleLook(const QJsonObject& visual);

// The field of a style look (text or graphic) a style key of its kind sets; all null for a key
// the look does not hold. Only the text style has a text field, its font.
template <typename Look> struct StyleField {
    double Look::*number = nullptr;
    QRgb Look::*colour = nullptr;
    bool Look::*flag = nullptr;
    QString Look::*text = nullptr;

    bool isNull() const { return !number && !colour && !flag && !text; }
};

using TextStyleField = StyleField<TextStyleLook>;
using GraphicStyleField = StyleField<GraphicStyleLook>;

TextStyleField textStyleField(const QString& key);
GraphicStyleField graphicStyleField(const QString& key);

// Sets the field to a stored value, read as the painters always took it: a value of another type
// reads as 0, false or empty.
template <typename Look> void setStyleValue(Look& look, const StyleField<Look>& field, const QJsonValue& value);
extern template void setStyleValue(TextStyleLook&, const TextStyleField&, const QJsonValue&);
extern template void setStyleValue(GraphicStyleLook&, const GraphicStyleField&, const QJsonValue&);

// The shape a graphic clip draws, from the "graphic" object of its subtitle document.
struct GraphicShape {
    // "circle", "rectangle", "line", "triangle", "diamond", "trapezoid", "arrow", "sticker";
    // any other kind draws the polygon `points`.
    QString kind;
    // A sticker's file as stored (the painter opens only a regular local file).
    QString stickerPath;
    bool animated = false;
    // The custom polygon's corners, 0…1 of the shape box (a missing coordinate reads as 0).
    QList<QPointF> points;

    bool operator==(const GraphicShape&) const = default;
};

size_t qHash(const GraphicShape& shape, size_t seed = 0);

GraphicShape graphicShape(const QJsonObject& graphic);

// Everything the text and graphic painters read of a text clip at one moment: the text style
// for a text or subtitle, the graphic style and shape for a graphic.
struct TextLook {
    bool graphic = false;
    TextStyleLook style;
    GraphicStyleLook graphicStyle;
    GraphicShape shape;
    // The layer's opacity at the moment, 0…1 (`textLayerOpacity`): the text motion's fade travels
    // here, never in the settings document.
    double opacity = 1.0;

    bool operator==(const TextLook&) const = default;
};

// The look of `clip` as its transform holds it, without a text motion's fade (moments come from
// `TextLayerMotion`).
TextLook textLook(const TextClip& clip);

// The opacity of a text layer, 0…1: its text motion's fade (`evaluateTextMotion`, 1 without
// motion), times the layer opacity in percent its clip effects leave where it has any (`effects`);
// its own opacity and blending are the text style's.
double textLayerOpacity(double fade, bool effects, double opacity);

// The same for a text layer whose evaluated visual settings are `visual` and whose text motion
// gives `fade` at the moment.
double textLayerOpacity(const QJsonObject& visual, double fade);

// A settings document that reads back as `look`'s drawn style: every field of the style of its
// kind under its key (the text style, or the graphic style), for readers of documents at the
// edge, such as a caption picture's address.
QJsonObject textStyleDocument(const TextLook& look);

// The "graphic" object that `graphicShape` reads back as `shape`.
QJsonObject graphicShapeDocument(const GraphicShape& shape);

} // namespace tesk
