/*
 * Declares the QML item that shows one clip and holds all state between its passes: the inputs,
 * the style, the planned tiles and what was learned about the source files. Properties fall into
 * two groups by their notify signal: inputsChanged leads to a new plan, visualStyleChanged to a
 * repaint only. The read-only counters follow samplesChanged, which is emitted after each image
 * lookup.
 */
#pragma once

#include "media/strip/TimelineClipPainting.h"
#include "media/strip/TimelineClipTiles.h"
#include "media/strip/TimelineMedia.h"

#include <QJsonObject>
#include <QMetaObject>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tesk {

// The inside of one clip on the timeline: thumbnails along the top and the waveform along the
// bottom, in 96-pixel tiles. It hands its wishes to the scheduler, takes the images from its
// memory cache as they arrive and paints them. Item type of the module "Tesk.Media".
class TimelineClipVisual : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tesk::TimelineMedia* media READ media WRITE setMedia NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList composition READ composition WRITE setComposition NOTIFY inputsChanged)
    Q_PROPERTY(QVariantMap timing READ timing WRITE setTiming NOTIFY inputsChanged)
    Q_PROPERTY(QString animationId READ animationId WRITE setAnimationId NOTIFY inputsChanged)
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY inputsChanged)
    Q_PROPERTY(double inPoint READ inPoint WRITE setInPoint NOTIFY inputsChanged)
    Q_PROPERTY(double clipLength READ clipLength WRITE setClipLength NOTIFY inputsChanged)
    Q_PROPERTY(double sourceDuration READ sourceDuration WRITE setSourceDuration NOTIFY inputsChanged)
    Q_PROPERTY(bool hasAudio READ hasAudio WRITE setHasAudio NOTIFY inputsChanged)
    Q_PROPERTY(bool reversed READ reversed WRITE setReversed NOTIFY inputsChanged)
    Q_PROPERTY(bool audioOnly READ audioOnly WRITE setAudioOnly NOTIFY inputsChanged)
    Q_PROPERTY(qreal offsetPixels READ offsetPixels WRITE setOffsetPixels NOTIFY inputsChanged)
    Q_PROPERTY(qreal pixelsPerSecond READ pixelsPerSecond WRITE setPixelsPerSecond NOTIFY inputsChanged)
    Q_PROPERTY(qreal waveformRatio READ waveformRatio WRITE setWaveformRatio NOTIFY visualStyleChanged)
    Q_PROPERTY(qreal waveformOpacity READ waveformOpacity WRITE setWaveformOpacity NOTIFY visualStyleChanged)
    Q_PROPERTY(qreal gain READ gain WRITE setGain NOTIFY visualStyleChanged)
    Q_PROPERTY(double fadeIn READ fadeIn WRITE setFadeIn NOTIFY visualStyleChanged)
    Q_PROPERTY(double fadeOut READ fadeOut WRITE setFadeOut NOTIFY visualStyleChanged)
    Q_PROPERTY(int readyFrames READ readyFrames NOTIFY samplesChanged)
    Q_PROPERTY(int readyWaveforms READ readyWaveforms NOTIFY samplesChanged)

public:
    using Tile = TimelineClipTile;
    using WaveSlice = TimelineWaveSlice;

    explicit TimelineClipVisual(QQuickItem* parent = nullptr);
    ~TimelineClipVisual() override;

    TimelineMedia* media() const { return m_media.data(); }
    // The item does not own the media object. Null is allowed and leaves the strip without tiles
    // after the next refresh.
    void setMedia(TimelineMedia* media);
    QVariantList composition() const { return m_composition; }
    // Each entry is a map read by key: source, start, length, inPoint, sourceDuration, reversed,
    // video, audio, missing, stillImage, gain and priority. A list that is not empty overrides
    // animationId and source.
    void setComposition(const QVariantList& composition);
    QVariantMap timing() const { return m_inputs.timing.toVariantMap(); }
    // Affects only a strip of a single media file; compounds and animations are planned without
    // it.
    void setTiming(const QVariantMap& timing);
    QString animationId() const { return m_animationId; }
    void setAnimationId(const QString& id);
    QUrl source() const { return m_source; }
    // Only a local file URL produces tiles.
    void setSource(const QUrl& source);
    // Times in milliseconds. QML hands numbers over as doubles, which hold every millisecond of
    // a timeline exactly; a fraction is cut off as a whole-number property would.
    double inPoint() const { return double(m_inputs.inPoint); }
    // A time in the source, or on the compound's own timeline when a composition is set.
    void setInPoint(double ms);
    double clipLength() const { return double(m_inputs.clipLength); }
    void setClipLength(double ms);
    double sourceDuration() const { return double(m_inputs.sourceDuration); }
    // Bounds the thumbnails and waveforms of a single file; the parts of a compound bring their
    // own durations.
    void setSourceDuration(double ms);
    bool hasAudio() const { return m_inputs.hasAudio; }
    // Turns on waveforms for a single file; in a compound each part's audio flag decides.
    void setHasAudio(bool hasAudio);
    bool reversed() const { return m_inputs.reversed; }
    void setReversed(bool reversed);
    bool audioOnly() const { return m_inputs.audioOnly; }
    void setAudioOnly(bool audioOnly);
    qreal offsetPixels() const { return m_inputs.offsetPixels; }
    // The strip pixel at the item's left edge; tiles before it are not planned.
    void setOffsetPixels(qreal pixels);
    qreal pixelsPerSecond() const { return m_inputs.pixelsPerSecond; }
    void setPixelsPerSecond(qreal pixelsPerSecond);
    qreal waveformRatio() const { return m_look.waveformRatio; }
    void setWaveformRatio(qreal ratio);
    qreal waveformOpacity() const { return m_look.waveformOpacity; }
    void setWaveformOpacity(qreal opacity);
    qreal gain() const { return m_look.gain; }
    void setGain(qreal gain);
    double fadeIn() const { return double(m_look.fadeIn); }
    void setFadeIn(double ms);
    double fadeOut() const { return double(m_look.fadeOut); }
    void setFadeOut(double ms);

    // Tiles showing their exact thumbnail; tiles with at least one exact waveform window.
    int readyFrames() const;
    // Nearby substitutes are not counted by either function.
    int readyWaveforms() const;
    const QList<Tile>& tiles() const { return m_tiles; }

    void paint(QPainter* painter) override;

signals:
    // More than a notification: the constructor connects it to scheduleRefresh, so emitting it
    // causes a new plan.
    void inputsChanged();
    void samplesChanged();
    // Emitted together with a repaint; the tiles stay.
    void visualStyleChanged();

private:
    // Runs from m_refreshTimer and ends with resolveImages, which m_resolveTimer can also start
    // alone.
    void refresh();
    void resolveImages();
    void onAvailable(const QString& key);
    void scheduleRefresh();
    void changeStyle();
    TimelineStripLook look() const;

    // Becomes null by itself when the media object is destroyed, so it is tested before use.
    QPointer<TimelineMedia> m_media;
    // These handles let setMedia cut exactly its own two connections to the old object.
    QMetaObject::Connection m_availableConnection;
    QMetaObject::Connection m_animationsConnection;
    QVariantList m_composition;
    QString m_animationId;
    QUrl m_source;
    // Its width is not kept up to date; refresh copies it from the item just before planning.
    TimelineClipInputs m_inputs;
    // Only ratio, opacity, gain and fades are maintained here; look() fills in the other fields on
    // a copy.
    TimelineStripLook m_look;
    // Replaced as a whole by refresh; resolveImages then changes only images and ready marks.
    QList<Tile> m_tiles;
    qreal m_refreshedPixelsPerSecond = 80;
    // Emptied by setSource. m_stillImage belongs to the same file and is determined along with it.
    TimelineSampleRequest m_sourceRequest;
    bool m_stillImage = false;
    QString m_mediaSourceId;
    // Source requests of the composition's files, examined once per composition.
    QHash<QString, TimelineSampleRequest> m_compositionSources;
    // Worked out once in setComposition, so painting need not walk the parts.
    bool m_compositionHasVideo = false;
    bool m_compositionHasAudio = false;
    QTimer m_refreshTimer;
    QTimer m_resolveTimer;
};

} // namespace tesk
