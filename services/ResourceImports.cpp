/*
 * Brings the user's own media into the data folder and maintains the list that describes it.
 * importFiles() leaves the copying to a worker thread, whose batch importsArrived() then adds to
 * m_importList. Methods that change the list call writeImports() straight after, so the stored
 * file follows the one in memory.
 */
#include "services/ResourceClient.h"

#include "app/UiLanguage.h"
#include "services/MediaSidecar.h"
#include "services/resources/ResourceCache.h"
#include "services/resources/UserImports.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <memory>

// The user's own media: imports copied on worker threads, the list kept in imports.json.
namespace tesk {

void ResourceClient::importFiles(const QList<QUrl>& paths, const QString& kind)
{
    if (!resources::importKind(kind))
        return;
    const QString root = resources::dataRoot();
    // Written by the copying thread, read only after it has finished.
    auto batch = std::make_shared<QJsonArray>();
    // Both callables share ownership of batch, and the worker holds its own copies of the
    // arguments, because importFiles() returns before the copying ends.
    startWorker(QThread::create([paths, kind, root, batch] { *batch = resources::copyImports(paths, kind, root); }),
        [this, batch] { importsArrived(*batch); });
}

void ResourceClient::importsArrived(const QJsonArray& batch)
{
    for (const QJsonValue& entry : batch)
        m_importList.append(entry);
    writeImports();
    announceCatalog();
    emit changed();
    // An empty batch still emits changed() but announces no completed import.
    if (!batch.isEmpty())
        emit importsCompleted(int(batch.size()));
}

void ResourceClient::writeImports() const
{
    const QString root = resources::dataRoot();
    resources::writeJson(root, resources::importsFile(root), QJsonDocument(m_importList));
}

QVariantList ResourceClient::imports(const QString& kind, const QString& search) const
{
    return resources::listImports(m_importList, kind, search);
}

QJsonObject ResourceClient::importEntry(const QString& id) const
{
    const int index = resources::importIndex(m_importList, id);
    // An unknown id gives an empty object, so reading a field from it gives an empty value.
    return index < 0 ? QJsonObject() : m_importList.at(index).toObject();
}

void ResourceClient::retainImport(const QString& id)
{
    for (qsizetype i = 0; i < m_importList.size(); ++i) {
        QJsonObject entry = m_importList.at(i).toObject();
        if (entry.value(QLatin1String("id")).toString() != id || !entry.contains(QLatin1String("unusedCopy")))
            continue;
        entry.remove(QLatin1String("unusedCopy"));
        // The loop edits a copy of the entry, so it must be put back. Entries without the mark
        // never get here and cause no write.
        m_importList.replace(i, entry);
        writeImports();
        return;
    }
}

void ResourceClient::removeImport(const QString& id)
{
    const int index = resources::importIndex(m_importList, id);
    if (index < 0)
        return;
    const QJsonObject entry = m_importList.at(index).toObject();
    // An entry that does not qualify loses only its place in the list; its file stays on disk.
    if (resources::deletableCopy(entry, resources::dataRoot())) {
        const QString path = QFileInfo(entry.value(QLatin1String("path")).toString()).absoluteFilePath();
        // The entry is kept when deletion fails, so the user can try again. The sidecar goes only
        // after the media file has been removed.
        if (!QFile::remove(path)) {
            report(id, QStringLiteral("无法删除本地副本，请关闭占用该素材的程序后重试"));
            return;
        }
        QFile::remove(mediaSidecarPath(path));
    }
    m_importList.removeAt(index);
    writeImports();
    announceCatalog();
    emit changed();
}

} // namespace tesk
