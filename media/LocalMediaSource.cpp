#include "media/LocalMediaSource.h"

#include "platform/LocalFiles.h"

#include <QFile>
#include <QMediaPlayer>
#include <QUrl>

namespace tesk {

namespace {

// Marks the files this opener gave a player, so a new source releases exactly those.
constexpr char kSourceFileName[] = "teskLocalMediaSource";

void releaseFiles(QMediaPlayer& player, const QFile* keep)
{
    const QList<QFile*> files = player.findChildren<QFile*>(QLatin1String(kSourceFileName), Qt::FindDirectChildrenOnly);
    for (QFile* file : files) {
        if (file == keep)
            continue;
        // The back end has let go of it once the source changed; a deferred delete still
        // covers a read that is finishing on its own thread.
        file->setObjectName(QString());
        file->deleteLater();
    }
}

} // namespace

LocalMediaOpen openLocalMedia(QMediaPlayer& player, const QString& path)
{
    const QString file = platform::regularLocalFile(path);
    if (file.isEmpty()) {
        closeLocalMedia(player);
        return {false, QStringLiteral("文件不存在或不是普通文件。")};
    }
    auto* device = new QFile(file, &player);
    if (!device->open(QIODevice::ReadOnly)) {
        const QString reason = device->errorString();
        delete device;
        closeLocalMedia(player);
        return {false, reason};
    }
    device->setObjectName(QLatin1String(kSourceFileName));
    // The URL only names the stream for the back end; the bytes come from the device.
    player.setSourceDevice(device, QUrl::fromLocalFile(file));
    releaseFiles(player, device);
    return {true, {}};
}

void closeLocalMedia(QMediaPlayer& player)
{
    player.stop();
    player.setSource(QUrl());
    releaseFiles(player, nullptr);
}

} // namespace tesk
