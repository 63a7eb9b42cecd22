#include "codeanimation/RendererFrameSource.h"

#include "codeanimation/CodeAnimationRenderer.h"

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
        m_renderer.request(document, canvas, time, duration);
        return m_renderer.waitForFrame(timeoutMs, cancel) ? m_renderer.frame() : QImage();
    }

    QString error() const override { return m_renderer.error(); }

private:
    CodeAnimationRenderer m_renderer;
};

} // namespace

std::unique_ptr<CodeAnimationFrames> RendererFrameSource::open(bool background) const
{
    return std::make_unique<RendererFrames>(background);
}

} // namespace tesk
