/*
 * Keeps the frame source string; cancel empties it and emits frameChanged only if there was
 * something to drop.
 */
#include "media/ScrubPreview.h"

namespace tesk {

ScrubPreview::ScrubPreview(QObject* parent)
    : QObject(parent)
{
}

ScrubPreview::~ScrubPreview() = default;

void ScrubPreview::request(const QString&, qint64, double, bool, double)
{
}

void ScrubPreview::cancel()
{
    if (m_frameSource.isEmpty())
        return;
    m_frameSource.clear();
    emit frameChanged();
}

void ScrubPreview::clearCache()
{
}

} // namespace tesk
