/*
 * Finds the clips under a point of the player canvas and picks the one a click selects.
 * PlayerPicker::hits rebuilds its rows through prepare when the project or time has changed, maps
 * the point into each clip's box with the inverse of layerPlacement's transform, and lets opaqueAt
 * test the pixel there. Stills come from StillPictures, which reads ahead on a thread pool and
 * passes results over under a mutex. Its cache of kept pictures has no lock: workers never touch
 * it, so the public methods must be called from one thread.
 */
#include "editor/Canvas/PlayerPick.h"

#include "editor/Canvas/ClipKeyframeEdit.h"
#include "model/settings/Keyframes.h"
#include "model/settings/Matte.h"
#include "model/settings/Schema.h"
#include "model/settings/VisualSettings.h"
#include "platform/LocalFiles.h"
#include "render/MatteRender.h"
#include "render/RenderCaches.h"

#include <QImageReader>
#include <QMutexLocker>
#include <QPolygonF>
#include <QRunnable>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace tesk {

namespace {

// The most a still's decoding may allocate. JPEG decodes at a reduced size (down to an eighth of
// each side); every other format decodes the whole picture before scaling it.
constexpr qint64 kStillDecodeLimitBytes = qint64(64) << 20;

// The media time of the frame clip `index` shows at timeline `time`, at which its tracked cut-out is read.
qint64 pickedMediaTime(const Project& project, int index, qint64 time)
{
    const Clip& clip = project.clips.at(index);
    const qint64 offset = subTime(time, project.startOf(index));
    // outMs is exclusive, so a reversed clip starts on the millisecond before it: with inMs 1000
    // and outMs 5000, offset 0 gives 4999, and 1000 when played forwards.
    return clip.reversed ? subTime(subTime(clip.outMs, 1), offset) : addTime(clip.inMs, offset);
}

double number(const QJsonObject& settings, const char* key)
{
    return settings.value(QLatin1String(key)).toDouble(0.0);
}

// The clip's picture within a box of the longest side `box`, the aspect kept.
QSize fittedSize(QSize size, int box)
{
    // A 4000 by 1 picture in a box of 400 would come out 0 high; expandedTo keeps each side at one
    // pixel or more.
    return size.scaled(QSize(box, box), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

} // namespace

// `index` must be valid. The result maps box coordinates, with the origin at the top left, to
// canvas pixels; it is empty when the asset is gone or the deformed corners allow no mapping.
std::optional<LayerPlacement> layerPlacement(const Project& project, int index, qint64 time)
{
    const Clip& clip = project.clips.at(index);
    const Asset* asset = project.asset(clip.assetId);
    if (!asset)
        return std::nullopt;
    const double canvasW = project.canvasWidth;
    const double canvasH = project.canvasHeight;
    LayerPlacement placement;
    placement.evaluated = evaluatedTransform(clip.transform, keyframeClockAt(project, index, time), canvasW, canvasH);
    if (!clip.codeAnimation.isEmpty()) {
        placement.box = QSizeF(canvasW, canvasH);
    } else {
        // The smaller ratio fits the whole picture: 1000 by 1000 on a 1920 by 1080 canvas gives
        // 1.08 and a box of 1080 by 1080. The lower bound of 1 avoids dividing by zero.
        const double fit = std::min(canvasH / std::max(1, asset->height), canvasW / std::max(1, asset->width));
        placement.box = QSizeF(asset->width * fit, asset->height * fit);
    }
    const ClipTransform& e = placement.evaluated;
    // QTransform applies the last call to a point first: the box centre moves to the origin, then
    // the clip is scaled or mirrored, rotated, and moved to its place. Rotation and scale
    // therefore turn about the centre.
    QTransform place;
    place.translate(canvasW / 2 + e.x, canvasH / 2 + e.y);
    place.rotate(e.rotation);
    place.scale(e.mirror ? -e.scaleX : e.scaleX, e.scaleY);
    place.translate(-placement.box.width() / 2, -placement.box.height() / 2);
    const QJsonObject& visual = e.visual;
    if (visual.value(QLatin1String("deformEnabled")).toBool(false)) {
        const double w = placement.box.width();
        const double h = placement.box.height();
        const QPolygonF rectangle({QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)});
        // Each deform value is an offset from its own corner, in box units. Both polygons must
        // list the corners in the same order.
        const QPolygonF moved({QPointF(number(visual, "deformTLX"), number(visual, "deformTLY")),
            QPointF(w + number(visual, "deformTRX"), number(visual, "deformTRY")),
            QPointF(w + number(visual, "deformBRX"), h + number(visual, "deformBRY")),
            QPointF(number(visual, "deformBLX"), h + number(visual, "deformBLY"))});
        QTransform deform;
        if (!QTransform::quadToQuad(rectangle, moved, deform))
            return std::nullopt;
        // The left factor acts first, so the corners are bent inside the box before the clip is
        // placed.
        place = deform * place;
    }
    placement.toCanvas = place;
    return placement;
}

StillPictures::StillPictures(Reader reader, int threads)
    : m_reader(std::move(reader))
{
    m_pool.setMaxThreadCount(std::max(1, threads));
}

StillPictures::~StillPictures()
{
    {
        const QMutexLocker lock(&m_mutex);
        // Tasks that have not begun find their path gone in readQueued and return without reading.
        m_queued.clear();
    }
    // Tasks use this object, so they must end before its members go. The mutex has to be free by
    // now, since they lock it to finish.
    m_pool.waitForDone();
}

void StillPictures::prepare(const QStringList& paths)
{
    // Results already delivered go into the cache first, so the check below does not queue them
    // again.
    takeFinished();
    for (const QString& path : paths) {
        if (m_kept.contains(path))
            continue;
        {
            const QMutexLocker lock(&m_mutex);
            if (m_queued.contains(path) || m_reading.contains(path))
                continue;
            m_queued.insert(path);
        }
        m_pool.start([this, path] { readQueued(path); });
    }
}

// Runs on a pool thread. A path goes from queued to reading to finished, each step under the
// mutex, which is how picture() can tell whether to wait or to read.
void StillPictures::readQueued(const QString& path)
{
    {
        const QMutexLocker lock(&m_mutex);
        // A click that needed the still first read it itself, or the owner is going away.
        if (!m_queued.remove(path))
            return;
        m_reading.insert(path);
    }
    // The read runs without the mutex, so other threads can queue, take or finish pictures
    // meanwhile.
    const QImage picture = m_reader(path);
    const QMutexLocker lock(&m_mutex);
    // Leaving m_reading and entering m_finished happen under one lock, so a waiter that sees the
    // read ended also finds its result.
    m_reading.remove(path);
    m_finished.insert(path, picture);
    m_ended.wakeAll();
}

// Tries the cache, then finished reads, then waits for a read under way, and otherwise reads on
// the calling thread. A null image means the still could not be read.
QImage StillPictures::picture(const QString& path)
{
    if (const QImage* kept = m_kept.object(path))
        return *kept;
    takeFinished();
    if (const QImage* kept = m_kept.object(path))
        return *kept;
    {
        QMutexLocker lock(&m_mutex);
        if (m_reading.contains(path)) {
            // Any finished read wakes the waiter, so it must check again for its own path.
            while (m_reading.contains(path))
                m_ended.wait(&m_mutex);
            const QImage picture = m_finished.take(path);
            lock.unlock();
            keep(path, picture);
            return picture;
        }
        // Withdraws a read that has not begun, so the pool does not repeat the one made here.
        m_queued.remove(path);
    }
    const QImage picture = m_reader(path);
    keep(path, picture);
    return picture;
}

void StillPictures::waitForReads()
{
    m_pool.waitForDone();
    takeFinished();
}

const QCache<QString, QImage>& StillPictures::kept()
{
    takeFinished();
    return m_kept;
}

// The cost is in KiB plus one, so a tiny picture still costs something: 40000 bytes count as 40.
// QCache owns the copy and may drop it at once if it exceeds the limit, which is why picture()
// returns its own image instead of looking it up again.
void StillPictures::keep(const QString& path, const QImage& picture)
{
    // A still that cannot be read is not kept: it is tried again on the next click.
    if (!picture.isNull())
        m_kept.insert(path, new QImage(picture), picture.sizeInBytes() / 1024 + 1);
}

void StillPictures::takeFinished()
{
    QHash<QString, QImage> finished;
    {
        const QMutexLocker lock(&m_mutex);
        // The swap keeps the lock short; filling the cache needs none.
        finished.swap(m_finished);
    }
    for (auto it = finished.cbegin(); it != finished.cend(); ++it)
        keep(it.key(), it.value());
}

QImage StillPictures::readStill(const QString& path)
{
    // The path comes from the project file: only a regular local file reaches the reader.
    const QString file = platform::regularLocalFile(path);
    if (file.isEmpty())
        return {};
    QImageReader reader(file);
    // Applies the orientation stored in the file. The size read below is the one before turning,
    // which does no harm as the target box is square.
    reader.setAutoTransform(true);
    // The reader's allocation limit is shared by the whole program (and these reads run on
    // worker threads), so the size is checked here: a header without a size is not decoded.
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        return {};
    // 64 is an eighth on both sides. An 8000 by 6000 picture needs 192000000 bytes at four per
    // pixel and is refused as PNG, but as JPEG it counts as 3000000 and passes.
    const qint64 reduction = reader.format() == "jpeg" ? 64 : 1;
    if (qint64(stored.width()) * stored.height() * 4 / reduction > kStillDecodeLimitBytes)
        return {};
    reader.setScaledSize(fittedSize(stored, kBox));
    return reader.read();
}

PlayerPicker::PlayerPicker(StillPictures::Reader reader)
    : m_stills(std::move(reader))
{
}

void PlayerPicker::prepareStills(const Project& project)
{
    // The lists share their data while nothing changed, so this is cheap on every edit.
    if (project.assets == m_preparedAssets)
        return;
    m_preparedAssets = project.assets;
    QStringList paths;
    for (const Asset& asset : project.assets) {
        if (asset.stillImage && !asset.audioOnly && !asset.path.isEmpty())
            paths.append(asset.path);
    }
    m_stills.prepare(paths);
}

// Each project field that the rows depend on has to be compared here; one left out would let
// hits() work on stale rows.
bool PlayerPicker::samePreparation(const Project& project, qint64 time) const
{
    // The lists share their data with the last project's until either changes, so the
    // comparison is cheap while nothing did.
    return m_prepared && time == m_time && project.clips == m_source.clips && project.assets == m_source.assets
        && project.videoTrack == m_source.videoTrack && project.videoLaneStates == m_source.videoLaneStates
        && project.positioned == m_source.positioned && project.canvasWidth == m_source.canvasWidth
        && project.canvasHeight == m_source.canvasHeight;
}

void PlayerPicker::prepare(const Project& project, qint64 time)
{
    // Kept for the next comparison and for opaqueAt, which reads media times through the row's
    // clip index and so needs the very project the rows came from.
    m_source = project;
    m_time = time;
    m_prepared = true;
    m_rows.clear();
    QList<int> order(project.clips.size());
    std::iota(order.begin(), order.end(), 0);
    // Higher lanes come first, so rows run from top to bottom; the stable sort keeps clips of one
    // lane in project order.
    std::stable_sort(
        order.begin(), order.end(), [&](int a, int b) { return project.clips.at(a).lane > project.clips.at(b).lane; });
    for (const int index : order) {
        const Clip& clip = project.clips.at(index);
        const Asset* asset = project.asset(clip.assetId);
        // Filter layers are looks over the lanes below, never picked; adjustment layers are.
        if (!asset || asset->audioOnly || clip.filterLayer() || !clip.enabled)
            continue;
        const TrackState lane = project.track(false, clip.lane);
        if (!lane.visible || lane.locked || !clipSpansTime(project, index, time))
            continue;
        const std::optional<LayerPlacement> placement = layerPlacement(project, index, time);
        if (!placement)
            continue;
        const QJsonObject settings = transformJson(placement->evaluated);
        // Opacity counts only while blending is on, so a clip at 0 with the switch off can still
        // be picked.
        if (settings.value(QLatin1String("blendEnabled")).toBool(true)
            && settings.value(QLatin1String("opacity")).toDouble(settings::kOpacityDefault) <= 0)
            continue;
        bool invertible = false;
        // A clip scaled to zero has no inverse and covers no area to click.
        const QTransform fromCanvas = placement->toCanvas.inverted(&invertible);
        if (!invertible)
            continue;
        Row row;
        row.clip = index;
        row.clipId = clip.id;
        row.assetPath = asset->path;
        row.box = placement->box;
        row.assetSize = QSize(asset->width, asset->height);
        row.fromCanvas = fromCanvas;
        row.stillImage = asset->stillImage;
        row.codeAnimation = !clip.codeAnimation.isEmpty();
        row.matte = hasMatteEffects(settings);
        // Only opaqueAt's matte branch reads the settings.
        if (row.matte)
            row.settings = settings;
        m_rows.append(row);
    }
}

// Returns clip indices from the topmost down; `firstOnly` stops at the first hit and spares the
// pixel tests below it.
QList<int> PlayerPicker::hits(
    const Project& project, qint64 time, QPointF point, const PickPictures& pictures, bool firstOnly)
{
    QList<int> found;
    if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
        return found;
    if (!samePreparation(project, time))
        prepare(project, time);
    for (const Row& row : std::as_const(m_rows)) {
        const QPointF inBox = row.fromCanvas.map(point);
        // The far edges are outside: in a box 1080 wide, 0 hits and 1080 does not. Written as a
        // negated test, it also rejects a NaN from the mapping.
        if (!(inBox.x() >= 0 && inBox.x() < row.box.width() && inBox.y() >= 0 && inBox.y() < row.box.height()))
            continue;
        if (!opaqueAt(row, inBox, pictures))
            continue;
        found.append(row.clip);
        if (firstOnly)
            break;
    }
    return found;
}

// Prefers a prepared picture with the matte already applied, else takes the raw picture and
// applies the matte here. Where no picture can be had, the whole box counts as a hit.
bool PlayerPicker::opaqueAt(const Row& row, QPointF boxPoint, const PickPictures& pictures)
{
    QImage picture;
    bool processed = false;
    if (row.matte && pictures.prepared) {
        if (const QImage* kept = pictures.prepared(row.clipId + QLatin1Char('|') + row.assetPath)) {
            picture = *kept;
            processed = true;
        }
    }
    if (!processed) {
        if (row.codeAnimation) {
            picture = pictures.codeAnimationFrame ? pictures.codeAnimationFrame(row.clipId) : QImage();
        } else if (row.stillImage) {
            picture = m_stills.picture(row.assetPath);
        } else if (!row.matte) {
            // A video frame stands in as opaque white, which every point of the box hits.
            return true;
        } else {
            picture = QImage(fittedSize(row.assetSize.expandedTo(QSize(1, 1)), kVideoBox), QImage::Format_ARGB32);
            picture.fill(Qt::white);
        }
        // A layer without a picture to test is hit wherever its box is.
        if (picture.isNull())
            return true;
        if (row.matte) {
            RenderCaches caches;
            picture = renderMattedImage(picture, settingsLook(row.settings), row.box, caches, nullptr,
                pickedMediaTime(m_source, row.clip, m_time));
        }
    }
    // Catches a null picture from the prepared ones or from the matte rendering.
    if (picture.isNull())
        return true;
    // Scales from box to picture: x 960 in a box 1920 wide is column 240 of a picture 480 wide.
    // The clamp keeps rounding from leaving the picture.
    const int column = std::clamp(int(picture.width() * boxPoint.x() / row.box.width()), 0, picture.width() - 1);
    const int line = std::clamp(int(picture.height() * boxPoint.y() / row.box.height()), 0, picture.height() - 1);
    return qAlpha(picture.pixel(column, line)) > kAlphaThreshold;
}

int chosenHit(const QList<int>& hits, const QList<int>& selectedClips, bool cycle)
{
    if (hits.isEmpty())
        return -1;
    if (cycle && selectedClips.size() == 1) {
        const qsizetype at = hits.indexOf(selectedClips.constFirst());
        // Steps to the next hit below and wraps around: with hits 4, 2, 7 and clip 2 selected it
        // gives 7, and with 7 selected it gives 4.
        if (at >= 0)
            return hits.at((at + 1) % hits.size());
    }
    return hits.constFirst();
}

// Describes the first selected clip alone, or gives an empty map when that clip is not showing at
// `time`.
QVariantMap playerSelectionOf(const Project& project, const QList<int>& selectedClips, qint64 time)
{
    if (selectedClips.isEmpty())
        return {};
    const int index = selectedClips.constFirst();
    // The selection may hold an index that the project no longer has.
    if (index < 0 || index >= project.clips.size())
        return {};
    const Clip& clip = project.clips.at(index);
    const Asset* asset = project.asset(clip.assetId);
    // Unlike in prepare, a locked lane or zero opacity does not rule the clip out.
    if (!asset || clip.filterLayer() || !clip.enabled || !project.track(false, clip.lane).visible
        || !clipSpansTime(project, index, time))
        return {};
    const qint64 start = project.startOf(index);
    const ClipTransform e = evaluatedTransform(
        clip.transform, keyframeClockAt(project, index, time), project.canvasWidth, project.canvasHeight);
    // Width and height are the asset's own, not the fitted box; the transform holds the values
    // evaluated at `time`, keyframes included.
    return {{QStringLiteral("index"), index}, {QStringLiteral("width"), asset->width},
        {QStringLiteral("height"), asset->height},
        {QStringLiteral("transform"),
            QVariantMap{{QStringLiteral("x"), e.x}, {QStringLiteral("y"), e.y},
                {QStringLiteral("rotation"), e.rotation}, {QStringLiteral("scaleX"), e.scaleX},
                {QStringLiteral("scaleY"), e.scaleY}, {QStringLiteral("mirror"), e.mirror},
                {QStringLiteral("uniform"), e.uniform}}},
        {QStringLiteral("start"), start}, {QStringLiteral("end"), addTime(start, clip.length())}};
}

} // namespace tesk
