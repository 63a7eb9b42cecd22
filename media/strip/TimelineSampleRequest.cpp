/*
 * Turns descriptions of sources and samples into SHA-256 hex names. A source id, made from a
 * file's metadata or an animation document, begins the text that a sample key is hashed from, so a
 * new source id means new keys for its samples.
 */
#include "media/strip/TimelineSampleRequest.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

namespace tesk {

namespace {

QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace

QString timelineSourceId(const QString& path)
{
    const QFileInfo info(path);
    const QDateTime modified = info.lastModified();
    // A missing file has no time; 0 keeps its identity stable.
    const qint64 modifiedMs = modified.isValid() ? modified.toMSecsSinceEpoch() : 0;
    // Separators and dot segments are normalised first, so different spellings of one path share
    // an id. The file's content is not read.
    const QString text = QDir::cleanPath(QDir::fromNativeSeparators(info.absoluteFilePath())) + QLatin1Char(':')
        + QString::number(info.size()) + QLatin1Char(':') + QString::number(modifiedMs);
    return sha256Hex(text.toUtf8());
}

QString timelineSampleKey(const QString& sourceId, qint64 time, qint64 length, bool wave)
{
    // The colons keep the numbers apart: time 1 with length 23 gives 1:23, time 12 with length 3
    // gives 12:3. Changing a suffix renames every sample of that kind.
    const QString text = sourceId + QLatin1Char(':') + QString::number(time) + QLatin1Char(':')
        + QString::number(length) + (wave ? QStringLiteral(":wave-v2") : QStringLiteral(":frame-v4"));
    return sha256Hex(text.toUtf8());
}

QString timelineAnimationId(const QJsonObject& animation, QSize canvas, qint64 duration)
{
    // QJsonObject keeps its keys sorted, so the compact text is canonical.
    QByteArray bytes = QByteArrayLiteral("tesk-animation-thumbnail-v1:");
    bytes += (QString::number(canvas.width()) + QLatin1Char(':') + QString::number(canvas.height()) + QLatin1Char(':')
        + QString::number(duration) + QLatin1Char(':'))
                 .toUtf8();
    bytes += QJsonDocument(animation).toJson(QJsonDocument::Compact);
    return sha256Hex(bytes);
}

} // namespace tesk
