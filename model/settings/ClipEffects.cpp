#include "model/settings/ClipEffects.h"
#include "model/settings/JsonChecks.h"
#include "model/settings/Schema.h"

#include <QJsonObject>
#include <QSet>
#include <QString>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tesk {

namespace {

constexpr double kMaxTime = 9007199254740991.0; // 2^53 - 1
constexpr double kPi = std::numbers::pi;

double smooth(double u)
{
    return u * u * (3.0 - 2.0 * u);
}

// The moment the effects move plus its size, and the passes requested so far.
struct EffectState {
    EffectMotion& t;
    double width;
    double height;

    void opacity(double factor)
    {
        factor = std::clamp(factor, 0.0, 1.0);
        double base = settings::kOpacityDefault;
        if (t.blendEnabled) {
            base = t.opacity;
        } else {
            t.normalBlend = true;
        }
        t.blendEnabled = true;
        t.faded = true;
        t.opacity = base * factor;
    }
    void scale(double factor)
    {
        t.scaleX *= factor;
        t.scaleY *= factor;
    }
    void pass(qint64 type, double phase)
    {
        t.passes.append({false, double(type), phase, false});
        t.passEntries.append(-1);
    }
    // Distance that takes the clip just off the canvas sideways.
    double sideExit() const
    {
        const double r = t.rotation * kPi / 180.0;
        return std::abs(t.x)
            + (std::abs(t.scaleY * height * std::sin(r)) + std::abs(t.scaleX * width * std::cos(r)) + width) / 2.0
            + 2.0;
    }
    double exitX() const { return (std::abs(t.scaleX) + 1.0) * width / 2.0 + std::abs(t.x) + 2.0; }
    double exitY() const { return (std::abs(t.scaleY) + 1.0) * height / 2.0 + std::abs(t.y) + 2.0; }
};

// Built-in effects 0..49.
bool applyCatalogEffect(EffectState& s, int type, double d, double e)
{
    EffectMotion& t = s.t;
    const double loop = std::sin(2.0 * kPi * d);
    switch (type) {
    case 0:
        s.opacity(e);
        break;
    case 1:
        s.opacity(1.0 - e);
        break;
    case 2:
        t.x -= s.sideExit() * (1.0 - e);
        break;
    case 3:
        t.x += s.sideExit() * e;
        break;
    case 4:
        s.scale(e);
        break;
    case 5:
        s.scale(1.0 - e);
        break;
    case 12:
        t.rotation -= 360.0 * (1.0 - e);
        break;
    case 13:
        t.rotation += 360.0 * e;
        break;
    case 14:
        t.scaleX *= std::abs(std::cos(kPi * d));
        t.rotation -= 12.0 * std::sin(kPi * d);
        break;
    case 15:
        t.scaleX *= std::abs(std::cos(kPi * d));
        t.rotation += 12.0 * std::sin(kPi * d);
        break;
    case 22:
        s.opacity(smooth(e));
        break;
    case 23:
        s.opacity(1.0 - smooth(e));
        break;
    case 24:
        t.x += s.sideExit() * (1.0 - e);
        break;
    case 25:
        t.x -= s.sideExit() * e;
        break;
    case 26:
        s.scale(1.0 - std::exp(-6.0 * d) * std::cos(3.0 * kPi * d));
        break;
    case 27:
        s.scale(1.0 - e);
        s.opacity(1.0 - e);
        break;
    case 34:
        t.rotation -= 45.0 * (1.0 - e);
        s.opacity(e);
        break;
    case 35:
        t.rotation += 45.0 * e;
        s.opacity(1.0 - e);
        break;
    case 36:
        t.scaleY *= std::abs(std::cos(kPi * d));
        t.y -= 0.12 * s.height * std::sin(kPi * d);
        break;
    case 37:
        t.scaleY *= std::abs(std::cos(kPi * d));
        t.y += 0.12 * s.height * std::sin(kPi * d);
        break;
    case 40:
        s.opacity(e);
        s.pass(type, d);
        break;
    case 41:
        s.opacity(1.0 - e);
        s.pass(type, d);
        break;
    case 44:
        s.scale(1.0 + 0.08 * loop);
        break;
    case 45:
        t.y += 0.025 * s.height * loop;
        break;
    case 46:
        t.rotation += 5.0 * loop;
        break;
    case 47:
        s.opacity(0.55 + 0.45 * (0.5 + 0.5 * loop));
        break;
    case 48:
        t.rotation += 360.0 * d;
        break;
    case 49:
        if (loop > 0.0)
            s.scale(1.0 + 0.12 * loop * loop);
        break;
    default:
        return false;
    }
    return true;
}

// Entrances 50..69 and the matching exits 70..89.
void applyEntranceExit(EffectState& s, int type, double d)
{
    EffectMotion& t = s.t;
    const bool exit = type >= 70;
    const int k = (type - 50) % 20;
    const double p = exit ? 1.0 - d : d;
    const double sigma = exit ? 1.0 : -1.0;
    const double q = 1.0 - p;
    const double q3 = q * q * q;
    const double W = s.width;
    const double H = s.height;
    s.opacity(std::min(6.0 * p, 1.0));
    switch (k) {
    case 0:
        s.opacity(smooth(p));
        t.y -= sigma * 0.13 * H * q;
        s.scale(1.0 + 0.09 * q);
        break;
    case 1:
        t.y += sigma * H * (0.24 * q * std::abs(std::sin(3.0 * kPi * p)) + q3);
        t.scaleX *= 1.0 + 0.12 * std::sin(kPi * p);
        t.scaleY *= 1.0 - 0.13 * std::sin(kPi * p);
        break;
    case 2:
        t.rotation += sigma * 55.0 * q;
        t.x += sigma * W * q;
        t.y -= 0.38 * H * std::sin(kPi * p);
        break;
    case 3:
        s.scale(1.0 - q * q);
        t.rotation += sigma * 420.0 * q3;
        break;
    case 4:
        t.scaleX *= 1.0 - q3;
        t.scaleY *= 1.0 - 0.44 * q;
        break;
    case 5:
        t.scaleX *= 1.0 + 0.12 * std::sin(kPi * p);
        t.scaleY *= p;
        t.y += 0.5 * H * q;
        break;
    case 6:
        s.scale(smooth(p));
        break;
    case 7:
        s.scale(1.0 + 2.0 * q3);
        s.opacity(p);
        break;
    case 8:
        t.y += sigma * H * q3;
        t.rotation += sigma * 50.0 * q * std::sin(3.0 * kPi * p);
        break;
    case 9: {
        const double u = std::sin(kPi * p / 2.0);
        t.scaleX *= u;
        t.x += sigma * 0.5 * W * (1.0 - u);
        t.rotation += sigma * 12.0 * std::sin(kPi * p);
        break;
    }
    case 10:
        t.rotation += sigma * 360.0 * q;
        t.x += sigma * W * q3;
        t.scaleY *= 1.0 - 0.7 * std::sin(kPi * p);
        break;
    case 11: {
        const double m = 1.0 - q3 * std::cos(4.0 * kPi * p);
        t.scaleX *= m * (1.0 + 0.17 * std::sin(kPi * p));
        t.scaleY *= m * (1.0 - 0.14 * std::sin(kPi * p));
        break;
    }
    case 12: {
        const double hops = std::floor(4.0 * q);
        const double frac = 4.0 * q - hops;
        t.x += sigma * 0.25 * W * (hops + frac * frac * frac);
        t.y -= 0.09 * H * std::abs(std::sin(4.0 * kPi * q));
        break;
    }
    case 13:
        t.x += sigma * W * q * q * (2.7 * q - 1.7);
        break;
    case 14:
        t.x += sigma * W * q3;
        t.y -= sigma * H * q3;
        t.rotation += sigma * 25.0 * q;
        break;
    case 15:
    case 16:
    case 17:
    case 18:
        s.pass(50 + k, smooth(p));
        break;
    case 19: {
        const double m = std::min(2.0 * p, 1.0);
        s.opacity(m);
        s.scale(1.0 + 0.15 * q);
        s.pass(6, m);
        break;
    }
    default:
        break;
    }
}

// Loop motions 90..105 and 178..193: one cycle over the entry's range.
bool applyLoop(EffectState& s, int type, double d)
{
    EffectMotion& t = s.t;
    const double th = 2.0 * kPi * d;
    const double W = s.width;
    const double H = s.height;
    const double sn = std::sin(th);
    const double cs = std::cos(th);
    switch (type) {
    case 90:
        s.scale(1.0 + 0.045 * (1.0 - cs));
        break;
    case 91:
        t.x += 0.012 * W * std::sin(2.0 * th);
        t.y -= 0.055 * H * sn;
        break;
    case 92:
        t.rotation += 14.0 * sn;
        t.x -= 0.09 * H * sn;
        break;
    case 93:
        t.x += 0.1 * W * sn;
        t.y += 0.065 * H * std::sin(2.0 * th);
        break;
    case 94:
        if (sn > 0.0) {
            s.scale(1.0 + 0.16 * std::pow(sn, 12));
        } else if (sn < 0.0) {
            s.scale(1.0 + 0.09 * std::pow(-sn, 16));
        }
        break;
    case 95:
        t.rotation += 4.0 * sn;
        t.scaleX *= 1.0 + 0.1 * std::sin(2.0 * th);
        t.scaleY *= 1.0 - 0.08 * std::sin(2.0 * th);
        break;
    case 96:
        t.x += 0.06 * W * sn;
        t.y += 0.05 * H * (1.0 - cs);
        break;
    case 97:
        t.y += 0.14 * H * (1.0 - cs);
        s.scale(1.0 - 0.12 * (1.0 - cs));
        break;
    case 98:
        t.scaleX *= std::abs(cs);
        t.rotation += 6.0 * sn;
        break;
    case 99:
        t.rotation += 9.0 * sn;
        t.x += 0.15 * W * sn;
        t.y -= 0.09 * H * sn * sn;
        break;
    case 100:
        t.x += 0.09 * W * sn;
        t.scaleX *= 1.0 - 0.04 * std::sin(2.0 * th);
        t.scaleY *= 1.0 + 0.04 * std::sin(2.0 * th);
        break;
    case 101:
        t.y -= 0.08 * H * std::abs(sn);
        t.rotation += 8.0 * sn;
        break;
    case 102:
        t.scaleY *= 1.0 - 0.14 * sn * sn;
        t.y += 0.07 * H * sn * sn;
        break;
    case 103:
        t.x += 0.07 * W * std::sin(2.0 * th);
        t.y -= 0.11 * H * sn;
        t.rotation += 11.0 * std::sin(3.0 * th);
        break;
    case 104:
        t.rotation += 20.0 * std::sin(2.0 * th);
        t.x += 0.055 * W * sn;
        t.y += 0.08 * H * (1.0 - cs);
        break;
    case 105:
        s.opacity(0.6 + 0.4 * std::cos(3.0 * th));
        break;
    case 178:
        t.x += 0.11 * W * sn * std::cos(3.0 * th);
        t.y += 0.14 * H * cs * std::cos(3.0 * th);
        break;
    case 179:
        t.scaleY *= std::abs(cs);
        t.rotation += 180.0 * (1.0 - cs);
        break;
    case 180:
        t.scaleY *= 1.0 + 0.09 * std::sin(2.0 * th);
        t.y += H * (0.025 * std::sin(5.0 * th) + 0.09 * (cs - 1.0));
        break;
    case 181:
        t.scaleX *= 1.0 + 0.16 * sn;
        t.scaleY *= 1.0 - 0.11 * std::sin(3.0 * th);
        break;
    case 182:
        s.scale(0.9 + 0.1 * cs);
        t.rotation += 360.0 * d;
        break;
    case 183:
        s.scale(1.08);
        t.x += W * (0.015 * sn + 0.007 * std::sin(7.0 * th));
        t.y += H * (0.016 * std::sin(2.0 * th) + 0.005 * std::sin(11.0 * th));
        t.rotation += 1.1 * std::sin(3.0 * th);
        break;
    case 184:
        t.x += 0.045 * W * std::sin(4.0 * th);
        t.y -= 0.05 * H * std::abs(std::sin(2.0 * th));
        t.rotation += 9.0 * std::sin(2.0 * th);
        break;
    case 185:
        t.x += 0.1 * W * sn;
        t.y += 0.13 * H * (1.0 - std::abs(cs));
        t.scaleY *= 1.0 - 0.22 * std::pow(sn, 12);
        break;
    case 186:
        t.x += 0.12 * W * sn * std::sin(2.0 * th);
        t.y += 0.14 * H * sn * std::cos(2.0 * th);
        s.scale(1.0 - 0.17 * sn * sn);
        break;
    case 187: {
        const double ticks = 12.0 * d;
        const double f = std::floor(ticks);
        t.rotation += 30.0 * (f + std::pow(ticks - f, 5));
        break;
    }
    case 188:
        t.scaleY *= 0.6 + 0.4 * cs;
        t.y += 0.2 * H * (cs - 1.0);
        break;
    case 189:
        t.scaleX *= 0.65 + 0.35 * std::cos(4.0 * th);
        t.rotation += 10.0 * sn;
        t.y -= 0.08 * H * sn;
        break;
    case 190:
        t.rotation += 13.0 * std::sin(3.0 * th);
        t.x += 0.04 * W * sn;
        t.y += 0.04 * H * std::sin(2.0 * th);
        break;
    case 191:
        s.scale(1.0 + 0.14 * std::pow(std::sin(3.0 * th), 4));
        break;
    case 192:
        t.rotation += 38.0 * sn;
        t.x += 0.12 * W * sn;
        t.y += 0.03 * H * (1.0 - cs);
        break;
    case 193:
        t.x += 0.03 * W * std::sin(2.0 * th);
        t.y += H * (0.06 * sn + 0.018 * std::sin(5.0 * th));
        t.rotation += 6.0 * std::sin(3.0 * th);
        break;
    default:
        return false;
    }
    return true;
}

// Simple entrances 250..261 and exits 262..273.
bool applySimpleMotion(EffectState& s, int type, double d, double e)
{
    EffectMotion& t = s.t;
    switch (type) {
    case 250:
        s.opacity(d);
        break;
    case 251:
        t.x -= (1.0 - e) * s.exitX();
        break;
    case 252:
        t.x += (1.0 - e) * s.exitX();
        break;
    case 253:
        t.y -= (1.0 - e) * s.exitY();
        break;
    case 254:
        t.y += (1.0 - e) * s.exitY();
        break;
    case 255:
        s.scale(d);
        break;
    case 256:
        s.scale(2.0 - e);
        s.opacity(e);
        break;
    case 257:
        t.rotation -= 90.0 * (1.0 - e);
        s.opacity(e);
        break;
    case 258:
        t.rotation += 90.0 * (1.0 - e);
        s.opacity(e);
        break;
    case 259:
    case 260:
    case 271:
    case 272:
        s.pass(type, e);
        break;
    case 261:
        s.pass(18, d);
        s.opacity(e);
        break;
    case 262:
        s.opacity(1.0 - d);
        break;
    case 263:
        t.x -= e * s.exitX();
        break;
    case 264:
        t.x += e * s.exitX();
        break;
    case 265:
        t.y -= e * s.exitY();
        break;
    case 266:
        t.y += e * s.exitY();
        break;
    case 267:
        s.scale(1.0 - d);
        break;
    case 268:
        s.scale(1.0 + e);
        s.opacity(1.0 - e);
        break;
    case 269:
        t.rotation += 90.0 * e;
        s.opacity(1.0 - e);
        break;
    case 270:
        t.rotation -= 90.0 * e;
        s.opacity(1.0 - e);
        break;
    case 273:
        s.pass(19, d);
        s.opacity(1.0 - e);
        break;
    default:
        return false;
    }
    return true;
}

void applyEffect(EffectState& s, qint64 type, double d, double e)
{
    bool applied = false;
    if (type >= 0 && type <= 49) {
        applied = applyCatalogEffect(s, int(type), d, e);
    } else if (type >= 50 && type <= 89) {
        applyEntranceExit(s, int(type), d);
        applied = true;
    } else if ((type >= 90 && type <= 105) || (type >= 178 && type <= 193)) {
        applied = applyLoop(s, int(type), d);
    } else if (type >= 250 && type <= kLastClipEffectType) {
        applied = applySimpleMotion(s, int(type), d, e);
    }
    // Everything else is drawn by the layer renderer alone.
    if (!applied)
        s.pass(type, d);
}

bool validTime(double v)
{
    return settings::wholeNumber(v) && v >= 0.0 && v <= kMaxTime;
}

} // namespace

QJsonArray clipEffectCatalog()
{
    static const QJsonArray catalog = [] {
        static const char* const names[] = {"淡入", "淡出", "从左滑入", "向右滑出", "缩放进入", "缩放退出", "闪白",
            "暖色漏光", "色彩故障", "扫描故障", "向右擦除", "圆形展开", "旋转进入", "旋转退出", "向左翻页", "向右翻页",
            "横向百叶窗", "纵向百叶窗", "模糊进入", "模糊退出", "波浪扭曲", "摆动扭曲", "柔和淡入", "柔和淡出",
            "从右滑入", "向左滑出", "弹性缩放", "缩小淡出", "冷色漏光", "闪黑", "RGB 错位", "水平抖动", "向左擦除",
            "方形展开", "轻旋进入", "轻旋退出", "向上翻页", "向下翻页", "交错百叶", "棋盘格", "柔焦淡入", "柔焦淡出",
            "透视扭曲", "轻微涟漪", "呼吸循环", "上下浮动", "左右摇摆", "柔和闪烁", "循环旋转", "节奏脉冲"};
        static const char* const categories[] = {"淡入淡出", "滑动与推拉", "缩放", "闪白与漏光", "故障", "擦除与遮罩",
            "旋转", "翻页", "百叶窗", "模糊过渡", "扭曲过渡"};
        QJsonArray list;
        for (int type = 0; type < 50; ++type) {
            const QString category
                = type >= 44 ? QStringLiteral("循环") : QString::fromUtf8(categories[(type % 22) / 2]);
            list.append(QJsonObject{{QStringLiteral("type"), type},
                {QStringLiteral("name"), QString::fromUtf8(names[type])}, {QStringLiteral("category"), category}});
        }
        return list;
    }();
    return catalog;
}

bool validClipEffects(const QJsonValue& effects)
{
    if (!effects.isArray())
        return false;
    const QJsonArray list = effects.toArray();
    if (list.size() > kMaxClipEffects)
        return false;
    QSet<QString> ids;
    for (const QJsonValue& item : list) {
        if (!item.isObject())
            return false;
        const QJsonObject entry = item.toObject();
        const QString id = entry.value(QLatin1String("id")).toString();
        if (id.isEmpty() || id.size() > 128 || ids.contains(id))
            return false;
        ids.insert(id);
        const QJsonValue type = entry.value(QLatin1String("type"));
        if (!type.isDouble())
            return false;
        const double typeNumber = type.toDouble();
        if (!settings::wholeNumber(typeNumber) || typeNumber < 0.0 || typeNumber > kLastClipEffectType)
            return false;
        if (entry.contains(QLatin1String("enabled")) && !entry.value(QLatin1String("enabled")).isBool())
            return false;
        const double start = entry.value(QLatin1String("start")).toDouble(-1.0);
        const double end = entry.value(QLatin1String("end")).toDouble(-1.0);
        if (!validTime(start) || !validTime(end) || !(start < end))
            return false;
    }
    return true;
}

QList<ClipEffectEntry> clipEffectEntries(const QJsonValue& effects)
{
    QList<ClipEffectEntry> entries;
    const QJsonArray list = effects.toArray();
    entries.reserve(list.size());
    for (const QJsonValue& item : list) {
        const QJsonObject entry = item.toObject();
        ClipEffectEntry read;
        const QJsonValue enabled = entry.value(QLatin1String("enabled"));
        read.enabled = !enabled.isBool() || enabled.toBool();
        read.start = entry.value(QLatin1String("start")).toInteger(0);
        read.end = entry.value(QLatin1String("end")).toInteger(0);
        read.type = entry.value(QLatin1String("type")).toInteger(0);
        const auto index = entry.constFind(QLatin1String("transitionIndex"));
        read.transition = index != entry.constEnd();
        if (read.transition)
            read.transitionIndex = *index;
        read.pushPart = entry.value(QLatin1String("pushPart")).toInteger(0);
        read.outgoing = entry.value(QLatin1String("outgoing")).toBool(false);
        entries.append(read);
    }
    return entries;
}

EffectMotion effectMotion(const ClipTransform& transform, double opacity, bool blendEnabled)
{
    EffectMotion motion;
    motion.x = transform.x;
    motion.y = transform.y;
    motion.scaleX = transform.scaleX;
    motion.scaleY = transform.scaleY;
    motion.rotation = transform.rotation;
    motion.opacity = opacity;
    motion.blendEnabled = blendEnabled;
    return motion;
}

void placeByMotion(const EffectMotion& motion, ClipTransform& transform)
{
    transform.x = motion.x;
    transform.y = motion.y;
    transform.scaleX = motion.scaleX;
    transform.scaleY = motion.scaleY;
    transform.rotation = motion.rotation;
}

void applyClipEffects(
    EffectMotion& motion, const QList<ClipEffectEntry>& entries, qint64 timeMs, double width, double height)
{
    EffectState state{motion, width, height};
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const ClipEffectEntry& entry = entries.at(i);
        if (!entry.enabled || !(entry.start <= timeMs && timeMs < entry.end))
            continue;
        const double d
            = std::clamp((double(timeMs) - double(entry.start)) / (double(entry.end) - double(entry.start)), 0.0, 1.0);
        const double e = smooth(d);
        if (entry.transition) {
            double phase = d;
            if (entry.pushPart != 0) {
                phase = (double(entry.pushPart) - 1.0 + d) / 2.0;
            } else if (entry.outgoing) {
                phase = 1.0 - d;
            }
            motion.passes.append({true, entry.transitionIndex.toDouble(0), phase, entry.pushPart != 0});
            motion.passEntries.append(i);
            continue;
        }
        applyEffect(state, entry.type, d, e);
    }
}

void evaluateClipEffects(ClipTransform& transform, qint64 timeMs, double width, double height)
{
    QJsonObject& visual = transform.visual;
    const QList<ClipEffectEntry> entries = clipEffectEntries(visual.value(QLatin1String("clipEffects")));
    EffectMotion motion
        = effectMotion(transform, visual.value(QLatin1String("opacity")).toDouble(settings::kOpacityDefault),
            visual.value(QLatin1String("blendEnabled")).toBool(true));
    applyClipEffects(motion, entries, timeMs, width, height);
    placeByMotion(motion, transform);
    if (motion.faded) {
        if (motion.normalBlend)
            visual.insert(QLatin1String("blendMode"), QStringLiteral("normal"));
        visual.insert(QLatin1String("blendEnabled"), true);
        visual.insert(QLatin1String("opacity"), motion.opacity);
    }
    QJsonArray passes;
    for (qsizetype i = 0; i < motion.passes.size(); ++i) {
        const EffectPass& pass = motion.passes.at(i);
        const qsizetype entry = motion.passEntries.at(i);
        if (entry < 0) {
            passes.append(
                QJsonObject{{QStringLiteral("type"), qint64(pass.type)}, {QStringLiteral("phase"), pass.phase}});
        } else {
            passes.append(QJsonObject{{QStringLiteral("transitionIndex"), entries.at(entry).transitionIndex},
                {QStringLiteral("phase"), pass.phase}, {QStringLiteral("pushOut"), pass.pushOut}});
        }
    }
    visual.insert(QLatin1String("fxPasses"), passes);
}

} // namespace tesk
