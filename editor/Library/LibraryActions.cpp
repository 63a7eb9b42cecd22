/*
 * Turns the loosely typed input of library actions into checked values and holds the asset edits
 * that need no controller. Action names become verbs, variant lists become asset indices, and
 * relink text becomes a local path. renameAsset edits the project it is given, while
 * relinkedProject builds a changed copy and hands it over only once it is valid. Per-asset extras
 * such as the name live in project.library under the asset's id, not in the Asset itself.
 */
#include "editor/Library/LibraryActions.h"

#include "editor/Selection/SelectionModel.h"
#include "model/AssetsInUse.h"
#include "platform/LocalFiles.h"

#include <QJsonObject>
#include <QUrl>
#include <array>
#include <utility>

namespace tesk {

LibraryVerb libraryVerb(const QString& action)
{
    // The array size must equal the number of rows: a spare slot would hold a null name and the
    // verb Reveal, and an empty action would match it.
    static const std::array<std::pair<const char16_t*, LibraryVerb>, 12> verbs{{
        {u"reveal", LibraryVerb::Reveal},
        {u"delete", LibraryVerb::Delete},
        {u"clearUnused", LibraryVerb::ClearUnused},
        {u"newTimeline", LibraryVerb::NewTimeline},
        {u"moveToFolder", LibraryVerb::MoveToFolder},
        {u"renameFolder", LibraryVerb::RenameFolder},
        {u"deleteFolder", LibraryVerb::DeleteFolder},
        {u"folder", LibraryVerb::Folder},
        {u"folderFromSelection", LibraryVerb::FolderFromSelection},
        {u"rename", LibraryVerb::Rename},
        {u"relink", LibraryVerb::Relink},
        {u"restoreSource", LibraryVerb::RestoreSource},
    }};
    for (const auto& [name, verb] : verbs) {
        if (action == QStringView(name))
            return verb;
    }
    return LibraryVerb::Unknown;
}

// The lenient reading: with 3 assets, 2, 2, 9, 0 becomes 2, 0.
QList<int> libraryIndices(const QVariantList& indices, qsizetype assetCount)
{
    QList<int> normalised;
    for (const QVariant& entry : indices) {
        const std::optional<int> index = selectionIndex(entry);
        if (index && *index >= 0 && *index < assetCount && !normalised.contains(*index))
            normalised.append(*index);
    }
    return normalised;
}

// The strict reading: with 3 assets, 2, 9, 0 gives nothing at all, while 2, 2, 0 keeps its
// duplicate. An empty input gives an empty list, not a failure.
std::optional<QList<int>> everyAssetIndex(const QVariantList& indices, qsizetype assetCount)
{
    QList<int> every;
    for (const QVariant& entry : indices) {
        const std::optional<int> index = selectionIndex(entry);
        if (!index || *index < 0 || *index >= assetCount)
            return std::nullopt;
        every.append(*index);
    }
    return every;
}

bool renameAsset(Project* project, int index, const QString& value)
{
    const QString name = value.trimmed().left(kMaxLibraryNameLength);
    if (name.isEmpty() || index < 0 || index >= project->assets.size())
        return false;
    const QString id = project->assets.at(index).id;
    // An asset without an entry yields an empty object, so the first rename creates one; an
    // existing entry keeps its other keys, such as the folder.
    QJsonObject entry = project->library.value(id).toObject();
    entry.insert(QStringLiteral("name"), name);
    project->library.insert(id, entry);
    return true;
}

QSet<QString> unusedAssetIds(const Project& project)
{
    const QSet<QString> placed = assetIdsInUse(project, AssetUse::Placed);
    QSet<QString> unused;
    for (const Asset& asset : project.assets) {
        if (!asset.internalGenerated && !placed.contains(asset.id))
            unused.insert(asset.id);
    }
    return unused;
}

QString relinkFile(const QString& value)
{
    const QUrl url(value);
    // A plain path is not a file URL and is passed on unchanged, so a percent sign in a file name
    // is not decoded.
    return platform::regularLocalFile(url.isLocalFile() ? url.toLocalFile() : value);
}

RelinkOutcome relinkedProject(
    const Project& current, const RelinkRequest& request, const Asset& probed, Project* result)
{
    // The list may have shifted during the probe, so the index counts only if the same id still
    // sits there.
    if (request.index < 0 || request.index >= current.assets.size()
        || current.assets.at(request.index).id != request.before.id)
        return RelinkOutcome::AssetGone;
    const Asset& before = request.before;
    if (probed.audioOnly != before.audioOnly || probed.stillImage != before.stillImage
        || probed.hasAudio != before.hasAudio)
        return RelinkOutcome::KindChanged;
    Project copy = current;
    Asset& asset = copy.assets[request.index];
    const bool generated = asset.internalGenerated;
    // The probed media replaces the whole asset. The id must be put back because the library entry
    // is keyed by it, and the generated flag was read beforehand because this line overwrites it.
    asset = probed;
    asset.id = before.id;
    asset.internalGenerated = generated;
    if (request.restoreSource && copy.library.contains(before.id)) {
        QJsonObject entry = copy.library.value(before.id).toObject();
        for (const char* key : {"lut", "lutOriginalPath", "lutOriginalAsset"})
            entry.remove(QLatin1String(key));
        copy.library.insert(before.id, entry);
    }
    // `*result` is written only after this check, so it stays untouched for each outcome but
    // Relinked.
    if (!copy.valid())
        return RelinkOutcome::TooShort;
    *result = std::move(copy);
    return RelinkOutcome::Relinked;
}

} // namespace tesk
