#include "editor/Import/ResourceMediaProber.h"

namespace tesk {

ResourceMediaProber::ResourceMediaProber(QObject* parent)
    : MediaProber(parent)
    , m_probe(this)
{
    // Queued, so no answer arrives inside start, even a refusal the probe gives at once.
    connect(&m_probe, &MediaProbe::completed, this, &MediaProber::completed, Qt::QueuedConnection);
    connect(&m_probe, &MediaProbe::failed, this, &MediaProber::failed, Qt::QueuedConnection);
}

void ResourceMediaProber::start(const QString& path, const QString& assetId)
{
    m_probe.start(path, assetId);
}

MediaProberMaker ResourceMediaProber::maker()
{
    return [](QObject* parent) -> MediaProber* { return new ResourceMediaProber(parent); };
}

} // namespace tesk
