#pragma once

#include "model/Project.h"

#include <QObject>
#include <QString>

namespace tesk {

// Probes one media file at a time for the import batches. Answers each start
// with `completed` or `failed` once probing is built; until then a start is
// only remembered.
class MediaProbe : public QObject {
    Q_OBJECT

public:
    explicit MediaProbe(QObject* parent = nullptr);
    ~MediaProbe() override;

    // Cached audio-only preview of a media file.
    static QString audioPreviewPath(const QString& mediaPath);

    void start(const QString& path, const QString& assetId);
    // Abandons the running probe without a signal.
    void cancel();

signals:
    void completed(const tesk::Asset& asset, const QString& thumbnail);
    void failed(const QString& message);

private:
    QString m_path;
    QString m_assetId;
};

} // namespace tesk
