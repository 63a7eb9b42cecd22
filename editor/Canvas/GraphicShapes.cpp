/*
 * Builds graphic clips and does the geometry of drawn polygons. A graphic is a text clip whose
 * subtitle object holds a "graphic" entry, while its size and look sit in the visual settings of
 * its transform. A pen draft uses fractions of the canvas; makeDraftPolygon splits it into a box
 * in pixels and vertices as fractions of that box, and moveGraphicVertex works on those vertices.
 * draftClosable must accept a draft before it is made into a polygon.
 */
#include "editor/Canvas/GraphicShapes.h"

#include "editor/Text/TextClipPlacement.h"
#include "editor/Text/TextLanes.h"
#include "model/settings/GraphicStyle.h"

#include <QJsonArray>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

// A fraction of the canvas: on a width of 1920 pixels it is about 1.9 pixels.
constexpr double kMinDraftSpan = 0.001;
// Compared with twice the area, which saves halving the sum. It stands for an area of 0.000005 of
// the canvas, about 10 pixels on 1920 by 1080.
constexpr double kMinDraftDoubleArea = 1e-5;

const QString& kindKey()
{
    static const QString key = QStringLiteral("kind");
    return key;
}

const QString& pointsKey()
{
    static const QString key = QStringLiteral("points");
    return key;
}

// A lane takes a new graphic if it is unlocked, holds nothing but graphics, and none of them
// overlaps the new clip's kNewTextClipMs. A single ordinary text clip rules the lane out, wherever
// it lies in time.
bool laneTakesGraphic(const Project& project, int lane, qint64 start)
{
    if (project.textLaneLocked(lane))
        return false;
    return std::none_of(project.texts.cbegin(), project.texts.cend(), [&](const TextClip& clip) {
        // Clips may touch without overlapping: one that starts at 0 and lasts 3000 does not block
        // a start of 3000, as 3000 is not greater than 3000. The subtracted 1 gives the same
        // freedom to a clip that begins right after the new one.
        return clip.lane == lane
            && (!isGraphic(clip)
                || (clip.startMs <= start + kNewTextClipMs - 1 && clip.startMs + clip.durationMs > start));
    });
}

QJsonArray pointPair(double x, double y)
{
    return QJsonArray{std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0)};
}

} // namespace

// Returns the untranslated name, which callers pass to translated(). A kind outside the table,
// such as "sticker", gives an empty string; addGraphicClip names a sticker after its file.
QString graphicKindName(const QString& kind)
{
    static const QList<QPair<QString, QString>> names = {
        {QStringLiteral("rectangle"), QStringLiteral("矩形")},
        {QStringLiteral("circle"), QStringLiteral("圆形")},
        {QStringLiteral("triangle"), QStringLiteral("三角形")},
        {QStringLiteral("diamond"), QStringLiteral("菱形")},
        {QStringLiteral("trapezoid"), QStringLiteral("梯形")},
        {QStringLiteral("line"), QStringLiteral("直线")},
        {QStringLiteral("arrow"), QStringLiteral("箭头")},
        {QStringLiteral("custom"), QStringLiteral("自定义图形")},
    };
    for (const auto& [name, source] : names) {
        if (name == kind)
            return source;
    }
    return {};
}

// Returns the lowest lane that fits. If none does, a lane is appended to the target, and its index
// equals the old lane count; -1 means that no lane could be added.
int laneForGraphic(Project& target, qint64 start)
{
    const int lanes = int(target.textTracks.size());
    for (int lane = 0; lane < lanes; ++lane) {
        if (laneTakesGraphic(target, lane, start))
            return lane;
    }
    return appendTextLane(target) ? lanes : -1;
}

// Starts from the full defaults and overrides only what differs by kind, so a kind without a
// branch here, such as "rectangle", gets the defaults unchanged.
QJsonObject newGraphicStyle(const QString& kind, QSize sticker)
{
    QJsonObject style = graphicStyleDefaults();
    const auto set = [&style](const char* key, const QJsonValue& value) { style.insert(QLatin1String(key), value); };
    if (kind == QLatin1String("circle") || kind == QLatin1String("diamond")) {
        set("textShapeHeight", 320);
    } else if (kind == QLatin1String("line")) {
        set("textShapeHeight", 8);
        set("textShapeStrokeEnabled", true);
        set("textShapeStrokeColor", 16777215);
    } else if (kind == QLatin1String("arrow")) {
        set("textShapeHeight", 120);
        set("textShapeStrokeEnabled", false);
        set("textShapeStrokeColor", 16777215);
    } else if (kind == QLatin1String("sticker")) {
        // The picture is scaled up or down to fit the sticker box with its proportions kept, so
        // one of 400 by 200 fills the width and half the height. A very thin picture could round
        // to 0 on its short side, so each side is at least 1. Without a known size the default
        // size stays.
        if (sticker.isValid() && !sticker.isEmpty()) {
            const QSize fitted
                = sticker.scaled(QSize(kStickerBox, kStickerBox), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
            set("textShapeWidth", fitted.width());
            set("textShapeHeight", fitted.height());
        }
        set("textShapeFillEnabled", false);
    }
    return style;
}

TextClip newGraphicClip(const QJsonObject& graphic, const QString& name, qint64 start, int lane, QSize sticker)
{
    TextClip clip = newTextClip(name, start, lane);
    clip.subtitle = QJsonObject{{QStringLiteral("graphic"), graphic}};
    // Drops the transform that newTextClip set, so a graphic begins at the default transform
    // before its own style goes in.
    clip.transform = ClipTransform{};
    clip.transform.visual = newGraphicStyle(graphic.value(kindKey()).toString(), sticker);
    return clip;
}

// Tells whether a draft encloses enough area to become a shape. The spans are checked as well as
// the area, because makeDraftPolygon divides by the width and height of the bounding box.
bool draftClosable(const QList<QPointF>& draft)
{
    if (draft.size() < 3)
        return false;
    const auto [left, right] = std::minmax_element(
        draft.cbegin(), draft.cend(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    const auto [top, bottom] = std::minmax_element(
        draft.cbegin(), draft.cend(), [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    if (right->x() - left->x() < kMinDraftSpan || bottom->y() - top->y() < kMinDraftSpan)
        return false;
    // Shoelace sum over all edges, with the modulo joining the last point to the first. For (0,0),
    // (0.1,0), (0.1,0.1) it gives 0.01, twice the triangle's area. Points along a diagonal pass
    // the span test but sum to about 0 and are refused here. The sign depends on the drawing
    // direction, hence the absolute value.
    double doubleArea = 0;
    for (qsizetype i = 0; i < draft.size(); ++i) {
        const QPointF& a = draft.at(i);
        const QPointF& b = draft.at((i + 1) % draft.size());
        doubleArea += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(doubleArea) >= kMinDraftDoubleArea;
}

// Turns an existing graphic clip into the drawn polygon, keeping its lane, its times and its other
// style settings. The draft must have passed draftClosable, otherwise the box could have no width
// or height to divide by.
void makeDraftPolygon(TextClip& clip, const QList<QPointF>& draft, QSize canvas, const QString& name)
{
    const QRectF box = QPolygonF(draft).boundingRect();
    QJsonArray points;
    // Vertices become fractions of the box: if it runs from 0.2 to 0.6, a point at 0.3 is stored
    // as 0.25.
    for (const QPointF& point : draft)
        points.append(pointPair((point.x() - box.left()) / box.width(), (point.y() - box.top()) / box.height()));
    clip.subtitle.insert(QStringLiteral("graphic"),
        QJsonObject{{kindKey(), QStringLiteral("custom")}, {QStringLiteral("closed"), true}, {pointsKey(), points}});
    // A shape is at least one pixel across, however small the canvas.
    clip.transform.visual.insert(QStringLiteral("textShapeWidth"), std::max(1.0, canvas.width() * box.width()));
    clip.transform.visual.insert(QStringLiteral("textShapeHeight"), std::max(1.0, canvas.height() * box.height()));
    // The position is the offset of the box's center from the canvas center in pixels: a center at
    // 0.4 on a 1920 wide canvas gives -192.
    clip.transform.x = (box.center().x() - 0.5) * canvas.width();
    clip.transform.y = (box.center().y() - 0.5) * canvas.height();
    clip.text = name;
}

// Replaces one vertex of a custom shape and returns false for other kinds or an index out of
// range. The position is clamped to the shape's box, which is not refitted, so a vertex cannot be
// dragged beyond it.
bool moveGraphicVertex(TextClip& clip, int index, double x, double y)
{
    QJsonObject graphic = clip.subtitle.value(QStringLiteral("graphic")).toObject();
    if (graphic.value(kindKey()).toString() != QLatin1String("custom"))
        return false;
    QJsonArray points = graphic.value(pointsKey()).toArray();
    if (index < 0 || index >= points.size())
        return false;
    // The Qt JSON objects taken out above are copies, so the points go back into the graphic and
    // the graphic into the subtitle; leaving out either step would lose the move.
    points.replace(index, pointPair(x, y));
    graphic.insert(pointsKey(), points);
    clip.subtitle.insert(QStringLiteral("graphic"), graphic);
    return true;
}

QVariantList draftVariants(const QList<QPointF>& draft)
{
    QVariantList list;
    list.reserve(draft.size());
    for (const QPointF& point : draft)
        list.append(QVariant(QVariantList{point.x(), point.y()}));
    return list;
}

// Reads pairs as written by draftVariants. A malformed or non-finite entry is skipped and the rest
// kept, while numbers out of range are clamped, so 1.2 becomes 1.
QList<QPointF> draftFromVariants(const QVariantList& values)
{
    QList<QPointF> draft;
    for (const QVariant& value : values) {
        // The limit counts accepted points, so skipped entries do not use it up; anything after
        // the limit is ignored.
        if (draft.size() >= kMaxGraphicPoints)
            break;
        const QVariantList pair = value.toList();
        if (pair.size() != 2)
            continue;
        bool xOk = false;
        bool yOk = false;
        const double x = pair.at(0).toDouble(&xOk);
        const double y = pair.at(1).toDouble(&yOk);
        if (!xOk || !yOk || !std::isfinite(x) || !std::isfinite(y))
            continue;
        draft.append(QPointF(std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0)));
    }
    return draft;
}

} // namespace tesk
