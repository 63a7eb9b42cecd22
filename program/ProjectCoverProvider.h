#pragma once

#include <QQuickAsyncImageProvider>
#include <QThreadPool>

namespace tesk {

// "image://projectcovers/<url-safe base64 of the project path>/<modification ms>": the
// project's cover. Covers run ffmpeg and wait on it, so they load on a small pool of their
// own instead of the engine's image reader thread.
class ProjectCoverProvider : public QQuickAsyncImageProvider {
public:
    ProjectCoverProvider();
    ~ProjectCoverProvider() override;

    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

    // The cover for `id`, computed on the calling thread; the requested size is ignored.
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
    static QImage cover(const QString& id, QSize* size = nullptr);
    static QImage placeholder();

private:
    QThreadPool m_pool;
};

} // namespace tesk
