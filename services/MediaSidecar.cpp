/*
 * Saves repeated probing by storing a media file's probe result as JSON beside it. mediaSidecarFor
 * and writeMediaSidecar produce the record; the two trustedFor functions read it back through
 * parsed and mediaSidecarFromJson and decide whether it still counts. Both compare size and
 * modification time with the file on disk. One then also demands agreement with a stored asset,
 * the other builds a new asset from the sidecar alone.
 */
#include "services/MediaSidecar.h"

#include "platform/AtomicFile.h"
#include "platform/LocalFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <cmath>
#include <limits>

namespace tesk {

namespace {

// A sidecar holds nine keys; anything of 64 KiB or more is not one of ours.
constexpr qint64 kSidecarCap = 65535;

// A whole JSON number within the given range, else the default.
template <typename T> T wholeNumber(const QJsonValue& value, T fallback)
{
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    // Infinity equals its own truncation, so it needs the separate test. 12.5 truncates to 12 and
    // is refused.
    if (!std::isfinite(number) || std::trunc(number) != number)
        return fallback;
    // 2^63 itself is out of range; doubles below it are exact integers here.
    if (number < static_cast<double>(std::numeric_limits<T>::min())
        || number >= -static_cast<double>(std::numeric_limits<T>::min()))
        return fallback;
    // The upper bound is the negated minimum because the 64-bit maximum has no exact double and
    // would round up to 2^63. For int this lets 2147483647 pass and refuses 2147483648.
    return static_cast<T>(number);
}

// Only a JSON true counts; 1 or "true" gives false.
bool boolean(const QJsonValue& value)
{
    return value.isBool() && value.toBool();
}

// Both values must match exactly, so rewriting the file with the same length still invalidates the
// sidecar once its time differs by a millisecond.
bool matchesFile(const MediaSidecar& sidecar, const QFileInfo& file)
{
    return sidecar.size == file.size() && sidecar.modified == file.lastModified().toMSecsSinceEpoch();
}

// Broken JSON or a top-level array gives an empty object, which later reads as a sidecar full of
// defaults.
QJsonObject parsed(const QByteArray& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    return document.isObject() ? document.object() : QJsonObject();
}

} // namespace

QString mediaSidecarPath(const QString& mediaPath)
{
    return mediaPath + QStringLiteral(".media.json");
}

MediaSidecar mediaSidecarFromJson(const QJsonObject& object)
{
    MediaSidecar sidecar;
    sidecar.size = wholeNumber<qint64>(object.value(QStringLiteral("size")), 0);
    sidecar.modified = wholeNumber<qint64>(object.value(QStringLiteral("modified")), 0);
    sidecar.duration = wholeNumber<qint64>(object.value(QStringLiteral("duration")), 0);
    sidecar.hasAudio = boolean(object.value(QStringLiteral("hasAudio")));
    sidecar.audioOnly = boolean(object.value(QStringLiteral("audioOnly")));
    sidecar.width = wholeNumber<int>(object.value(QStringLiteral("width")), 0);
    sidecar.height = wholeNumber<int>(object.value(QStringLiteral("height")), 0);
    // Left absent rather than defaulted, because the readers choose differently: trustedForOpening
    // takes 0, trustedForResource takes 30.
    const QJsonValue rate = object.value(QStringLiteral("frameRate"));
    if (rate.isDouble())
        sidecar.frameRate = rate.toDouble();
    const QJsonValue thumbnail = object.value(QStringLiteral("thumbnail"));
    if (thumbnail.isString())
        sidecar.thumbnail = thumbnail.toString();
    return sidecar;
}

// An absent frame rate is stored as 0 and therefore reads back as a present 0.
QJsonObject mediaSidecarJson(const MediaSidecar& sidecar)
{
    return QJsonObject{{QStringLiteral("size"), sidecar.size}, {QStringLiteral("modified"), sidecar.modified},
        {QStringLiteral("duration"), sidecar.duration}, {QStringLiteral("hasAudio"), sidecar.hasAudio},
        {QStringLiteral("audioOnly"), sidecar.audioOnly}, {QStringLiteral("width"), sidecar.width},
        {QStringLiteral("height"), sidecar.height}, {QStringLiteral("frameRate"), sidecar.frameRate.value_or(0.0)},
        {QStringLiteral("thumbnail"), sidecar.thumbnail}};
}

// Call it once the media file is complete: a later write changes size or time, and matchesFile
// then turns the sidecar down.
MediaSidecar mediaSidecarFor(const QString& mediaPath, const Asset& probed, const QString& thumbnail)
{
    const QFileInfo file(mediaPath);
    MediaSidecar sidecar;
    sidecar.size = file.size();
    sidecar.modified = file.lastModified().toMSecsSinceEpoch();
    sidecar.duration = probed.durationMs;
    sidecar.hasAudio = probed.hasAudio;
    sidecar.audioOnly = probed.audioOnly;
    sidecar.width = probed.width;
    sidecar.height = probed.height;
    sidecar.frameRate = probed.frameRate;
    sidecar.thumbnail = thumbnail;
    return sidecar;
}

bool writeMediaSidecar(const QString& mediaPath, const MediaSidecar& sidecar)
{
    const QString path = mediaSidecarPath(mediaPath);
    // A false return covers both a folder that can't be created and a failed write.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return platform::writeFileAtomically(path, QJsonDocument(mediaSidecarJson(sidecar)).toJson(QJsonDocument::Compact));
}

// Checks run from file to record, and the first mismatch ends them; the thumbnail argument is
// written only on success.
bool trustedForOpening(const QString& mediaPath, const Asset& record, QString* thumbnail)
{
    const platform::FileRead read = platform::readRegularFile(mediaSidecarPath(mediaPath), kSidecarCap);
    if (!read.ok())
        return false;
    const MediaSidecar sidecar = mediaSidecarFromJson(parsed(read.bytes));
    const QFileInfo media(mediaPath);
    if (!media.isFile() || !matchesFile(sidecar, media))
        return false;
    if (sidecar.duration != record.durationMs || sidecar.width != record.width || sidecar.height != record.height
        || sidecar.hasAudio != record.hasAudio || sidecar.audioOnly != record.audioOnly)
        return false;
    // An absent rate counts as 0. Rates of 29.97 and 29.97002 differ by 0.00002 and agree, 29.97
    // and 30 do not. The negated form also refuses a NaN in the record.
    if (!(std::abs(sidecar.frameRate.value_or(0.0) - record.frameRate) < 0.0001))
        return false;
    // An empty path means there is no thumbnail and is accepted, but a named one that has vanished
    // makes the sidecar useless here.
    if (!sidecar.thumbnail.isEmpty() && !QFileInfo::exists(sidecar.thumbnail))
        return false;
    if (thumbnail != nullptr)
        *thumbnail = sidecar.thumbnail;
    return true;
}

std::optional<Asset> trustedForResource(const QString& mediaPath, QString* thumbnail)
{
    const platform::FileRead read = platform::readRegularFile(mediaSidecarPath(mediaPath), kSidecarCap);
    if (!read.ok())
        return std::nullopt;
    const MediaSidecar sidecar = mediaSidecarFromJson(parsed(read.bytes));
    const QFileInfo media(mediaPath);
    // A missing or malformed duration was read as 0, so this test refuses it along with negative
    // values.
    if (!media.isFile() || !matchesFile(sidecar, media) || sidecar.duration <= 0)
        return std::nullopt;
    Asset asset;
    asset.id = newId();
    asset.path = mediaPath;
    asset.durationMs = sidecar.duration;
    asset.hasAudio = sidecar.hasAudio;
    asset.audioOnly = sidecar.audioOnly;
    asset.width = sidecar.width;
    asset.height = sidecar.height;
    // The 30 replaces only an absent rate; a stored 0 is kept.
    asset.frameRate = sidecar.frameRate.value_or(30.0);
    // The path is handed on as stored, without checking that the thumbnail exists.
    if (thumbnail != nullptr)
        *thumbnail = sidecar.thumbnail;
    return asset;
}

} // namespace tesk
