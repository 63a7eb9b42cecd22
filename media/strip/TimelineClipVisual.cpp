/*
 * Runs a clip strip item from property change to painted pixels. Setters store a value and emit
 * inputsChanged, which starts a short timer; refresh then plans the tiles, hands their requests to
 * the media object and looks up the images that exist already. When the media object announces a
 * key that some tile waits for, a second timer repeats just the lookup. Style setters skip all
 * this and only repaint. Painting reads the tiles the last refresh left, stretched if the zoom has
 * changed since.
 */
#include "media/strip/TimelineClipVisual.h"

#include "platform/LocalFiles.h"

#include <QImageReader>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

// Both timers are single-shot with this delay, so a burst of changes or arrivals ends in one pass.
constexpr int coalesceMs = 16;

// A setter's common shape: store only a different value, and say whether it was.
template <typename T> bool change(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// Whole milliseconds of a QML number, cut toward zero; what is not a number is none.
qint64 wholeMs(double ms)
{
    // NaN and infinities give 0. The clamp comes before the cast because converting a double
    // outside the range of qint64 is undefined; 9.0e18 lies just inside it. 1999.9 gives 1999 and
    // -0.5 gives 0.
    if (!std::isfinite(ms))
        return 0;
    constexpr double limit = 9.0e18;
    return qint64(std::trunc(std::clamp(ms, -limit, limit)));
}

} // namespace

TimelineClipVisual::TimelineClipVisual(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(coalesceMs);
    m_resolveTimer.setSingleShot(true);
    m_resolveTimer.setInterval(coalesceMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &TimelineClipVisual::refresh);
    connect(&m_resolveTimer, &QTimer::timeout, this, &TimelineClipVisual::resolveImages);
    // Changes coalesce: the refresh runs 16 ms after the first of them.
    connect(this, &TimelineClipVisual::inputsChanged, this, &TimelineClipVisual::scheduleRefresh);
    connect(this, &QQuickItem::widthChanged, this, &TimelineClipVisual::scheduleRefresh);
    // The plan does not depend on the height, so a new height needs only a repaint.
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

// m_media is null if the media object was destroyed first, so release is called only on a living
// one.
TimelineClipVisual::~TimelineClipVisual()
{
    if (m_media)
        m_media->release(this);
}

// A running timer is not restarted; otherwise steady scrolling or zooming would keep postponing
// the refresh. The immediate update repaints the present tiles at the new offset and zoom until
// then.
void TimelineClipVisual::scheduleRefresh()
{
    if (!m_refreshTimer.isActive())
        m_refreshTimer.start();
    update();
}

// Style values do not enter the plan, so the tiles and their requests stay as they are.
void TimelineClipVisual::changeStyle()
{
    update();
    emit visualStyleChanged();
}

// Leaves the old media object completely before taking the new one: without the disconnects its
// signals would still reach this item. The present tiles stay until the refresh, which sends the
// requests to the new object.
void TimelineClipVisual::setMedia(TimelineMedia* media)
{
    if (m_media == media)
        return;
    if (m_media) {
        m_media->release(this);
        disconnect(m_availableConnection);
        disconnect(m_animationsConnection);
    }
    m_media = media;
    if (media) {
        // An animation may change under the same id, so a strip that shows one must plan again
        // although none of its own properties changed.
        m_animationsConnection = connect(media, &TimelineMedia::animationsChanged, this, [this] {
            if (!m_animationId.isEmpty())
                emit inputsChanged();
        });
        m_availableConnection = connect(media, &TimelineMedia::available, this, &TimelineClipVisual::onAvailable);
    }
    emit inputsChanged();
}

// A different composition drops the remembered file requests, so files used before are examined
// again too. The two flags count every part, including those without a local file, which the
// planner skips.
void TimelineClipVisual::setComposition(const QVariantList& composition)
{
    if (composition == m_composition)
        return;
    m_composition = composition;
    m_compositionSources.clear();
    m_compositionHasVideo = false;
    m_compositionHasAudio = false;
    for (const QVariant& part : composition) {
        const QVariantMap map = part.toMap();
        m_compositionHasVideo = m_compositionHasVideo || map.value(QStringLiteral("video")).toBool();
        m_compositionHasAudio = m_compositionHasAudio || map.value(QStringLiteral("audio")).toBool();
    }
    emit inputsChanged();
}

// Stored as JSON, the form the speed functions take; a map that converts to an equal object
// changes nothing.
void TimelineClipVisual::setTiming(const QVariantMap& timing)
{
    const QJsonObject document = QJsonObject::fromVariantMap(timing);
    if (change(m_inputs.timing, document))
        emit inputsChanged();
}

void TimelineClipVisual::setAnimationId(const QString& id)
{
    if (change(m_animationId, id))
        emit inputsChanged();
}

// Setting the same URL again returns early, so it does not cause the file to be examined anew.
void TimelineClipVisual::setSource(const QUrl& source)
{
    if (source == m_source)
        return;
    m_source = source;
    // The next refresh examines the file again.
    m_sourceRequest = TimelineSampleRequest();
    emit inputsChanged();
}

// The comparison uses whole milliseconds, so going from 10.2 to 10.7 emits nothing. The other time
// setters work the same way.
void TimelineClipVisual::setInPoint(double ms)
{
    if (change(m_inputs.inPoint, wholeMs(ms)))
        emit inputsChanged();
}

void TimelineClipVisual::setClipLength(double ms)
{
    if (change(m_inputs.clipLength, wholeMs(ms)))
        emit inputsChanged();
}

void TimelineClipVisual::setSourceDuration(double ms)
{
    if (change(m_inputs.sourceDuration, wholeMs(ms)))
        emit inputsChanged();
}

void TimelineClipVisual::setHasAudio(bool hasAudio)
{
    if (change(m_inputs.hasAudio, hasAudio))
        emit inputsChanged();
}

void TimelineClipVisual::setReversed(bool reversed)
{
    if (change(m_inputs.reversed, reversed))
        emit inputsChanged();
}

void TimelineClipVisual::setAudioOnly(bool audioOnly)
{
    if (change(m_inputs.audioOnly, audioOnly))
        emit inputsChanged();
}

void TimelineClipVisual::setOffsetPixels(qreal pixels)
{
    if (change(m_inputs.offsetPixels, pixels))
        emit inputsChanged();
}

void TimelineClipVisual::setPixelsPerSecond(qreal pixelsPerSecond)
{
    if (change(m_inputs.pixelsPerSecond, pixelsPerSecond))
        emit inputsChanged();
}

// A ratio that is not finite is ignored and the last value stays; others are limited to 0 to 1.
void TimelineClipVisual::setWaveformRatio(qreal ratio)
{
    if (!std::isfinite(ratio))
        return;
    if (change(m_look.waveformRatio, std::clamp(ratio, 0.0, 1.0)))
        changeStyle();
}

void TimelineClipVisual::setWaveformOpacity(qreal opacity)
{
    if (change(m_look.waveformOpacity, std::clamp(opacity, 0.0, 1.0)))
        changeStyle();
}

// Limited to 0 to 4 before the comparison, so going from 5 to 6 stores 4 once and emits once.
void TimelineClipVisual::setGain(qreal gain)
{
    if (change(m_look.gain, std::clamp(gain, 0.0, 4.0)))
        changeStyle();
}

// Negative fades become 0.
void TimelineClipVisual::setFadeIn(double ms)
{
    if (change(m_look.fadeIn, std::max<qint64>(0, wholeMs(ms))))
        changeStyle();
}

void TimelineClipVisual::setFadeOut(double ms)
{
    if (change(m_look.fadeOut, std::max<qint64>(0, wholeMs(ms))))
        changeStyle();
}

int TimelineClipVisual::readyFrames() const
{
    return int(std::count_if(m_tiles.cbegin(), m_tiles.cend(), [](const Tile& tile) { return tile.exact; }));
}

// Counts tiles, not windows: a tile with two ready windows adds 1.
int TimelineClipVisual::readyWaveforms() const
{
    return int(std::count_if(m_tiles.cbegin(), m_tiles.cend(), [](const Tile& tile) {
        return std::any_of(tile.waves.cbegin(), tile.waves.cend(), [](const WaveSlice& slice) { return slice.ready; });
    }));
}

// Keys that no tile here wants are ignored. The first match is enough, as resolveImages goes over
// all tiles anyway.
void TimelineClipVisual::onAvailable(const QString& key)
{
    for (const Tile& tile : std::as_const(m_tiles)) {
        const bool wanted = tile.frameKey == key
            || std::any_of(
                tile.waves.cbegin(), tile.waves.cend(), [&](const WaveSlice& slice) { return slice.key == key; });
        if (wanted) {
            if (!m_resolveTimer.isActive())
                m_resolveTimer.start();
            return;
        }
    }
}

// Rebuilds everything from the current inputs. A composition takes precedence over an animation,
// and an animation over a source file. If nothing can be drawn, the plan stays empty and so does
// the strip.
void TimelineClipVisual::refresh()
{
    m_tiles.clear();
    // Recorded together with the tiles, so painting can tell how far the zoom has moved since they
    // were built.
    m_refreshedPixelsPerSecond = m_inputs.pixelsPerSecond;
    m_inputs.width = width();
    TimelineClipPlan plan;
    // Ensures what the planners rely on: a positive zoom to divide by and a clip of at least 1 ms.
    const bool drawable = m_inputs.clipLength > 0 && m_inputs.pixelsPerSecond > 0 && width() > 0;
    if (m_media && drawable && !m_composition.isEmpty()) {
        // Scrolling refreshes often: each part's file is examined only once per composition.
        plan = planCompositionStrip(m_inputs, m_composition, [this](const QString& path) {
            auto known = m_compositionSources.constFind(path);
            if (known == m_compositionSources.cend())
                known = m_compositionSources.insert(path, TimelineMedia::request(path, 0, 0, false));
            return *known;
        });
    } else if (m_media && drawable && !m_animationId.isEmpty()) {
        plan = planAnimationStrip(m_inputs, m_media->animations().value(m_animationId));
    } else if (m_media && drawable && m_source.isLocalFile()) {
        const QString path = m_source.toLocalFile();
        // Scrolling keeps the path, so the file is examined again only after setSource, which
        // empties the stored request.
        if (path != m_sourceRequest.path) {
            m_sourceRequest = TimelineMedia::request(path, 0, 0, false);
            // Only a checked local file reaches the image reader.
            const QString file = platform::regularLocalFile(path);
            m_stillImage = !file.isEmpty() && QImageReader(file).canRead();
        }
        // Plain media tiles carry no sourceId of their own, so resolveImages searches for
        // substitutes under this one.
        m_mediaSourceId = m_sourceRequest.sourceId;
        plan = planMediaStrip(m_inputs, m_sourceRequest, m_stillImage);
    }
    // The tiles are in place before the requests go out, so an announcement of one of their keys
    // finds its tile.
    m_tiles = std::move(plan.tiles);
    // An empty list withdraws the earlier wishes.
    if (m_media)
        m_media->setRequests(this, plan.requests);
    resolveImages();
}

// Fills the tiles from the media object's cache without planning again. It also runs straight
// after each refresh, so cached images appear without waiting for a signal.
void TimelineClipVisual::resolveImages()
{
    if (m_media) {
        for (Tile& tile : m_tiles) {
            tile.image = tile.frameKey.isEmpty() ? QImage() : m_media->image(tile.frameKey);
            // Set before a substitute is looked up, so a nearby thumbnail never counts as exact.
            tile.exact = !tile.image.isNull();
            // A full tile at 80 pixels per second allows 2400 ms; one of 58 pixels gives 1450 and
            // is raised to 2000. The zoom may have been set since the tiles were planned, even to
            // 0, hence the lower limit on the divisor.
            if (tile.image.isNull() && !tile.frameKey.isEmpty()) {
                // The nearest cached thumbnail within twice the tile's duration, at least 2 s.
                const qint64 tolerance = std::max<qint64>(
                    2000, std::llround(tile.width / std::max(0.001, m_inputs.pixelsPerSecond) * 2000.0));
                tile.image = m_media->nearestFrame(
                    tile.sourceId.isEmpty() ? m_mediaSourceId : tile.sourceId, tile.frameTime, tolerance);
            }
            for (WaveSlice& slice : tile.waves) {
                const QImage exact = m_media->image(slice.key);
                slice.ready = !exact.isNull();
                // An exact image is stored with the span of its whole window, not just the part
                // this tile shows.
                slice.images = slice.ready
                    ? QList<TimelineMedia::WaveImage>{{exact, slice.start, slice.length}}
                    : m_media->cachedWaves(m_mediaSourceId, slice.visibleStart, slice.visibleEnd);
            }
        }
    }
    update();
    emit samplesChanged();
}

// m_look holds only the style values; the rest is copied in at each call, so it cannot lag behind
// the inputs.
TimelineStripLook TimelineClipVisual::look() const
{
    TimelineStripLook look = m_look;
    look.size = QSizeF(width(), height());
    look.audioOnly = m_inputs.audioOnly;
    look.hasComposition = !m_composition.isEmpty();
    look.compositionHasVideo = m_compositionHasVideo;
    look.compositionHasAudio = m_compositionHasAudio;
    look.animation = !m_animationId.isEmpty();
    look.hasMedia = !m_media.isNull();
    look.clipLength = m_inputs.clipLength;
    look.offsetPixels = m_inputs.offsetPixels;
    look.pixelsPerSecond = m_inputs.pixelsPerSecond;
    look.refreshedPixelsPerSecond = m_refreshedPixelsPerSecond;
    return look;
}

// Requests and lookups belong to refresh and resolveImages; painting only reads their results.
void TimelineClipVisual::paint(QPainter* painter)
{
    paintTimelineStrip(*painter, look(), m_tiles);
}

} // namespace tesk
