/*
 * Keeps one record per monitor layer and fills it with pictures from the media player, the
 * editor's scrub preview, a pooled decoder or a code-animation renderer. sync() takes the layer
 * list from the host, chooses the source of each picture and drops records that are no longer
 * listed; between syncs the frame signals only replace pictures. Each new picture goes through
 * prepareEffects, which posts a request and may start a pool task. The task works on the shared
 * LayerEffectWork, not on the layer map, and hands its image back through a queued call to
 * installEffect, which stores it and asks again if a newer request waits.
 */
#include "media/monitor/VisualMixer.h"

#include "media/monitor/MonitorHost.h"
#include "model/settings/Matte.h"

#include <QHash>
#include <QMediaPlayer>
#include <QQuickWindow>
#include <QVideoFrame>
#include <QVideoSink>
#include <algorithm>

namespace tesk {

namespace {

// Copies of the main clip at the same source time (a duplicated layer) show the live frames too.
void promotePrimary(MonitorLayers& list)
{
    const auto first
        = std::find_if(list.cbegin(), list.cend(), [](const MonitorLayer& entry) { return entry.primary; });
    if (first == list.cend())
        return;
    const MonitorLayer& primary = *first;
    // For these kinds of main clip the list stays as it is, and its copies keep their own picture
    // sources.
    if (primary.liveSpeed || primary.reversed || primary.still || primary.codeAnimated())
        return;
    // Index, path and position are copied because writing through list[i] can detach the
    // implicitly shared list, after which iterators and references into it cannot be relied on.
    const qsizetype primaryIndex = first - list.cbegin();
    const QString path = primary.path;
    const qint64 position = primary.position;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i == primaryIndex)
            continue;
        const MonitorLayer& layer = list.at(i);
        if (layer.primary || layer.path != path || layer.position != position || layer.liveSpeed || layer.reversed
            || layer.codeAnimated())
            continue;
        list[i].primary = true;
    }
}

QString decoderKeyOf(const MonitorLayer& description, const QHash<QString, int>& perPath)
{
    // Moving layers on one file may need different frames at once, so each gets a decoder of its
    // own: with a path listed twice, clip "c1" uses "path|c1". Stills share the one keyed by the
    // path. The count covers every listed layer, including those a decoder does not feed.
    if (!description.still && perPath.value(description.path) >= 2)
        return description.path + QLatin1Char('|') + description.id;
    return description.path;
}

} // namespace

VisualMixer::VisualMixer(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    connect(this, &QQuickItem::widthChanged, this, &QQuickItem::update);
    connect(this, &QQuickItem::heightChanged, this, &QQuickItem::update);
    // A record runs one task at a time, so two threads let two layers render side by side.
    m_effectPool.setMaxThreadCount(2);
    m_livePreview.setCacheBudgetKiB(1024);
    connect(&m_livePreview, &ScrubPreview::frameChanged, this, &VisualMixer::onLiveFrame);
    connect(&m_decoders, &MonitorDecoderPool::frameChanged, this, &VisualMixer::onDecoderFrame);
}

VisualMixer::~VisualMixer()
{
    // The flags are cleared first so that tasks still waiting return at once. The wait must follow
    // before any member goes, because the tasks capture this object and use its caches' pool.
    for (const auto& entry : m_layers)
        entry.second->work->alive = false;
    m_effectPool.waitForDone();
    disconnect(m_liveConnection);
    // The live preview is a member: its own destructor cancels and announces a frame,
    // which must not reach this half-destroyed mixer.
    disconnect(&m_livePreview, nullptr, this, nullptr);
    if (m_editorScrubPreview)
        disconnect(m_editorScrubPreview, nullptr, this, nullptr);
    disconnectEditor();
    disconnect(&m_decoders, nullptr, this, nullptr);
}

const VisualMixer::Layer* VisualMixer::layer(const QString& id) const
{
    const auto it = m_layers.find(id);
    return it == m_layers.end() ? nullptr : it->second.get();
}

QImage VisualMixer::shownImage(const Layer& layer) const
{
    if (!layer.matte)
        return layer.image;
    // A matte layer returns its installed result, which is null until the first install; the
    // unprocessed frame is not returned in its place.
    QMutexLocker lock(&layer.work->mutex);
    return layer.work->result;
}

std::optional<CanvasReveal> VisualMixer::pendingReveal(const Layer& layer) const
{
    // A layer without matte effects is shown as it is, so nothing was left out of its picture.
    if (!layer.matte)
        return std::nullopt;
    QMutexLocker lock(&layer.work->mutex);
    return layer.work->resultReveal;
}

bool VisualMixer::playing() const
{
    return m_host && m_host->monitorPlaying();
}

bool VisualMixer::scrubbing() const
{
    return m_host && m_host->monitorScrubbing();
}

QString VisualMixer::playerSource() const
{
    const QMediaPlayer* player = m_host ? m_host->monitorPlayer() : nullptr;
    // Empty without a player and for a source that is not a local file.
    return player ? player->source().toLocalFile() : QString();
}

void VisualMixer::disconnectEditor()
{
    if (!m_editorObject)
        return;
    disconnect(m_editorObject, nullptr, this, nullptr);
    if (m_host)
        disconnect(&m_host->monitorSignals(), nullptr, this, nullptr);
}

void VisualMixer::setEditor(QObject* editor)
{
    MonitorHost* next = qobject_cast<MonitorHost*>(editor);
    // An object that does not implement MonitorHost is treated like null and clears the current
    // editor.
    if (!next)
        editor = nullptr;
    if (editor == m_editorObject)
        return;
    // The old connections have to go while the old pointers are still held: this one before the
    // preview pointer is replaced, and those in disconnectEditor before the object and host are.
    if (m_editorScrubPreview)
        disconnect(m_editorScrubPreview, nullptr, this, nullptr);
    m_editorScrubPreview = next ? next->monitorScrubPreview() : nullptr;
    disconnectEditor();
    m_editorObject = editor;
    m_host = next;
    // A frame of the previous editor is never shown.
    m_livePreview.cancel();
    bindLiveSink();
    if (m_host) {
        MonitorSignals& signals_ = m_host->monitorSignals();
        // Changes to the project or its settings sync at once, while position signals, which come
        // in quick succession, go through queueSync to be merged.
        connect(&signals_, &MonitorSignals::changed, this, &VisualMixer::sync);
        connect(&signals_, &MonitorSignals::visualPropertiesChanged, this, &VisualMixer::sync);
        connect(&signals_, &MonitorSignals::previewPositionChanged, this, &VisualMixer::queueSync);
        connect(&signals_, &MonitorSignals::previewChanged, this, &VisualMixer::queueSync);
        connect(&signals_, &MonitorSignals::videoPlayerChanged, this, &VisualMixer::bindLiveSink);
        connect(&signals_, &MonitorSignals::codeAnimationFrameChanged, this, &VisualMixer::onCodeAnimationFrame);
        // The signals die with the editor, before the editor's own members are gone.
        connect(&signals_, &QObject::destroyed, this, &VisualMixer::onEditorDestroyed);
        connect(m_editorObject, &QObject::destroyed, this, &VisualMixer::onEditorDestroyed);
        if (m_editorScrubPreview)
            connect(m_editorScrubPreview, &ScrubPreview::frameChanged, this, &VisualMixer::refreshPrimaryFrame);
    }
    // Runs for a cleared editor too: the list is then empty, and the records of the previous
    // editor's layers are dropped.
    sync();
    emit editorChanged();
}

void VisualMixer::dropLayers()
{
    // Running tasks share ownership of these records, so clearing the map does not free them under
    // a task; the flag makes the task throw its result away.
    for (const auto& entry : m_layers)
        entry.second->work->alive = false;
    m_layers.clear();
}

void VisualMixer::onEditorDestroyed()
{
    // Both the editor object and its signals report their destruction here; the second report
    // finds the host already cleared.
    if (!m_host)
        return;
    // The dying host is not called any more, only forgotten, since parts of it may already be
    // gone.
    m_host = nullptr;
    m_editorObject = nullptr;
    m_editorScrubPreview = nullptr;
    disconnect(m_liveConnection);
    m_liveSink = nullptr;
    m_lastLayers.clear();
    dropLayers();
    m_decoders.setDecodersInUse({});
    m_decoders.trimDecoders();
    update();
    emit editorChanged();
}

void VisualMixer::queueSync()
{
    // When neither playing nor scrubbing, the caller gets the new state at once. Otherwise the
    // signals that arrive before the event loop runs the queued call share one sync.
    if (!m_host || (!playing() && !scrubbing())) {
        sync();
        return;
    }
    if (m_syncQueued)
        return;
    m_syncQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the sync, so a signal raised during it can queue another.
            m_syncQueued = false;
            sync();
        },
        Qt::QueuedConnection);
}

void VisualMixer::sync()
{
    MonitorLayers next;
    if (m_host) {
        const QMediaPlayer* player = m_host->monitorPlayer();
        // The player may have been given another sink without a videoPlayerChanged signal, so the
        // binding is checked on each sync.
        if ((player ? player->videoSink() : nullptr) != m_liveSink.data())
            bindLiveSink();
        next = m_host->monitorLayers();
    }
    // With nothing listed now or before there is no record to drop. A list that has just become
    // empty still runs on, to clear the old layers.
    if (next.isEmpty() && m_lastLayers.isEmpty())
        return;
    const bool isPlaying = playing();
    const bool isScrubbing = scrubbing();
    if (isPlaying && next.size() >= 2)
        promotePrimary(next);
    m_lastLayers = next;
    QHash<QString, int> perPath;
    for (const MonitorLayer& entry : std::as_const(m_lastLayers))
        ++perPath[entry.path];

    const QString source = isPlaying ? playerSource() : QString();
    // The player's picture fits only while its file is the layer's own and runs forwards without a
    // speed curve. A main clip that fails this while playing gets a decoder instead.
    const auto livePrimary = [&](const MonitorLayer& description) {
        return isPlaying && description.primary && description.path == source && !description.reversed
            && !description.liveSpeed;
    };
    // Must stay in step with the branches of the loop below: each layer that ends in the decoder
    // branch has to be counted here, or its key is missing from the set of decoders in use.
    const auto decoderFed = [&](const MonitorLayer& description) {
        return !description.look.placement.adjustment && !description.codeAnimated()
            && !(description.primary && isScrubbing) && !livePrimary(description);
    };
    QSet<QString> inUse;
    for (const MonitorLayer& description : std::as_const(m_lastLayers)) {
        if (decoderFed(description))
            inUse.insert(decoderKeyOf(description, perPath));
    }
    // The whole set is collected before the first decoder is acquired, so the keys of later layers
    // are already known by then.
    m_decoders.setDecodersInUse(inUse);

    // Split over all listed layers, with or without a decoder: with four layers each decoder gets
    // a quarter. The lower bound of 1 avoids dividing by zero when the list has just become empty.
    const int budget = MonitorDecoderPool::kSharedBudgetKiB / int(std::max<qsizetype>(1, m_lastLayers.size()));
    const int quality = m_editorScrubPreview ? m_editorScrubPreview->quality() : 0;
    QSet<QString> seen;
    for (const MonitorLayer& description : std::as_const(m_lastLayers)) {
        const QString& id = description.id;
        const QString& path = description.path;
        seen.insert(id);
        // The lookup inserts an empty pointer for a new id, which is filled at once; the rest of
        // the loop relies on a record being there.
        std::unique_ptr<Layer>& record = m_layers[id];
        if (!record)
            record = std::make_unique<Layer>(m_pixelPool);
        Layer& layer = *record;
        layer.description = description;

        // A clip effect outside its active time does not count as an effect. The clip's own
        // document shares its data from one sync to the next until it changes, so an unchanged
        // one is known at once.
        QJsonObject input = description.rawVisual;
        const bool sameSource = layer.effectsKnown && layer.sourceEffectsActive == description.effectsActive
            && layer.sourceVisual == description.rawVisual;
        // Editing the copy detaches it, so the description keeps its clip effects.
        if (!sameSource && !description.effectsActive && input.contains(QStringLiteral("clipEffects")))
            input.remove(QStringLiteral("clipEffects"));
        layer.sourceVisual = description.rawVisual;
        layer.sourceEffectsActive = description.effectsActive;
        // The second comparison uses the trimmed document: an edit that touches only inactive clip
        // effects raises no version.
        if (!sameSource && (!layer.effectsKnown || input != layer.rawVisual)) {
            const QJsonObject structure = effectStructure(input);
            // Results are discarded by structureVersion alone. Dragging an amount raises only
            // visualVersion, so results rendered during the drag are still shown; switching an
            // effect raises both, and older results are dropped.
            if (!layer.effectsKnown || structure != layer.structure) {
                layer.structure = structure;
                ++layer.structureVersion;
            }
            layer.rawVisual = input;
            ++layer.visualVersion;
            layer.clipEffects = !input.value(QStringLiteral("clipEffects")).toArray().isEmpty();
            layer.effectsKnown = true;
            layer.matte = !description.look.placement.adjustment && hasMatteEffects(input);
        }
        // A retired record is never revived, because an old task may still hold it and would take
        // the flag as permission to deliver. Zeroing the prepared key makes prepareEffects post to
        // the new record.
        if (layer.matte && !layer.work->alive) {
            layer.work = std::make_shared<LayerEffectWork>(m_pixelPool);
            // The exchange is true only on the first sync after the effects went away, so the
            // record is retired once.
            layer.preparedImageKey = 0;
        } else if (!layer.matte && layer.work->alive.exchange(false)) {
            layer.preparedImageKey = 0;
        }
        // Only the decoder branch sets it again; a layer that moved to another source must not
        // receive frames from its old decoder.
        layer.decoderKey.clear();
        // No frame of the old file is shown with the new settings.
        if (path != layer.path) {
            layer.image = QImage();
            layer.work->alive = false;
            layer.work = std::make_shared<LayerEffectWork>(m_pixelPool);
            layer.preparedImageKey = 0;
        }

        // An adjustment layer takes no picture of its own. Its path is still stored, so that the
        // next sync sees no change of file.
        if (description.look.placement.adjustment) {
            layer.path = path;
            continue;
        }
        const qint64 position = description.position;
        if (description.codeAnimated()) {
            // The clip's renderer draws the frame; until it has one the layer shows nothing.
            layer.image = m_host ? m_host->monitorCodeAnimationFrame(id) : QImage();
            layer.framePosition = position;
        } else if (description.primary && isScrubbing) {
            // While the preview still holds a frame of another file, the layer keeps the picture
            // it has; refreshPrimaryFrame brings the right one later.
            if (m_editorScrubPreview && m_editorScrubPreview->frameSource() == path) {
                layer.image = m_editorScrubPreview->frameImage();
                layer.framePosition = m_editorScrubPreview->framePosition();
            }
        } else if (livePrimary(description)) {
            if (m_livePreview.frameSource() == path) {
                layer.image = m_livePreview.frameImage();
                layer.framePosition = m_livePreview.framePosition();
            }
            // A layer that has just become live gets a picture without waiting for the next frame.
            if (m_liveSink)
                submitLiveFrame(m_liveSink->videoFrame());
        } else {
            const QString key = decoderKeyOf(description, perPath);
            layer.decoderKey = key;
            ScrubPreview* decoder = m_decoders.acquireDecoder(key, inUse);
            decoder->setCacheBudgetKiB(budget);
            decoder->setQuality(quality);
            decoder->setPlaybackActive(isPlaying);
            const double rate = description.sourceRate;
            // A negative rate asks for backward play: a sourceRate of 2 on a reversed source is
            // requested as -2.
            decoder->request(
                path, position, description.fps, description.still, description.playsBackwards() ? -rate : rate);
            // The frame the decoder holds now is used if it comes from this file; later ones
            // arrive through onDecoderFrame.
            if (decoder->frameSource() == path) {
                layer.image = decoder->frameImage();
                layer.framePosition = decoder->framePosition();
            }
        }
        layer.path = path;
        prepareEffects(id);
    }
    for (auto it = m_layers.begin(); it != m_layers.end();) {
        if (seen.contains(it->first)) {
            ++it;
            continue;
        }
        // The flag goes first, since a task may keep the record beyond the erase and must then
        // discard its image.
        it->second->work->alive = false;
        it = m_layers.erase(it);
    }
    // Trimmed last, when every layer has acquired its decoder and the unlisted layers are gone.
    m_decoders.trimDecoders();
    update();
}

void VisualMixer::onCodeAnimationFrame(const QString& clipId)
{
    const auto found = m_layers.find(clipId);
    // A renderer may announce a frame for a clip that is not shown now; such signals are ignored.
    if (!m_host || found == m_layers.end() || !found->second->description.codeAnimated())
        return;
    found->second->image = m_host->monitorCodeAnimationFrame(clipId);
    prepareEffects(clipId);
    update();
}

void VisualMixer::onDecoderFrame(const QString& key)
{
    const ScrubPreview* decoder = m_decoders.decoder(key);
    if (!decoder)
        return;
    // Stills of the same file share a key, so the loop goes on after the first match.
    for (auto& [id, layer] : m_layers) {
        if (layer->decoderKey != key)
            continue;
        layer->image = decoder->frameImage();
        layer->framePosition = decoder->framePosition();
        prepareEffects(id);
    }
    update();
}

void VisualMixer::bindLiveSink()
{
    // The old connection is dropped first, so rebinding to the same sink does not deliver each
    // frame twice.
    disconnect(m_liveConnection);
    QMediaPlayer* player = m_host ? m_host->monitorPlayer() : nullptr;
    m_liveSink = player ? player->videoSink() : nullptr;
    if (m_liveSink)
        m_liveConnection = connect(m_liveSink, &QVideoSink::videoFrameChanged, this, &VisualMixer::submitLiveFrame);
}

void VisualMixer::submitLiveFrame(const QVideoFrame& frame)
{
    // During a scrub the editor's preview supplies the main clip, so the player's frames are left
    // out.
    if (!m_host || !playing() || scrubbing() || m_lastLayers.isEmpty())
        return;
    const QString source = playerSource();
    for (const auto& [id, layer] : m_layers) {
        const MonitorLayer& description = layer->description;
        if (layer->path != source || !description.primary || description.liveSpeed || description.playsBackwards())
            continue;
        // One conversion per frame, however many primary layers show it.
        m_livePreview.setQuality(m_editorScrubPreview ? m_editorScrubPreview->quality() : 0);
        m_livePreview.presentFrame(source, frame);
        return;
    }
}

void VisualMixer::onLiveFrame()
{
    // A converted frame that arrives after playback has ended is dropped, as the layer no longer
    // follows the player.
    if (!m_host || !playing())
        return;
    for (auto& [id, layer] : m_layers) {
        const MonitorLayer& description = layer->description;
        if (!description.primary || m_livePreview.frameSource() != layer->path || description.liveSpeed
            || description.playsBackwards())
            continue;
        layer->image = m_livePreview.frameImage();
        layer->framePosition = m_livePreview.framePosition();
        prepareEffects(id);
    }
    update();
}

void VisualMixer::refreshPrimaryFrame()
{
    if (!m_editorScrubPreview || !m_host || !scrubbing())
        return;
    const QString source = m_editorScrubPreview->frameSource();
    const QImage image = m_editorScrubPreview->frameImage();
    for (auto& [id, layer] : m_layers) {
        // An equal cache key means the layer already holds this picture, which spares the effect
        // check and the repaint.
        if (!layer->description.primary || layer->path != source || layer->image.cacheKey() == image.cacheKey())
            continue;
        layer->image = image;
        layer->framePosition = m_editorScrubPreview->framePosition();
        prepareEffects(id);
        update();
    }
}

void VisualMixer::prepareEffects(const QString& id)
{
    const auto it = m_layers.find(id);
    if (it == m_layers.end() || !m_host)
        return;
    Layer& layer = *it->second;
    if (layer.image.isNull() || !layer.matte)
        return;
    const QSize canvas = m_host->monitorCanvas();
    const bool live = layer.description.liveSpeed;
    // A still shows one frame at every moment: its effects move with the layer's own time.
    const qint64 effectTime = layer.description.still ? layer.description.position : layer.framePosition;
    // Without clip effects or live speed a change of placement alone changes no effect.
    if (layer.preparedImageKey == layer.image.cacheKey() && layer.preparedPosition == effectTime
        && layer.preparedVersion == layer.visualVersion && layer.preparedCanvas == canvas
        && ((!live && !layer.clipEffects)
            || (layer.preparedTransform == layer.description.transform
                && layer.preparedPasses == layer.description.look.effects)))
        return;
    layer.preparedImageKey = layer.image.cacheKey();
    layer.preparedPosition = effectTime;
    layer.preparedVersion = layer.visualVersion;
    layer.preparedCanvas = canvas;
    layer.preparedTransform = layer.description.transform;
    layer.preparedPasses = layer.description.look.effects;

    LayerLook look = layerEffectLook(layer.description, layer.framePosition);
    if (!look.matte.active)
        return;
    const MatteFrameTime frameTime = layerEffectFrameTime(layer.description, look.matte, layer.framePosition);
    // A last reveal of a layer that lands on the painted canvas pixel for pixel is left to the
    // compositor, which switches it straight into the canvas instead of making the layer.
    std::optional<CanvasReveal> reveal = trailingReveal(look);
    // Before the item belongs to a window, a pixel ratio of 1 is assumed.
    const QSize pixels = paintedPixels(window() ? window()->devicePixelRatio() : 1.0);
    // Where the compositor cannot draw the reveal itself, it is reset here and stays in the look,
    // so the pool task renders it.
    if (reveal
        && (composesInScene()
            || !landsOnCanvas(layer.description.look.placement, layer.image.size(),
                QSize(layer.description.width, layer.description.height), canvas, pixels)))
        reveal.reset();
    // Taking the pass out of the look and posting the reveal belong together; doing one without
    // the other would draw the reveal twice or not at all.
    if (reveal)
        look = withoutLastPass(std::move(look));
    // False means that the request is already installed or a task is running; in the latter case
    // installEffect follows up once the task ends.
    if (postLayerEffect(*layer.work, layer.image, look, frameTime, layerRenderSize(layer.description, canvas),
            layer.structureVersion, reveal))
        startEffectTask(id, layer.work);
}

void VisualMixer::startEffectTask(const QString& id, const std::shared_ptr<LayerEffectWork>& work)
{
    // The task holds the record by shared pointer, so it outlives a dropped layer. This object is
    // held by plain pointer, which is why the destructor waits for the pool.
    m_effectPool.start([this, id, work] {
        if (!work->alive)
            return;
        const LayerEffectJob job = takeLayerEffect(*work);
        // The caches are used without the mutex, since `running` admits only one task per record.
        const QImage image
            = renderMattedImage(job.source, job.look, job.size, work->caches, &work->cache, job.frameTime);
        if (!work->alive)
            return;
        // Queued to this object's thread, because installEffect reads the layer map and calls the
        // host.
        QMetaObject::invokeMethod(
            this,
            [this, id, work, image, generation = job.generation, structure = job.structureVersion,
                reveal = job.reveal] { installEffect(id, work, image, generation, structure, reveal); },
            Qt::QueuedConnection);
    });
}

void VisualMixer::installEffect(const QString& id, const std::shared_ptr<LayerEffectWork>& work, const QImage& image,
    quint64 generation, qint64 structureVersion, const std::optional<CanvasReveal>& reveal)
{
    const auto it = m_layers.find(id);
    // The id alone is not enough: after a change of file the same id has a new record, and a
    // result of the old one must not reach it.
    if (it == m_layers.end() || it->second->work != work || !work->alive)
        return;
    Layer& layer = *it->second;
    const LayerEffectOutcome outcome
        = installLayerEffect(*work, image, generation, structureVersion, layer.structureVersion, reveal);
    if (!outcome.discarded) {
        if (m_host && !image.isNull())
            m_host->keepLayerEffect(id + QLatin1Char('|') + layer.path, image, reveal);
        update();
    }
    if (outcome.newerWaiting) {
        // The prepared values already match the current frame, so without this reset
        // prepareEffects would return early. With it the waiting request is posted again, found
        // equal but not installed, and a task starts.
        layer.preparedImageKey = 0;
        prepareEffects(id);
    }
}

} // namespace tesk
