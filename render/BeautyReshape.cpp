/*
 * Turns the look's settings and brush strokes into elliptical warps and runs the whole beauty pass
 * on a frame. The settings are walked in catalogue order: each non-zero value that reshapes
 * becomes one or more warps sized from the person's box, landmarks or limbs, and the strokes add
 * theirs after them. The render entry point looks up who is in the frame, retouches a private copy
 * of it in place person by person, and gathers the warps meanwhile. They are applied together at
 * the end, because the landmarks describe the unwarped picture and the retouch still needs them to
 * match it.
 */
#include "model/settings/Beauty.h"
#include "render/BeautyEffects.h"
#include "render/BeautyGeometry.h"
#include "render/TransitionFields.h"

#include <QLineF>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace tesk {

namespace beauty {

namespace {

// The catalogue's sections and field ids in their order, read once from the catalogue.
struct CatalogSection {
    QString id;
    QStringList fields;
};

// The list is built at the first call, which C++ makes safe for several threads at once, and lives
// until the program ends, so the reference can be kept. Its order is the order in which faceWarps
// and bodyWarps append their warps.
const QList<CatalogSection>& catalogSections()
{
    static const QList<CatalogSection> sections = [] {
        QList<CatalogSection> list;
        for (const QVariant& group : beautyCatalog()) {
            const QVariantMap map = group.toMap();
            CatalogSection section{map.value(QStringLiteral("id")).toString(), {}};
            for (const QVariant& field : map.value(QStringLiteral("fields")).toList())
                section.fields.append(field.toMap().value(QStringLiteral("id")).toString());
            list.append(section);
        }
        return list;
    }();
    return sections;
}

QPointF midpoint(QPointF a, QPointF b)
{
    return (a + b) / 2;
}

// One target's box and landmarks in pixels of the frame.
struct Target {
    // A reference, so the person must outlive the Target; targetWarps builds one on its stack for
    // a single call.
    const VisionPerson& person;
    QSize size;
    QRectF box;
    // Width and height of `box`, both above zero, as targetWarps returns before it builds a Target
    // from an empty box.
    double w;
    double h;
    QPointF at(int landmark) const { return point(person, landmark, size); }
};

// A warp whose own axes are the image's. faceWarps turns its warps to the eye line afterwards;
// those of the body and the brush stay upright.
void addPlain(QList<Warp>& warps, QPointF center, double radiusX, double radiusY, double scaleX = 1, double scaleY = 1,
    double offsetX = 0, double offsetY = 0, double rotation = 0)
{
    addWarp(warps, center, radiusX, radiusY, scaleX, scaleY, offsetX, offsetY, rotation, 0);
}

// Appends two warps for one eye or brow setting, one per side, each centred midway between two
// landmarks of that eye or brow. The sign of `v` reverses the direction of the change.
void pairedWarps(QList<Warp>& warps, const Target& t, const QString& key, double v, bool brows)
{
    for (int pass = 0; pass < 2; ++pass) {
        const bool a = pass == 0;
        const QPointF center = brows ? (a ? midpoint(t.at(55), t.at(70)) : midpoint(t.at(285), t.at(300)))
                                     : (a ? midpoint(t.at(133), t.at(33)) : midpoint(t.at(263), t.at(362)));
        // Mirrors the sideways shift and the tilt between the two passes. With a box 200 wide and
        // v = 0.5 a key ending in Distance gives offsetX -7 on the first pass and +7 on the
        // second.
        const double side = a ? -1 : 1;
        double scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0, rotation = 0;
        // The endings are tested before the "brow" prefix, so a brow key ending in Distance,
        // Height or Tilt moves or turns like an eye key and does not reach the brow shapes below.
        if (key.endsWith(QLatin1String("Distance"))) {
            offsetX = side * 0.07 * t.w * v;
        } else if (key.endsWith(QLatin1String("Height"))) {
            offsetY = -0.07 * t.h * v;
        } else if (key.endsWith(QLatin1String("Tilt"))) {
            rotation = -side * 0.18 * v;
        } else if (key == QLatin1String("eyeCorner")) {
            scaleX = 1 + 0.25 * v;
        } else if (key.startsWith(QLatin1String("brow"))) {
            if (key == QLatin1String("browFlow")) {
                scaleY = 1 - 0.16 * v;
            } else if (key == QLatin1String("browPeak")) {
                scaleX = 1 - 0.08 * v;
                scaleY = 1 + 0.18 * v;
                offsetY = -0.06 * t.h * v;
            } else if (key == QLatin1String("browWillow")) {
                scaleY = 1 + 0.18 * v;
                offsetY = -0.03 * t.h * v;
                rotation = side * 0.12 * v;
            } else if (key == QLatin1String("browSword")) {
                scaleX = 1 + 0.2 * v;
                scaleY = 1 - 0.15 * v;
                offsetY = -0.03 * t.h * v;
            } else {
                // Brow keys without a shape of their own become taller and rise a little.
                scaleY = 1 + 0.18 * v;
                offsetY = -0.03 * t.h * v;
            }
        } else {
            // The remaining keys enlarge both axes alike: v = 0.4 gives a scale of 1.1.
            scaleX = scaleY = 1 + 0.25 * v;
        }
        addPlain(warps, center, 0.25 * t.w, 0.17 * t.h, scaleX, scaleY, offsetX, offsetY, rotation);
    }
}

void noseWarp(QList<Warp>& warps, const Target& t, const QString& key, double v)
{
    // The root and the tip have their own anchors; the other nose keys share landmark 4.
    const int landmark = key == QLatin1String("noseRoot") ? 168 : key == QLatin1String("noseTip") ? 1 : 4;
    double scaleX = 1, scaleY = 1, offsetY = 0;
    if (key == QLatin1String("noseHeight"))
        offsetY = -0.06 * t.h * v;
    else if (key == QLatin1String("noseSize"))
        scaleX = scaleY = 1 + 0.2 * v;
    else if (key == QLatin1String("noseTip"))
        offsetY = -0.04 * t.h * v;
    else if (key == QLatin1String("noseBridge") || key == QLatin1String("noseRoot"))
        scaleY = 1 + 0.2 * v;
    else
        scaleX = 1 - 0.25 * v;
    addPlain(warps, t.at(landmark), 0.24 * t.w, 0.26 * t.h, scaleX, scaleY, 0, offsetY);
}

// Size, height and tilt take one warp about landmark 13. The other keys act on the two corners
// instead, each with a smaller warp, so the middle of the mouth is moved less than its ends.
void mouthWarps(QList<Warp>& warps, const Target& t, const QString& key, double v)
{
    const QPointF center = t.at(13);
    if (key == QLatin1String("mouthSize")) {
        addPlain(warps, center, 0.4 * t.w, 0.22 * t.h, 1 + 0.22 * v, 1 + 0.22 * v);
    } else if (key == QLatin1String("mouthHeight")) {
        addPlain(warps, center, 0.4 * t.w, 0.22 * t.h, 1, 1, 0, -0.07 * t.h * v);
    } else if (key == QLatin1String("mouthTilt")) {
        addPlain(warps, center, 0.4 * t.w, 0.22 * t.h, 1, 1, 0, 0, 0.18 * v);
    } else {
        // Image y grows downwards, so the negative offset below points up: with a box 300 high and
        // v = 1 it is -16.5 pixels for "smile" and -7.5 for the rest.
        const double k = key == QLatin1String("smile") ? 0.055 : 0.025;
        for (const int corner : {61, 291})
            addPlain(warps, t.at(corner), 0.2 * t.w, 0.16 * t.h, 1, 1, 0, -k * t.h * v);
        // The third warp makes the lips taller between the two lifted corners.
        if (key == QLatin1String("smileLip"))
            addPlain(warps, center, 0.28 * t.w, 0.13 * t.h, 1, 1 + 0.16 * v);
    }
}

// Appends exactly one warp for a key. The final branch takes keys not named here, so a new field
// in a section that faceWarps has no case for narrows the lower face until it gets a branch.
void faceShapeWarp(QList<Warp>& warps, const Target& t, const QString& key, double v)
{
    const QPointF c = t.box.center();
    // A point on the box's vertical middle line, at a fraction of its height from the top: with
    // the top at 100 and a height of 200, 0.77 gives y = 254.
    const auto below = [&](double fraction) { return QPointF(c.x(), t.box.top() + fraction * t.h); };
    const double rx = 0.7 * t.w;
    const double h = t.h;
    if (key == QLatin1String("smallFace"))
        addPlain(warps, c, rx, 0.65 * h, 1 - 0.14 * v, 1 - 0.14 * v);
    else if (key == QLatin1String("shortFace"))
        addPlain(warps, c, rx, 0.65 * h, 1, 1 - 0.16 * v);
    else if (key == QLatin1String("chin"))
        addPlain(warps, t.at(152), rx, 0.2 * h, 1, 1, 0, 0.07 * h * v);
    else if (key == QLatin1String("hairline"))
        addPlain(warps, t.at(10), rx, 0.2 * h, 1, 1, 0, 0.06 * h * v);
    else if (key == QLatin1String("lower"))
        addPlain(warps, below(0.73), rx, 0.4 * h, 1, 1 + 0.2 * v);
    else if (key == QLatin1String("upper"))
        addPlain(warps, below(0.23), rx, 0.36 * h, 1, 1 + 0.15 * v);
    else if (key == QLatin1String("middle"))
        addPlain(warps, c, rx, 0.3 * h, 1, 1 + 0.18 * v);
    else if (key == QLatin1String("cheek"))
        addPlain(warps, below(0.52), rx, 0.38 * h, 1 - 0.17 * v);
    else if (key == QLatin1String("narrowFace"))
        addPlain(warps, below(0.5), rx, 0.65 * h, 1 - 0.17 * v);
    else if (key == QLatin1String("jawLine"))
        addPlain(warps, below(0.77), rx, 0.24 * h, 1 - 0.17 * v);
    else if (key == QLatin1String("jaw"))
        addPlain(warps, below(0.77), rx, 0.38 * h, 1 - 0.21 * v);
    else if (key == QLatin1String("vFace"))
        addPlain(warps, below(0.77), rx, 0.38 * h, 1 - 0.25 * v);
    else if (key == QLatin1String("flowFace"))
        addPlain(warps, below(0.77), rx, 0.38 * h, 1 - 0.09 * v);
    else
        addPlain(warps, below(0.77), rx, 0.38 * h, 1 - 0.17 * v);
}

void faceWarps(QList<Warp>& warps, const Target& t, const BeautyPersonLook& look)
{
    // Marks where this face's warps begin, so the turn at the end leaves alone what the list
    // already held.
    const qsizetype first = warps.size();
    for (const CatalogSection& section : catalogSections()) {
        if (section.id == QLatin1String("body") || section.id == QLatin1String("skin"))
            continue;
        for (const QString& key : section.fields) {
            const double v = look.fraction(key);
            // Eye and teeth brightening change colours, not shapes; brightenAndMakeUp reads these
            // two.
            if (v == 0 || key == QLatin1String("eyeBright") || key == QLatin1String("teeth"))
                continue;
            if (section.id == QLatin1String("eyes") || section.id == QLatin1String("brows"))
                pairedWarps(warps, t, key, v, section.id == QLatin1String("brows"));
            else if (section.id == QLatin1String("nose"))
                noseWarp(warps, t, key, v);
            else if (section.id == QLatin1String("mouth"))
                mouthWarps(warps, t, key, v);
            else
                faceShapeWarp(warps, t, key, v);
        }
    }
    // Read by name, outside the section loop. The same value also adds to the smoothing in the
    // skin retouch.
    const double plump = look.fraction(QStringLiteral("plump"));
    if (plump != 0) {
        for (const int cheek : {50, 280})
            addPlain(warps, t.at(cheek), 0.27 * t.w, 0.23 * t.h, 1 + 0.08 * plump, 1 + 0.06 * plump);
    }
    // The slope from landmark 33 to 263 is the head's roll. From (100, 100) to (200, 110) it is
    // atan2(10, 100), about 0.1 radians; level eyes give 0, which leaves the axes upright.
    const QPointF from = t.at(33);
    const QPointF to = t.at(263);
    const double roll = std::atan2(to.y() - from.y(), to.x() - from.x());
    // The cosine and sine must come from the same angle, or the pair would no longer be a pure
    // rotation.
    for (qsizetype k = first; k < warps.size(); ++k) {
        warps[k].axisCos = std::cos(roll);
        warps[k].axisSin = std::sin(roll);
    }
}

// A warp along the limb from landmark a to b, unless either end is hidden or the limb is short.
void limbWarp(QList<Warp>& warps, const Target& t, double bodyScale, int a, int b, double v, bool lengthen)
{
    // An empty list means visibility is unknown, and the limb is warped. In a list that is merely
    // too short, a missing entry counts as 0 and hides the limb.
    const QList<double>& visibility = t.person.visibility;
    if (!visibility.isEmpty() && (visibility.value(a, 0.0) < 0.5 || visibility.value(b, 0.0) < 0.5))
        return;
    const QPointF pa = t.at(a);
    const QPointF pb = t.at(b);
    const double length = QLineF(pa, pb).length();
    // Ends that nearly coincide give no dependable direction for the angle below.
    if (length < 2)
        return;
    // The quarter turn lays the warp's y axis along the limb. For a limb pointing straight down
    // atan2 gives π/2, so the axis angle is 0 and y stays vertical.
    const double axis = std::atan2(pb.y() - pa.y(), pb.x() - pa.x()) - std::numbers::pi / 2;
    // Thinning scales across the limb, lengthening along it. A radius of 0.7 of the length passes
    // both ends: on a 100 pixel limb it reaches 70 pixels from the middle, 20 beyond each end, so
    // the warps of neighbouring segments overlap.
    addWarp(warps, midpoint(pa, pb), 0.22 * bodyScale, 0.7 * length, lengthen ? 1 : 1 - 0.22 * v,
        lengthen ? 1 + 0.18 * v : 1, 0, 0, 0, axis);
}

void bodyWarps(QList<Warp>& warps, const Target& t, const BeautyPersonLook& look)
{
    const QPointF shoulders = midpoint(t.at(11), t.at(12));
    const QPointF hips = midpoint(t.at(23), t.at(24));
    const QPointF torso = midpoint(shoulders, hips);
    // The body's width measure, taken from the shoulders. The floor keeps the radii usable when
    // the shoulders nearly coincide, as in a side view: in a frame 1920 wide, shoulders 50 pixels
    // apart would give 70, and the floor makes it 115.2.
    const double s = std::max(0.06 * t.size.width(), 1.4 * QLineF(t.at(11), t.at(12)).length());
    const double h = t.h;
    for (const CatalogSection& section : catalogSections()) {
        if (section.id != QLatin1String("body"))
            continue;
        for (const QString& key : section.fields) {
            const double v = look.fraction(key);
            // These two are skin values, which retouchSkin applies to the colours.
            if (v == 0 || key == QLatin1String("bodySmooth") || key == QLatin1String("bodyWhite"))
                continue;
            if (key == QLatin1String("head")) {
                addPlain(warps, t.at(0), 0.35 * s, 0.16 * h, 1 - 0.18 * v, 1 - 0.18 * v);
            } else if (key == QLatin1String("neck")) {
                addPlain(warps, midpoint(t.at(0), shoulders), 0.3 * s, 0.2 * h, 1, 1 + 0.22 * v);
            } else if (key == QLatin1String("arm")) {
                // Two segments for each arm, from landmarks 11 and 12 outwards; limbWarp skips a
                // hidden segment without dropping the others.
                for (const auto& [a, b] : {std::pair{11, 13}, {13, 15}, {12, 14}, {14, 16}})
                    limbWarp(warps, t, s, a, b, v, false);
            } else if (key == QLatin1String("shoulderAngle")) {
                // Must come before the "shoulder" prefix test, which would match this key too and
                // lose its vertical shift.
                addPlain(warps, shoulders, 0.65 * s, 0.19 * h, 1 + 0.22 * v, 1, 0, -0.035 * h * v);
            } else if (key.startsWith(QLatin1String("shoulder"))) {
                addPlain(warps, shoulders, 0.65 * s, 0.19 * h, 1 + 0.22 * v);
            } else if (key == QLatin1String("waist")) {
                // Three quarters of the way from the shoulders to the hips: y = 350 for shoulders
                // at 200 and hips at 400. The chest below mirrors it, at 250.
                addPlain(warps, 0.25 * shoulders + 0.75 * hips, 0.65 * s, 0.2 * h, 1 - 0.25 * v);
            } else if (key == QLatin1String("chest")) {
                addPlain(warps, 0.75 * shoulders + 0.25 * hips, 0.65 * s, 0.19 * h, 1 + 0.2 * v);
            } else if (key == QLatin1String("hip")) {
                addPlain(warps, hips, 0.65 * s, 0.18 * h, 1 + 0.22 * v);
            } else if (key.startsWith(QLatin1String("leg"))) {
                // Only this key stretches the legs; other keys that start with "leg" thin them.
                const bool lengthen = key == QLatin1String("legLength");
                for (const auto& [a, b] : {std::pair{23, 25}, {25, 27}, {24, 26}, {26, 28}})
                    limbWarp(warps, t, s, a, b, v, lengthen);
            } else if (key == QLatin1String("slender")) {
                addPlain(warps, t.box.center(), 0.65 * s, 0.65 * h, 1 - 0.15 * v);
            } else if (key == QLatin1String("proportion")) {
                addPlain(warps, torso, 0.65 * s, 0.4 * h, 1 - 0.12 * v, 1 + 0.04 * v);
            } else {
                addPlain(warps, torso, 0.65 * s, 0.4 * h, 1 - 0.23 * v);
            }
        }
    }
}

// Turns a drag in pixels into a scale relative to the box side. A push of 60 on a side of 200
// gives 1.3; one of -150 would give 0.25 and is held at 0.6. A side of one pixel or less is not
// divided by.
double strokeScale(double push, double extent)
{
    return std::clamp(extent <= 1 ? 1 + push : 1 + push / extent, 0.6, 1.5);
}

// Adds one warp per reshaping stroke, in the order of the strokes. Their positions, sizes and
// drags are fractions of the person's box, so they follow the person through the frame.
void brushWarps(QList<Warp>& warps, const Target& t, bool body, const QList<BeautyStroke>& strokes)
{
    static constexpr int guarded[] = {33, 263, 1, 13};
    static constexpr int protectedLandmarks[] = {33, 133, 362, 263, 1, 13, 70, 300};
    for (const BeautyStroke& stroke : strokes) {
        const QString& tool = stroke.tool;
        // Each stroke serves either faces or bodies, by its tool. "smooth" and "blemish" move
        // nothing: skinAmounts turns them into local smoothing.
        if (beautyBodyTool(tool) != body || tool == QLatin1String("smooth") || tool == QLatin1String("blemish"))
            continue;
        const QPointF center(t.box.left() + stroke.x * t.w, t.box.top() + stroke.y * t.h);
        const double strength = stroke.strength;
        const double px = stroke.dx * t.w * strength;
        const double py = stroke.dy * t.h * strength;
        double scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
        if (tool == QLatin1String("stretch")) {
            // A stretch reads only the vertical part of the drag; the two scaling tools below read
            // only the horizontal part.
            scaleY = strokeScale(py, t.h);
        } else if (tool == QLatin1String("bodySlim")) {
            scaleX = strokeScale(px, t.w);
        } else if (tool == QLatin1String("scale")) {
            scaleX = scaleY = strokeScale(px, t.w);
        } else {
            offsetX = px;
            offsetY = py;
        }
        const bool protect = !body && stroke.protect;
        // A protected stroke that starts too near an eye corner, the nose or the mouth is dropped
        // whole: within 24 pixels for a box 200 wide.
        if (protect && std::any_of(std::begin(guarded), std::end(guarded), [&](int landmark) {
                return QLineF(center, t.at(landmark)).length() < 0.12 * t.w;
            }))
            continue;
        const double size = stroke.size;
        addPlain(warps, center, size * t.w, size * t.h, scaleX, scaleY, offsetX, offsetY);
        if (protect) {
            // The warp addPlain has just appended. The reference holds only until the list grows
            // again.
            Warp& warp = warps.last();
            warp.protectRadius = std::max(0.13 * t.w, 1.0);
            for (const int landmark : protectedLandmarks)
                warp.protectPoints.append(t.at(landmark));
        }
    }
}

} // namespace

QList<Warp> targetWarps(const VisionPerson& person, bool body, const BeautyPersonLook& look, QSize size)
{
    const QRectF box = bounds(person, size);
    QList<Warp> warps;
    // Written as negated comparisons so that a NaN side is refused as well as an empty one.
    if (!(box.width() > 0) || !(box.height() > 0))
        return warps;
    const Target target{person, size, box, box.width(), box.height()};
    if (body)
        bodyWarps(warps, target, look);
    else
        faceWarps(warps, target, look);
    // Added after faceWarps has turned its own warps, so the strokes keep the upright axes of the
    // box they are measured in.
    brushWarps(warps, target, body, look.strokes);
    return warps;
}

} // namespace beauty

QImage renderBeauty(
    const QImage& frame, const BeautyLook& look, qint64 mediaMs, VisionCaches& vision, QThreadPool& pool)
{
    // Each early return hands back the caller's frame itself, in its own format and without a
    // copy.
    if (!look.active() || frame.isNull())
        return frame;
    const bool faces = look.faces;
    const bool bodies = look.bodies;
    const QString& folder = look.visionFolder;
    const VisionFrame record = visionRecord(folder, mediaMs, vision);
    if (record.isEmpty())
        return frame;

    // The retouch reads and writes whole 32-bit pixels, so the format is fixed here. A frame
    // already in it comes back sharing its data, which the next test detects by comparing
    // addresses.
    QImage work = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (work.constBits() == frame.constBits()) {
        // The frame is shared: the retouch would copy it at its first write on this thread
        // alone, so the bands of the pool copy it instead.
        QImage own = beauty::reusedPicture(vision, work);
        // Without a picture the work stays shared, and Qt copies it at the first write: slower,
        // with the same result.
        if (!own.isNull()) {
            // Fetched once before the bands start, as bits() may detach the image and must not run
            // on several threads.
            uchar* bits = own.bits();
            const qsizetype stride = own.bytesPerLine();
            const qsizetype rowBytes = qsizetype(work.width()) * 4;
            parallelRows(pool, 0, work.height(), work.width(), [&](int first, int end) {
                // Row by row, since the two pictures may pad their rows differently; each band
                // writes its own rows only.
                for (int y = first; y < end; ++y)
                    std::memcpy(bits + stride * y, work.constScanLine(y), size_t(rowBytes));
            });
            // `own` ends with this block, so it is not a second holder that would force a copy
            // when the retouch writes.
            work = own;
        }
    }
    QList<beauty::Warp> warps;
    beauty::SharedPictures shared;
    // The blur is made once for all targets: over every area any of them retouches.
    for (const bool body : {false, true}) {
        if (!(body ? bodies : faces))
            continue;
        // Joined before the settings are looked up, so people without settings widen the area too.
        for (const VisionPerson& person : body ? record.bodies : record.faces)
            shared.retouched |= beauty::retouchArea(person, body, work.size());
    }
    // Faces come before bodies, and each retouch works on what the ones before it left. The shared
    // blur is the exception: it keeps the picture from its first need.
    for (const bool body : {false, true}) {
        if (!(body ? bodies : faces))
            continue;
        for (const VisionPerson& person : body ? record.bodies : record.faces) {
            // Only an id written as text names a person's settings.
            const auto settings = look.people.constFind(person.textId ? person.id : QString());
            // The end test must come first, as the end iterator must not be dereferenced.
            if (settings == look.people.cend() || settings->isEmpty())
                continue;
            const QRectF box = beauty::bounds(person, work.size());
            if (!(box.width() > 0) || !(box.height() > 0))
                continue;
            // Only collected here. Warping now would move the pixels away from the landmarks that
            // the retouch below and the people after it rely on.
            warps.append(beauty::targetWarps(person, body, *settings, work.size()));
            // The retouch is the left operand, so it runs for bodies too; only faces go on to
            // brightening and make-up, even when their skin values are all zero.
            if (beauty::retouchSkin(work, person, body, *settings, folder, mediaMs, shared, vision, pool) && !body)
                beauty::brightenAndMakeUp(work, person, *settings, pool);
        }
    }
    QImage result = beauty::warpImage(work, warps, pool);
    // Without warps the result is the work itself.
    if (result.constBits() != work.constBits()) {
        // The caches are shared between renders, so the picture is handed over under their lock,
        // for a later render to reuse. It is kept only when the result has pixels of its own;
        // otherwise the cache would hold the very picture being returned.
        const QMutexLocker lock(&vision.mutex);
        vision.workPicture = std::move(work);
    }
    return result;
}

} // namespace tesk
