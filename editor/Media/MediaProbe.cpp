/*
 * Holds the path and asset id given to start until the next start or cancel; audioPreviewPath
 * answers empty for every path.
 */
#include "editor/Media/MediaProbe.h"

namespace tesk {

MediaProbe::MediaProbe(QObject* parent)
    : QObject(parent)
{
}

MediaProbe::~MediaProbe() = default;

QString MediaProbe::audioPreviewPath(const QString&)
{
    return {};
}

void MediaProbe::start(const QString& path, const QString& assetId)
{
    m_path = path;
    m_assetId = assetId;
}

void MediaProbe::cancel()
{
    m_path.clear();
    m_assetId.clear();
}

} // namespace tesk
