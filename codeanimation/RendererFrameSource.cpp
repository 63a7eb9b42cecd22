#include "codeanimation/RendererFrameSource.h"

#include "codeanimation/CodeAnimationRenderer.h"

#include <deque>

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
        // Pictures asked for ahead that are not this one are still drawn; the wait takes them
        // in passing.
        while (!m_prepared.empty() && !m_prepared.front().same(document, canvas, time, duration))
            m_prepared.pop_front();
        if (m_prepared.empty())
            prepare(document, canvas, time, duration);
        const qint64 request = m_prepared.front().request;
        m_prepared.pop_front();
        if (request == 0)
            return {};
        return m_renderer.waitForCapture(request, timeoutMs, cancel) ? m_renderer.frame() : QImage();
    }

    // The frame's exact capture, in the host's queue: it draws it once the pictures asked for
    // before it are drawn, while the caller works on those.
    void prepare(const QJsonObject& document, QSize canvas, qint64 time, qint64 duration) override
    {
        m_prepared.push_back(
            Prepared{document, canvas, time, duration, m_renderer.requestInOrder(document, canvas, time, duration)});
    }

    void finish() override { m_renderer.quitHost(); }

    QString error() const override { return m_renderer.error(); }

private:
    // A picture asked for ahead of its frame call, and its request (0 when it was refused).
    struct Prepared {
        QJsonObject document;
        QSize canvas;
        qint64 time = 0;
        qint64 duration = 0;
        qint64 request = 0;

        bool same(const QJsonObject& otherDocument, QSize otherCanvas, qint64 otherTime, qint64 otherDuration) const
        {
            return otherTime == time && otherDuration == duration && otherCanvas == canvas && otherDocument == document;
        }
    };

    CodeAnimationRenderer m_renderer;
    // Oldest first.
    std::deque<Prepared> m_prepared;
};

} // namespace

std::unique_ptr<CodeAnimationFrames> RendererFrameSource::open(bool background) const
{
    return std::make_unique<RendererFrames>(background);
}

} // namespace tesk
