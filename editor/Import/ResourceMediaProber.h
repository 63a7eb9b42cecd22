#pragma once

#include "media/MediaProbe.h"
#include "services/MediaProber.h"

namespace tesk {

// The resource client's probes, answered by the editor's media probe.
class ResourceMediaProber : public MediaProber {
    Q_OBJECT

public:
    explicit ResourceMediaProber(QObject* parent = nullptr);

    void start(const QString& path, const QString& assetId) override;

    // The maker the editor hands the resource client.
    static MediaProberMaker maker();

private:
    MediaProbe m_probe;
};

} // namespace tesk
