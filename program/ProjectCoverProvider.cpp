#include "program/ProjectCoverProvider.h"

#include "program/ProjectCover.h"

#include <QMutex>
#include <QMutexLocker>
#include <QQuickTextureFactory>
#include <memory>

namespace tesk {

namespace {

class CoverResponse;

// Shared between the response and its job, so a response that the engine drops while the
// job still runs is never touched again.
struct CoverJob {
    QMutex mutex;
    CoverResponse* response = nullptr;
};

class CoverResponse : public QQuickImageResponse {
public:
    explicit CoverResponse(std::shared_ptr<CoverJob> job)
        : m_job(std::move(job))
    {
        m_job->response = this;
    }

    ~CoverResponse() override
    {
        QMutexLocker lock(&m_job->mutex);
        m_job->response = nullptr;
    }

    // Read after `finished`, which is delivered once the picture is in place.
    QQuickTextureFactory* textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }

    // Called by the job with the job's mutex held.
    void deliver(const QImage& image)
    {
        m_image = image;
        emit finished();
    }

private:
    std::shared_ptr<CoverJob> m_job;
    QImage m_image;
};

} // namespace

ProjectCoverProvider::ProjectCoverProvider()
{
    m_pool.setMaxThreadCount(2);
}

ProjectCoverProvider::~ProjectCoverProvider()
{
    m_pool.clear();
    m_pool.waitForDone();
}

QQuickImageResponse* ProjectCoverProvider::requestImageResponse(const QString& id, const QSize& requestedSize)
{
    auto job = std::make_shared<CoverJob>();
    auto* response = new CoverResponse(job);
    Q_UNUSED(requestedSize);
    m_pool.start([job, id] {
        const QImage image = cover(id);
        QMutexLocker lock(&job->mutex);
        if (job->response)
            job->response->deliver(image);
    });
    return response;
}

QImage ProjectCoverProvider::requestImage(const QString& id, QSize* size, const QSize&)
{
    return cover(id, size);
}

QImage ProjectCoverProvider::cover(const QString& id, QSize* size)
{
    const QImage image = projectCover(coverPathFromId(id));
    if (size)
        *size = image.size();
    return image;
}

QImage ProjectCoverProvider::placeholder()
{
    return coverPlaceholder();
}

} // namespace tesk
