#pragma once

#include "model/Project.h"

#include <QObject>
#include <QString>
#include <functional>

namespace tesk {

// One probe of a media file, as the resource client's media preparation asks for it. The
// probing itself lives above this library; the editor hands the client a maker of these.
// After start, exactly one of the two signals follows (later, never inside start), unless the
// object is deleted first.
class MediaProber : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Probes a local file; the asset of `completed` carries assetId and path.
    virtual void start(const QString& path, const QString& assetId) = 0;

signals:
    void completed(const tesk::Asset& asset, const QString& thumbnail);
    void failed(const QString& message);
};

// Makes one prober owned by parent; the client deletes it after it answered.
using MediaProberMaker = std::function<MediaProber*(QObject* parent)>;

} // namespace tesk
