/*
 * Turns a folder of analysis results into landmark records, masks and feature regions, and
 * supplies the drawing and warping tools that work on them. A media time first goes through the
 * folder's manifest, which gives the base path of one record; the landmark data, portrait matte
 * and skin mask then differ in the suffix added to that base. What is read stays in the
 * VisionCaches the caller passes in, and the readers hold its mutex from lookup to insert. Records
 * keep their coordinates as fractions of the frame, and the beauty helpers scale them to pixels
 * when given a size. The painting and warping helpers split the image into bands of rows that
 * write to separate parts of one buffer.
 */
#include "render/BeautyEffects.h"

#include "model/settings/Speed.h"
#include "platform/LocalFiles.h"
#include "render/BeautyGeometry.h"
#include "render/TransitionFields.h"

#include <QColorSpace>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>
#include <zlib.h>

namespace tesk {

namespace {

constexpr qint64 maxManifestBytes = 262144;
constexpr qint64 maxRecordBytes = 1048576;
// Compared with the length a record declares for itself before inflateRecord allocates that much,
// so a damaged header cannot ask for gigabytes.
constexpr quint32 maxRecordContent = 4194304;

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. Record lookup and
// blending both round with this, so they agree on which frame is nearest.
qint64 roundAway(double value)
{
    return qint64(std::trunc(value + std::copysign(0.5, value)));
}

using CachedManifest = VisionCaches::Manifest;
using Analysis = VisionCaches::Analysis;

// Cost in KiB, the unit of the picture caches' limits. A 1920x1080 Alpha8 mask costs 2025; a
// picture under 1 KiB still counts as 1, so that no entry is free.
int imageCost(const QImage& image)
{
    return int(std::max<qsizetype>(1, image.sizeInBytes() / 1024));
}

qint64 modifiedMs(const QString& path)
{
    return QFileInfo(path).lastModified().toMSecsSinceEpoch();
}

// Missing or mistyped fields fall back to zero or false. A manifest that is not valid JSON
// therefore arrives here as an empty object and leaves with a count of 0, which visionManifest
// rejects.
Analysis analysisOf(const QJsonObject& manifest)
{
    Analysis analysis;
    analysis.count = manifest.value(QLatin1String("count")).toInt(0);
    analysis.start = manifest.value(QLatin1String("start")).toDouble(0);
    analysis.wholeStart = manifest.value(QLatin1String("start")).toInt(0);
    analysis.fps = manifest.value(QLatin1String("fps")).toDouble(0);
    analysis.still = manifest.value(QLatin1String("still")).toBool(false);
    analysis.clock = ClipSpeed(manifest.value(QLatin1String("clockMap")).toObject());
    const QJsonObject tracking = manifest.value(QLatin1String("tracking")).toObject();
    // A present but empty "tracking" object counts as no tracking, and recordBase then uses the
    // plain frame sequence.
    analysis.tracked = !tracking.isEmpty();
    analysis.trackFps = tracking.value(QLatin1String("fps")).toDouble(0);
    analysis.trackStart = tracking.value(QLatin1String("start")).toDouble(0);
    analysis.trackEnd = tracking.value(QLatin1String("end")).toDouble(0);
    analysis.focusIndex = tracking.value(QLatin1String("focusIndex")).toInt(0);
    return analysis;
}

std::optional<Analysis> visionManifest(const QString& folder, VisionCaches& cache)
{
    if (folder.isEmpty())
        return std::nullopt;
    const CachedManifest* hit = cache.manifests.object(folder);
    // Once a final manifest is cached it is answered without touching the disk, so later edits to
    // that file are not seen while the entry lasts.
    if (hit && !hit->live)
        return hit->analysis;
    const QString finalPath = folder + QStringLiteral("/manifest.json");
    const QString livePath = folder + QStringLiteral("/manifest.live.json");
    const bool final = !platform::regularLocalFile(finalPath).isEmpty();
    if (hit) {
        // A provisional manifest grows while the service works: read it again once it changed,
        // or once the final one is there.
        if (!final && modifiedMs(livePath) == hit->liveModified)
            return hit->analysis;
        // This deletes the object that hit points to; hit must not be used after it.
        cache.manifests.remove(folder);
    }
    const QString path = final ? finalPath : livePath;
    const platform::FileRead read = platform::readRegularFile(path, maxManifestBytes);
    if (!read.ok())
        return std::nullopt;
    const Analysis analysis = analysisOf(QJsonDocument::fromJson(read.bytes).object());
    // Nothing is cached for an unreadable or empty manifest, so the next call looks again. Past
    // this check the count is at least 1, which the clamp at the end of recordBase relies on.
    if (analysis.count <= 0)
        return std::nullopt;
    cache.manifests.insert(folder, new CachedManifest{analysis, !final, final ? 0 : modifiedMs(livePath)}, 1);
    return analysis;
}

QString indexedBase(const QString& directory, qint64 index)
{
    // Pads to seven digits, so 42 becomes 0000042; a longer number is kept whole. The result has
    // no suffix: callers add .dat, .png, .alpha.png or .skin.png.
    return directory + QLatin1Char('/') + QString::number(index).rightJustified(7, QLatin1Char('0'));
}

QString frameBase(const QString& folder, qint64 index)
{
    return indexedBase(folder, index);
}

QString trackBase(const QString& folder, qint64 index)
{
    return indexedBase(folder + QStringLiteral("/track"), index);
}

// The record base for the time under the folder's manifest.
QString recordBase(const QString& folder, const std::optional<Analysis>& manifest, qint64 mediaMs, VisionCaches& cache)
{
    if (!manifest)
        return {};
    // Manifest ranges are in the analysed clip's time, so the media time is mapped before any
    // comparison.
    const double t = double(manifest->clock.cacheTime(mediaMs));
    if (manifest->tracked) {
        const double f = manifest->trackFps;
        if (!(f > 0))
            return {};
        const double s = manifest->trackStart;
        const double e = manifest->trackEnd;
        // One millisecond of slack before the start absorbs rounding in the mapped time; the end
        // is exclusive.
        if (t < s - 1 || t >= e)
            return {};
        // Nearest tracking frame: with a start of 1000, 25 frames per second and t = 1100, the
        // position is 2.5 and the index 3.
        const qint64 p = roundAway((t - s) * f / 1000);
        // The focus frame's record is the folder's own record 0, not a file in the track folder.
        // visionRecord repeats this rule in baseOf, and the two must stay in step.
        if (p == manifest->focusIndex)
            return frameBase(folder, 0);
        // Rounding near the end can reach one past the last frame. For a range of 1000 ms at 25
        // per second the last index is 24, while t = 990 ms after the start rounds to 25 and is
        // pulled back.
        const qint64 last = std::max<qint64>(0, qint64(std::ceil((e - s) * f / 1000)) - 1);
        const qint64 index = std::max<qint64>(0, std::min(p, last));
        const QString base = trackBase(folder, index);
        // A record these caches have read is known to exist without asking the disk again.
        if (cache.records.contains(base) || !platform::regularLocalFile(base + QStringLiteral(".dat")).isEmpty())
            return base;
        const double start = double(manifest->wholeStart);
        // With the tracking frame's file absent, record 0 may stand in, but only within 1.2
        // tracking frames of the start, which is 48 ms at 25 per second. Further away its
        // landmarks would sit in the wrong place, so there is no record.
        return std::fabs(t - start) <= 1.2 * 1000 / f ? frameBase(folder, 0) : QString();
    }
    // A still has the same landmarks at every time, so neither range nor rate is consulted.
    if (manifest->still)
        return frameBase(folder, 0);
    const double s = manifest->start;
    const double f = manifest->fps;
    const qint64 n = manifest->count;
    // The range ends n · 1000 / f after the start: without a rate it has no end, so every time
    // from the start reads the first record, and a rate below zero ends it before the start.
    if (t < s - 1 || (f != 0 && t >= s + double(n) * 1000 / f))
        return {};
    // Bounded before it becomes a whole number: a huge rate must not overflow the index.
    return frameBase(folder, roundAway(std::clamp(f * (t - s) / 1000, 0.0, double(n - 1))));
}

QString recordBase(const QString& folder, qint64 mediaMs, VisionCaches& cache)
{
    return recordBase(folder, visionManifest(folder, cache), mediaMs, cache);
}

// The record's content inflated to at most its declared length; anything longer is corrupt.
QByteArray inflateRecord(const QByteArray& file)
{
    // The file is a four-byte big-endian length followed by a zlib stream. The caller must have
    // checked that those four bytes exist and that the length is within maxRecordContent.
    const quint32 declared = qFromBigEndian<quint32>(file.constData());
    QByteArray content(qsizetype(declared), Qt::Uninitialized);
    uLongf length = declared;
    uLong consumed = uLong(file.size() - 4);
    const int result = uncompress2(reinterpret_cast<Bytef*>(content.data()), &length,
        reinterpret_cast<const Bytef*>(file.constData() + 4), &consumed);
    if (result != Z_OK)
        return {};
    // zlib has replaced length with the number of bytes it really wrote; the rest of the buffer is
    // uninitialised and must not reach the JSON parser.
    content.truncate(qsizetype(length));
    return content;
}

VisionFrame readVisionRecord(const QString& base, VisionCaches& cache)
{
    if (const VisionFrame* hit = cache.records.object(base))
        return *hit;
    const platform::FileRead read = platform::readRegularFile(base + QStringLiteral(".dat"), maxRecordBytes);
    // These tests must come before inflateRecord, which reads the header and allocates without
    // checking. A file that fails them is not cached, so one written later is picked up.
    if (!read.ok() || read.bytes.size() < 4 || qFromBigEndian<quint32>(read.bytes.constData()) > maxRecordContent)
        return {};
    const VisionFrame record = visionFrame(QJsonDocument::fromJson(inflateRecord(read.bytes)).object());
    cache.records.insert(base, new VisionFrame(record), 1);
    return record;
}

double clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

bool samePerson(const VisionPerson& a, const VisionPerson& b)
{
    return a.textId == b.textId && a.id == b.id;
}

// Entries of `current` moved `w` of the way toward their partner in `next`, where the two
// frames show the same entry without a jump of the box.
QList<VisionPerson> blendEntries(
    const QList<VisionPerson>& current, const QList<VisionPerson>& next, double w, bool body)
{
    const auto lerp = [w](double a, double b) { return a + (b - a) * w; };
    // The result follows current in size and order: an entry without a partner stays as it is, and
    // one found only in next is left out.
    QList<VisionPerson> blended;
    blended.reserve(current.size());
    for (const VisionPerson& a : current) {
        const auto partner = std::find_if(
            next.begin(), next.end(), [&a](const VisionPerson& candidate) { return samePerson(a, candidate); });
        if (partner == next.end()) {
            blended.append(a);
            continue;
        }
        const VisionPerson& b = *partner;
        // Points are paired by index, so lists of different length cannot be blended, and a box
        // that is not numeric gives no distance to judge a jump by.
        if (a.points.isEmpty() || a.points.size() != b.points.size() || !a.numericBox || !b.numericBox) {
            blended.append(a);
            continue;
        }
        const double dx = b.box.x() - a.box.x();
        const double dy = b.box.y() - a.box.y();
        // The box corners are in frame fractions, so a move of more than 12 percent of the frame
        // is taken as a jump; blending across it would put the landmarks between two unrelated
        // places.
        if (std::hypot(dx, dy) > 0.12) {
            blended.append(a);
            continue;
        }
        VisionPerson moved = a;
        for (qsizetype k = 0; k < a.points.size(); ++k) {
            const QPointF p = a.points.at(k);
            const QPointF q = b.points.at(k);
            moved.points[k] = QPointF(lerp(p.x(), q.x()), lerp(p.y(), q.y()));
        }
        moved.wholePoints.fill(true);
        moved.box = QRectF(lerp(a.box.x(), b.box.x()), lerp(a.box.y(), b.box.y()), lerp(a.box.width(), b.box.width()),
            lerp(a.box.height(), b.box.height()));
        if (body) {
            // Outline points have no partner in the other frame, so the whole outline shifts with
            // the box: with dx = 0.08 and w = 0.25 it moves 0.02 to the right, clamped to the
            // frame.
            for (QPolygonF& ring : moved.outlines) {
                for (QPointF& p : ring)
                    p = QPointF(clamp01(p.x() + dx * w), clamp01(p.y() + dy * w));
            }
        }
        blended.append(moved);
    }
    return blended;
}

// Gives a null picture when there is no such regular file, so callers can try one name after
// another by testing for null.
QImage loadPicture(const QString& path)
{
    const QString file = platform::regularLocalFile(path);
    return file.isEmpty() ? QImage() : QImage(file);
}

} // namespace

VisionFrame visionRecord(const QString& folder, qint64 mediaMs, VisionCaches& cache)
{
    const QMutexLocker lock(&cache.mutex);
    const std::pair<QString, qint64> answerKey(folder, mediaMs);
    if (const VisionFrame* hit = cache.answers.object(answerKey))
        return *hit;
    // Returns the answer in either case, and keeps it only when it is not empty and the manifest
    // is final. Returns that bypass this are the ones a later file could change.
    const auto settled = [&](const VisionFrame& answer) {
        const CachedManifest* entry = cache.manifests.object(folder);
        if (!answer.isEmpty() && entry && !entry->live)
            cache.answers.insert(answerKey, new VisionFrame(answer), 1);
        return answer;
    };
    const std::optional<Analysis> manifest = visionManifest(folder, cache);
    const QString base = recordBase(folder, manifest, mediaMs, cache);
    if (base.isEmpty())
        return {};
    const VisionFrame current = readVisionRecord(base, cache);
    if (current.isEmpty())
        return current;
    // The manifest is known to be present here, because without one recordBase gives an empty base
    // and the function has already returned.
    if (!manifest->tracked)
        return settled(current);

    // p is the position in tracking frames, q the nearest frame, s the neighbour on the other side
    // of p, and w the share taken from s, at most 0.5. At p = 2.3 these are 2, 3 and 0.3; at p =
    // 2.7 they are 3, 2 and 0.3.
    const double p = (double(mediaMs) - manifest->trackStart) * manifest->trackFps / 1000;
    const qint64 q = roundAway(p);
    const qint64 s = p >= double(q) ? q + 1 : q - 1;
    const double w = std::fabs(p - double(q));
    const int focus = manifest->focusIndex;
    const auto baseOf = [&](qint64 k) { return k == focus ? frameBase(folder, 0) : trackBase(folder, k); };
    // A record that stands in for a missing tracking frame may be replaced once that frame's file
    // is written, so it is not kept as the answer.
    if (baseOf(q) != base)
        return current;
    // There is no frame before the first one, and a share below a thousandth would not visibly
    // move a point, so the nearest record is the answer and the second read is saved.
    if (s < 0 || w < 0.001)
        return settled(current);
    const VisionFrame next = readVisionRecord(baseOf(s), cache);
    // The neighbour may still be written, so the unblended record is returned without being kept;
    // keeping it would freeze this time at the unblended answer.
    if (next.isEmpty())
        return current;

    // The time belongs in the key because w changes with it: many times share one base. This cache
    // also serves folders whose manifest is still provisional, which settled does not keep.
    const QString key = base + QLatin1Char(':') + QString::number(mediaMs);
    if (const VisionFrame* hit = cache.blended.object(key))
        return settled(*hit);
    VisionFrame blended = current;
    blended.faces = blendEntries(current.faces, next.faces, w, false);
    blended.bodies = blendEntries(current.bodies, next.bodies, w, true);
    cache.blended.insert(key, new VisionFrame(blended), 1);
    return settled(blended);
}

QImage visionPortraitAlpha(const QString& folder, qint64 mediaMs, VisionCaches& cache)
{
    const QMutexLocker lock(&cache.mutex);
    const QString base = recordBase(folder, mediaMs, cache);
    if (base.isEmpty())
        return {};
    if (const QImage* hit = cache.portraits.object(base))
        return *hit;
    QImage alpha;
    // Two forms of matte are accepted: a grey picture whose levels are the alpha, tried first, or
    // a picture whose own alpha channel is used.
    const QImage grey = loadPicture(base + QStringLiteral(".alpha.png"));
    if (!grey.isNull()) {
        const QImage levels = grey.convertToFormat(QImage::Format_Grayscale8);
        alpha = QImage(levels.size(), QImage::Format_Alpha8);
        // Both formats hold one byte per pixel, so levels are copied unchanged. Going row by row
        // keeps the padding at the ends of rows out of it.
        for (int y = 0; y < levels.height(); ++y)
            std::copy_n(levels.constScanLine(y), levels.width(), alpha.scanLine(y));
    } else {
        alpha = loadPicture(base + QStringLiteral(".png")).convertToFormat(QImage::Format_Alpha8);
    }
    // A missing matte is not remembered, so a file that appears later is found on the next call.
    if (!alpha.isNull())
        cache.portraits.insert(base, new QImage(alpha), imageCost(alpha));
    return alpha;
}

QImage visionSkinAlpha(const QString& folder, qint64 mediaMs, VisionCaches& cache)
{
    const QMutexLocker lock(&cache.mutex);
    const QString base = recordBase(folder, mediaMs, cache);
    if (base.isEmpty())
        return {};
    if (const QImage* hit = cache.skins.object(base))
        return *hit;
    const QImage skin = loadPicture(base + QStringLiteral(".skin.png")).convertToFormat(QImage::Format_Alpha8);
    if (!skin.isNull())
        cache.skins.insert(base, new QImage(skin), imageCost(skin));
    return skin;
}

QImage skinAtRenderSize(const QString& folder, qint64 mediaMs, QSize size, VisionCaches& cache)
{
    // visionSkinAlpha locks the same mutex again below, which works only because the mutex is
    // recursive.
    const QMutexLocker lock(&cache.mutex);
    const QImage skin = visionSkinAlpha(folder, mediaMs, cache);
    if (skin.isNull() || skin.size() == size)
        return skin;
    // The cache key identifies the loaded picture's pixels, not its path. A mask that was evicted
    // and loaded anew gets a new key, and the old resampled entries simply age out.
    const QString key = QStringLiteral("%1:%2x%3").arg(skin.cacheKey()).arg(size.width()).arg(size.height());
    if (const QImage* hit = cache.resampledSkins.object(key))
        return *hit;
    const QImage resampled = skin.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!resampled.isNull())
        cache.resampledSkins.insert(key, new QImage(resampled), imageCost(resampled));
    return resampled;
}

BeautyRegions beautyRegions(const VisionPerson& person, bool body)
{
    using beauty::ringFor;
    BeautyRegions regions;
    // A body takes the first that works: its stored outlines, the torso ring, or the ellipse from
    // its box. A face goes from its landmarks straight to the ellipse.
    if (body) {
        if (!person.outlines.isEmpty()) {
            regions.outline = person.outlines;
            return regions;
        }
        if (person.points.size() >= 33) {
            const QPolygonF torso = ringFor(person, {11, 12, 24, 23});
            if (!torso.isEmpty()) {
                regions.outline = {torso};
                return regions;
            }
        }
    } else if (person.points.size() > 467) {
        // The rings list their landmarks in drawing order, since fillRegion joins consecutive
        // points. The highest index used is 454, so the size test above covers them all.
        regions.outline = {ringFor(person,
            {10, 338, 297, 332, 284, 251, 389, 356, 454, 323, 361, 288, 397, 365, 379, 378, 400, 377, 152, 148, 176,
                149, 150, 136, 172, 58, 132, 93, 234, 127, 162, 21, 54, 103, 67, 109})};
        regions.features = true;
        regions.eyes
            = {ringFor(person, {33, 160, 158, 133, 153, 144}), ringFor(person, {362, 385, 387, 263, 373, 380})};
        regions.brows = {ringFor(person, {46, 53, 52, 65, 55, 70, 63, 105, 66, 107}),
            ringFor(person, {276, 283, 282, 295, 285, 300, 293, 334, 296, 336})};
        regions.nose = {ringFor(person,
            {168, 193, 122, 196, 3, 51, 45, 220, 115, 48, 64, 98, 2, 327, 294, 278, 344, 440, 275, 281, 248, 419, 351,
                417})};
        regions.mouth = {ringFor(person, {61, 40, 37, 0, 267, 270, 291, 321, 314, 17, 84, 91})};
        return regions;
    }
    // A size of 1x1 leaves the box in frame fractions, the unit of every other ring here.
    const QRectF box = beauty::bounds(person, QSize(1, 1));
    // Written as negated comparisons so that a NaN size is rejected along with zero and negative
    // ones; a person without a box arrives here with an empty rectangle.
    if (!(box.width() > 0) || !(box.height() > 0))
        return regions;
    QPolygonF ellipse;
    ellipse.reserve(24);
    // Twenty-four points, 15 degrees apart. For a box at x = 0.2 with width 0.4, the first point
    // lies on the right edge at x = 0.6, halfway down.
    for (int k = 0; k < 24; ++k) {
        const double angle = k * std::numbers::pi / 12;
        ellipse.append(QPointF(box.x() + box.width() / 2 + std::cos(angle) * box.width() / 2,
            box.y() + box.height() / 2 + std::sin(angle) * box.height() / 2));
    }
    regions.outline = {ellipse};
    return regions;
}

namespace beauty {

QPolygonF ringFor(const VisionPerson& person, std::initializer_list<int> landmarks)
{
    QPolygonF ring;
    ring.reserve(qsizetype(landmarks.size()));
    for (const int landmark : landmarks) {
        // One missing landmark empties the whole ring, because closing it over the gap would give
        // a different shape. Callers test for an empty ring, and fillRegion skips it.
        if (landmark < 0 || landmark >= person.points.size() || !person.wholePoints.value(landmark))
            return {};
        const QPointF p = person.points.at(landmark);
        ring.append(QPointF(clamp01(p.x()), clamp01(p.y())));
    }
    return ring;
}

QRectF bounds(const VisionPerson& person, QSize size)
{
    if (!person.hasBox)
        return {};
    const QRectF& box = person.box;
    return QRectF(
        box.x() * size.width(), box.y() * size.height(), box.width() * size.width(), box.height() * size.height());
}

QPointF point(const VisionPerson& person, int landmark, QSize size)
{
    // An index outside the list gives the origin rather than an error, and polygon passes that on
    // as a corner, so the result alone does not tell a missing landmark from one at the top left.
    if (landmark < 0 || landmark >= person.points.size())
        return {};
    const QPointF p = person.points.at(landmark);
    return QPointF(p.x() * size.width(), p.y() * size.height());
}

QPainterPath polygon(const VisionPerson& person, std::initializer_list<int> landmarks, QSize size)
{
    QPainterPath path;
    bool first = true;
    for (const int landmark : landmarks) {
        const QPointF at = point(person, landmark, size);
        if (std::exchange(first, false))
            path.moveTo(at);
        else
            path.lineTo(at);
    }
    if (!first)
        path.closeSubpath();
    return path;
}

void fillRegion(QPainter& painter, const QList<QPolygonF>& rings, QSize size)
{
    // Each ring is filled as a path of its own, so overlapping rings add up; in a single path the
    // odd-even rule would leave holes where they overlap.
    for (const QPolygonF& ring : rings) {
        if (ring.size() <= 2)
            continue;
        QPolygonF shape;
        shape.reserve(ring.size());
        for (const QPointF& p : ring)
            shape.append(QPointF(p.x() * size.width(), p.y() * size.height()));
        QPainterPath path;
        path.addPolygon(shape);
        path.closeSubpath();
        painter.fillPath(path, QBrush(Qt::white, Qt::SolidPattern));
    }
}

// draw may run on several pool threads at once, so whatever it shares between calls must allow
// that. It receives whole-image coordinates and the rectangle of its band; painting outside that
// rectangle is cut off.
void paintInBands(QImage& image, int first, int end, QThreadPool& pool,
    const std::function<void(QPainter&, const QRect&)>& draw, int bandRows)
{
    first = std::max(first, 0);
    end = std::min(end, image.height());
    if (end <= first || image.isNull() || bandRows < 1)
        return;
    // Detached once here, so that every band's view lies on the one buffer.
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    // Rounded up so the last, shorter band is counted: 100 rows in bands of 64 make two bands, of
    // 64 and 36 rows.
    const int bands = int((qint64(end) - first + bandRows - 1) / bandRows);
    spreadOn(pool, 0, bands, [&](int firstBand, int endBand) {
        for (int band = firstBand; band < endBand; ++band) {
            const int top = first + band * bandRows;
            const int rows = std::min(bandRows, end - top);
            // The view borrows the image's memory and owns nothing, so the image must neither
            // detach nor go away while bands are painted.
            QImage view(bits + stride * top, image.width(), rows, stride, image.format());
            QPainter painter(&view);
            painter.setRenderHint(QPainter::Antialiasing);
            // The view's row 0 is the image's row top; shifting the origin lets draw use the same
            // coordinates in every band.
            painter.translate(0, -top);
            draw(painter, QRect(0, top, image.width(), rows));
        }
    });
}

void addWarp(QList<Warp>& warps, QPointF center, double radiusX, double radiusY, double scaleX, double scaleY,
    double offsetX, double offsetY, double rotation, double axisAngle)
{
    Warp warp;
    warp.center = center;
    // warpImage divides by both radii, so they are kept at 2 pixels or more.
    warp.radiusX = std::max(radiusX, 2.0);
    warp.radiusY = std::max(radiusY, 2.0);
    warp.scaleX = scaleX;
    warp.scaleY = scaleY;
    warp.offsetX = offsetX;
    warp.offsetY = offsetY;
    warp.rotationCos = std::cos(rotation);
    // The negated angle gives the inverse turn: warpImage asks where a pixel's colour comes from,
    // so it must turn the position back for the content to turn by rotation.
    warp.rotationSin = std::sin(-rotation);
    warp.axisCos = std::cos(axisAngle);
    warp.axisSin = std::sin(axisAngle);
    warps.append(warp);
}

namespace {

// Gives `picture` the pixel ratio, resolution and colour space of `image`.
void takeDescription(QImage& picture, const QImage& image)
{
    picture.setDevicePixelRatio(image.devicePixelRatio());
    picture.setDotsPerMeterX(image.dotsPerMeterX());
    picture.setDotsPerMeterY(image.dotsPerMeterY());
    picture.setColorSpace(image.colorSpace());
}

} // namespace

QImage blankLike(const QImage& image)
{
    // The pixels are uninitialised, so a caller must write every one of them before reading the
    // picture.
    QImage blank(image.size(), image.format());
    if (!blank.isNull())
        takeDescription(blank, image);
    return blank;
}

QImage reusedPicture(VisionCaches& cache, const QImage& image)
{
    QImage kept;
    {
        const QMutexLocker lock(&cache.mutex);
        // Taking the picture out of the cache under the lock gives it one owner: a second thread
        // finds a null picture and allocates its own. The lock ends before any allocation.
        kept = std::exchange(cache.workPicture, QImage());
    }
    if (kept.isNull() || kept.size() != image.size() || kept.format() != image.format())
        return blankLike(image);
    takeDescription(kept, image);
    // The pixels are still those of the earlier picture and have to be overwritten in full.
    return kept;
}

QImage warpImage(const QImage& image, const QList<Warp>& warps, QThreadPool& pool)
{
    // Pixels are read and written as 32-bit words below, so other depths come back unwarped.
    if (warps.isEmpty() || image.isNull() || image.depth() != 32)
        return image;
    // Written whole by the bands below: each copies its rows and warps the part in the area.
    QImage result = blankLike(image);
    if (result.isNull())
        return image;
    // Each warp's half extents along the image axes: outside them it moves nothing, so a row
    // and a pixel consult only the warps that reach them.
    struct Reach {
        const Warp* warp;
        double halfX;
        double halfY;
    };
    std::vector<Reach> reaches;
    reaches.reserve(size_t(warps.size()));
    QRect area;
    for (const Warp& warp : warps) {
        // Half the width and height of the upright box around a tilted ellipse. Radii of 100 and
        // 50 with the axis turned by 90 degrees give 50 across and 100 down.
        const double hx = std::hypot(warp.radiusX * warp.axisCos, warp.radiusY * warp.axisSin);
        const double hy = std::hypot(warp.radiusX * warp.axisSin, warp.radiusY * warp.axisCos);
        area |= (QRectF(warp.center.x() - hx, warp.center.y() - hy, 2 * hx, 2 * hy) & QRectF(image.rect()))
                    .toAlignedRect();
        // The extra pixel keeps rounding from dropping a pixel at the rim; the exact test on rho
        // decides later. The pointer stays valid because warps is not changed during the call.
        reaches.push_back({&warp, hx + 1, hy + 1});
    }
    area &= image.rect();
    const int width = image.width();
    const int height = image.height();
    // Every pixel reads only the untouched input, so bands of rows run on the pool at once. The
    // warps' cost lies in the area's rows alone: the bands split those, and each band also copies
    // its share of the rows outside, so that no band of plain copies holds up one of warps.
    uchar* bits = result.bits();
    const qsizetype stride = result.bytesPerLine();
    const qsizetype rowBytes = qsizetype(image.width()) * 4;
    const auto copyRow = [&](int y) { std::memcpy(bits + stride * y, image.constScanLine(y), size_t(rowBytes)); };
    if (area.isEmpty()) {
        parallelRows(pool, 0, height, width, [&](int first, int end) {
            for (int y = first; y < end; ++y)
                copyRow(y);
        });
        return result;
    }
    const int areaRows = area.height();
    const int otherRows = height - areaRows;
    // The bands' width stands for the pixels each area row brings with it, so that a small area
    // on a large frame is still spread.
    const int bandWidth = int(qint64(width) * height / areaRows);
    parallelRows(pool, area.top(), area.bottom() + 1, bandWidth, [&](int first, int end) {
        // Both ends use the same formula, so neighbouring bands meet without a gap or an overlap.
        // With 200 area rows and 880 others, the band of the first 50 area rows also copies others
        // 0 to 219.
        const int fromOther = int(qint64(first - area.top()) * otherRows / areaRows);
        const int endOther = int(qint64(end - area.top()) * otherRows / areaRows);
        // k counts the rows outside the area as if it were cut out. For an area of rows 400 to
        // 599, k = 399 is row 399 and k = 400 is row 600.
        for (int k = fromOther; k < endOther; ++k)
            copyRow(k < area.top() ? k : k + areaRows);
        std::vector<Reach> rowReaches;
        rowReaches.reserve(reaches.size());
        for (int y = first; y < end; ++y) {
            // The plain copy comes first, so the pixel loop can leave an unmoved pixel by just
            // skipping it.
            copyRow(y);
            rowReaches.clear();
            for (const Reach& reach : reaches) {
                if (std::fabs(y - reach.warp->center.y()) <= reach.halfY)
                    rowReaches.push_back(reach);
            }
            auto* out = reinterpret_cast<quint32*>(bits + stride * y);
            for (int x = area.left(); x <= area.right(); ++x) {
                // Every warp is evaluated at the pixel's original position and the moves are
                // summed, so warps do not build on one another's result.
                double moveX = 0;
                double moveY = 0;
                for (const Reach& reach : rowReaches) {
                    if (std::fabs(x - reach.warp->center.x()) > reach.halfX)
                        continue;
                    const Warp& warp = *reach.warp;
                    const double dx = x - warp.center.x();
                    const double dy = y - warp.center.y();
                    // u and v are the offset from the centre measured along the warp's own axes,
                    // where the ellipse test needs no angle.
                    const double u = warp.axisCos * dx + warp.axisSin * dy;
                    const double v = warp.axisCos * dy - warp.axisSin * dx;
                    const double rho
                        = (u / warp.radiusX) * (u / warp.radiusX) + (v / warp.radiusY) * (v / warp.radiusY);
                    if (rho >= 1)
                        continue;
                    // Falls smoothly from 1 at the centre to 0 at the rim, so the warp has no
                    // visible edge. Halfway out rho is 0.25 and the weight 0.5625.
                    double weight = (1 - rho) * (1 - rho);
                    for (const QPointF& protect : warp.protectPoints) {
                        const double distance
                            = (x - protect.x()) * (x - protect.x()) + (y - protect.y()) * (y - protect.y());
                        // Within half the protect radius the warp has no effect, and from there it
                        // returns to full strength at the radius. At three quarters of the radius
                        // k is about 0.42.
                        const double k = (distance / (warp.protectRadius * warp.protectRadius) - 0.25) / 0.75;
                        if (k < 0)
                            weight = 0;
                        else if (k <= 1)
                            weight *= k;
                    }
                    const double ur = warp.rotationCos * u - warp.rotationSin * v;
                    const double vr = warp.rotationSin * u + warp.rotationCos * v;
                    // The move points to the place to sample. With scaleX 1.25 and u = 10 it is -2
                    // at full weight: sampling closer to the centre enlarges the content, and
                    // subtracting the offset shifts the content along it.
                    const double lu = (ur / warp.scaleX - u - warp.offsetX) * weight;
                    const double lv = (vr / warp.scaleY - v - warp.offsetY) * weight;
                    moveX += warp.axisCos * lu - warp.axisSin * lv;
                    moveY += warp.axisSin * lu + warp.axisCos * lv;
                }
                // A zero or non-finite scale gives no place to sample from: the pixel stays.
                if ((moveX == 0 && moveY == 0) || !std::isfinite(moveX) || !std::isfinite(moveY))
                    continue;
                // Positions beyond the frame take the colour of its edge.
                double sx = std::min(std::max(x + moveX, 0.0), double(width - 1));
                double sy = std::max(y + moveY, 0.0);
                int y0;
                if (sy > height - 1) {
                    y0 = height - 1;
                    sy = height - 1;
                } else {
                    y0 = int(sy);
                }
                const int x0 = int(sx);
                // In the last column or row the second neighbour is the pixel itself, which keeps
                // the read inside the image.
                const int x1 = std::min(x0 + 1, width - 1);
                const int y1 = std::min(y0 + 1, height - 1);
                const double fx = sx - x0;
                const double fy = sy - y0;
                const auto* row0 = reinterpret_cast<const quint32*>(image.constScanLine(y0));
                const auto* row1 = reinterpret_cast<const quint32*>(image.constScanLine(y1));
                const quint32 p00 = row0[x0], p01 = row0[x1], p10 = row1[x0], p11 = row1[x1];
                quint32 packed = 0;
                // The four bytes are blended separately and put back in their own places, so the
                // channel order does not matter.
                for (int shift = 0; shift < 32; shift += 8) {
                    const auto byte = [shift](quint32 pixel) { return double((pixel >> shift) & 0xFF); };
                    const double value = (byte(p00) * (1 - fx) + byte(p01) * fx) * (1 - fy)
                        + (byte(p10) * (1 - fx) + byte(p11) * fx) * fy;
                    packed |= quint32(std::clamp<qint64>(roundAway(value), 0, 255)) << shift;
                }
                out[x] = packed;
            }
        }
    });
    return result;
}

} // namespace beauty

} // namespace tesk
