/*
 * Declares the known settings as tables of rows, each with a key, type, default, bounds, keyframe
 * permission and section, and answers lookups on them. A build function per family fills a row
 * list through a TableWriter and hands it to a SettingTable, which indexes it by key. The schema
 * accessors build their table on first use and then share that one instance. Defaults, section
 * lists, value checks and the map for outside readers are all derived from the rows, so a changed
 * bound or default takes effect in each of them. The grade table copies rows from the matte table
 * and therefore depends on it.
 */
#include "model/settings/Schema.h"

#include "model/settings/JsonChecks.h"

#include <QJsonArray>
#include <QVariantList>

#include <utility>

namespace tesk::settings {

namespace {

// Rows are written through these so that each line reads as key, default, bounds, section.
struct TableWriter {
    // The caller's list, not a copy. Builders also append to it or patch its last row directly, so
    // rows must stay in the order they were written.
    QList<SettingRow>& rows;
    // Applies to the rows written after it is set and stays until it is set again; rows already
    // written keep theirs.
    QString section;
    // Whether the numbers, choices and colours written next may be keyframed.
    bool keyframes = true;

    void number(const QString& key, double fallback, double low, double high)
    {
        rows.append({key, SettingType::Number, fallback, low, high, keyframes, section});
    }
    void percent(const QString& key, double fallback) { number(key, fallback, kPercentLow, kPercentHigh); }
    void choice(const QString& key, int fallback, int low, int high)
    {
        // Same bounds as a number, both ends included, but validSettingValue accepts only whole
        // values for this type.
        rows.append({key, SettingType::Choice, fallback, double(low), double(high), keyframes, section});
    }
    void color(const QString& key, int fallback)
    {
        // Colours are whole numbers with red, green and blue in one byte each: 16777215 is
        // 0xFFFFFF, white, and 65280 is 0x00FF00, green.
        rows.append({key, SettingType::Color, fallback, 0, kColorHigh, keyframes, section});
    }
    void flag(const QString& key, bool fallback)
    {
        // A switch cannot be keyframed whatever the keyframes member says, and its bounds of 0 are
        // not looked at when a value is checked.
        rows.append({key, SettingType::Bool, fallback, 0, 0, false, section});
    }
    void text(const QString& key, const QJsonValue& fallback, int longest)
    {
        // The upper bound holds the greatest length, which is compared with QString::size() and so
        // counts UTF-16 units. The default is a JSON value so that a key can also be declared
        // without one.
        rows.append({key, SettingType::Text, fallback, 0, double(longest), false, section});
    }
    void structure(const QString& key, const QJsonValue& fallback)
    {
        // Arrays and objects have no bounds here, and validSettingValue refuses them, so a new
        // structure key needs a check of its own in its family.
        rows.append({key, SettingType::Structure, fallback, 0, 0, false, section});
    }
    // An outline's switch, style, colour, width and opacity, as the stroke and both matte outlines hold them.
    void outline(const QString& prefix, int lastType)
    {
        // matteOutlineLook repeats these defaults (off, type 0, white, size 4, opacity 100) as its
        // own fallbacks. Change both together, or a missing key will draw differently from a
        // defaulted one.
        flag(prefix + QStringLiteral("Enabled"), false);
        choice(prefix + QStringLiteral("Type"), 0, 0, lastType);
        color(prefix + QStringLiteral("Color"), 16777215);
        number(prefix + QStringLiteral("Size"), 4, 0, 400);
        percent(prefix + QStringLiteral("Opacity"), 100);
    }
    // A drop shadow's switch, colour, opacity, blur, distance and angle.
    void dropShadow(const QString& prefix)
    {
        // The prefix forms the key: "textShadow" gives "textShadowBlur", for example. The effects,
        // mask and text tables share these rows, so a change here reaches all three and the
        // grade's mirrored mask.
        flag(prefix + QStringLiteral("Enabled"), false);
        color(prefix + QStringLiteral("Color"), 0);
        percent(prefix + QStringLiteral("Opacity"), 50);
        number(prefix + QStringLiteral("Blur"), 12, 0, 200);
        number(prefix + QStringLiteral("Distance"), 10, 0, 2000);
        number(prefix + QStringLiteral("Angle"), 45, -kAngleLimit, kAngleLimit);
    }
};

// Rows for blending, placement, corner radii, deformation, stroke, shadow, stabilizing and motion.
// Their keys carry no common prefix, so a new key in another table must not reuse a short name
// such as "x" or "opacity".
SettingTable buildEffects()
{
    QList<SettingRow> rows;
    TableWriter w{rows, QStringLiteral("blend")};
    w.percent(QStringLiteral("opacity"), kOpacityDefault);
    w.flag(QStringLiteral("blendEnabled"), true);
    w.text(QStringLiteral("blendMode"), QStringLiteral("normal"), 16);

    w.section = QStringLiteral("transform");
    w.number(QStringLiteral("scaleX"), 1, kScaleLow, kScaleHigh);
    w.number(QStringLiteral("scaleY"), 1, kScaleLow, kScaleHigh);
    w.number(QStringLiteral("x"), 0, -kPositionLimit, kPositionLimit);
    w.number(QStringLiteral("y"), 0, -kPositionLimit, kPositionLimit);
    w.number(QStringLiteral("rotation"), 0, -kAngleLimit, kAngleLimit);
    // The bottom corners come left before right here, while PictureKeyframes numbers them right
    // before left. Match corners by key, never by position in the table.
    for (const char* radius : {"radius", "radiusTL", "radiusTR", "radiusBL", "radiusBR"})
        w.number(QLatin1String(radius), 0, 0, kRadiusHigh);

    w.section = QStringLiteral("deform");
    w.flag(QStringLiteral("deformEnabled"), false);
    for (const char* corner :
        {"deformTLX", "deformTLY", "deformTRX", "deformTRY", "deformBLX", "deformBLY", "deformBRX", "deformBRY"})
        w.number(QLatin1String(corner), 0, -kDeformLimit, kDeformLimit);

    w.section = QStringLiteral("stroke");
    // The last style code differs by user: 4 for the stroke, 7 for the mask outline, 8 for the
    // cut-out and portrait outlines.
    w.outline(QStringLiteral("stroke"), 4);

    w.section = QStringLiteral("shadow");
    w.dropShadow(QStringLiteral("shadow"));

    w.section = QStringLiteral("stabilize");
    w.flag(QStringLiteral("stabilizeEnabled"), false);
    w.choice(QStringLiteral("stabilizeMode"), 0, 0, 2);

    w.section = QStringLiteral("motion");
    w.flag(QStringLiteral("motionEnabled"), false);
    w.percent(QStringLiteral("motionAmount"), 50);
    w.percent(QStringLiteral("motionFusion"), 50);
    w.choice(QStringLiteral("motionDirection"), 0, 0, 2);
    // Only 1, 2, 4 or 6 samples are drawn; the visual validator narrows the range to those.
    w.choice(QStringLiteral("motionSamples"), 4, 1, 6);
    // The writer still refers to this list, so nothing may be written through it once the rows
    // have been moved into the table.
    return SettingTable(std::move(rows));
}

// Rows for the cut-out, chroma key and clip mask. These 39 rows and the 16 from buildBeauty add up
// to the 55 keys that matteDefaults is declared to hold. A row whose key begins with "mask" also
// turns up in the grade table.
SettingTable buildMatte()
{
    QList<SettingRow> rows;
    TableWriter w{rows, QStringLiteral("maskTracking")};
    w.structure(QStringLiteral("maskTracking"), QJsonObject());

    w.section = QStringLiteral("cutout");
    w.structure(QStringLiteral("cutoutTracking"), QJsonObject());
    w.text(QStringLiteral("cutoutTrackingSignature"), QString(), 128);
    w.flag(QStringLiteral("cutoutEnabled"), false);
    // matteLook uses the cut-out only when this and "cutoutEnabled" are both true, so switching it
    // on is not enough by itself.
    w.flag(QStringLiteral("cutoutApplied"), false);
    w.flag(QStringLiteral("cutoutInverted"), false);
    w.structure(QStringLiteral("cutoutStrokes"), QJsonArray());
    w.number(QStringLiteral("cutoutScaleX"), 1, kScaleLow, kScaleHigh);
    w.number(QStringLiteral("cutoutScaleY"), 1, kScaleLow, kScaleHigh);
    // The cut-out's offset has a range of its own, not the kPositionLimit that bounds the clip's
    // own position.
    w.number(QStringLiteral("cutoutX"), 0, -200, 200);
    w.number(QStringLiteral("cutoutY"), 0, -200, 200);
    w.flag(QStringLiteral("cutoutUniform"), true);
    w.percent(QStringLiteral("cutoutFeather"), 0);
    w.number(QStringLiteral("cutoutExpand"), 0, -200, 200);
    w.number(QStringLiteral("cutoutBrushSize"), 12, 1, 100);

    w.section = QStringLiteral("cutoutOutline");
    w.outline(QStringLiteral("cutoutOutline"), 8);

    w.section = QStringLiteral("chroma");
    w.flag(QStringLiteral("chromaEnabled"), false);
    w.color(QStringLiteral("chromaColor"), 65280);
    w.percent(QStringLiteral("chromaStrength"), 50);
    w.percent(QStringLiteral("chromaShadow"), 0);
    w.percent(QStringLiteral("chromaFeather"), 0);
    w.percent(QStringLiteral("chromaCleanup"), 0);

    w.section = QStringLiteral("mask");
    w.flag(QStringLiteral("maskEnabled"), false);
    // An empty list keeps the mask unused in matteLook even when "maskEnabled" is true.
    w.structure(QStringLiteral("maskShapes"), QJsonArray());

    w.section = QStringLiteral("maskOutline");
    w.outline(QStringLiteral("maskOutline"), 7);

    w.section = QStringLiteral("maskShadow");
    w.dropShadow(QStringLiteral("maskShadow"));
    return SettingTable(std::move(rows));
}

// A curve of two end points, [0, y0] and [1, y1]. curve(0, 1) is the diagonal, where output equals
// input; curve(0.5, 0.5) is a flat line at half height.
QJsonArray curve(double y0, double y1)
{
    return QJsonArray{QJsonArray{0, y0}, QJsonArray{1, y1}};
}

// Rows for colour grading, including a copy of the clip mask's rows. It calls matteSchema while
// gradeSchema is still being initialised, so the matte table must never come to depend on the
// grade table: that would re-enter a static initialisation in progress.
SettingTable buildGrade()
{
    constexpr double kGradeLimit = 100;
    QList<SettingRow> rows;
    TableWriter w{rows, QStringLiteral("Identity")};
    // Stores each amount from -100 to 100, including those that start at 50 or 100. Narrower
    // ranges for display belong in the inspector table.
    auto amount = [&w](const QString& key, double fallback) { w.number(key, fallback, -kGradeLimit, kGradeLimit); };
    w.flag(QStringLiteral("gradeAdjustmentLayer"), false);
    w.flag(QStringLiteral("gradeFilterLayer"), false);

    // The grade's own mask mirrors the clip mask's keys, bounds and defaults.
    for (const SettingRow& row : matteSchema()) {
        // A plain prefix test: it takes the mask's tracking, switch, shapes, outline and shadow
        // rows, 14 in all, and would take any later key that begins with "mask".
        if (!row.key.startsWith(QLatin1String("mask")))
            continue;
        // Works on a copy, so the matte row stays as it is and the type, default, bounds and
        // keyframe permission carry over.
        SettingRow mirrored = row;
        // Capitalises the first letter behind the new prefix: "maskShadowBlur" becomes
        // "gradeMaskShadowBlur".
        mirrored.key = QStringLiteral("grade") + row.key.at(0).toUpper() + row.key.mid(1);
        mirrored.section = QStringLiteral("Mask");
        rows.append(mirrored);
    }

    // The name serves as both section and part of the key: "Smart" gives "gradeSmartEnabled". The
    // remaining rows of these sections follow further down, so the rows of one section are not
    // adjacent and have to be gathered with sectionKeys.
    for (const char* section : {"Smart", "Clone", "Correct", "Lut", "Hsl", "Rgb", "HueCurves", "Wheels"}) {
        w.section = QLatin1String(section);
        w.flag(QStringLiteral("grade") + QLatin1String(section) + QStringLiteral("Enabled"), false);
    }
    w.section = QStringLiteral("Adjust");
    w.flag(QStringLiteral("gradeAdjustEnabled"), false);

    w.section = QStringLiteral("Beat");
    w.flag(QStringLiteral("gradeBeatEnabled"), false);
    w.choice(QStringLiteral("gradeBeatStyle"), 0, 0, 5);
    amount(QStringLiteral("gradeBeatStrength"), 50);
    w.structure(QStringLiteral("gradeBeatHits"), QJsonArray());
    amount(QStringLiteral("gradeBeatPulse"), 0);
    // A number row and not a choice, so the check accepts fractions as well.
    w.number(QStringLiteral("gradeBeatClock"), 0, 0, kMaxSafeInteger);

    w.section = QStringLiteral("Smart");
    w.choice(QStringLiteral("gradeSmartScene"), 0, 0, 1);
    amount(QStringLiteral("gradeSmartAmount"), 50);

    w.section = QStringLiteral("Clone");
    w.choice(QStringLiteral("gradeClonePreset"), 0, 0, 4);
    amount(QStringLiteral("gradeCloneAmount"), 100);
    // The fixed length of three is not recorded in the row; only the default shows it.
    w.structure(QStringLiteral("gradeCloneMean"), QJsonArray{0.5, 0.5, 0.5});
    w.structure(QStringLiteral("gradeCloneStd"), QJsonArray{0.2, 0.2, 0.2});
    w.flag(QStringLiteral("gradeCloneReady"), false);

    w.section = QStringLiteral("Correct");
    amount(QStringLiteral("gradeCorrectAmount"), 100);

    w.section = QStringLiteral("Lut");
    w.text(QStringLiteral("gradeLutPath"), QString(), 4095);
    amount(QStringLiteral("gradeLutAmount"), 100);
    amount(QStringLiteral("gradeLutSkin"), 0);

    w.section = QStringLiteral("Adjust");
    w.choice(QStringLiteral("gradeLookMode"), 0, 0, 6);
    for (const char* name : {"Temperature", "Tint", "Saturation", "Vibrance", "Brightness", "Contrast", "Highlights",
             "Shadows", "Whites", "Blacks", "Brilliance", "Sharpen", "Clarity", "Grain", "Fade", "Vignette"})
        amount(QStringLiteral("grade") + QLatin1String(name), 0);

    w.section = QStringLiteral("Hsl");
    w.structure(QStringLiteral("gradeHslColors"), QJsonArray{0, 30, 60, 120, 180, 240, 275, 320});
    // Writes 72 rows, from "gradeHsl0Hue" to "gradeHsl23Light". The default colour list above has
    // eight entries, so there are rows for more slots than it fills.
    for (int slot = 0; slot < 24; ++slot) {
        for (const char* channel : {"Hue", "Sat", "Light"})
            amount(QStringLiteral("gradeHsl") + QString::number(slot) + QLatin1String(channel), 0);
    }

    w.section = QStringLiteral("Rgb");
    // Each channel starts on the diagonal, the hue curves below on the flat line, so the two
    // groups need different defaults.
    for (const char* channel : {"Master", "Red", "Green", "Blue"})
        w.structure(QStringLiteral("gradeCurve") + QLatin1String(channel), curve(0, 1));
    w.section = QStringLiteral("HueCurves");
    for (int index = 0; index < 6; ++index)
        w.structure(QStringLiteral("gradeHueCurve") + QString::number(index), curve(0.5, 0.5));

    w.section = QStringLiteral("Wheels");
    w.choice(QStringLiteral("gradeWheelMode"), 0, 0, 1);
    amount(QStringLiteral("gradeWheelAmount"), 100);
    // Four wheels with three channels give twelve rows, from "gradeLiftR" to "gradeOffsetB".
    for (const char* wheel : {"Lift", "Gamma", "Gain", "Offset"}) {
        for (const char* channel : {"R", "G", "B"})
            amount(QStringLiteral("grade") + QLatin1String(wheel) + QLatin1String(channel), 0);
    }
    return SettingTable(std::move(rows));
}

// Rows for the look of text. Apart from the drop shadow they are written one by one, because their
// defaults and bounds differ from the shared groups.
SettingTable buildTextStyle()
{
    QList<SettingRow> rows;
    TableWriter w{rows, QStringLiteral("font")};
    w.number(QStringLiteral("textFontSize"), 56, 8, 400);
    w.text(QStringLiteral("textFont"), QString(), 256);
    w.flag(QStringLiteral("textBold"), true);
    w.flag(QStringLiteral("textItalic"), false);
    w.flag(QStringLiteral("textUnderline"), false);
    w.color(QStringLiteral("textColor"), 16777215);
    w.number(QStringLiteral("textSpacing"), 0, -30, 100);
    w.number(QStringLiteral("textLineSpacing"), 0, -50, 200);
    w.choice(QStringLiteral("textAlign"), 1, 0, 3);

    w.section = QStringLiteral("blend");
    w.flag(QStringLiteral("textBlendEnabled"), true);
    w.percent(QStringLiteral("textOpacity"), 100);

    w.section = QStringLiteral("stroke");
    w.flag(QStringLiteral("textStrokeEnabled"), true);
    w.color(QStringLiteral("textStrokeColor"), 0);
    w.percent(QStringLiteral("textStrokeOpacity"), 100);
    w.number(QStringLiteral("textStrokeSize"), 2, 0, 400);

    w.section = QStringLiteral("background");
    w.flag(QStringLiteral("textBackgroundEnabled"), false);
    w.color(QStringLiteral("textBackgroundColor"), 0);
    w.percent(QStringLiteral("textBackgroundOpacity"), 60);
    w.number(QStringLiteral("textBackgroundRadius"), 8, 0, 400);
    // Height and width may not go below 1, so neither can collapse the background to nothing.
    w.number(QStringLiteral("textBackgroundHeight"), 100, 1, 400);
    w.number(QStringLiteral("textBackgroundWidth"), 100, 1, 400);
    w.number(QStringLiteral("textBackgroundX"), 0, -2000, 2000);
    w.number(QStringLiteral("textBackgroundY"), 0, -2000, 2000);

    w.section = QStringLiteral("glow");
    w.flag(QStringLiteral("textGlowEnabled"), false);
    w.choice(QStringLiteral("textGlowMode"), 0, 0, 1);
    w.color(QStringLiteral("textGlowColor"), 16777215);
    w.percent(QStringLiteral("textGlowStrength"), 50);
    w.number(QStringLiteral("textGlowRange"), 15, 0, 200);

    w.section = QStringLiteral("shadow");
    // Gives the text shadow the same six keys, bounds and defaults as the clip's shadow, under the
    // "textShadow" prefix.
    w.dropShadow(QStringLiteral("textShadow"));

    w.section = QStringLiteral("art");
    w.choice(QStringLiteral("textArtStyle"), 0, 0, 100);
    w.color(QStringLiteral("textArtColor"), 16777215);

    w.section = QStringLiteral("bubble");
    // Codes 4 to 9 are no bubble; the style's check refuses them inside these bounds.
    w.choice(QStringLiteral("textBubbleType"), 0, 0, 109);
    w.color(QStringLiteral("textBubbleAccentColor"), 16777215);
    w.number(QStringLiteral("textBubbleTail"), 0, -100, 100);
    w.number(QStringLiteral("textBubbleOutline"), 100, 0, 400);

    w.section = QStringLiteral("bend");
    w.flag(QStringLiteral("textBendEnabled"), false);
    w.choice(QStringLiteral("textBendMode"), 0, 0, 2);
    w.number(QStringLiteral("textBendAmount"), 0, -100, 100);
    return SettingTable(std::move(rows));
}

// Rows for drawn shapes. Their keys all begin with "textShape", which keeps them apart from the
// text style's keys when both tables are merged into one map.
SettingTable buildGraphicStyle()
{
    QList<SettingRow> rows;
    TableWriter w{rows, QStringLiteral("shapeBasic")};
    // A shape is at least 1 wide and 1 high, so code that divides by a checked size does not meet
    // zero.
    w.number(QStringLiteral("textShapeWidth"), 320, 1, 8192);
    w.number(QStringLiteral("textShapeHeight"), 240, 1, 8192);
    w.percent(QStringLiteral("textShapeOpacity"), 100);

    w.section = QStringLiteral("shapeFill");
    w.flag(QStringLiteral("textShapeFillEnabled"), true);
    w.color(QStringLiteral("textShapeFillColor"), 16777215);
    w.percent(QStringLiteral("textShapeFillOpacity"), 100);

    w.section = QStringLiteral("shapeStroke");
    w.flag(QStringLiteral("textShapeStrokeEnabled"), false);
    w.choice(QStringLiteral("textShapeStrokeStyle"), 0, 0, 2);
    w.color(QStringLiteral("textShapeStrokeColor"), 0);
    w.number(QStringLiteral("textShapeStrokeSize"), 4, 0, 4096);
    w.percent(QStringLiteral("textShapeStrokeOpacity"), 100);

    w.section = QStringLiteral("shapeRound");
    w.flag(QStringLiteral("textShapeRoundEnabled"), false);
    w.number(QStringLiteral("textShapeRoundRadius"), 0, 0, 4096);

    w.section = QStringLiteral("shapeShadow");
    // Written out and not through dropShadow(), since a shape's shadow has no blur and its
    // distance starts at 12, not 10.
    w.flag(QStringLiteral("textShapeShadowEnabled"), false);
    w.color(QStringLiteral("textShapeShadowColor"), 0);
    w.number(QStringLiteral("textShapeShadowDistance"), 12, 0, 2000);
    w.number(QStringLiteral("textShapeShadowAngle"), 45, -kAngleLimit, kAngleLimit);
    w.percent(QStringLiteral("textShapeShadowOpacity"), 50);
    return SettingTable(std::move(rows));
}

// Rows for the portrait matte and for beauty. Matte.h counts them in the matte family although
// they live in their own table, so a lookup in matteSchema alone does not find them.
SettingTable buildBeauty()
{
    QList<SettingRow> rows;
    TableWriter w{rows, QStringLiteral("portrait")};
    w.flag(QStringLiteral("portraitEnabled"), false);
    w.choice(QStringLiteral("portraitMode"), 0, 0, 1);
    w.flag(QStringLiteral("portraitInverted"), false);
    w.percent(QStringLiteral("portraitFeather"), 0);
    // The stored value may grow the edge by up to 200; the slider row "portraitExpandShown" stops
    // at 100.
    w.number(QStringLiteral("portraitExpand"), 0, -200, 200);
    w.section = QStringLiteral("portraitOutline");
    w.outline(QStringLiteral("portraitOutline"), 8);

    w.section = QStringLiteral("beauty");
    w.flag(QStringLiteral("beautyEnabled"), false);
    w.flag(QStringLiteral("bodyEnabled"), false);
    w.structure(QStringLiteral("beautyObjects"), QJsonObject());
    // matteLook builds its speed map from this object.
    w.structure(QStringLiteral("sourceTimeMap"), QJsonObject());
    w.text(QStringLiteral("visionData"), QString(), 4095);
    w.text(QStringLiteral("portraitData"), QString(), 4095);
    return SettingTable(std::move(rows));
}

// Rows for sound. Several keys have an undefined default, which makes schemaDefaults leave them
// out, so that a missing key can be told from one that was set.
SettingTable buildAudio()
{
    const QJsonValue none(QJsonValue::Undefined);
    QList<SettingRow> rows;
    TableWriter w{rows, QStringLiteral("basic")};
    w.number(QStringLiteral("volumeDb"), 0, -60, 12);
    // A fade is bounded by a day; the inspector narrows it to the clip's length.
    w.number(QStringLiteral("fadeIn"), 0, 0, 86400000);
    w.number(QStringLiteral("fadeOut"), 0, 0, 86400000);

    w.section = QStringLiteral("normalize");
    w.flag(QStringLiteral("normalizeEnabled"), false);
    w.section = QStringLiteral("denoise");
    w.flag(QStringLiteral("denoiseEnabled"), false);
    w.section = QStringLiteral("separation");
    w.flag(QStringLiteral("separationEnabled"), false);
    // The source and stem of a separated sound are written by the separation, never defaulted.
    w.text(QStringLiteral("separationSourceAsset"), none, 128);
    w.text(QStringLiteral("separationStem"), none, 128);

    w.section = QStringLiteral("beautify");
    w.flag(QStringLiteral("beautifyEnabled"), false);
    // Amount, semitones and cents may not be keyframed. The switches written in between are
    // unaffected, since flag() ignores this member.
    w.keyframes = false;
    w.percent(QStringLiteral("beautifyAmount"), 50);

    w.section = QStringLiteral("pitch");
    w.flag(QStringLiteral("pitchEnabled"), false);
    w.number(QStringLiteral("semitones"), 0, -12, 12);
    w.number(QStringLiteral("cents"), 0, -100, 100);
    // Has to be switched back on here, or the pan and channel mode rows below would lose their
    // keyframes too.
    w.keyframes = true;

    w.section = QStringLiteral("balance");
    w.flag(QStringLiteral("panEnabled"), false);
    w.number(QStringLiteral("pan"), 0, -100, 100);

    w.section = QStringLiteral("channels");
    w.flag(QStringLiteral("channelsEnabled"), false);
    // Whole codes, yet stored as a number that keyframes blend.
    w.number(QStringLiteral("channelMode"), 0, 0, 2);

    w.section = QStringLiteral("voice");
    w.text(QStringLiteral("voice"), QStringLiteral("none"), 80);
    w.section = QStringLiteral("effect");
    w.text(QStringLiteral("effect"), QStringLiteral("none"), 80);

    // A sound detached from its video keeps its own switch and gain, set when it is detached.
    w.section = QStringLiteral("detached");
    w.flag(QStringLiteral("detached"), false);
    // flag() takes only a bool, so the default is removed afterwards. This must directly follow
    // the row it changes, because last() means whichever row was written most recently.
    rows.last().fallback = none;
    w.keyframes = false;
    w.number(QStringLiteral("detachedVolume"), 0, 0, 4);
    rows.last().fallback = none;
    w.section = QStringLiteral("keys");
    w.structure(QStringLiteral("keys"), none);
    return SettingTable(std::move(rows));
}

// Rows for the parameters of a single mask shape, under bare names such as "x", "radius" and
// "font". Some of these also exist in other tables with different bounds, so they need the "mask:"
// prefix wherever tables are merged.
SettingTable buildMaskParameters()
{
    QList<SettingRow> rows;
    TableWriter w{rows, QStringLiteral("mask")};
    w.text(QStringLiteral("text"), QStringLiteral("文字"), 1024);
    w.text(QStringLiteral("font"), QString(), 1024);
    for (const char* name : {"x", "y"})
        w.number(QLatin1String(name), 0, -200, 200);
    w.number(QStringLiteral("angle"), 0, -kAngleLimit, kAngleLimit);
    w.percent(QStringLiteral("feather"), 0);
    w.percent(QStringLiteral("radius"), 0);
    w.number(QStringLiteral("size"), 50, 1, 400);
    w.number(QStringLiteral("expand"), 0, -200, 200);
    w.number(QStringLiteral("brushSize"), 12, 1, 100);
    w.number(QStringLiteral("fontSize"), 50, 1, 400);
    // Style and alignment are choices, so whole codes from 0 to 3 are accepted and nothing between
    // them.
    w.choice(QStringLiteral("style"), 0, 0, 3);
    w.number(QStringLiteral("letterSpacing"), 0, -200, 200);
    w.number(QStringLiteral("lineSpacing"), 0, -200, 200);
    w.choice(QStringLiteral("align"), 0, 0, 3);
    return SettingTable(std::move(rows));
}

// Ranges for the inspector's fields and sliders, mostly narrower than the bounds of the stored
// keys they stand for. None of them may be keyframed. A stored value can lie outside the range
// shown, so these rows are no substitute for the stored key's own check.
SettingTable buildInspectorRanges()
{
    QList<SettingRow> rows;
    TableWriter w{rows, QStringLiteral("inspector")};
    w.keyframes = false;
    // A text clip's own size field, beside the style key `textFontSize` (8 to 400).
    w.number(QStringLiteral("clipFontSize"), 0, kClipFontSizeLow, kClipFontSizeHigh);
    // The 0 passed above is only a placeholder for number(); the field has no default.
    rows.last().fallback = QJsonValue(QJsonValue::Undefined);
    // The slider of the portrait's edge grows it by at most half the range it may shrink it.
    w.number(QStringLiteral("portraitExpandShown"), 0, -200, 100);
    // Position sliders span the canvas sizes each page edits, narrower than the stored bound.
    w.number(QStringLiteral("textPositionShown"), 0, -kDeformLimit, kDeformLimit);
    w.number(QStringLiteral("sharedPositionShown"), 0, -16384, 16384);
    // Outline and stroke sliders stop where a thicker line only covers the picture.
    w.number(QStringLiteral("textStrokeSizeShown"), 2, 0, 100);
    w.number(QStringLiteral("shapeStrokeSizeShown"), 4, 0, 200);
    // The picture page turns a clip by at most half a turn either way; the stored angle is wider.
    w.number(QStringLiteral("pictureRotationShown"), 0, -180, 180);
    // Most grade amounts are offered from none to full, the signed ones over their whole range.
    w.percent(QStringLiteral("gradeAmountShown"), 0);
    return SettingTable(std::move(rows));
}

// Gives the type names used in settingSchemaMap. The switch has no default label, so a compiler
// can warn when a new type is not handled; a structure leaves it and takes the final return.
QString typeName(SettingType type)
{
    switch (type) {
    case SettingType::Bool:
        return QStringLiteral("bool");
    case SettingType::Number:
        return QStringLiteral("number");
    case SettingType::Choice:
        return QStringLiteral("choice");
    case SettingType::Color:
        return QStringLiteral("color");
    case SettingType::Text:
        return QStringLiteral("text");
    case SettingType::Structure:
        break;
    }
    return QStringLiteral("structure");
}

} // namespace

// The table is built on the first call, once even if several threads arrive together, and lives
// until the program ends. Row pointers taken from it with find therefore stay valid, which is also
// true of the accessors below.
const SettingTable& effectSchema()
{
    static const SettingTable table = buildEffects();
    return table;
}

const SettingTable& matteSchema()
{
    static const SettingTable table = buildMatte();
    return table;
}

// The first call also builds the matte table if nothing has asked for it yet.
const SettingTable& gradeSchema()
{
    static const SettingTable table = buildGrade();
    return table;
}

const SettingTable& textStyleSchema()
{
    static const SettingTable table = buildTextStyle();
    return table;
}

const SettingTable& graphicStyleSchema()
{
    static const SettingTable table = buildGraphicStyle();
    return table;
}

const SettingTable& beautySchema()
{
    static const SettingTable table = buildBeauty();
    return table;
}

const SettingTable& audioSchema()
{
    static const SettingTable table = buildAudio();
    return table;
}

const SettingTable& maskParameterSchema()
{
    static const SettingTable table = buildMaskParameters();
    return table;
}

// Kept apart from the stored settings; settingSchemaMap lists these rows under "inspector:".
const SettingTable& inspectorRangeSchema()
{
    static const SettingTable table = buildInspectorRanges();
    return table;
}

// Indexes the rows by position, not by pointer, so the index also fits a copy of the table. If a
// key were written twice, find would return the later row while a loop over the table would still
// meet both.
SettingTable::SettingTable(QList<SettingRow> rows)
    : m_rows(std::move(rows))
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_index.insert(m_rows.at(i).key, i);
}

// Returns null for an unknown key. The pointer leads into the table itself, so it must not be kept
// longer than the table.
const SettingRow* SettingTable::find(const QString& key) const
{
    const auto found = m_index.constFind(key);
    return found == m_index.constEnd() ? nullptr : &m_rows.at(*found);
}

QJsonObject schemaDefaults(const SettingTable& table)
{
    QJsonObject defaults;
    for (const SettingRow& row : table) {
        // Skips keys declared without a default, such as "detachedVolume", so they stay absent
        // from the document and do not appear as null.
        if (!row.fallback.isUndefined())
            defaults.insert(row.key, row.fallback);
    }
    return defaults;
}

// Goes through the whole table and returns keys in the order they were written. Section names are
// compared exactly, so "Mask" in the grade table and "mask" elsewhere are different; an unknown
// name gives an empty list.
QStringList sectionKeys(const SettingTable& table, const QString& section)
{
    QStringList keys;
    for (const SettingRow& row : table) {
        if (row.section == section)
            keys.append(row.key);
    }
    return keys;
}

// Checks one value against its row by type first and then by bounds, without converting: a number
// written as text is refused, as is a missing value.
bool validSettingValue(const SettingRow& row, const QJsonValue& value)
{
    switch (row.type) {
    case SettingType::Bool:
        return value.isBool();
    case SettingType::Text:
        return value.isString() && value.toString().size() <= row.high;
    case SettingType::Number:
        // The finite test comes first, so the comparisons only ever see real numbers. Both bounds
        // are included, and fractions pass: 1.5 is accepted for "channelMode" with its range of 0
        // to 2.
        return finiteNumber(value) && value.toDouble() >= row.low && value.toDouble() <= row.high;
    case SettingType::Choice:
    case SettingType::Color:
        return finiteNumber(value) && integerIn(value.toDouble(), row.low, row.high);
    case SettingType::Structure:
        break;
    }
    // Arrays and objects are judged by their family's own check.
    return false;
}

// Merges all tables into one map from key to a description of its row. Seven tables go in under
// their plain keys and share one set of names, so a key used in two of them would keep only the
// entry inserted last.
QVariantMap settingSchemaMap()
{
    QVariantMap map;
    const auto add = [&map](const SettingTable& table, const QString& prefix) {
        for (const SettingRow& row : table) {
            // A row without a default gets an invalid variant here: the "default" entry is present
            // but holds nothing.
            map.insert(prefix + row.key,
                QVariantMap{{QStringLiteral("type"), typeName(row.type)},
                    {QStringLiteral("default"), row.fallback.toVariant()}, {QStringLiteral("low"), row.low},
                    {QStringLiteral("high"), row.high}, {QStringLiteral("keyframable"), row.keyframable},
                    {QStringLiteral("section"), row.section}});
        }
    };
    for (const SettingTable* table : {&effectSchema(), &matteSchema(), &gradeSchema(), &beautySchema(),
             &textStyleSchema(), &graphicStyleSchema(), &audioSchema()})
        add(*table, QString());
    // Without the prefix the mask's "x", with its range of -200 to 200, would overwrite the clip's
    // own "x".
    add(maskParameterSchema(), QStringLiteral("mask:"));
    add(inspectorRangeSchema(), QStringLiteral("inspector:"));
    return map;
}

} // namespace tesk::settings
