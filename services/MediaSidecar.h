#pragma once

#include "model/Project.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace tesk {

// The cached probe result kept beside a prepared media file, so that the file
// is not probed again while file and sidecar agree.
struct MediaSidecar {
    qint64 size = 0;
    qint64 modified = 0;
    qint64 duration = 0;
    bool hasAudio = false;
    bool audioOnly = false;
    int width = 0;
    int height = 0;
    // Absent when the key is missing or not a number.
    std::optional<double> frameRate;
    QString thumbnail;
};

// The sidecar's path: the media file name with ".media.json" appended.
QString mediaSidecarPath(const QString& mediaPath);

// Reads the keys of a parsed sidecar object; missing or mistyped keys take
// their defaults.
MediaSidecar mediaSidecarFromJson(const QJsonObject& object);
// The nine keys the writer stores.
QJsonObject mediaSidecarJson(const MediaSidecar& sidecar);

// The sidecar for a probed file, its size and time read now.
MediaSidecar mediaSidecarFor(const QString& mediaPath, const Asset& probed, const QString& thumbnail);
// Writes compact JSON atomically, creating the folder; failures are silent.
bool writeMediaSidecar(const QString& mediaPath, const MediaSidecar& sidecar);

// The opening batch's rule: the sidecar (read only when below 64 KiB) agrees
// with the file on disk and with the stored record. On success `thumbnail`
// receives the sidecar's thumbnail path (possibly empty).
bool trustedForOpening(const QString& mediaPath, const Asset& record, QString* thumbnail);

// The resource client's rule: the sidecar agrees with the file and holds a
// duration. Gives the prepared asset (new id, frame rate 30 when absent).
std::optional<Asset> trustedForResource(const QString& mediaPath, QString* thumbnail);

} // namespace tesk
