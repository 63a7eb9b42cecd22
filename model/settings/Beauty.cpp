/*
 * Holds the catalogue of beauty fields, validates beauty settings and decides whether they change
 * the picture at all. The catalogue text is parsed once and serves two ends: beautyCatalog hands
 * it out, and bodyKeys takes from it which value keys belong to the body. Validation goes by the
 * beauty schema for plain settings and by validBeautyObjects for the values and strokes kept per
 * target. hasBeautyEffects combines the face and body switches with each target's contents and
 * stops at the first thing that counts.
 */
#include "model/settings/Beauty.h"
#include "model/settings/JsonChecks.h"

#include "model/settings/Schema.h"
#include "model/settings/Speed.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <cmath>

namespace tesk {

namespace {

using settings::finiteNumber;

// The face and body fields the inspector offers, with their slider ranges.
const char catalogText[]
    = R"([{"id":"skin","label":"皮肤","fields":[{"id":"smooth","label":"磨皮","min":0,"max":100},)"
      R"({"id":"white","label":"美白","min":0,"max":100},)"
      R"({"id":"even","label":"匀肤","min":0,"max":100},)"
      R"({"id":"plump","label":"丰盈","min":0,"max":100},)"
      R"({"id":"blemish","label":"祛斑祛痘","min":0,"max":100},)"
      R"({"id":"fold","label":"祛法令纹","min":0,"max":100},)"
      R"({"id":"dark","label":"祛黑眼圈","min":0,"max":100},)"
      R"({"id":"clear","label":"清晰","min":0,"max":100},)"
      R"({"id":"tone","label":"肤色","min":0,"max":100}]},)"
      R"({"id":"face","label":"脸型","fields":[{"id":"flowFace","label":"流畅脸","min":-100,"max":100},)"
      R"({"id":"smallFace","label":"小脸","min":-100,"max":100},)"
      R"({"id":"slimFace","label":"瘦脸","min":-100,"max":100},)"
      R"({"id":"narrowFace","label":"窄脸","min":-100,"max":100},)"
      R"({"id":"jawLine","label":"下颌线","min":-100,"max":100},)"
      R"({"id":"jaw","label":"下颌骨","min":-100,"max":100},)"
      R"({"id":"cheek","label":"颧骨","min":-100,"max":100},)"
      R"({"id":"shortFace","label":"短脸","min":-100,"max":100},)"
      R"({"id":"vFace","label":"V脸","min":-100,"max":100},)"
      R"({"id":"chin","label":"下巴长短","min":-100,"max":100},)"
      R"({"id":"lower","label":"下庭","min":-100,"max":100},)"
      R"({"id":"middle","label":"中庭","min":-100,"max":100},)"
      R"({"id":"upper","label":"上庭","min":-100,"max":100},)"
      R"({"id":"hairline","label":"发际线","min":-100,"max":100}]},)"
      R"({"id":"eyes","label":"眼睛","fields":[{"id":"eyeSize","label":"大眼","min":0,"max":100},)"
      R"({"id":"eyeBright","label":"亮眼","min":0,"max":100},)"
      R"({"id":"eyeDistance","label":"眼距","min":-100,"max":100},)"
      R"({"id":"eyeCorner","label":"开眼角","min":-100,"max":100},)"
      R"({"id":"eyeHeight","label":"眼高低","min":-100,"max":100},)"
      R"({"id":"eyeTilt","label":"眼倾斜","min":-100,"max":100}]},)"
      R"({"id":"nose","label":"鼻子","fields":[{"id":"noseSlim","label":"瘦鼻","min":-100,"max":100},)"
      R"({"id":"noseBridge","label":"鼻梁","min":-100,"max":100},)"
      R"({"id":"noseHeight","label":"鼻高低","min":-100,"max":100},)"
      R"({"id":"noseSize","label":"鼻大小","min":-100,"max":100},)"
      R"({"id":"noseDepth","label":"立体鼻","min":-100,"max":100},)"
      R"({"id":"noseTip","label":"小翘鼻","min":-100,"max":100},)"
      R"({"id":"noseHump","label":"驼峰鼻","min":-100,"max":100},)"
      R"({"id":"noseRoot","label":"山根","min":-100,"max":100}]},)"
      R"({"id":"mouth","label":"嘴巴","fields":[{"id":"teeth","label":"白牙","min":0,"max":100},)"
      R"({"id":"mouthSize","label":"嘴大小","min":-100,"max":100},)"
      R"({"id":"mouthHeight","label":"嘴高低","min":-100,"max":100},)"
      R"({"id":"mouthTilt","label":"嘴倾斜","min":-100,"max":100},)"
      R"({"id":"smileLip","label":"微笑唇","min":-100,"max":100},)"
      R"({"id":"smile","label":"笑容","min":-100,"max":100}]},)"
      R"({"id":"brows","label":"眉毛","fields":[{"id":"browHeight","label":"眉高低","min":-100,"max":100},)"
      R"({"id":"browDistance","label":"眉间距","min":-100,"max":100},)"
      R"({"id":"browPeak","label":"眉峰","min":-100,"max":100},)"
      R"({"id":"browTilt","label":"眉倾斜","min":-100,"max":100},)"
      R"({"id":"browFlow","label":"流畅眉","min":-100,"max":100},)"
      R"({"id":"browWillow","label":"柳叶眉","min":-100,"max":100},)"
      R"({"id":"browSword","label":"剑眉","min":-100,"max":100}]},)"
      R"({"id":"body","label":"智能美体","fields":[{"id":"head","label":"小头","min":-100,"max":100},)"
      R"({"id":"neck","label":"天鹅颈","min":-100,"max":100},)"
      R"({"id":"arm","label":"瘦手臂","min":-100,"max":100},)"
      R"({"id":"shoulderAngle","label":"直角肩","min":-100,"max":100},)"
      R"({"id":"shoulder","label":"宽肩","min":-100,"max":100},)"
      R"({"id":"slender","label":"纤细","min":-100,"max":100},)"
      R"({"id":"proportion","label":"匀称","min":-100,"max":100},)"
      R"({"id":"bodySlim","label":"瘦身","min":-100,"max":100},)"
      R"({"id":"waist","label":"瘦腰","min":-100,"max":100},)"
      R"({"id":"legSlim","label":"瘦腿","min":-100,"max":100},)"
      R"({"id":"legLength","label":"长腿","min":-100,"max":100},)"
      R"({"id":"chest","label":"丰胸","min":-100,"max":100},)"
      R"({"id":"hip","label":"美胯","min":-100,"max":100},)"
      R"({"id":"bodySmooth","label":"磨皮","min":0,"max":100},)"
      R"({"id":"bodyWhite","label":"美白","min":0,"max":100}]}])";

// The closed list that validStroke accepts. beautyBodyTool sorts three of these names under the
// body, so a new body tool has to be added in both places; one added only here would be treated as
// a face tool.
const QStringList& strokeTools()
{
    static const QStringList tools = {QStringLiteral("slim"), QStringLiteral("smooth"), QStringLiteral("blemish"),
        QStringLiteral("stretch"), QStringLiteral("bodySlim"), QStringLiteral("scale")};
    return tools;
}

// Parsed on the first call and then kept; the language runs a local static's initialiser once even
// when several threads arrive together. A syntax error in the text would give an empty list
// instead of a failure, and leave bodyKeys empty too.
const QVariantList& catalogList()
{
    static const QVariantList list = QJsonDocument::fromJson(QByteArray(catalogText)).array().toVariantList();
    return list;
}

// Collected from the catalogue group whose id is "body", so a field added to that group is treated
// as a body field without any change here.
const QSet<QString>& bodyKeys()
{
    static const QSet<QString> keys = [] {
        QSet<QString> ids;
        for (const QVariant& group : catalogList()) {
            const QVariantMap map = group.toMap();
            if (map.value(QStringLiteral("id")).toString() != QLatin1String("body")) {
                continue;
            }
            for (const QVariant& field : map.value(QStringLiteral("fields")).toList()) {
                ids.insert(field.toMap().value(QStringLiteral("id")).toString());
            }
        }
        return ids;
    }();
    return keys;
}

// Both signs and the limit itself are allowed: with a limit of 10, -10 and 10 pass and 10.5 fails.
bool withinMagnitude(const QJsonValue& value, double limit)
{
    return finiteNumber(value) && std::fabs(value.toDouble()) <= limit;
}

bool validStroke(const QJsonObject& stroke)
{
    static const char* const numbers[] = {"x", "y", "dx", "dy", "size", "strength"};
    for (const char* name : numbers) {
        if (!withinMagnitude(stroke.value(QLatin1String(name)), 10)) {
            return false;
        }
    }
    // A missing tool reads as an empty string, which is not in the list. A stroke entry that is no
    // object arrives as an empty object and so cannot get past this test.
    return strokeTools().contains(stroke.value(QStringLiteral("tool")).toString());
}

bool validBeautyObjects(const QJsonValue& value)
{
    if (!value.isObject()) {
        return false;
    }
    const QJsonObject objects = value.toObject();
    // The count limits are inclusive: 32 targets, and for each target 128 values and 256 strokes.
    if (objects.size() > 32) {
        return false;
    }
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        if (!it.value().isObject()) {
            return false;
        }
        const QJsonObject target = it.value().toObject();
        // A target without "values" or "strokes" passes, because each then reads as an empty
        // container and its loop does not run.
        const QJsonObject values = target.value(QStringLiteral("values")).toObject();
        if (values.size() > 128) {
            return false;
        }
        for (auto v = values.begin(); v != values.end(); ++v) {
            // Each value is held to 100 either way whatever its key. Keys are not compared with
            // the catalogue, so the makeup keys, which it does not list, pass by the same rule.
            if (!withinMagnitude(v.value(), 100)) {
                return false;
            }
        }
        const QJsonArray strokes = target.value(QStringLiteral("strokes")).toArray();
        if (strokes.size() > 256) {
            return false;
        }
        for (const QJsonValue& stroke : strokes) {
            if (!validStroke(stroke.toObject())) {
                return false;
            }
        }
    }
    return true;
}

// One target's values and strokes; true when any of them changes the picture.
bool targetChangesPicture(const QJsonObject& target, bool face, bool body)
{
    const QJsonObject values = target.value(QStringLiteral("values")).toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QString& key = it.key();
        // A value of 0 is neutral, and a makeup amount does nothing alone: it is weighed below,
        // together with its "makeup:" key. The two prefixes cannot be confused, since
        // "makeupAmount:" has an A where "makeup:" has its colon.
        if (it.value().toDouble(0) == 0 || key.startsWith(QLatin1String("makeupAmount:"))) {
            continue;
        }
        if (key.startsWith(QLatin1String("makeup:"))) {
            // Cutting off the prefix's 7 characters leaves the name, so "makeup:a" is paired with
            // "makeupAmount:a". A missing amount counts as 60, so a makeup entry is dropped only
            // when its amount is 0.
            const QString amountKey = QStringLiteral("makeupAmount:") + key.mid(int(qstrlen("makeup:")));
            if (values.value(amountKey).toDouble(60) == 0) {
                continue;
            }
        }
        // Any key outside the body group counts as face, makeup keys included. With only the body
        // switch on, "waist" at 20 returns true while "smooth" at 20 is passed over.
        const bool bodyField = bodyKeys().contains(key);
        if ((bodyField && body) || (!bodyField && face)) {
            return true;
        }
    }
    const QJsonArray strokes = target.value(QStringLiteral("strokes")).toArray();
    for (const QJsonValue& element : strokes) {
        const QJsonObject stroke = element.toObject();
        if (stroke.value(QStringLiteral("strength")).toDouble(0) == 0) {
            continue;
        }
        const QString tool = stroke.value(QStringLiteral("tool")).toString();
        // The tool picks the switch that matters: a body tool is skipped while body is off, any
        // other tool while face is off.
        if (beautyBodyTool(tool) ? !body : !face) {
            continue;
        }
        if (tool == QLatin1String("smooth") || tool == QLatin1String("blemish")) {
            return true;
        }
        // The remaining tools count only with a displacement: strength 0.5 with dx and dy at 0
        // changes nothing, while a dy of 0.1 does. "smooth" and "blemish" have already returned
        // above, as they need none.
        if (stroke.value(QStringLiteral("dx")).toDouble(0) != 0
            || stroke.value(QStringLiteral("dy")).toDouble(0) != 0) {
            return true;
        }
    }
    return false;
}

} // namespace

QVariantList beautyCatalog()
{
    return catalogList();
}

QJsonObject beautyDefaults()
{
    return settings::schemaDefaults(settings::beautySchema());
}

bool beautyBodyTool(const QString& tool)
{
    return tool == QLatin1String("stretch") || tool == QLatin1String("bodySlim") || tool == QLatin1String("scale");
}

bool beautyProperty(const QString& key)
{
    return settings::beautySchema().find(key) != nullptr;
}

bool validBeautyValue(const QString& key, const QJsonValue& value)
{
    const settings::SettingRow* row = settings::beautySchema().find(key);
    // Keys of other families have no acceptable value here.
    if (!row) {
        return false;
    }
    if (row->type != settings::SettingType::Structure) {
        return settings::validSettingValue(*row, value);
    }
    if (key == QLatin1String("sourceTimeMap")) {
        return value.isObject() && validSpeedSettings(value.toObject());
    }
    // Every other structure row of the beauty schema ends up here, so a new structured key of a
    // different shape needs its own branch above.
    return validBeautyObjects(value);
}

bool hasBeautyEffects(const QJsonObject& visual)
{
    // The portrait switch is enough by itself; neither the other two switches nor the targets are
    // consulted.
    if (visual.value(QStringLiteral("portraitEnabled")).toBool(false)) {
        return true;
    }
    const bool face = visual.value(QStringLiteral("beautyEnabled")).toBool(false);
    const bool body = visual.value(QStringLiteral("bodyEnabled")).toBool(false);
    // With both switches off no value or stroke can count, so the targets are not read.
    if (!face && !body) {
        return false;
    }
    const QJsonObject objects = visual.value(QStringLiteral("beautyObjects")).toObject();
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        if (targetChangesPicture(it.value().toObject(), face, body)) {
            return true;
        }
    }
    return false;
}

} // namespace tesk
