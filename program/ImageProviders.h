#pragma once

#include "render/TextRenderer.h"

#include <QMutex>
#include <QQuickImageProvider>
#include <QThreadPool>

namespace tesk {

// Pictures of the resource galleries and of styled captions.

// "image://transitions/<kind>/<frame>": a 144 x 144 sample; synchronous.
class TransitionProvider : public QQuickImageProvider {
public:
    TransitionProvider();
    ~TransitionProvider() override;
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

// "image://effectsamples/<type>/<frame>": a 112 x 112 sample; null for types outside 0..273.
class EffectSampleProvider : public QQuickImageProvider {
public:
    EffectSampleProvider();
    ~EffectSampleProvider() override;
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    // The threads the passes of a sample spread their rows over.
    QThreadPool m_pixels;
};

// "image://captions/<url-safe base64 JSON>": the rendered caption, or a 210-pixel strip.
class CaptionImageProvider : public QQuickImageProvider {
public:
    CaptionImageProvider();
    ~CaptionImageProvider() override;
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    // Loads may come from more than one thread; the lock covers the cache and the drawing.
    QMutex m_textMutex;
    TextLayerCache m_textCache;
};

} // namespace tesk
