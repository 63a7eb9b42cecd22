/*
 * Keeps the user's library of LUT files and the label colors of timeline clips. An imported LUT is
 * checked, copied into the application data folder under a name made from its content, and then
 * listed in the user libraries. Label colors belong to the project and go through a commit
 * instead.
 */
#include "app/UiLanguage.h"
#include "editor/EditorController.h"

#include "editor/Canvas/ColorLibrary.h"
#include "platform/LocalFiles.h"
#include "render/ColorGrade.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace tesk {

namespace {

QJsonArray storedLuts(const UserLibraries& libraries)
{
    return looks::readLibraryLuts(libraries.libraryLutsDocument());
}

} // namespace

QVariantList EditorController::importedLuts() const
{
    return storedLuts(m_userLibraries).toVariantList();
}

bool EditorController::importLibraryLut(const QUrl& url)
{
    // A remote or non-file url never reaches the reader.
    if (!url.isLocalFile())
        return false;
    const QString path = url.toLocalFile();
    QString reason;
    // The cube is parsed here only to check it; the parsed table is not wanted, hence the null
    // argument.
    if (!readCube(path, nullptr, &reason)) {
        emit error(reason);
        return false;
    }
    const platform::FileRead read = platform::readRegularFile(path, looks::kCubeFileCap);
    if (!read.ok())
        return false;
    // The id comes from the content, so the same LUT imported under two file names shares one copy
    // and one entry, which keeps the first name.
    const QString id = looks::contentDigest(read.bytes);
    const QString folder
        = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Library/LUTs");
    const QString target = folder + QLatin1Char('/') + id + QStringLiteral(".cube");
    // The copy is placed before the entry is saved, so the list never gains an entry whose file
    // could not be written.
    if (!looks::placeCopy(folder, target, read.bytes))
        return false;
    QJsonArray entries = storedLuts(m_userLibraries);
    if (looks::holdsLibraryLut(entries, id))
        return true;
    entries.append(looks::libraryLutEntry(id, QFileInfo(path).completeBaseName(), target));
    if (!m_userLibraries.saveLibraryLuts(entries)) {
        emit error(QStringLiteral("无法保存 LUT 库，请检查磁盘空间"));
        return false;
    }
    emit textCatalogFavoritesChanged();
    return true;
}

// Takes the entry out of the list; the copied cube file stays in the folder.
void EditorController::deleteLibraryLut(const QString& id)
{
    m_userLibraries.saveLibraryLuts(looks::withoutLibraryLut(storedLuts(m_userLibraries), id));
    emit textCatalogFavoritesChanged();
}

QVariantMap EditorController::clipLabelColors() const
{
    return looks::labelColors(m_doc.project).toVariantMap();
}

bool EditorController::setClipLabelColor(const QString& id, const QString& color)
{
    const QString name = looks::colorName(color);
    // An empty color is allowed and passes on as an empty name; only text that is not recognised
    // as a color is refused.
    if (!color.isEmpty() && name.isEmpty())
        return false;
    if (!looks::labelTargetFree(m_doc.project, id) || m_doc.busy || clipBusy(id))
        return false;
    const QJsonObject present = looks::labelColors(m_doc.project);
    const QJsonObject table = looks::labelled(present, id, name);
    // Setting the label a clip already has succeeds without an undo step.
    if (table == present)
        return true;
    Project candidate = m_doc.project;
    looks::setLabelColors(candidate, table);
    if (!commit(std::move(candidate), {},
            EditCommit().refreshing(EditCommit::Refresh::Nothing).announcing(EditCommit::Announce::Caller)))
        return false;
    // The timeline rows carry the label too; nothing else of the edit changed.
    refreshLists();
    emit clipColorsChanged();
    emit historyChanged();
    return true;
}

} // namespace tesk
