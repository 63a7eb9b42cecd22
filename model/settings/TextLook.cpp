/*
 * Turns the JSON settings documents of text and graphic clips into plain look structs, and writes
 * such looks back as documents. Lists pair a document key with a member pointer, and the readers,
 * the writers and the field lookups walk the same lists, so a key added to one list reaches them
 * together. The text font is the exception: no list holds strings, so it is handled by name
 * wherever it is needed. textLook chooses the text or the graphic side and adds the layer's
 * opacity. The qHash functions name their fields by hand and have to be extended along with the
 * structs.
 */
#include "model/settings/TextLook.h"

#include "model/Project.h"
#include "model/settings/GraphicStyle.h"
#include "model/settings/JsonChecks.h"
#include "model/settings/Schema.h"
#include "model/settings/TextStyle.h"

#include <QHashFunctions>
#include <QJsonArray>

namespace tesk {

namespace {

// Where each style key lives in its look: the one list the builders and the keyframes share.
const std::pair<const char*, double TextStyleLook::*> kTextNumbers[]
    = {{"textFontSize", &TextStyleLook::fontSize}, {"textSpacing", &TextStyleLook::spacing},
        {"textLineSpacing", &TextStyleLook::lineSpacing}, {"textAlign", &TextStyleLook::align},
        {"textOpacity", &TextStyleLook::opacity}, {"textStrokeOpacity", &TextStyleLook::strokeOpacity},
        {"textStrokeSize", &TextStyleLook::strokeSize}, {"textBackgroundOpacity", &TextStyleLook::backgroundOpacity},
        {"textBackgroundRadius", &TextStyleLook::backgroundRadius},
        {"textBackgroundWidth", &TextStyleLook::backgroundWidth},
        {"textBackgroundHeight", &TextStyleLook::backgroundHeight}, {"textBackgroundX", &TextStyleLook::backgroundX},
        {"textBackgroundY", &TextStyleLook::backgroundY}, {"textGlowMode", &TextStyleLook::glowMode},
        {"textGlowStrength", &TextStyleLook::glowStrength}, {"textGlowRange", &TextStyleLook::glowRange},
        {"textShadowOpacity", &TextStyleLook::shadowOpacity}, {"textShadowBlur", &TextStyleLook::shadowBlur},
        {"textShadowDistance", &TextStyleLook::shadowDistance}, {"textShadowAngle", &TextStyleLook::shadowAngle},
        {"textArtStyle", &TextStyleLook::artStyle}, {"textBubbleType", &TextStyleLook::bubbleType},
        {"textBubbleTail", &TextStyleLook::bubbleTail}, {"textBubbleOutline", &TextStyleLook::bubbleOutline},
        {"textBendMode", &TextStyleLook::bendMode}, {"textBendAmount", &TextStyleLook::bendAmount}};
// Colours are stored in a document as plain numbers, so they need their own list to pass through
// settings::colourValue on the way in.
const std::pair<const char*, QRgb TextStyleLook::*> kTextColours[] = {{"textColor", &TextStyleLook::color},
    {"textStrokeColor", &TextStyleLook::strokeColor}, {"textBackgroundColor", &TextStyleLook::backgroundColor},
    {"textGlowColor", &TextStyleLook::glowColor}, {"textShadowColor", &TextStyleLook::shadowColor},
    {"textArtColor", &TextStyleLook::artColor}, {"textBubbleAccentColor", &TextStyleLook::bubbleAccentColor}};
const std::pair<const char*, bool TextStyleLook::*> kTextFlags[] = {{"textBold", &TextStyleLook::bold},
    {"textItalic", &TextStyleLook::italic}, {"textUnderline", &TextStyleLook::underline},
    {"textBlendEnabled", &TextStyleLook::blendEnabled}, {"textStrokeEnabled", &TextStyleLook::strokeEnabled},
    {"textBackgroundEnabled", &TextStyleLook::backgroundEnabled}, {"textGlowEnabled", &TextStyleLook::glowEnabled},
    {"textShadowEnabled", &TextStyleLook::shadowEnabled}, {"textBendEnabled", &TextStyleLook::bendEnabled}};

const std::pair<const char*, double GraphicStyleLook::*> kGraphicNumbers[] = {
    {"textShapeWidth", &GraphicStyleLook::width}, {"textShapeHeight", &GraphicStyleLook::height},
    {"textShapeOpacity", &GraphicStyleLook::opacity}, {"textShapeFillOpacity", &GraphicStyleLook::fillOpacity},
    {"textShapeStrokeStyle", &GraphicStyleLook::strokeStyle}, {"textShapeStrokeSize", &GraphicStyleLook::strokeSize},
    {"textShapeStrokeOpacity", &GraphicStyleLook::strokeOpacity},
    {"textShapeRoundRadius", &GraphicStyleLook::roundRadius},
    {"textShapeShadowDistance", &GraphicStyleLook::shadowDistance},
    {"textShapeShadowAngle", &GraphicStyleLook::shadowAngle},
    {"textShapeShadowOpacity", &GraphicStyleLook::shadowOpacity}};
const std::pair<const char*, QRgb GraphicStyleLook::*> kGraphicColours[]
    = {{"textShapeFillColor", &GraphicStyleLook::fillColor}, {"textShapeStrokeColor", &GraphicStyleLook::strokeColor},
        {"textShapeShadowColor", &GraphicStyleLook::shadowColor}};
const std::pair<const char*, bool GraphicStyleLook::*> kGraphicFlags[]
    = {{"textShapeFillEnabled", &GraphicStyleLook::fillEnabled},
        {"textShapeStrokeEnabled", &GraphicStyleLook::strokeEnabled},
        {"textShapeRoundEnabled", &GraphicStyleLook::roundEnabled},
        {"textShapeShadowEnabled", &GraphicStyleLook::shadowEnabled}};

// The document's value of `key`, else the family schema's default.
class StyleReader {
public:
    // Both arguments are kept by reference and not copied, so they must outlive the reader; the
    // builders use it as a local for one read.
    StyleReader(const QJsonObject& visual, const settings::SettingTable& table)
        : m_visual(visual)
        , m_table(table)
    {
    }

    // The default stands in for an absent key only. A key that is present with a wrong type keeps
    // its own value, so "textBold" stored as a string reads as false even where the schema default
    // is true.
    QJsonValue value(QLatin1String key) const
    {
        const auto it = m_visual.constFind(key);
        // The result of find is dereferenced directly, so a key put in one of the lists above
        // needs an entry in the schema table of its family as well.
        return it != m_visual.constEnd() ? it.value() : m_table.find(key)->fallback;
    }
    double number(const char* key) const { return value(QLatin1String(key)).toDouble(0); }
    bool flag(const char* key) const { return value(QLatin1String(key)).toBool(false); }
    // A double holds every 32-bit colour exactly, so reading the colour through number loses
    // nothing.
    QRgb colour(const char* key) const { return settings::colourValue(number(key)); }

private:
    const QJsonObject& m_visual;
    const settings::SettingTable& m_table;
};

// The member one of a look's lists gives `key`, or null.
template <typename Member, size_t N>
Member memberOf(const QString& key, const std::pair<const char*, Member> (&list)[N])
{
    // A plain scan suffices for lists this short. The member type is deduced from the list, so one
    // template serves numbers, colours and switches.
    for (const auto& [name, member] : list) {
        if (key == QLatin1String(name))
            return member;
    }
    // A null member pointer differs from a pointer to a struct's first member, so fontSize, which
    // comes first in its look, is still told apart from "not found".
    return nullptr;
}

// A look's numbers, colours and switches read from a document over its table's defaults.
template <typename Look, size_t A, size_t B, size_t C>
void readStyle(Look& look, const StyleReader& r, const std::pair<const char*, double Look::*> (&numbers)[A],
    const std::pair<const char*, QRgb Look::*> (&colours)[B], const std::pair<const char*, bool Look::*> (&flags)[C])
{
    for (const auto& [name, member] : numbers)
        look.*member = r.number(name);
    for (const auto& [name, member] : colours)
        look.*member = r.colour(name);
    for (const auto& [name, member] : flags)
        look.*member = r.flag(name);
}

// A look's numbers, colours and switches written under their keys, each read back as it is.
template <typename Look, size_t A, size_t B, size_t C>
void writeStyle(QJsonObject& document, const Look& look, const std::pair<const char*, double Look::*> (&numbers)[A],
    const std::pair<const char*, QRgb Look::*> (&colours)[B], const std::pair<const char*, bool Look::*> (&flags)[C])
{
    for (const auto& [name, member] : numbers)
        document.insert(QLatin1String(name), look.*member);
    // The cast picks the integer form of a JSON value, since an unsigned QRgb matches no
    // constructor exactly, and it keeps colours with the top bit set positive.
    for (const auto& [name, member] : colours)
        document.insert(QLatin1String(name), qint64(look.*member));
    // Switches stay JSON booleans: toBool gives its fallback for a number, so a switch written as
    // 1 would read back as false.
    for (const auto& [name, member] : flags)
        document.insert(QLatin1String(name), look.*member);
}

} // namespace

TextStyleField textStyleField(const QString& key)
{
    // The order follows the members of StyleField: number, colour, flag, text. A key stands in one
    // list at most, so "textGlowColor" sets colour alone and an unknown key leaves the four
    // pointers null.
    return {memberOf(key, kTextNumbers), memberOf(key, kTextColours), memberOf(key, kTextFlags),
        key == QLatin1String("textFont") ? &TextStyleLook::font : nullptr};
}

// Sets the one member the field points to; a null field changes nothing. Schema defaults play no
// part here, so an undefined value gives 0, false or an empty string, unlike an absent key in the
// builders.
template <typename Look> void setStyleValue(Look& look, const StyleField<Look>& field, const QJsonValue& value)
{
    if (field.number)
        look.*field.number = value.toDouble(0);
    else if (field.colour)
        look.*field.colour = settings::colourValue(value.toDouble(0));
    else if (field.flag)
        look.*field.flag = value.toBool(false);
    else if (field.text)
        look.*field.text = value.toString();
}

// The template's body is in this source file and the header declares these two instantiations
// extern, so a further look type needs a line here and one there.
template void setStyleValue(TextStyleLook&, const TextStyleField&, const QJsonValue&);
template void setStyleValue(GraphicStyleLook&, const GraphicStyleField&, const QJsonValue&);

TextStyleLook textStyleLook(const QJsonObject& visual, double fontSize)
{
    const StyleReader r(visual, settings::textStyleSchema());
    TextStyleLook look;
    readStyle(look, r, kTextNumbers, kTextColours, kTextFlags);
    look.font = r.value(QLatin1String("textFont")).toString();
    // The clip's own size stands in for the style's default.
    const auto size = visual.constFind(QLatin1String("textFontSize"));
    // This has to follow readStyle, which has already filled in the schema's size for an absent
    // key. With a clip size of 48, a document without the key gives 48, while one holding a string
    // there gives 0.
    look.fontSize = size != visual.constEnd() ? size.value().toDouble(0) : fontSize;
    return look;
}

// Covers the same fields as the defaulted operator==, chained through the seed in three calls. A
// field that is compared but not hashed merely costs collisions; hashing something that equality
// ignores would break lookups.
size_t qHash(const TextStyleLook& l, size_t seed)
{
    seed = qHashMulti(seed, l.fontSize, l.font, l.bold, l.italic, l.underline, l.color, l.spacing, l.lineSpacing,
        l.align, l.blendEnabled, l.opacity, l.strokeEnabled, l.strokeColor, l.strokeOpacity, l.strokeSize);
    seed = qHashMulti(seed, l.backgroundEnabled, l.backgroundColor, l.backgroundOpacity, l.backgroundRadius,
        l.backgroundWidth, l.backgroundHeight, l.backgroundX, l.backgroundY, l.glowEnabled, l.glowMode, l.glowColor,
        l.glowStrength, l.glowRange);
    return qHashMulti(seed, l.shadowEnabled, l.shadowColor, l.shadowOpacity, l.shadowBlur, l.shadowDistance,
        l.shadowAngle, l.artStyle, l.artColor, l.bubbleType, l.bubbleAccentColor, l.bubbleTail, l.bubbleOutline,
        l.bendEnabled, l.bendMode, l.bendAmount);
}

GraphicStyleField graphicStyleField(const QString& key)
{
    // The last pointer stays null because a graphic style has no text field.
    return {memberOf(key, kGraphicNumbers), memberOf(key, kGraphicColours), memberOf(key, kGraphicFlags), nullptr};
}

GraphicStyleLook graphicStyleLook(const QJsonObject& visual)
{
    const StyleReader r(visual, settings::graphicStyleSchema());
    GraphicStyleLook look;
    readStyle(look, r, kGraphicNumbers, kGraphicColours, kGraphicFlags);
    return look;
}

size_t qHash(const GraphicStyleLook& l, size_t seed)
{
    seed = qHashMulti(seed, l.width, l.height, l.opacity, l.fillEnabled, l.fillColor, l.fillOpacity, l.strokeEnabled,
        l.strokeStyle, l.strokeColor);
    return qHashMulti(seed, l.strokeSize, l.strokeOpacity, l.roundEnabled, l.roundRadius, l.shadowEnabled,
        l.shadowColor, l.shadowDistance, l.shadowAngle, l.shadowOpacity);
}

GraphicShape graphicShape(const QJsonObject& graphic)
{
    GraphicShape shape;
    shape.kind = graphic.value(QLatin1String("kind")).toString();
    shape.stickerPath = graphic.value(QLatin1String("path")).toString();
    shape.animated = graphic.value(QLatin1String("animated")).toBool(false);
    for (const QJsonValue& point : graphic.value(QLatin1String("points")).toArray()) {
        const QJsonArray pair = point.toArray();
        // Reading past the end of a JSON array gives an undefined value, so [0.5] becomes the
        // corner (0.5, 0). An entry that is not an array becomes (0, 0) and is not skipped, which
        // keeps the number of corners.
        shape.points.append(QPointF(pair.at(0).toDouble(0), pair.at(1).toDouble(0)));
    }
    return shape;
}

size_t qHash(const GraphicShape& shape, size_t seed)
{
    seed = qHashMulti(seed, shape.kind, shape.stickerPath, shape.animated);
    // Each corner's hash seeds the next one, so the order of the corners counts, as it does when
    // two lists are compared.
    for (const QPointF& point : shape.points)
        seed = qHashMulti(seed, point.x(), point.y());
    return seed;
}

TextLook textLook(const TextClip& clip)
{
    TextLook look;
    // One side is filled and the other keeps its default members, so two looks of the same kind
    // cannot differ through the side they don't use.
    look.graphic = isGraphic(clip);
    if (look.graphic) {
        look.graphicStyle = graphicStyleLook(clip.transform.visual);
        look.shape = graphicShape(clip.subtitle.value(QLatin1String("graphic")).toObject());
    } else {
        look.style = textStyleLook(clip.transform.visual, clip.fontSize);
    }
    // The fade is given as 1, so what remains is the opacity left by the clip effects, or 1
    // without them.
    look.opacity = textLayerOpacity(clip.transform.visual, 1.0);
    return look;
}

double textLayerOpacity(double fade, bool effects, double opacity)
{
    // The fade is a fraction and the opacity a percentage: a fade of 0.5 with an opacity of 80
    // gives 0.4. Nothing is clamped here, so the result stays within 0…1 only for inputs in their
    // ranges.
    return effects ? fade * opacity / 100.0 : fade;
}

double textLayerOpacity(const QJsonObject& visual, double fade)
{
    // The presence of "clipEffects" decides, whatever its value. Without that key a stored opacity
    // of 40 is ignored and a fade of 0.5 stays 0.5.
    return textLayerOpacity(fade, visual.contains(QLatin1String("clipEffects")),
        visual.value(QLatin1String("opacity")).toDouble(settings::kOpacityDefault));
}

QJsonObject textStyleDocument(const TextLook& look)
{
    // Holds the style alone: the layer opacity is not written for either kind, and a graphic's
    // shape goes through graphicShapeDocument.
    QJsonObject document;
    if (look.graphic) {
        writeStyle(document, look.graphicStyle, kGraphicNumbers, kGraphicColours, kGraphicFlags);
        return document;
    }
    // The font size is written like the other numbers, so reading the document back does not
    // depend on the clip size passed to textStyleLook.
    writeStyle(document, look.style, kTextNumbers, kTextColours, kTextFlags);
    document.insert(QLatin1String("textFont"), look.style.font);
    return document;
}

QJsonObject graphicShapeDocument(const GraphicShape& shape)
{
    QJsonArray points;
    // Corners are written in order as [x, y] pairs, the form graphicShape reads: (0.5, 0.25)
    // becomes [0.5, 0.25].
    for (const QPointF& point : shape.points)
        points.append(QJsonArray{point.x(), point.y()});
    return {{QLatin1String("kind"), shape.kind}, {QLatin1String("path"), shape.stickerPath},
        {QLatin1String("animated"), shape.animated}, {QLatin1String("points"), points}};
}

} // namespace tesk
