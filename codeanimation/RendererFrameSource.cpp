#include "codeanimation/RendererFrameSource.h"

#include "codeanimation/CodeAnimationRenderer.h"

#include <optional>

namespace tesk {

namespace {

class RendererFrames : public CodeAnimationFrames {
public:
    explicit RendererFrames(bool background)
        : m_renderer(nullptr, background)
    {
    }

    QImage thumbnail(const QJsonObject& document, QSize canvas, QSize size, qint64 time, qint64 duration,
        const std::atomic_bool* cancel) override
    {
        return m_renderer.thumbnail(document, canvas, size, time, duration, cancel);
    }

    QImage frame(const QJsonObject& document, QSize canvas, qint64 time, qint64 duration, int timeoutMs,
        const std::atomic_bool* cancel) override
    {
        if (!m_prepared || !m_prepared->same(document, canvas, time, duration))
            prepare(document, canvas, time, duration);
        m_prepared.reset();
        return m_renderer.waitForPixels(timeoutMs, cancel, true) ? m_renderer.frame() : QImage();
    }

    // The frame line and the capture line of that frame: the host draws it once, as its capture.
    void prepare(const QJsonObject& document, QSize canvas, qint64 time, qint64 duration) override
    {
        m_renderer.request(document, canvas, time, duration);
        m_renderer.requestCapture();
        m_prepared = Prepared{document, canvas, time, duration};
    }

    QString error() const override { return m_renderer.error(); }

private:
    // The picture asked for ahead of its frame call.
    struct Prepared {
        QJsonObject document;
        QSize canvas;
        qint64 time = 0;
        qint64 duration = 0;

        bool same(const QJsonObject& otherDocument, QSize otherCanvas, qint64 otherTime, qint64 otherDuration) const
        {
            return otherTime == time && otherDuration == duration && otherCanvas == canvas && otherDocument == document;
        }
    };

    CodeAnimationRenderer m_renderer;
    std::optional<Prepared> m_prepared;
};

} // namespace

std::unique_ptr<CodeAnimationFrames> RendererFrameSource::open(bool background) const
{
    return std::make_unique<RendererFrames>(background);
}

} // namespace tesk
